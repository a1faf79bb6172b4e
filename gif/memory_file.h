/*
 * Keeps the whole file as a byte vector that grows on demand; only a read past the end fails, and
 * LastError always reports None.
 */
#pragma once
// A random-access file held in memory: where a recording goes when no file
// can be made for it, and the stand-in file of tests.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_io.h"

namespace gif {

class MemoryFile : public platform::RandomAccessFile {
public:
    explicit MemoryFile(std::string path = "(memory)") : path_(std::move(path)) {}

    const std::string& Path() const override { return path_; }
    uint64_t Size() const override { return bytes_.size(); }
    bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
        // Writing past the end resizes first, so any gap reads back as zeros: size 4, then
        // WriteAt(10, d, 2), gives size 12.
        if (offset + size > bytes_.size()) bytes_.resize(size_t(offset + size));
        if (size > 0) std::memcpy(bytes_.data() + offset, data, size);
        return true;
    }
    bool ReadAt(uint64_t offset, uint8_t* data, size_t size) const override {
        // Comparing size against size() - offset cannot overflow; a read running past the end
        // fails whole, never short.
        if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
        if (size > 0) std::memcpy(data, bytes_.data() + offset, size);
        return true;
    }
    bool Truncate(uint64_t size) override {
        bytes_.resize(size_t(size));
        return true;
    }
    bool Flush() override { return true; }
    // Swapping with an empty vector frees the memory, which clear() would keep.
    void Remove() override { std::vector<uint8_t>().swap(bytes_); }
    platform::FileError LastError() const override { return platform::FileError::None; }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::string path_;
    std::vector<uint8_t> bytes_;
};

}  // namespace gif
