/*
 * Appends length-limited source paths and tells whether the source kind is a known one.
 */
#include "ui/logic/SourceState.h"

void SourceState::AddSourcePath(const std::string& path)
{
    // Count code points, cutting only at a character boundary.
    size_t pos = 0;
    // n counts characters and pos bytes, so 255 two-byte UTF-8 characters keep 510 bytes.
    for (size_t n = 0; n < kSourcePathChars && pos < path.size(); ++n) {
        ++pos;
        while (pos < path.size() && (static_cast<unsigned char>(path[pos]) & 0xC0) == 0x80) ++pos;
    }
    m_sourcePaths.push_back(path.substr(0, pos));
}

bool SourceState::HasSourceKind() const
{
    return m_chSourceKind == 'C' || m_chSourceKind == 'F' || m_chSourceKind == 'L';
}
