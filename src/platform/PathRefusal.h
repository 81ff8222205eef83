// Whether the system refuses a path for its length: a whole path at or
// beyond its limit (PATH_MAX with the terminator) or one of its names beyond
// the limit of the file system that holds it. The program keeps every path
// whole and passes it on as it is; where the system will not take one, the
// windows say so instead of acting on some shorter path.
//
// Stateless; called on the UI thread. The reason is the C library's text, in the
// language of the process's locale.
#pragma once

#include <string>

namespace velkor {

// Empty when the system takes the path (whether or not it exists); else the
// system's reason ("File name too long").
std::string PathRefusal(const std::string& path);

}  // namespace velkor
