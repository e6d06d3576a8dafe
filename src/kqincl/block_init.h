// KQINCL: the constant builder of load-time block values.
//
// A block with load-time values is defined as `Init<block>().w(..).text(..).blk`:
// every call runs at compile time (the definitions are constinit), writing into the
// block's 32-bit words only, so the whole block is one constant initialiser and
// loading KQINCL runs no code. An offset past the block's end stops the compile.
#ifndef KQ_SRC_KQINCL_BLOCK_INIT_H
#define KQ_SRC_KQINCL_BLOCK_INIT_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kq::incl {

template <class B>
struct Init {
  B blk{};

  // Word i (byte 4i).
  constexpr Init& w(std::size_t i, int32_t v) {
    blk.w[i] = v;
    return *this;
  }
  // Words first..last all set to v.
  constexpr Init& words(std::size_t first, std::size_t last, int32_t v) {
    for (std::size_t i = first; i <= last; ++i) blk.w[i] = v;
    return *this;
  }
  // One byte at a byte offset.
  constexpr Init& byte(std::size_t off, unsigned v) {
    const unsigned shift = 8 * (off % 4);
    uint32_t u = static_cast<uint32_t>(blk.w[off / 4]);
    u = (u & ~(0xFFu << shift)) | ((v & 0xFFu) << shift);
    blk.w[off / 4] = static_cast<int32_t>(u);
    return *this;
  }
  // Halfword n (byte 2n).
  constexpr Init& h(std::size_t n, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    byte(2 * n, u & 0xFFu);
    return byte(2 * n + 1, u >> 8);
  }
  // A double at a byte offset (a multiple of 4).
  constexpr Init& d(std::size_t off, double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    w(off / 4, static_cast<int32_t>(static_cast<uint32_t>(u)));
    return w(off / 4 + 1, static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
  }
  // A text at a byte offset, with its terminator unless term is false.
  constexpr Init& text(std::size_t off, std::string_view s, bool term = true) {
    for (std::size_t i = 0; i < s.size(); ++i) byte(off + i, static_cast<unsigned char>(s[i]));
    if (term) byte(off + s.size(), 0);
    return *this;
  }
  // n copies of the byte v from off.
  constexpr Init& fill(std::size_t off, std::size_t n, unsigned v) {
    for (std::size_t i = 0; i < n; ++i) byte(off + i, v);
    return *this;
  }
};

}  // namespace kq::incl

#endif
