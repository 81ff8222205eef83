/*
 * Formats a message once and sends the same text to standard error and to the log file if one is
 * open. Opening and path changes are serialised by g_openMutex, while printing takes no lock and
 * just loads the atomic g_log. Nothing here closes the file, so a pointer loaded by a printing
 * thread stays usable.
 */
#include "engine/DebugPrint.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Trace.h"

namespace {

std::atomic<FILE*> g_log{nullptr};
std::mutex g_openMutex;
std::string g_pathOverride;  // g_openMutex held

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A variable that is set but empty counts as unset.
    if (state && *state) return std::string(state) + "/VelkorPlayer";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/VelkorPlayer";
}

// Makes the folders from the top down: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the
// empty name before a leading slash, and a folder that exists is no failure.
bool MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// Call with g_openMutex held; locking it here again would deadlock the callers.
std::string PathLocked() { return g_pathOverride.empty() ? StateFolder() + "/debug.txt" : g_pathOverride; }

}  // namespace

std::string DebugLogPath()
{
    std::lock_guard<std::mutex> lock(g_openMutex);
    return PathLocked();
}

void DebugLogSetPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_openMutex);
    g_pathOverride = path;
}

bool DebugLogOpen()
{
    std::lock_guard<std::mutex> lock(g_openMutex);
    if (g_log.load()) return true;
    const std::string path = PathLocked();
    const std::string folder = FolderOf(path);
    if (!folder.empty() && !MakeFolders(folder)) return false;
    FILE* f = std::fopen(path.c_str(), "w");
    // A failed open stores null, so a later call tries again.
    g_log.store(f);
    return f != nullptr;
}

bool DebugLogIsOpen() { return g_log.load() != nullptr; }

void DebugPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = velkor::FormatWhole(format, args);
    va_end(args);
    std::fputs(text.c_str(), stderr);
    if (FILE* f = g_log.load()) std::fputs(text.c_str(), f);
}
