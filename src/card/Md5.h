// MD5 digest of the card password (libcrypto EVP).
//
// The card stores the digest as 32 lowercase hexadecimal ASCII characters.
// Two forms exist for a password P of L characters (L counted in UTF-16 code
// units, as the recorder's tools count them):
//  - HashString: MD5 of the first L bytes of P's single-byte text (see
//    PasswordText): the form written to the card;
//  - HashStringW: MD5 of the first L bytes of P's UTF-16LE text (L bytes, not
//    2L); cards compare the first 16 hex characters of it as UTF-16LE.
// After a failure the result holds one of the error texts below instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Cmd5Capi {
public:
    Cmd5Capi() = default;
    virtual ~Cmd5Capi() = default;

    // Lowercase hex MD5 of the bytes; the result string is also kept.
    const std::string& HashBytes(const void* data, size_t size);
    // The stored (single-byte) form of a UTF-8 password.
    const std::string& HashString(const std::string& utf8);
    // The UTF-16 form of a UTF-8 password (32 hex characters).
    const std::string& HashStringW(const std::string& utf8);

    const std::string& Result() const { return m_result; }
    // True when the last digest succeeded (the result is 32 hex characters).
    bool Ok() const { return m_ok; }

    static constexpr const char* kErrContext = "Error acquiring context";
    static constexpr const char* kErrCreate = "Error creating hash";
    static constexpr const char* kErrHash = "Error hashing data";
    static constexpr const char* kErrParam = "Error getting hash param";

    // Test hook: make the given step (1 context, 2 create, 3 hash, 4 param)
    // fail on the next digests; 0 turns it off.
    static void FailStepForTest(int step);

private:
    std::string m_result;
    bool m_ok = false;
};
