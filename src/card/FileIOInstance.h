// The file interface through which the recording containers read and write,
// on disk (DiskFileIO) and inside the card's raw sectors (TDiskFileIO).
// Names are UTF-8; positions and sizes are 64-bit.
#pragma once

#include <cstdint>

class FileIOInstance {
public:
    // Non-null handle value on success, nullptr on failure.
    virtual void* Open(const char* name, const char* mode) = 0;
    // Bytes delivered.
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    // count, or -1 / 0 on failure (per implementation).
    virtual int Write(const void* data, uint32_t count) = 0;
    virtual int64_t Seek(int64_t position, int whence) = 0;
    // whence 2 asks for the file size.
    virtual int64_t Tell(int whence) = 0;
    virtual int Close() = 0;
    virtual int IsOpen() = 0;

protected:
    ~FileIOInstance() = default;
};
