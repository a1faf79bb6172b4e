#pragma once
// Little-endian 16- and 32-bit fields, as BMP, cursor, GIF and skin files
// store them: read at a pointer, appended to a byte container, or stored at
// a pointer that moves past them.
#include <cstdint>

namespace base {

inline uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bytes: a container of 8-bit values with push_back (std::vector<uint8_t>,
// std::string).
template <class Bytes>
void AppendLe16(Bytes& out, uint16_t v) {
    using Byte = typename Bytes::value_type;
    out.push_back(Byte(v & 0xFF));
    out.push_back(Byte(v >> 8));
}

template <class Bytes>
void AppendLe32(Bytes& out, uint32_t v) {
    AppendLe16(out, uint16_t(v & 0xFFFF));
    AppendLe16(out, uint16_t(v >> 16));
}

inline void StoreLe16(uint8_t*& at, uint16_t v) {
    *at++ = uint8_t(v & 0xFF);
    *at++ = uint8_t(v >> 8);
}

inline void StoreLe32(uint8_t*& at, uint32_t v) {
    StoreLe16(at, uint16_t(v & 0xFFFF));
    StoreLe16(at, uint16_t(v >> 16));
}

}  // namespace base
