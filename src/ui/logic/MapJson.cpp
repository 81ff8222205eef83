// JSON numbers and strings for the map page.
#include "ui/logic/MapJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace MapJson {

// Appends JSON numbers and quoted strings to a caller's buffer, leaving commas and brackets to the
// caller. Numbers go through to_chars, which writes no terminator, so the end pointer sets the
// length.
void AppendNumber(std::string* out, double value)
{
    if (!std::isfinite(value)) value = 0;
    if (value == 0) value = 0;  // no "-0"
    char buf[32];
    // The shorter of plain and exponent form is used, so 100000 is written as 1e+05, which JSON
    // accepts.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out->append(buf, r.ptr);
}

void AppendNumber(std::string* out, int64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out->append(buf, r.ptr);
}

void AppendString(std::string* out, std::string_view text)
{
    out->push_back('"');
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the control
        // character test; as unsigned they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out->append("\\\"");
            break;
        case '\\':
            out->append("\\\\");
            break;
        case '\n':
            out->append("\\n");
            break;
        case '\r':
            out->append("\\r");
            break;
        case '\t':
            out->append("\\t");
            break;
        default:
            if (u < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", u);
                out->append(esc);
            } else {
                out->push_back(c);
            }
        }
    }
    out->push_back('"');
}

}  // namespace MapJson
