// A file written whole under a temporary name in its own folder and then
// renamed over its name, so that nobody sees it half written and a write
// that fails leaves an earlier file of that name as it was, with the
// temporary file removed again.
//
// The temporary name is the file's own name followed by ".part<pid>-<n>",
// with the file's name cut (at a character's start) where the whole would
// pass the folder's limit for a name or the system's for a path: every name
// the system takes for the file has a temporary name it takes as well. The
// serial makes the names of one process differ, so two threads may write
// the same file at once; the later rename wins. Any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class ReplacingFile {
public:
    // The temporary name beside path for a process id and a serial, within
    // nameMax bytes for the name and pathMax bytes for the whole path
    // (its terminating zero included, as PATH_MAX counts it).
    static std::string TempName(const std::string& path, long pid, unsigned serial, long nameMax, long pathMax);
    // The same with this process, the next serial and the limits of the
    // folder the file is in.
    static std::string TempNameFor(const std::string& path);

    // Calls write with the temporary name, then renames that file over
    // path. False when write answers false or the rename fails; error gets
    // the system's error number of the step that failed (0 when there is
    // none).
    static bool Write(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                      int* error = nullptr);
    // Write of one block of bytes.
    static bool WriteBytes(const std::string& path, const void* data, size_t size, int* error = nullptr);
};
