/*
 * lzw_codec.h - the variable-width LZW coder of the GIF module.
 *
 * LzwDecoder turns GIF image data (the minimum code size byte's codes, taken least
 * significant bit first from the data sub-blocks) into pixel indices. It follows the
 * usual GIF rules: clear and end codes at 2^s and 2^s + 1, the code width grows when the
 * next free code reaches 2^width (at most 12 bits), and a full table of 4096 entries is
 * kept and used until the next clear code. The end code, a code above the next free
 * code, or the block terminator ends the data: the decoder then delivers no further
 * pixel and the caller leaves the rest of the picture as background. A file that ends
 * inside the sub-blocks ends the data too, and is marked as cut off.
 *
 * LzwEncoder codes a stream of pixels with minimum code size 4 (clear 16, end 17), a
 * hash table of 5003 slots probed with the step 5003 - h, a clear code whenever the
 * table is full, and writes the codes into data sub-blocks of 254 bytes.
 */
#ifndef KQ2R01_RIO_LZW_CODEC_H
#define KQ2R01_RIO_LZW_CODEC_H

#include <cstdint>
#include <cstdio>
#include <vector>

namespace kqrio {

class LzwDecoder {
 public:
  // Reads the minimum code size at the file's position; false when it is unusable
  // (outside 1..11, or the file ends there) or memory runs out (noMemory()).
  bool start(FILE* file);
  bool noMemory() const { return noMemory_; }
  // True when the file ended inside the data sub-blocks (a cut-off file, as against
  // data that ends early with an end code or the block terminator).
  bool truncated() const { return truncated_; }
  // The next pixel index; false when the data has ended.
  inline bool next(uint8_t* pixel) {
    if (sp_ > 0) {
      *pixel = stack_[--sp_];
      return true;
    }
    return refill(pixel);
  }

 private:
  bool refill(uint8_t* pixel);
  int readCode();
  int nextByte();

  FILE* file_ = nullptr;
  std::vector<uint16_t> prefix_;
  std::vector<uint8_t> suffix_;
  std::vector<uint8_t> stack_;
  int sp_ = 0;
  uint8_t block_[255];
  int blockLen_ = 0, blockPos_ = 0;
  bool dataEnded_ = false;
  bool truncated_ = false;
  bool noMemory_ = false;
  bool ended_ = false;
  uint32_t acc_ = 0;
  int bits_ = 0;
  int size_ = 0, clear_ = 0, end_ = 0, free_ = 0, width_ = 0;
  int prev_ = -1;
  uint8_t first_ = 0;
};

class LzwEncoder {
 public:
  // Prepares the tables; false when memory runs out.
  bool start(FILE* file);
  void pixel(uint8_t v);
  // Writes the last code, the end code, the rest of the bits, the last sub-block, the
  // block terminator and the trailer; false when a write came up short.
  bool finish();

 private:
  void output(int code);
  void putByte(uint8_t b);
  void flushBlock();

  FILE* file_ = nullptr;
  std::vector<uint16_t> htab_, prefix_;
  std::vector<uint8_t> suffix_;
  int ent_ = -1;
  int free_ = 18, width_ = 5, maxcode_ = 31;
  uint32_t acc_ = 0;
  int bits_ = 0;
  uint8_t block_[254];
  int blockLen_ = 0;
  bool ok_ = true;
};

}  // namespace kqrio

#endif
