// Text forms of a card password (UTF-8 in, bytes out).
//
// The single-byte form is Windows-1252 when every character has a code
// there, else the UTF-8 text unchanged. The character count is taken in
// UTF-16 code units. Passwords are never traced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PasswordText {
public:
    // Code points of a UTF-8 text (a bad byte gives U+FFFD).
    static std::vector<uint32_t> Decode(const std::string& utf8);
    // Number of UTF-16 code units.
    static size_t CharCount(const std::string& utf8);
    static std::string Utf16Le(const std::string& utf8);
    static std::string SingleByteForm(const std::string& utf8);
    // Windows-1252 byte of a code point, or -1 when it has none.
    static int Cp1252Byte(uint32_t codePoint);
};
