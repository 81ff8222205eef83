// The file interface over a buffered stream file on disk (saved recordings).
#pragma once

#include <cstdint>
#include <cstdio>

#include "card/FileIOInstance.h"

class DiskFileIO : public FileIOInstance {
public:
    DiskFileIO() = default;
    virtual ~DiskFileIO();
    DiskFileIO(const DiskFileIO&) = delete;
    DiskFileIO& operator=(const DiskFileIO&) = delete;

    // Closes a file that is open, then opens path (UTF-8) with the stream
    // mode ("rb", "wb", ...). Answers the FILE*, or nullptr.
    void* Open(const char* path, const char* mode) override;
    // count when the whole block was read, else 0.
    uint32_t Read(void* buffer, uint32_t count) override;
    // count when the block was written and flushed; 0 when closed or count
    // is 0; -1 on failure.
    int Write(const void* data, uint32_t count) override;
    // fseek with the same whence; the new position, or -1.
    int64_t Seek(int64_t position, int whence) override;
    // whence 2: the file size (the position is kept); otherwise the
    // position. -1 when closed.
    int64_t Tell(int whence) override;
    // fflush and fclose; fclose's result, 0 when closed.
    int Close() override;
    int IsOpen() override { return m_pFile != nullptr; }

private:
    FILE* m_pFile = nullptr;
};
