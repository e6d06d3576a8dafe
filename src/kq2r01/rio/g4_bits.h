/*
 * g4_bits.h - bit input and output of the facsimile codecs of raster I/O.
 *
 * The Group 3 and Group 4 bodies are read and written most significant bit first
 * (a body stored least significant bit first is bit-reversed block by block where its
 * bytes come from, before the codec sees them).
 *
 * FaxByteSource  a window [cur, end) of input bytes with a function that makes more
 *                available (a stream block, a CALS tile's bytes, a memory buffer).
 * FaxBitReader   a 64-bit bit buffer, next bit in the most significant position, topped
 *                up eight bytes at a time while the window holds them. Past the end of
 *                the input it reads zero bits but keeps count of the real ones, so a
 *                decoder can tell a code that ran off the end (unexpected end of input)
 *                from one that ended inside the data.
 * FaxByteSink    a window of output bytes with a function that takes a full window.
 * FaxBitWriter   the encoder's code word: codes are packed from the most significant
 *                free bit, and every full 32-bit word leaves as four bytes, most
 *                significant byte first, each bit-reversed when the body is stored least
 *                significant bit first.
 *
 * The reader and the writer hold no pointers of their own beyond the source or sink, so
 * they live inside the reading and writing states and carry over from line to line.
 */
#ifndef KQ2R01_RIO_G4_BITS_H
#define KQ2R01_RIO_G4_BITS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kqrio {

struct FaxByteSource {
  const uint8_t* cur = nullptr;
  const uint8_t* end = nullptr;
  // Makes more bytes available in [cur, end); false when the input has ended.
  bool (*more)(FaxByteSource* self) = nullptr;
  void* context = nullptr;
};

struct FaxByteSink {
  uint8_t* cur = nullptr;
  uint8_t* end = nullptr;
  // Takes the bytes written and gives a fresh window; false when they could not be
  // written (the writer then drops further output).
  bool (*flush)(FaxByteSink* self) = nullptr;
  void* context = nullptr;
};

// The byte with its bit order reversed (bit 7 becomes bit 0 and so on).
constexpr std::array<uint8_t, 256> buildBitReverse() {
  std::array<uint8_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (int i = 0; i < 8; ++i)
      if (b & (1u << i)) r |= 0x80u >> i;
    t[b] = static_cast<uint8_t>(r);
  }
  return t;
}
inline constexpr std::array<uint8_t, 256> kBitReverse = buildBitReverse();

class FaxBitReader {
 public:
  void attach(FaxByteSource* src) { src_ = src; }
  void reset() {
    acc = 0;
    nbits = 0;
    ended = false;
  }
  FaxByteSource* source() const { return src_; }

  // Tops the buffer up to at least 56 bits when the input has them.
  inline void fill() {
    if (nbits >= 56) return;
    FaxByteSource* s = src_;
    if (s->end - s->cur >= 8) {
      s->cur += fillWord(s->cur, acc, nbits);
      return;
    }
    fillSlow();
  }

  // Adds the whole bytes of the big-endian word at p that fit behind nbits (< 56)
  // bits; returns the number of bytes taken.
  static inline int fillWord(const uint8_t* p, uint64_t& acc, int& nbits) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    w = __builtin_bswap64(w);
    const int take = (63 - nbits) >> 3;
    acc |= w >> nbits;
    nbits += take * 8;
    acc &= ~(~uint64_t{0} >> nbits);
    return take;
  }

  // The next n bits (1..32), most significant first; zero bits past the end of input.
  inline uint32_t peek(int n) const { return static_cast<uint32_t>(acc >> (64 - n)); }
  inline void skip(int n) {
    acc <<= n;
    nbits -= n;
  }
  // Real bits in the buffer (after fill(): fewer than 56 only at the end of the input).
  inline int available() const { return nbits; }
  // True when no byte at all was left for the buffer and it is empty.
  bool atEnd() {
    fill();
    return nbits <= 0;
  }

  // Byte-wise top-up across the end of a source window.
  void fillSlow() {
    while (nbits <= 56) {
      if (src_->cur == src_->end) {
        if (ended || !src_->more || !src_->more(src_)) {
          ended = true;
          return;
        }
        if (src_->cur == src_->end) continue;
      }
      acc |= static_cast<uint64_t>(*src_->cur++) << (56 - nbits);
      nbits += 8;
    }
  }

  // The buffer: next bit in the most significant position, bits below nbits zero.
  uint64_t acc = 0;
  int nbits = 0;
  bool ended = false;

 private:
  FaxByteSource* src_ = nullptr;
};

class FaxBitWriter {
 public:
  void attach(FaxByteSink* sink, bool reverseBits) {
    sink_ = sink;
    reverse_ = reverseBits;
  }
  void reset() {
    acc_ = 0;
    used_ = 0;
  }
  bool ok() const { return ok_; }

  // Appends a code of len bits (1..25).
  inline void put(uint32_t code, int len) {
    acc_ |= static_cast<uint64_t>(code) << (64 - used_ - len);
    used_ += len;
    if (used_ >= 32) emitWord();
  }

  // Writes the code word whole, spare bits 0, even when it holds no bit.
  void finish() {
    while (used_ >= 32) emitWord();
    emitWord();
  }

 private:
  inline void emitWord() {
    const uint32_t word = static_cast<uint32_t>(acc_ >> 32);
    acc_ <<= 32;
    used_ = used_ >= 32 ? used_ - 32 : 0;
    uint8_t b[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                    static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
    if (reverse_)
      for (uint8_t& x : b) x = kBitReverse[x];
    if (!ok_) return;
    if (sink_->end - sink_->cur < 4) {
      for (uint8_t x : b) {
        if (sink_->cur == sink_->end && !(sink_->flush && sink_->flush(sink_) &&
                                          sink_->cur != sink_->end)) {
          ok_ = false;
          return;
        }
        *sink_->cur++ = x;
      }
      return;
    }
    std::memcpy(sink_->cur, b, 4);
    sink_->cur += 4;
  }

  uint64_t acc_ = 0;
  int used_ = 0;
  bool reverse_ = false;
  bool ok_ = true;
  FaxByteSink* sink_ = nullptr;
};

}  // namespace kqrio

#endif
