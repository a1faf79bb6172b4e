#pragma once
// Files as the encoder and the routines stream them: interfaces only, with
// no operating system behind them. Backends implement them on their own
// files; gif/ keeps recordings in them without knowing where they live.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Why a file operation failed, in terms a message to the user can name.
enum class FileError {
    None,
    NotFound,       // the folder (or drive) is not there
    NotAFolder,     // a file stands where a folder is expected
    AccessDenied,   // read-only, or no right to write there
    DiskFull,
    Exists,         // a file of that name is there already
    NotRegular,     // a folder, link or device where a file was wanted
    Other,
};

// The bytes of a file, read once from start to end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to `capacity` next bytes to `buffer` and sets `got` (0 at
    // the end). False when the bytes cannot be read.
    virtual bool Read(uint8_t* buffer, size_t capacity, size_t& got) = 0;
};

// A file of ours, open for reading and writing anywhere in it. While it is
// open no other process may write, rename or delete it: that is how a
// second copy of the program tells a recording in progress from a
// leftover one.
class RandomAccessFile {
public:
    virtual ~RandomAccessFile() = default;  // closes; the file stays
    virtual const std::string& Path() const = 0;
    virtual uint64_t Size() const = 0;
    // Writes all of `data` at `offset`, growing the file as needed.
    virtual bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) = 0;
    // Reads exactly `size` bytes at `offset`; false past the end.
    virtual bool ReadAt(uint64_t offset, uint8_t* data, size_t size) const = 0;
    // Cuts the file to `size` bytes.
    virtual bool Truncate(uint64_t size) = 0;
    // Hands what was written to the disk, so that it outlives a power cut.
    virtual bool Flush() = 0;
    // Closes and deletes the file. Nothing else may be called afterwards.
    virtual void Remove() = 0;
    // Why the last failing call failed.
    virtual FileError LastError() const = 0;
};

// Reads a range of a random-access file as a byte source.
class FileRangeSource : public ByteSource {
public:
    FileRangeSource(const RandomAccessFile& file, uint64_t begin, uint64_t end)
        : file_(file), next_(begin), end_(end) {}
    bool Read(uint8_t* buffer, size_t capacity, size_t& got) override {
        got = static_cast<size_t>(end_ - next_ < capacity ? end_ - next_ : capacity);
        if (got > 0 && !file_.ReadAt(next_, buffer, got)) return false;
        next_ += got;
        return true;
    }

private:
    const RandomAccessFile& file_;
    uint64_t next_, end_;
};

// Copies all of `bytes` into `file` from its start and hands it to the disk.
// On failure the file is removed, and the result says why.
inline FileError WriteAll(ByteSource& bytes, RandomAccessFile& file) {
    std::vector<uint8_t> buffer(1 << 20);
    bool written = true;
    for (uint64_t at = 0;;) {
        size_t got = 0;
        if (!bytes.Read(buffer.data(), buffer.size(), got)) {
            file.Remove();
            return FileError::Other;
        }
        if (got == 0) break;
        if (!file.WriteAt(at, buffer.data(), got)) {
            written = false;
            break;
        }
        at += got;
    }
    if (written && file.Flush()) return FileError::None;
    const FileError error = file.LastError() == FileError::None ? FileError::Other : file.LastError();
    file.Remove();
    return error;
}

// What a write does with a file already at its target.
enum class Existing { Replace, Keep };

}  // namespace platform
