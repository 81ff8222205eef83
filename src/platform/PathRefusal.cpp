/*
 * Turns a stat failure of ENAMETOOLONG into its message; other errors, such as ENOENT, give an
 * empty string.
 */
#include "platform/PathRefusal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace velkor {

std::string PathRefusal(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 || errno != ENAMETOOLONG) return std::string();
    return std::strerror(ENAMETOOLONG);
}

}  // namespace velkor
