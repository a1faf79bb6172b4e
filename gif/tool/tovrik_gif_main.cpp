// tovrik-gif: encodes BMP frames into an animated GIF the way a recording
// does, and prints what it took.
//
//   tovrik-gif [--delay CS] [--quality Q] -o OUT.gif FRAME.bmp...
#include <chrono>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gif/gif_encoder.h"
#include "image/bmp.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: tovrik-gif [--delay CS] [--quality Q] -o OUT.gif FRAME.bmp...\n"
                         "  FRAME: 24- or 32-bit BMP files, all of one size, in order\n"
                         "  --delay: display time of each frame in hundredths (default 10)\n"
                         "  --quality: 0..100, lower gives smaller files (default: what recordings use)\n");
    return 2;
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

// Bytes in a file, 0 if it cannot be read.
size_t FileSize(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    long long delay = 10;
    long quality = -1;
    const char* out_path = nullptr;
    std::vector<const char*> frames;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--delay") && i + 1 < argc) {
            char* end = nullptr;
            delay = std::strtoll(argv[++i], &end, 10);
            if (!end || *end || delay < 0) return Usage();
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

#ifdef __GLIBC__
    // Encoded images live until the file is written, among short-lived
    // frame-sized buffers. glibc's sliding mmap threshold would put those
    // buffers in the heap once freed, and the images then pin the holes
    // they leave: with a fixed threshold big buffers always go back to the
    // system, and 600 frames take no more memory than 60 plus the file.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const auto start = std::chrono::steady_clock::now();
    gif::GifEncoder encoder;
    int width = 0, height = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const char* path = frames[i];
        MappedFile bytes;
        if (!bytes.Open(path)) {
            std::fprintf(stderr, "tovrik-gif: cannot read %s\n", path);
            return 1;
        }
        image::BmpError error = image::BmpError::None;
        image::Picture picture = encoder.SparePicture();
        if (!image::DecodeBmp(bytes.data(), bytes.size(), picture, &error)) {
            std::fprintf(stderr, "tovrik-gif: %s: %s\n", path, image::BmpErrorText(error));
            return 1;
        }
        const int bits = bytes.data()[28] | (bytes.data()[29] << 8);
        if (bits != 24 && bits != 32) {
            std::fprintf(stderr, "tovrik-gif: %s: %d-bit BMP, expected 24 or 32\n", path, bits);
            return 1;
        }
        if (i == 0) {
            width = picture.width;
            height = picture.height;
            if (width > 65535 || height > 65535) {
                std::fprintf(stderr, "tovrik-gif: %s: %dx%d is too large for GIF\n", path, width, height);
                return 1;
            }
            gif::GifHeaderInfo header;
            header.width = uint16_t(width);
            header.height = uint16_t(height);
            header.quality = int(quality);
            encoder.Begin(header);
        } else if (picture.width != width || picture.height != height) {
            std::fprintf(stderr, "tovrik-gif: %s is %dx%d, the first frame is %dx%d\n", path, picture.width,
                         picture.height, width, height);
            return 1;
        }
        gif::GifFrameInfo info;
        info.delay_cs = delay;
        if (encoder.AddOpaquePicture(info, std::move(picture)) != gif::Status::Ok) {
            std::fprintf(stderr, "tovrik-gif: %s: %s\n", path, gif::StatusText(encoder.error()));
            return 1;
        }
    }
    encoder.Finish(delay);
    if (const gif::Status s = encoder.Save(out_path); s != gif::Status::Ok) {
        std::fprintf(stderr, "tovrik-gif: %s: %s\n", out_path, gif::StatusText(s));
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames_in %llu frames_out %llu bytes %zu seconds %.3f\n",
                (unsigned long long)encoder.frames_in(), (unsigned long long)encoder.frames_out(), FileSize(out_path),
                seconds);
    return 0;
}
