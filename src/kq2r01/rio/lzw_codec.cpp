/*
 * lzw_codec.cpp - the GIF module's LZW decoder and encoder (see lzw_codec.h).
 *
 * Decoder working memory: prefix (4096 x 16 bits), suffix (4096 bytes), a pixel stack
 * of 4097 bytes and one 255-byte sub-block. A code's string is pushed by following the
 * prefix chain down to a root; the chain is at most 4096 long, so the stack never
 * overflows, and a chain that would loop (a damaged table) is cut there.
 *
 * Encoder working memory: 5003 hash slots with their prefix and suffix. Each pixel v
 * extends the current string ent: slot (v x 16 + ent) mod 5003, then probes with the
 * step 5003 - h until an empty slot (a miss: ent is written and the string ent + v gets
 * the next free code) or the string itself (a hit: ent becomes its code).
 */
#include "src/kq2r01/rio/lzw_codec.h"

#include <cstring>

namespace kqrio {

namespace {
constexpr int kMaxCodes = 4096;
constexpr int kHashSlots = 5003;
constexpr int kBlock = 254;
}  // namespace

bool LzwDecoder::start(FILE* file) {
  file_ = file;
  const int s = std::fgetc(file);
  truncated_ = s == EOF;
  if (s < 1 || s > 11) return false;
  try {
    prefix_.assign(kMaxCodes, 0);
    suffix_.assign(kMaxCodes, 0);
    stack_.assign(kMaxCodes + 1, 0);
  } catch (...) {
    noMemory_ = true;
    return false;
  }
  size_ = s;
  clear_ = 1 << s;
  end_ = clear_ + 1;
  free_ = clear_ + 2;
  width_ = s + 1;
  prev_ = -1;
  for (int i = 0; i < clear_; ++i) suffix_[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  return true;
}

int LzwDecoder::nextByte() {
  if (blockPos_ == blockLen_) {
    if (dataEnded_) return -1;
    const int len = std::fgetc(file_);
    if (len <= 0) {  // block terminator, or the end of the file
      dataEnded_ = true;
      truncated_ = len == EOF;
      return -1;
    }
    blockLen_ = static_cast<int>(std::fread(block_, 1, static_cast<size_t>(len), file_));
    blockPos_ = 0;
    if (blockLen_ < len) truncated_ = true;
    if (blockLen_ == 0) {
      dataEnded_ = true;
      return -1;
    }
  }
  return block_[blockPos_++];
}

int LzwDecoder::readCode() {
  while (bits_ < width_) {
    const int b = nextByte();
    if (b < 0) return -1;
    acc_ |= static_cast<uint32_t>(b) << bits_;
    bits_ += 8;
  }
  const int code = static_cast<int>(acc_ & ((1u << width_) - 1));
  acc_ >>= width_;
  bits_ -= width_;
  return code;
}

bool LzwDecoder::refill(uint8_t* pixel) {
  for (;;) {
    if (ended_) return false;
    const int code = readCode();
    if (code < 0 || code == end_ || code > free_) {
      ended_ = true;
      return false;
    }
    if (code == clear_) {
      width_ = size_ + 1;
      free_ = clear_ + 2;
      prev_ = -1;
      continue;
    }
    if (prev_ < 0) {
      if (code >= clear_) {  // the first code after a clear must be a root
        ended_ = true;
        return false;
      }
      prev_ = code;
      first_ = static_cast<uint8_t>(code);
      *pixel = first_;
      return true;
    }
    int c = code;
    sp_ = 0;
    if (c == free_) {
      if (free_ >= kMaxCodes) {  // nothing can be added to a full table
        ended_ = true;
        return false;
      }
      stack_[static_cast<size_t>(sp_++)] = first_;
      c = prev_;
    }
    while (c >= clear_) {
      if (sp_ >= kMaxCodes) {  // a looping chain: damaged data
        ended_ = true;
        return false;
      }
      stack_[static_cast<size_t>(sp_++)] = suffix_[static_cast<size_t>(c)];
      c = prefix_[static_cast<size_t>(c)];
    }
    first_ = suffix_[static_cast<size_t>(c)];
    stack_[static_cast<size_t>(sp_++)] = first_;
    if (free_ < kMaxCodes) {
      prefix_[static_cast<size_t>(free_)] = static_cast<uint16_t>(prev_);
      suffix_[static_cast<size_t>(free_)] = first_;
      ++free_;
      if (free_ >= (1 << width_) && width_ < 12) ++width_;
    }
    prev_ = code;
    *pixel = stack_[static_cast<size_t>(--sp_)];
    return true;
  }
}

bool LzwEncoder::start(FILE* file) {
  file_ = file;
  try {
    htab_.assign(kHashSlots, 0);
    prefix_.assign(kHashSlots, 0);
    suffix_.assign(kHashSlots, 0);
  } catch (...) {
    return false;
  }
  ent_ = -1;
  free_ = 18;
  width_ = 5;
  maxcode_ = 31;
  output(16);
  return true;
}

void LzwEncoder::flushBlock() {
  if (blockLen_ == 0) return;
  const uint8_t len = static_cast<uint8_t>(blockLen_);
  if (std::fwrite(&len, 1, 1, file_) != 1 ||
      std::fwrite(block_, 1, static_cast<size_t>(blockLen_), file_) != static_cast<size_t>(blockLen_))
    ok_ = false;
  blockLen_ = 0;
}

void LzwEncoder::putByte(uint8_t b) {
  block_[blockLen_++] = b;
  if (blockLen_ == kBlock) flushBlock();
}

void LzwEncoder::output(int code) {
  acc_ |= static_cast<uint32_t>(code) << bits_;
  bits_ += width_;
  while (bits_ >= 8) {
    putByte(static_cast<uint8_t>(acc_));
    acc_ >>= 8;
    bits_ -= 8;
  }
}

void LzwEncoder::pixel(uint8_t v) {
  if (ent_ < 0) {
    ent_ = v;
    return;
  }
  int h = (v * 16 + ent_) % kHashSlots;
  bool hit = false;
  if (htab_[static_cast<size_t>(h)] != 0) {
    if (prefix_[static_cast<size_t>(h)] == ent_ && suffix_[static_cast<size_t>(h)] == v) {
      hit = true;
    } else {
      const int d = h == 0 ? 1 : kHashSlots - h;
      for (;;) {
        h -= d;
        if (h < 0) h += kHashSlots;
        if (htab_[static_cast<size_t>(h)] == 0) break;
        if (prefix_[static_cast<size_t>(h)] == ent_ && suffix_[static_cast<size_t>(h)] == v) {
          hit = true;
          break;
        }
      }
    }
  }
  if (hit) {
    ent_ = htab_[static_cast<size_t>(h)];
    return;
  }
  output(ent_);
  if (maxcode_ < free_) {
    ++width_;
    maxcode_ = width_ == 12 ? kMaxCodes : (1 << width_) - 1;
  }
  if (free_ < kMaxCodes) {
    htab_[static_cast<size_t>(h)] = static_cast<uint16_t>(free_++);
    prefix_[static_cast<size_t>(h)] = static_cast<uint16_t>(ent_);
    suffix_[static_cast<size_t>(h)] = v;
  } else {
    std::fill(htab_.begin(), htab_.end(), 0);
    free_ = 18;
    output(16);
    width_ = 5;
    maxcode_ = 31;
  }
  ent_ = v;
}

bool LzwEncoder::finish() {
  if (ent_ >= 0) {
    output(ent_);
    if (maxcode_ < free_) {
      ++width_;
      maxcode_ = width_ == 12 ? kMaxCodes : (1 << width_) - 1;
    }
  }
  output(17);
  if (bits_ > 0) putByte(static_cast<uint8_t>(acc_));
  acc_ = 0;
  bits_ = 0;
  flushBlock();
  static const uint8_t tail[2] = {0x00, 0x3B};
  if (std::fwrite(tail, 1, 2, file_) != 2) ok_ = false;
  return ok_;
}

}  // namespace kqrio
