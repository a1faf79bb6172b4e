// tovrik-gif: encodes BMP frames into an animated GIF the way a recording
// does, and prints what it took.
//
//   tovrik-gif [--delay CS] [--quality Q] [--progress N] -o OUT.gif FRAME.bmp...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gif/gif_encoder.h"
#include "image/bmp.h"
#include "platform/posix/files.h"

namespace {

// A day. Longer times than the GIF field's 65535 are split into transparent
// continuation frames, as recordings do with long still stretches; a day
// takes 132 of them, and no more is needed.
constexpr int64_t kMaxDelayCs = 8640000;

int Usage() {
    std::fprintf(stderr, "usage: tovrik-gif [--delay CS] [--quality Q] [--progress N] -o OUT.gif FRAME.bmp...\n"
                         "  FRAME: 24- or 32-bit BMP files, all of one size, in order\n"
                         "  --delay: display time of each frame in hundredths of a second,\n"
                         "           0 to %lld (default 10)\n"
                         "  --quality: 0..100, lower gives smaller files (default: what recordings use)\n"
                         "  --progress: print the time every N frames\n",
                 (long long)kMaxDelayCs);
    return 2;
}

// A whole number of hundredths from 0 to kMaxDelayCs, digits only.
bool ParseDelay(const char* text, int64_t* delay_cs) {
    if (!*text) return false;
    int64_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > kMaxDelayCs) return false;
    }
    *delay_cs = value;
    return true;
}

