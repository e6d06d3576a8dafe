/*
 * plain_picture.h - a plain per-pixel bilevel picture for differential tests of the
 * tiled picture: one byte per pixel, no tiles, no slots, every operation written the
 * obvious way. Tests drive a TPicture and a PlainPicture with the same operations and
 * compare them pixel by pixel.
 */
#ifndef TESTS_SUPPORT_PLAIN_PICTURE_H
#define TESTS_SUPPORT_PLAIN_PICTURE_H

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "src/kq2r01/picture/tpicture.h"

class PlainPicture {
 public:
  PlainPicture() = default;
  PlainPicture(int rows, int columns) : rows_(rows), columns_(columns), px_(size_t(rows) * columns, 0) {}

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool get(int x, int y) const { return px_[size_t(y) * columns_ + x] != 0; }
  void set(int x, int y, bool black) { px_[size_t(y) * columns_ + x] = black ? 1 : 0; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < columns_ && y < rows_; }

  // Paints columns x0..x1 (inclusive, clipped) of row y.
  void span(int y, int x0, int x1, bool black);
  void fillRect(int x0, int y0, int x1, int y1, bool black);
  long blackCount() const;
  long blackCount(int x0, int y0, int x1, int y1) const;  // inclusive, clipped

  // The black runs of row y between x0 and x1 inclusive, end exclusive.
  std::vector<std::pair<int, int>> runs(int y, int x0, int x1) const;

  // Boolean operations over the common area (the rest of *this untouched).
  enum class Op { Or, And, Xor, AndNot };
  void combine(const PlainPicture& source, Op op);
  void invert();
  // Moves the content by (dx, dy) inside the frame, vacated pixels white.
  void translate(int dx, int dy);

  bool operator==(const PlainPicture& o) const {
    return rows_ == o.rows_ && columns_ == o.columns_ && px_ == o.px_;
  }

  // Conversions. fromTPicture reads slots and tiles directly (not through the engine's
  // row reader), so it can judge the reader too.
  static PlainPicture fromTPicture(TPicture* p);
  // A TPicture with the same pixels, built directly from slots: uniform 32 x 32 blocks
  // that lie wholly inside become uniform slots, the rest tiles.
  TPicture* toTPicture() const;

  // A random picture built of uniform blocks, mixed blocks and scattered pixels: the
  // cases a tiled picture must get right at once.
  static PlainPicture random(int rows, int columns, std::mt19937& rng, double density = 0.5);

  // Pixels of a TPicture that lie in the padding of edge tiles (beyond rows or columns)
  // and are black: the tests expect none.
  static long blackPadding(TPicture* p);

  // P4 (raw PBM) image of the pixels.
  std::string toPbm() const;
  static PlainPicture fromPbm(const std::string& bytes);

  // The rows y0.., columns x0.. of this picture, rows x columns big.
  PlainPicture crop(int x0, int y0, int rows, int columns) const;

  // A short text of the first difference, empty when equal.
  std::string firstDifference(const PlainPicture& o) const;

 private:
  int rows_ = 0, columns_ = 0;
  std::vector<uint8_t> px_;
};

// The slots of two pictures as kinds (white, black, tile) with their marks, the tiles'
// pixels and the packing counters: empty when the pictures are the same slot for slot,
// else the first difference.
std::string firstSlotDifference(TPicture* a, TPicture* b);

// ImageMagick's result of `convert in.pbm <op> out.pbm` (an empty picture, and a test
// failure, when the conversion fails).
PlainPicture magickConvert(const PlainPicture& in, const std::string& op);

// The pixel (x, y) of a TPicture read from its slot and tile.
bool tpPixel(TPicture* p, int x, int y);

#endif
