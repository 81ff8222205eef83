/*
 * Formats trace texts and passes each to the installed hook, or to stderr when there is none.
 * TraceCapture installs itself as that hook and keeps the lines in a list under its own mutex,
 * while another mutex guards the hook. Lines it collects are not passed on to the previous hook.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace velkor {

namespace {

std::mutex g_hookMutex;
TraceHook g_hook;

const char* BaseName(const char* path)
{
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

std::string FormatWhole(const char* fmt, va_list args)
{
    char buffer[512];
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    std::string text;
    // The returned length leaves out the terminating zero: 511 characters still fit the buffer,
    // 512 take the second pass. A negative result, a formatting error, gives an empty text.
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
        text.assign(buffer, static_cast<size_t>(n));
    } else if (n > 0) {
        // One byte more for the zero that vsnprintf writes, cut off again afterwards.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

void TracePrint(const char* file, int line, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatWhole(fmt, args);
    va_end(args);

    TraceLine entry{BaseName(file), line, text};
    // Called from a copy after the lock is released, so a hook may trace or change the hook
    // without deadlock.
    TraceHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook) {
        hook(entry);
        return;
    }
    std::fprintf(stderr, "%s(%d): %s", entry.file.c_str(), line, text.c_str());
}

TraceHook SetTraceHook(TraceHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    TraceHook previous = std::move(g_hook);
    g_hook = std::move(hook);
    return previous;
}

TraceCapture::TraceCapture()
{
    m_previous = SetTraceHook([this](const TraceLine& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    });
}

// Puts back the hook found at construction, so nested captures must end in reverse order.
TraceCapture::~TraceCapture() { SetTraceHook(std::move(m_previous)); }

std::vector<TraceLine> TraceCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::vector<std::string> TraceCapture::Texts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& l : m_lines) texts.push_back(l.text);
    return texts;
}

// Takes no lock itself: Count does, and the mutex is not recursive.
bool TraceCapture::Contains(const std::string& text) const { return Count(text) > 0; }

// Compares whole texts, so a trailing "\n" in the trace must be in the argument too.
size_t TraceCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const auto& l : m_lines)
        if (l.text == text) ++n;
    return n;
}

void TraceCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

}  // namespace velkor