// A file's bytes, mapped read-only: frames are decoded straight from the
// page cache instead of being copied into a buffer first.
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { Close(); }

    bool Open(const char* path) {
        Close();
        const int fd = ::open(path, O_RDONLY);
        if (fd < 0) return false;
        struct stat st;
        bool ok = ::fstat(fd, &st) == 0 && st.st_size >= 0;
        if (ok && st.st_size > 0) {
            int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
            flags |= MAP_POPULATE;  // one call maps every page rather than a fault per page
#endif
            void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, flags, fd, 0);
            ok = p != MAP_FAILED;
            if (ok) {
                data_ = static_cast<const uint8_t*>(p);
                size_ = size_t(st.st_size);
            }
        }
        ::close(fd);
        return ok;
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void Close() {
        if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
        data_ = nullptr;
        size_ = 0;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The picture rows [first, first + count) outside which two files of one
// size show the same pixels; count 0 when they are the same picture.
// Comparing the file bytes costs less than decoding rows that did not
// change; a recording, too, hands the encoder a frame only once the
// screen changed.
struct RowRange {
    int first = 0, count = 0;
};

RowRange ChangedRows(const MappedFile& before, const MappedFile& after, const image::BmpInfo& layout) {
    const int height = layout.height;
    RowRange whole{0, height};
    // Headers, masks and palettes alike (ReadBmpInfo checked that the rows
    // lie within the file): same row bytes mean same pixels.
    if (before.size() != after.size() || std::memcmp(before.data(), after.data(), layout.pixel_offset) != 0)
        return whole;
    const size_t row_bytes = (size_t(layout.width) * size_t(layout.bits_per_pixel) + 7) / 8;
    auto same = [&](int y) {
        const size_t offset = layout.RowOffset(y);
        return std::memcmp(before.data() + offset, after.data() + offset, row_bytes) == 0;
    };
    int top = 0;
    while (top < height && same(top)) ++top;
    if (top == height) return RowRange{};
    int bottom = height - 1;
    while (bottom > top && same(bottom)) --bottom;
    return RowRange{top, bottom - top + 1};
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The recording is kept beside the output while it is made.
gif::FileSink FilesBeside(const std::string& out_path) {
    gif::FileSink sink;
    sink.create_scratch = [folder = FolderOf(out_path)] {
        return platform::posix::CreateUniqueFile(folder, ".tovrik-gif-", ".rec");
    };
    sink.write_file = platform::posix::WriteFileAtomically;
    return sink;
}

const char* ReasonText(platform::FileError e) {
    switch (e) {
        case platform::FileError::NotFound: return "no such folder";
        case platform::FileError::NotAFolder: return "a file stands where the folder should be";
        case platform::FileError::AccessDenied: return "permission denied";
        case platform::FileError::DiskFull: return "disk full";
        case platform::FileError::Exists: return "a file is there already";
        case platform::FileError::NotRegular: return "not a regular file (a link, folder or device); refused";
        case platform::FileError::None:
        case platform::FileError::Other: break;
    }
    return "cannot be written";
}

// Bytes in a file, 0 if it cannot be read.
size_t FileSize(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int64_t delay = 10;
    long long progress = 0;
    long quality = -1;
    const char* out_path = nullptr;
    std::vector<const char*> frames;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--delay") && i + 1 < argc) {
            const char* value = argv[++i];
            if (!ParseDelay(value, &delay)) {
                std::fprintf(stderr, "tovrik-gif: --delay \"%s\": expected hundredths of a second, 0 to %lld\n", value,
                             (long long)kMaxDelayCs);
                return Usage();
            }
        } else if (!std::strcmp(argv[i], "--progress") && i + 1 < argc) {
            char* end = nullptr;
            progress = std::strtoll(argv[++i], &end, 10);
            if (!end || *end || progress < 1 || progress > 1000000) return Usage();
        } else if (!std::strcmp(argv[i], "--quality") && i + 1 < argc) {
            char* end = nullptr;
            quality = std::strtol(argv[++i], &end, 10);
            if (!end || *end || quality < 0 || quality > 100) return Usage();
        } else if (!std::strcmp(argv[i], "-o") && i + 1 < argc) {
            out_path = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return Usage();
        } else {
            frames.push_back(argv[i]);
        }
    }
    if (!out_path || frames.empty()) return Usage();

    const auto start = std::chrono::steady_clock::now();
    gif::GifEncoder encoder;
    encoder.SetFileSink(FilesBeside(out_path));
    int width = 0, height = 0;
    MappedFile files[2];  // this frame's and the one before's
    for (size_t i = 0; i < frames.size(); ++i) {
        const char* path = frames[i];
        MappedFile& bytes = files[i % 2];
        const MappedFile& before = files[(i + 1) % 2];
        if (!bytes.Open(path)) {
            std::fprintf(stderr, "tovrik-gif: cannot read %s\n", path);
            return 1;
        }
        // The header first: a file of another kind or size is refused
        // before memory is taken for its pixels.
        image::BmpError error = image::BmpError::None;
        const auto header = image::ReadBmpInfo(bytes.data(), bytes.size(), &error);
        if (!header) {
            std::fprintf(stderr, "tovrik-gif: %s: %s\n", path, image::BmpErrorText(error));
            return 1;
        }
        if (header->bits_per_pixel != 24 && header->bits_per_pixel != 32) {
            std::fprintf(stderr, "tovrik-gif: %s: %d-bit BMP, expected 24 or 32\n", path, header->bits_per_pixel);
            return 1;
        }
        if (i == 0) {
            width = header->width;
            height = header->height;
            if (width > 65535 || height > 65535) {
                std::fprintf(stderr, "tovrik-gif: %s: %dx%d is too large for GIF\n", path, width, height);
                return 1;
            }
            gif::GifHeaderInfo gif_header;
            gif_header.width = uint16_t(width);
            gif_header.height = uint16_t(height);
            gif_header.quality = int(quality);
            encoder.Begin(gif_header);
        } else if (header->width != width || header->height != height) {
            std::fprintf(stderr, "tovrik-gif: %s is %dx%d, the first frame is %dx%d\n", path, header->width,
                         header->height, width, height);
            return 1;
        }
        RowRange changed = i == 0 ? RowRange{0, height} : ChangedRows(before, bytes, *header);
        // Most of the screen changed (a scroll): the whole frame, decoded
        // into storage the encoder is done with, costs less than drawing
        // the rows over a copy of the screen. A band goes into storage of
        // its own, leaving those screens to the encoder.
        const bool whole = changed.count * 2 > height;
        if (whole) changed = RowRange{0, height};
        image::Picture picture = whole ? encoder.SparePicture() : image::Picture{};
        if (!image::DecodeBmpRows(bytes.data(), bytes.size(), changed.first, changed.count, picture, &error)) {
            std::fprintf(stderr, "tovrik-gif: %s: %s\n", path, image::BmpErrorText(error));
            return 1;
        }
        gif::GifFrameInfo info;
        info.delay_cs = delay;
        const gif::Status added = whole ? encoder.AddOpaquePicture(info, std::move(picture))
                                        : encoder.AddOpaqueRows(info, std::move(picture), changed.first);
        if (added != gif::Status::Ok) {
            std::fprintf(stderr, "tovrik-gif: %s: %s\n", path, gif::StatusText(encoder.error()));
            return 1;
        }
        if (progress > 0 && (i + 1) % size_t(progress) == 0)
            std::printf("frame %zu seconds %.3f\n", i + 1,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    encoder.Finish(delay);
    if (const gif::Status s = encoder.Save(out_path); s != gif::Status::Ok) {
        std::fprintf(stderr, "tovrik-gif: %s: %s\n", out_path,
                     s == gif::Status::WriteFailed ? ReasonText(encoder.save_error()) : gif::StatusText(s));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames_in %llu frames_out %llu bytes %zu seconds %.3f\n",
                (unsigned long long)encoder.frames_in(), (unsigned long long)encoder.frames_out(), FileSize(out_path),
                seconds);
    return 0;
}
