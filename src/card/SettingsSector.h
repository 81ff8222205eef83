// The settings sector at D + 9216.
//
//   0-31  password digest: 32 lowercase hexadecimal characters, or 32 zero
//         bytes for no password
//   32-38 zero             39 device byte (setting 3 != 0)
//   40    'U' when 41 holds a time zone      41 time zone, signed hours
//   42-47 device bytes     48 'U' when 39 and 42-47 hold device settings
//   49-511 not used; kept as read
// Every writer reads the whole sector, changes its own bytes and writes it back.
#pragma once

#include <cstdint>
#include <cstring>

class SettingsSector {
public:
    static constexpr uint32_t kSize = 512;
    static constexpr uint32_t kOffDigest = 0;
    static constexpr uint32_t kDigestBytes = 32;
    static constexpr uint32_t kOffDevice3 = 39;
    static constexpr uint32_t kOffTimeZoneMark = 40;
    static constexpr uint32_t kOffTimeZone = 41;
    static constexpr uint32_t kOffDevice1 = 42;
    static constexpr uint32_t kOffDevice2 = 43;
    static constexpr uint32_t kOffDevice4 = 44;
    static constexpr uint32_t kOffDevice5 = 45;
    static constexpr uint32_t kOffDevice6 = 46;
    static constexpr uint32_t kOffDevice7 = 47;
    static constexpr uint32_t kOffDeviceMark = 48;
    static constexpr uint8_t kMark = 'U';

    SettingsSector() { std::memset(bytes, 0, sizeof bytes); }
    explicit SettingsSector(const uint8_t* sector) { std::memcpy(bytes, sector, sizeof bytes); }

    const uint8_t* Digest() const { return bytes + kOffDigest; }
    // False when the 32 digest bytes are all zero.
    bool HasPassword() const
    {
        for (uint32_t i = 0; i < kDigestBytes; ++i)
            if (bytes[kOffDigest + i] != 0) return true;
        return false;
    }
    bool DigestEquals(const uint8_t* digest32) const
    {
        return std::memcmp(bytes + kOffDigest, digest32, kDigestBytes) == 0;
    }
    // Copies 32 bytes, or clears the digest when digest32 is null.
    void SetDigest(const uint8_t* digest32)
    {
        if (digest32)
            std::memcpy(bytes + kOffDigest, digest32, kDigestBytes);
        else
            std::memset(bytes + kOffDigest, 0, kDigestBytes);
    }

    bool HasTimeZone() const { return bytes[kOffTimeZoneMark] == kMark; }
    int8_t TimeZone() const { return static_cast<int8_t>(bytes[kOffTimeZone]); }
    void SetTimeZone(int hours)
    {
        bytes[kOffTimeZoneMark] = kMark;
        bytes[kOffTimeZone] = static_cast<uint8_t>(hours & 0xFF);
    }

    bool HasDeviceSettings() const { return bytes[kOffDeviceMark] == kMark; }
    // Bytes 32-38 zero, 39 and 42-47 from device settings 1 to 7, 48 'U'.
    void SetDeviceSettings(int s1, int s2, int s3, int s4, int s5, int s6, int s7)
    {
        std::memset(bytes + 32, 0, 7);
        bytes[kOffDevice3] = s3 != 0 ? 1 : 0;
        bytes[kOffDevice1] = s1 == 0 ? 1 : 0;
        bytes[kOffDevice2] = s2 == 0 ? 1 : 0;
        bytes[kOffDevice4] = s4 != 0 ? 1 : 0;
        bytes[kOffDevice5] = static_cast<uint8_t>(s5 & 0xFF);
        bytes[kOffDevice6] = static_cast<uint8_t>(s6 & 0xFF);
        bytes[kOffDevice7] = static_cast<uint8_t>(s7 & 0xFF);
        bytes[kOffDeviceMark] = kMark;
    }

    uint8_t bytes[kSize];
};
