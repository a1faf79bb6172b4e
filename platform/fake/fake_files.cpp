// The fake backend's recording files: held files in the in-memory file
// system, unique names, and files put in place in one step.
#include <algorithm>
#include <cstring>

#include "platform/fake/fake_platform.h"

namespace fake {
namespace {

// A file of the in-memory file system, open until closed or removed. The
// encoder writes it on its own threads, so its bytes live here while it is
// open and reach the file system's map when it is closed.
class FakeFile : public platform::RandomAccessFile {
public:
    // The path goes into held_files for as long as this object lives, so OpenHeldFile refuses to
    // open the same path a second time until this one is destroyed.
    FakeFile(FakePlatform& os, std::string path, platform::Bytes bytes)
        : os_(os), path_(std::move(path)), bytes_(std::move(bytes)) {
        os_.held_files.insert(path_);
    }
    // Closing releases the hold and, unless Remove ran, stores the buffered bytes under the path
    // in files, replacing whatever the map held there. WriteFileAtomically relies on this to find
    // the written bytes after it resets the file.
    ~FakeFile() override {
        os_.held_files.erase(path_);
        if (!removed_) os_.files[path_] = std::move(bytes_);
    }

    const std::string& Path() const override { return path_; }
    uint64_t Size() const override { return bytes_.size(); }
    // Only growth past the current end can fail. With disk_full set, a write that would lengthen
    // the file fails with DiskFull and leaves it untouched, but a write inside it still succeeds:
    // for a 10-byte file, WriteAt(8, data, 4) needs 12 bytes and fails, while WriteAt(2, data, 4)
    // succeeds.
    bool WriteAt(uint64_t offset, const uint8_t* data, size_t size) override {
        if (offset + size > bytes_.size()) {
            if (os_.disk_full) return Fail(platform::FileError::DiskFull);
            bytes_.resize(size_t(offset + size));
        }
        if (size > 0) std::memcpy(bytes_.data() + offset, data, size);
        return true;
    }
    bool ReadAt(uint64_t offset, uint8_t* data, size_t size) const override {
        // Offset is tested first, and then size against the bytes left after it, so a huge offset
        // plus size cannot wrap around. A zero-byte read at exactly the end succeeds.
        if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
        if (size > 0) std::memcpy(data, bytes_.data() + offset, size);
        return true;
    }
    bool Truncate(uint64_t size) override {
        // This also grows the buffer when size is larger, and it does not consult disk_full.
        bytes_.resize(size_t(size));
        return true;
    }
    bool Flush() override { return true; }
    void Remove() override {
        // The map entry goes at once, and the flag stops the destructor from putting it back. The
        // bytes stay readable through this object until it is destroyed.
        removed_ = true;
        os_.files.erase(path_);
    }
    platform::FileError LastError() const override { return error_; }

private:
    // Records the error for LastError and returns false, so a caller can write `return Fail(...)`.
    bool Fail(platform::FileError e) {
        error_ = e;
        return false;
    }

    FakePlatform& os_;
    std::string path_;
    platform::Bytes bytes_;
    bool removed_ = false;
    platform::FileError error_ = platform::FileError::None;
};

}  // namespace

platform::FileError FakePlatform::WriteErrorIn(const std::string& dir) const {
    // The checks run in order: a file with the folder's name reports NotAFolder before the
    // folder's absence is looked at.
    if (files.count(dir)) return platform::FileError::NotAFolder;
    if (!directories.count(dir)) return platform::FileError::NotFound;
    if (read_only_dirs.count(dir)) return platform::FileError::AccessDenied;
    return platform::FileError::None;
}

std::unique_ptr<platform::RandomAccessFile> FakePlatform::CreateUniqueFile(const std::string& dir,
                                                                           const std::string& prefix,
                                                                           const std::string& suffix,
                                                                           platform::FileError& error) {
    error = WriteErrorIn(dir);
    if (error != platform::FileError::None) return nullptr;
    // This counter is static, so every FakePlatform in the process shares it and it is never
    // reset. The first name tried is prefix + "1" + suffix, and the loop skips any name already
    // taken.
    static unsigned counter = 0;
    std::string path;
    do {
        path = dir + "\\" + prefix + std::to_string(++counter) + suffix;
    } while (PathExists(path));
    // The empty entry exists from the start, so the name counts for PathExists and FindFiles while
    // the file is open, and no later call picks it.
    files[path];
    return std::make_unique<FakeFile>(*this, path, platform::Bytes());
}

std::unique_ptr<platform::RandomAccessFile> FakePlatform::OpenHeldFile(const std::string& path) {
    // Refuses a missing path and one already held, whether by a FakeFile here or through
    // held_elsewhere. The new file starts with a copy of the map's bytes, and its writes reach the
    // map only when it is destroyed.
    if (!files.count(path) || held_files.count(path) || held_elsewhere.count(path)) return nullptr;
    return std::make_unique<FakeFile>(*this, path, files[path]);
}

platform::FileError FakePlatform::WriteFileAtomically(const std::string& path, platform::ByteSource& bytes,
                                                      platform::Existing existing) {
    if (directories.count(path)) return platform::FileError::NotRegular;
    // The first Keep check fails early. The second, after the bytes are written, catches a target
    // that appeared meanwhile, and in that case the temporary file is removed.
    if (files.count(path) && existing == platform::Existing::Keep) return platform::FileError::Exists;
    platform::FileError error;
    // The temporary file goes in the target's own folder. If it cannot be created, the error is
    // WriteErrorIn's reason for that folder.
    auto temp = CreateUniqueFile(ParentOf(path), "~", ".part", error);
    if (!temp) return error;
    error = platform::WriteAll(bytes, *temp);
    if (error != platform::FileError::None) return error;
    if (files.count(path) && existing == platform::Existing::Keep) {
        temp->Remove();
        return platform::FileError::Exists;
    }
    const std::string written = temp->Path();
    temp.reset();  // closed: its bytes are in the map
    // The bytes move under the final name and the temporary entry goes. Any hidden flag on the old
    // target is dropped, since a new file replaces it.
    files[path] = std::move(files[written]);
    files.erase(written);
    hidden_files.erase(path);
    return platform::FileError::None;
}

std::vector<std::string> FakePlatform::FindFiles(const std::string& dir, const std::string& prefix,
                                                 const std::string& suffix) {
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files) {
        if (ParentOf(path) != dir) continue;
        // A name matches only if it is at least as long as prefix and suffix together, so the two
        // cannot overlap. With "~" and ".part", "~.part" matches but "~part" does not. Names come
        // out in the map's sorted order.
        const std::string name = path.substr(dir.size() + 1);
        if (name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    return names;
}

}  // namespace fake
