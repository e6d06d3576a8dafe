/*
 * bitmap_string.h - rows as bitmap strings: plain arrays of 32-bit words in the pixel
 * order of tile row words (memory byte order, pixel 0 the most significant bit of the
 * first byte), with index lists of the words that may be non-white, width-reduction
 * scale tables, and transfers between strings and picture rows. See bitmap_string.cpp
 * (strings and rows) and bitmap_scale.cpp (width reduction).
 */
#ifndef KQ2R01_PICTURE_BITMAP_STRING_H
#define KQ2R01_PICTURE_BITMAP_STRING_H

#include <cstddef>
#include <cstdint>

#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tpicture.h"

// Entries of each scale table: one per source byte, 32768 source pixels.
constexpr int kScaleTableBytes = 4096;

extern "C" {
int CalcBitmapStringSize(int pixels);
uint32_t* AllocBitmapString(int words);
void FreeBitmapString(uint32_t* string);
void FillBitmapString(uint32_t* string, int words, uint32_t value);
void CopyBitmapString(const uint32_t* source, uint32_t* destination, int words);
void ShiftBitmapString(uint32_t* string, int words, int16_t s);
void WriteBitmapString(uint32_t* string, const sline* runs, int colour);
void ReadBitmapString(const uint32_t* string, sline* out, int first, int last);
void SetUpBitmapScaling(int16_t s0, int16_t s1, int16_t o0, int16_t o1);
void ScaleBitmapString(const uint32_t* source, const int16_t* index, uint32_t* out);

void ReadTPictureBitmapString(TPicture* picture, int row, int first, int last, int16_t* index,
                              uint32_t* out);
void ReadAndShiftTPictureBitmapString(TPicture* picture, int row, int first, int last,
                                      int16_t* index, uint32_t* out, int s);
void MergeTPictureBitmapString(TPicture* picture, int r0, int r1, int first, int last,
                               int16_t* index, uint32_t* out);
void MergeTPictureBitmapStringForDisplay(TPicture* picture, int r0, int r1, int first, int last,
                                         int16_t* index, uint32_t* out);
int InsertBitmapStringTPicture(TPicture* picture, int row, int firstTile, const uint32_t* words,
                               int count);
int AndMaskTPictureBitmapString(TPicture* picture, int row, int firstTile, const uint32_t* mask,
                                uint32_t* out);
uint32_t AndMaskTPictureLongword(TPicture* picture, int row, int tile, uint32_t mask, uint32_t* out);
}

// ScaleBitmapString into a string of numbers (pixel 0 of each word as bit 31, see
// tpWordToNumber) rather than row words: the same pixels, for callers that convert the
// words as they store them. out is zeroed by the caller and holds two words more than
// the output. With written, the positions of the words it turned from zero to non-zero
// are listed there (each once) and their count returned; else 0.
int tpScaleBitmapStringToNumbers(const uint32_t* source, const int16_t* index, uint32_t* out,
                                 int32_t* written);
// The same for every word of a string of `words` words, with no index: for busy rows.
void tpScaleWholeBitmapStringToNumbers(const uint32_t* source, int words, uint32_t* out);

// MergeTPictureBitmapString for up to 64 row groups in one pass over their tile rows:
// group k (rows r0[k]..r1[k]) into out + k * outStride, its index list (when index is
// not null) at index + k * indexStride; each out zeroed by the caller.
void tpMergeTPictureBitmapStrings(TPicture* picture, int count, const int* r0, const int* r1, int first,
                                  int last, int16_t* index, size_t indexStride, uint32_t* out,
                                  size_t outStride);

// True when the last SetUpBitmapScaling gives every source byte from byte 0 on one
// output bit (reductions beyond 8-fold): then tpScaleBitmapStringOneBit is
// ScaleBitmapString for a string whose unlisted words are white, taking every word of
// the string (`words` of them) 64 bytes at a time; its cost does not depend on how
// many words are black, so it suits busy rows. tpScaleUseBitExtract(false) makes it
// draw the bits out without the processor's bit-extract instruction (the plain
// reference; it returns the previous setting).
bool tpScaleIsOneBitPerByte();
void tpScaleBitmapStringOneBit(const uint32_t* source, int words, uint32_t* out);
bool tpScaleUseBitExtract(bool allowed);

// Lets tpMergeTPictureBitmapStrings use the 256-bit instructions where the processor
// has them (the default) or keeps it to the plain code, the reference; returns the
// previous setting. tpScaleUseWideInstructions sets it too.
bool tpBitmapStringUseWideInstructions(bool allowed);

// The scale tables of the last SetUpBitmapScaling, for tests.
struct BitmapScaleTables {
  const uint8_t* nr_bits;
  const uint8_t* shift;
  const int16_t* out_ptr;
};
BitmapScaleTables tpBitmapScaleTables();
// The byte reduction table for n output bits (0..8).
const uint8_t* tpByteReduction(int n);

// The scale tables of the last SetUpBitmapScaling side by side, one entry per source
// byte: n output bits, ending before output pixel `end`.
struct TpScaleEntry {
  int32_t n;
  int32_t end;
};
const TpScaleEntry* tpScaleEntries();
// Per source word (kScaleTableBytes / 4 of them): the common bit count (4, 2 or 1) of
// its four bytes when their output bits follow each other, else 0.
const uint8_t* tpScaleWordGroups();

// The pixels of a 32-pixel number ORed in groups of 8 / n and compressed to 4n pixels at
// the top of the result (n = 4, 2 or 1): what the byte tables give for a regular word.
inline uint32_t tpReduceWord(uint32_t x, int n) {
  switch (n) {
    case 4: {
      uint32_t t = ((x | (x << 1)) & 0xAAAAAAAAu) >> 1;
      t = (t | (t >> 1)) & 0x33333333u;
      t = (t | (t >> 2)) & 0x0F0F0F0Fu;
      t = (t | (t >> 4)) & 0x00FF00FFu;
      t = (t | (t >> 8)) & 0x0000FFFFu;
      return t << 16;
    }
    case 2: {
      uint32_t t = x | (x << 1);
      t = ((t | (t << 2)) & 0x88888888u) >> 3;
      t = (t | (t >> 3)) & 0x03030303u;
      t = (t | (t >> 6)) & 0x000F000Fu;
      t = (t | (t >> 12)) & 0x000000FFu;
      return t << 24;
    }
    default: {
      uint32_t t = x;
      t |= t << 1;
      t |= t << 2;
      t = ((t | (t << 4)) & 0x80808080u) >> 7;
      t = (t | (t >> 7)) & 0x00030003u;
      t = (t | (t >> 14)) & 0x0000000Fu;
      return t << 28;
    }
  }
}

#endif
