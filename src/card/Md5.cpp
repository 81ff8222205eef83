/*
 * Computes MD5 through libcrypto and keeps the outcome as text. HashString and HashStringW pick an
 * encoding and a byte count, then hand over to HashBytes, which stores either the hex digest or an
 * error text and sets m_ok to match. The returned reference is to that stored text, so the next
 * digest on the same object changes it.
 */
#include "card/Md5.h"

#include <openssl/evp.h>

#include <atomic>
#include <cstdio>

#include "card/PasswordText.h"

namespace {
std::atomic<int> g_failStep{0};
}

void Cmd5Capi::FailStepForTest(int step) { g_failStep.store(step); }

const std::string& Cmd5Capi::HashBytes(const void* data, size_t size)
{
    m_ok = false;
    const int fail = g_failStep.load();
    EVP_MD_CTX* ctx = fail == 1 ? nullptr : EVP_MD_CTX_new();
    if (ctx == nullptr) {
        m_result = kErrContext;
        return m_result;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLen = 0;
    if (fail == 2 || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        m_result = kErrCreate;
    } else if (fail == 3 || EVP_DigestUpdate(ctx, data, size) != 1) {
        m_result = kErrHash;
    } else if (fail == 4 || EVP_DigestFinal_ex(ctx, digest, &digestLen) != 1 || digestLen != 16) {
        m_result = kErrParam;
    } else {
        char hex[33];
        // snprintf adds a zero after each pair, which the next pair overwrites; the last one needs
        // the 33rd byte.
        for (unsigned i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        m_result.assign(hex, 32);
        m_ok = true;
    }
    EVP_MD_CTX_free(ctx);
    return m_result;
}

const std::string& Cmd5Capi::HashString(const std::string& utf8)
{
    const std::string bytes = PasswordText::SingleByteForm(utf8);
    const size_t count = PasswordText::CharCount(utf8);
    return HashBytes(bytes.data(), count < bytes.size() ? count : bytes.size());
}

const std::string& Cmd5Capi::HashStringW(const std::string& utf8)
{
    const std::string utf16 = PasswordText::Utf16Le(utf8);
    const size_t count = PasswordText::CharCount(utf8);
    // For "abc" the hashed bytes are 61 00 62.
    return HashBytes(utf16.data(), count < utf16.size() ? count : utf16.size());
}
