// Default file operations on systems whose C library takes UTF-8 paths.
#ifndef _WIN32
#include <cstdio>

#include "gif/gif_encoder.h"

namespace gif {

FileSink DefaultFileSink() {
    FileSink sink;
    sink.write_file = [](const std::string& path, const ByteSpans& parts) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        bool ok = true;
        // After a short write, later parts are skipped and the result stays false.
        for (const ByteSpan& part : parts) ok = ok && std::fwrite(part.data, 1, part.size, f) == part.size;
        // Flush and close run even after a failed write, so the file is always closed, and any
        // failure makes the result false.
        ok = std::fflush(f) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
        return ok;
    };
    sink.replace_file = [](const std::string& from, const std::string& to) {
        return std::rename(from.c_str(), to.c_str()) == 0;
    };
    // Errors on removal are ignored.
    sink.remove_file = [](const std::string& path) { std::remove(path.c_str()); };
    return sink;
}

}  // namespace gif
#endif
