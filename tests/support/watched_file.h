#pragma once
// A recording file that a test can look into while an encoder owns it, and
// that can stop taking bytes as a full disk does.
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "gif/gif_encoder.h"
#include "gif/memory_file.h"
#include "gif/recording_file.h"
#include "platform/posix/files.h"

namespace giftest {

// A recording file the test can look into while the encoder owns it, and
// that can stop taking bytes as a full disk does.
// The encoder writes on its own threads while the test looks: both go
// through one lock.
struct WatchedFile : platform::RandomAccessFile {
    std::shared_ptr<gif::MemoryFile> file;
    std::shared_ptr<bool> full;
    std::shared_ptr<std::mutex> lock;
    WatchedFile(std::shared_ptr<gif::MemoryFile> f, std::shared_ptr<bool> disk_full, std::shared_ptr<std::mutex> m)
        : file(std::move(f)), full(std::move(disk_full)), lock(std::move(m)) {}
    const std::string& Path() const override { return file->Path(); }
    uint64_t Size() const override {
        std::lock_guard<std::mutex> hold(*lock);
        return file->Size();
    }
    bool WriteAt(uint64_t at, const uint8_t* data, size_t size) override {
        std::lock_guard<std::mutex> hold(*lock);
        return !*full && file->WriteAt(at, data, size);
    }
    bool ReadAt(uint64_t at, uint8_t* data, size_t size) const override {
        std::lock_guard<std::mutex> hold(*lock);
        return file->ReadAt(at, data, size);
    }
    bool Truncate(uint64_t size) override {
        std::lock_guard<std::mutex> hold(*lock);
        return !*full && file->Truncate(size);
    }
    bool Flush() override { return !*full; }
    void Remove() override { removed = true; }
    platform::FileError LastError() const override {
        return *full ? platform::FileError::DiskFull : platform::FileError::None;
    }
    bool removed = false;
};

struct Watched {
    std::shared_ptr<gif::MemoryFile> file = std::make_shared<gif::MemoryFile>();
    std::shared_ptr<bool> full = std::make_shared<bool>(false);
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();

    // A copy of the file as it is now.
    gif::MemoryFile Now() const {
        std::lock_guard<std::mutex> hold(*lock);
        gif::MemoryFile copy;
        copy.WriteAt(0, file->bytes().data(), file->bytes().size());
        return copy;
    }

    void Attach(gif::GifEncoder& enc) {
        gif::FileSink sink;
        sink.create_scratch = [this] { return std::make_unique<WatchedFile>(file, full, lock); };
        sink.write_file = platform::posix::WriteFileAtomically;
        enc.SetFileSink(std::move(sink));
    }
};

// Images coded on helper threads reach the file shortly after, with no
// further frame needed: waits (bounded) until `frames` are there.
inline bool WaitForFrames(const gif::GifEncoder& enc, const Watched& watched, int frames) {
    for (int i = 0; i < 500; ++i) {
        if (enc.frames_out() > 0 && gif::InspectRecording(watched.Now()).frames >= frames) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace giftest
