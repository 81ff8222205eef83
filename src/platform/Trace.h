// Trace sink of the card, media and play-control code.
//
// A trace is a printf-style text with the source file and line of the call.
// Texts go to stderr; a test may install a hook that receives every line
// instead (see TraceCapture).
#pragma once

#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace velkor {

struct TraceLine {
    std::string file;  // base name of the source file
    int line = 0;
    std::string text;  // the formatted text, as given (usually ends with "\n")
};

using TraceHook = std::function<void(const TraceLine&)>;

// A printf-style text formatted whole, however long (a path in it may run
// to thousands of bytes).
std::string FormatWhole(const char* fmt, va_list args);

// Formats the text whole and hands it on.
void TracePrint(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Installs a hook that receives every trace (nullptr restores stderr).
// Returns the previous hook.
TraceHook SetTraceHook(TraceHook hook);

// Collects the traces made while it lives (thread-safe); restores the
// previous hook when destroyed.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<TraceLine> Lines() const;
    std::vector<std::string> Texts() const;
    bool Contains(const std::string& text) const;  // exact text of some trace
    size_t Count(const std::string& text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<TraceLine> m_lines;
    TraceHook m_previous;
};

}  // namespace velkor

#define VTRACE(...) ::velkor::TracePrint(__FILE__, __LINE__, __VA_ARGS__)
