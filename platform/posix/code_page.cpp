#include "platform/posix/code_page.h"

#include <iconv.h>

namespace platform::posix {
namespace {

std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // A character takes at most four bytes in either encoding.
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = &out[0];
    size_t dst_left = out.size();
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    // -1: invalid or incomplete input; above 0: characters replaced.
    if (r != 0) return std::nullopt;
    out.resize(out.size() - dst_left);
    return out;
}

}  // namespace

std::optional<std::string> Utf8ToCodePage936(const std::string& utf8) { return Convert("CP936", "UTF-8", utf8); }
std::optional<std::string> CodePage936ToUtf8(const std::string& bytes) { return Convert("UTF-8", "CP936", bytes); }

}  // namespace platform::posix
