/*
 * Wraps one stdio stream at a time: Open replaces whatever stream is held, and the other calls
 * work on it until Close or the destructor releases it, answering 0 or -1 while none is open.
 */
#include "card/DiskFileIO.h"

#include <sys/types.h>

DiskFileIO::~DiskFileIO() { Close(); }

void* DiskFileIO::Open(const char* path, const char* mode)
{
    Close();
    if (!path || !mode) return nullptr;
    m_pFile = std::fopen(path, mode);
    return m_pFile;
}

uint32_t DiskFileIO::Read(void* buffer, uint32_t count)
{
    if (!m_pFile || count == 0) return 0;
    // The block is requested as a single item, so a short read at the end of the file answers 0
    // even though the position has moved and buffer may be partly filled.
    return std::fread(buffer, count, 1, m_pFile) == 1 ? count : 0;
}

int DiskFileIO::Write(const void* data, uint32_t count)
{
    if (!m_pFile || count == 0) return 0;
    if (std::fwrite(data, count, 1, m_pFile) != 1) return -1;
    // A block that cannot be flushed has not reached the file.
    if (std::fflush(m_pFile) != 0) return -1;
    return static_cast<int>(count);
}

int64_t DiskFileIO::Seek(int64_t position, int whence)
{
    if (!m_pFile) return -1;
    if (fseeko(m_pFile, static_cast<off_t>(position), whence) != 0) return -1;
    return static_cast<int64_t>(ftello(m_pFile));
}

int64_t DiskFileIO::Tell(int whence)
{
    if (!m_pFile) return -1;
    off_t here = ftello(m_pFile);
    if (whence != SEEK_END) return static_cast<int64_t>(here);
    if (here < 0 || fseeko(m_pFile, 0, SEEK_END) != 0) return -1;
    off_t size = ftello(m_pFile);
    fseeko(m_pFile, here, SEEK_SET);
    return static_cast<int64_t>(size);
}

int DiskFileIO::Close()
{
    if (!m_pFile) return 0;
    std::fflush(m_pFile);
    int result = std::fclose(m_pFile);
    m_pFile = nullptr;
    return result;
}
