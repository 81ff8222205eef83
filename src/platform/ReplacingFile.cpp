/*
 * Builds a temporary name beside the target, lets a callback write that file and then renames it
 * over the target. WriteBytes supplies the callback for a single block, and Write does the rename,
 * the clean-up and the error report. The temporary name stays in the target's folder because a
 * rename cannot cross file systems.
 */
#include "platform/ReplacingFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<unsigned> g_serial{0};

// The folder part of path with its '/' ("" for a name alone).
size_t NameStart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

long Limit(long value, long fallback) { return value > 0 ? value : fallback; }

}  // namespace

std::string ReplacingFile::TempName(const std::string& path, long pid, unsigned serial, long nameMax, long pathMax)
{
    const std::string suffix = ".part" + std::to_string(pid) + "-" + std::to_string(serial);
    const size_t start = NameStart(path);
    // Bytes left for the file's own name once the suffix is in place. With nameMax 255 and the
    // 11-byte suffix ".part1234-0", 244 remain, or fewer when the folder part brings the path
    // limit closer. The result can be negative, so the next step clamps it to 0.
    const long room = std::min(nameMax, pathMax - 1 - long(start)) - long(suffix.size());
    size_t keep = std::min(path.size() - start, size_t(std::max(room, 0L)));
    // Never inside a UTF-8 character: back to the start of the one cut.
    while (keep > 0 && start + keep < path.size() && (static_cast<unsigned char>(path[start + keep]) & 0xC0) == 0x80)
        --keep;
    return path.substr(0, start + keep) + suffix;
}

std::string ReplacingFile::TempNameFor(const std::string& path)
{
    const size_t start = NameStart(path);
    const std::string folder = start == 0 ? "." : path.substr(0, start);
    const long nameMax = Limit(::pathconf(folder.c_str(), _PC_NAME_MAX), NAME_MAX);
    return TempName(path, long(::getpid()), g_serial.fetch_add(1), nameMax, PATH_MAX);
}

bool ReplacingFile::Write(const std::string& path, const std::function<bool(const std::string& temp)>& write,
                          int* error)
{
    const std::string temp = TempNameFor(path);
    // Cleared so that a callback answering false without a system error does not report a stale
    // number.
    errno = 0;
    bool ok = write(temp);
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    // Taken before the remove below, which may overwrite errno.
    const int failure = ok ? 0 : errno;
    if (!ok) std::remove(temp.c_str());
    if (error) *error = failure;
    return ok;
}

bool ReplacingFile::WriteBytes(const std::string& path, const void* data, size_t size, int* error)
{
    return Write(
        path,
        [&](const std::string& temp) {
            std::FILE* f = std::fopen(temp.c_str(), "wb");
            if (!f) return false;
            const bool written = std::fwrite(data, 1, size, f) == size;
            // Kept across fclose, which must run either way and may change errno. Closing also
            // flushes buffered bytes, so its failure counts as a failed write.
            const int writeError = errno;
            const bool closed = std::fclose(f) == 0;
            if (!written) errno = writeError;
            return written && closed;
        },
        error);
}
