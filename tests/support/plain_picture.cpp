/*
 * plain_picture.cpp - the plain per-pixel picture of the differential tests.
 */
#include "plain_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Sizes are given as rows then columns, while the offset is x then y. Pixel (x, y) of the result
// is pixel (x0 + x, y0 + y) of this picture.
PlainPicture PlainPicture::crop(int x0, int y0, int rows, int columns) const {
  PlainPicture out(rows, columns);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) out.set(x, y, get(x + x0, y + y0));
  return out;
}

// Runs the convert program on a P4 copy of the picture. op goes into the command line unquoted, so
// it may hold several options. A failed run is reported without stopping here, and an output file
// that was never written parses to a default picture.
PlainPicture magickConvert(const PlainPicture& in, const std::string& op) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kq_magick_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path a = dir / "in.pbm", b = dir / "out.pbm";
  {
    // The inner block closes the stream, so the whole file is on disk before convert reads it.
    std::ofstream f(a, std::ios::binary);
    f << in.toPbm();
  }
  const std::string cmd = "convert " + a.string() + " " + op + " " + b.string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(b, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  fs::remove_all(dir);
  return PlainPicture::fromPbm(s.str());
}

// A white or black slot answers for its whole tile and has no words to read. Otherwise each tile
// row is one 32-bit word.
bool tpPixel(TPicture* p, int x, int y) {
  const TPictureSlot s = *tpSlot(p, uint32_t(y) / 32, uint32_t(x) / 32);
  if (slotIsWhite(s)) return false;
  if (slotIsBlack(s)) return true;
  // Read as bytes, not as a word, so the leftmost pixel is the top bit of the first byte on any
  // host. For x = 45, c is 13: byte 1, shifted right by 2.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&slotTile(s)[y % 32]);
  const int c = x % 32;
  return (bytes[c / 8] >> (7 - c % 8)) & 1;
}

// Both ends are inclusive and clipped to the picture, which lets fillRect pass rectangles that
// hang over an edge.
void PlainPicture::span(int y, int x0, int x1, bool black) {
  if (y < 0 || y >= rows_) return;
  for (int x = std::max(x0, 0); x <= std::min(x1, columns_ - 1); ++x) set(x, y, black);
}

void PlainPicture::fillRect(int x0, int y0, int x1, int y1, bool black) {
  for (int y = y0; y <= y1; ++y) span(y, x0, x1, black);
}

// The sum is a count only while each pixel byte is 0 or 1, a rule invert keeps as well.
long PlainPicture::blackCount() const {
  long n = 0;
  for (uint8_t v : px_) n += v;
  return n;
}

// Corners are inclusive and clipped, so toTPicture can ask for a full tile at the right or bottom
// edge.
long PlainPicture::blackCount(int x0, int y0, int x1, int y1) const {
  long n = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, rows_ - 1); ++y)
    for (int x = std::max(x0, 0); x <= std::min(x1, columns_ - 1); ++x) n += get(x, y);
  return n;
}

// The range x0 to x1 is inclusive but each pair is half open: black pixels 3 to 5 give {3, 6}.
// Pixels outside the picture count as white and end a run.
std::vector<std::pair<int, int>> PlainPicture::runs(int y, int x0, int x1) const {
  std::vector<std::pair<int, int>> out;
  int start = -1;
  for (int x = x0; x <= x1; ++x) {
    const bool b = inside(x, y) && get(x, y);
    if (b && start < 0) start = x;
    if (!b && start >= 0) {
      out.push_back({start, x});
      start = -1;
    }
  }
  // A run still black at x1 has met no white pixel to close it.
  if (start >= 0) out.push_back({start, x1 + 1});
  return out;
}

// Only the overlap from the top left corner changes; pixels beyond s keep their value.
void PlainPicture::combine(const PlainPicture& s, Op op) {
  for (int y = 0; y < std::min(rows_, s.rows_); ++y) {
    for (int x = 0; x < std::min(columns_, s.columns_); ++x) {
      const bool d = get(x, y), v = s.get(x, y);
      bool r = d;
      switch (op) {
        case Op::Or: r = d || v; break;
        case Op::And: r = d && v; break;
        case Op::Xor: r = d != v; break;
        case Op::AndNot: r = d && !v; break;
      }
      set(x, y, r);
    }
  }
}

void PlainPicture::invert() {
  for (uint8_t& v : px_) v = v ? 0 : 1;
}

// Draws into a new picture, since moving in place would overwrite pixels not yet read. Pixels
// pushed over an edge are lost.
void PlainPicture::translate(int dx, int dy) {
  PlainPicture out(rows_, columns_);
  for (int y = 0; y < rows_; ++y)
    for (int x = 0; x < columns_; ++x)
      if (get(x, y) && out.inside(x + dx, y + dy)) out.set(x + dx, y + dy, true);
  *this = out;
}

PlainPicture PlainPicture::fromTPicture(TPicture* p) {
  PlainPicture out(int(p->rows), int(p->columns));
  for (int y = 0; y < out.rows_; ++y)
    for (int x = 0; x < out.columns_; ++x) out.set(x, y, tpPixel(p, x, y));
  return out;
}

TPicture* PlainPicture::toTPicture() const {
  TPicture* p = AllocTPicture(uint32_t(rows_), uint32_t(columns_));
  for (uint32_t tr = 0; tr < p->tilerows; ++tr) {
    for (uint32_t tc = 0; tc < p->tilecols; ++tc) {
      const int x0 = int(tc) * 32, y0 = int(tr) * 32;
      // Only a tile wholly inside may become a black slot, because that slot would blacken the
      // padding too. With 40 columns, the second tile has 8 real columns, at most 256 black
      // pixels, and is stored as words.
      const bool whole = x0 + 32 <= columns_ && y0 + 32 <= rows_;
      const long n = blackCount(x0, y0, x0 + 31, y0 + 31);
      if (n == 0) continue;
      if (whole && n == 32 * 32) {
        *tpSlot(p, tr, tc) = kTPictureBlackSlot;
        continue;
      }
      uint32_t* t = tpTileNew();
      for (int r = 0; r < 32; ++r) {
        // Starting from zero keeps the padding white, and the byte order matches what tpPixel
        // reads.
        uint8_t bytes[4] = {0, 0, 0, 0};
        for (int c = 0; c < 32; ++c)
          if (inside(x0 + c, y0 + r) && get(x0 + c, y0 + r)) bytes[c / 8] |= uint8_t(0x80 >> (c % 8));
        std::memcpy(&t[r], bytes, 4);
      }
      *tpSlot(p, tr, tc) = tileSlot(t);
    }
  }
  return p;
}

// Each 32 by 32 block draws its kind: about 30% white, 20% black, 25% rectangles and 25% noise, so
// every way of storing a tile turns up. density affects the noise alone.
PlainPicture PlainPicture::random(int rows, int columns, std::mt19937& rng, double density) {
  PlainPicture out(rows, columns);
  std::uniform_real_distribution<double> u(0, 1);
  const int tr = (rows + 31) / 32, tc = (columns + 31) / 32;
  for (int r = 0; r < tr; ++r) {
    for (int c = 0; c < tc; ++c) {
      const double kind = u(rng);
      const int x0 = c * 32, y0 = r * 32;
      if (kind < 0.3) continue;  // white block
      if (kind < 0.5) {          // black block
        out.fillRect(x0, y0, x0 + 31, y0 + 31, true);
        continue;
      }
      if (kind < 0.75) {  // a few rectangles
        const int k = 1 + int(u(rng) * 4);
        for (int i = 0; i < k; ++i) {
          // The corner lies in this block but the rectangle may reach into the next ones: from
          // offset 31 it can extend to offset 50.
          const int a = x0 + int(u(rng) * 32), b = y0 + int(u(rng) * 32);
          out.fillRect(a, b, a + int(u(rng) * 20), b + int(u(rng) * 20), true);
        }
        continue;
      }
      for (int y = y0; y < y0 + 32; ++y)  // noise
        for (int x = x0; x < x0 + 32; ++x)
          if (out.inside(x, y) && u(rng) < density) out.set(x, y, true);
    }
  }
  return out;
}

// Walks the full tile grid, past the picture's own rows and columns, to count black pixels that
// fromTPicture never looks at.
long PlainPicture::blackPadding(TPicture* p) {
  long n = 0;
  for (int y = 0; y < int(p->tilerows) * 32; ++y)
    for (int x = 0; x < int(p->tilecols) * 32; ++x)
      if ((x >= int(p->columns) || y >= int(p->rows)) && tpPixel(p, x, y)) ++n;
  return n;
}

// P4 puts the width before the height, pads each row to whole bytes and stores black as 1,
// leftmost pixel in the top bit.
std::string PlainPicture::toPbm() const {
  std::string out = "P4\n" + std::to_string(columns_) + " " + std::to_string(rows_) + "\n";
  const int stride = (columns_ + 7) / 8;
  for (int y = 0; y < rows_; ++y) {
    std::string row(size_t(stride), '\0');
    for (int x = 0; x < columns_; ++x)
      if (get(x, y)) row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
    out += row;
  }
  return out;
}

PlainPicture PlainPicture::fromPbm(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  // Takes the single whitespace byte after the height; skipping more could swallow pixel bytes
  // that look like whitespace.
  in.get();
  PlainPicture out(h, w);
  if (magic != "P4") return PlainPicture();
  const int stride = (w + 7) / 8;
  std::string row(size_t(stride), '\0');
  for (int y = 0; y < h; ++y) {
    in.read(row.data(), stride);
    for (int x = 0; x < w; ++x) out.set(x, y, (uint8_t(row[size_t(x / 8)]) >> (7 - x % 8)) & 1);
  }
  return out;
}

// An empty result means equal. Sizes are compared first so that both pictures can be read at the
// same coordinates.
std::string PlainPicture::firstDifference(const PlainPicture& o) const {
  std::ostringstream s;
  if (rows_ != o.rows_ || columns_ != o.columns_) {
    s << "size " << rows_ << "x" << columns_ << " vs " << o.rows_ << "x" << o.columns_;
    return s.str();
  }
  for (int y = 0; y < rows_; ++y)
    for (int x = 0; x < columns_; ++x)
      if (get(x, y) != o.get(x, y)) {
        s << "pixel (" << x << "," << y << ") " << get(x, y) << " vs " << o.get(x, y);
        return s.str();
      }
  return "";
}

// Stricter than comparing pixels: an all-black tile kept as words differs from a black slot. The
// grid is checked first because the loops index both pictures by it.
std::string firstSlotDifference(TPicture* a, TPicture* b) {
  if (a->tilerows != b->tilerows || a->tilecols != b->tilecols) return "grid";
  if (a->whitepack != b->whitepack || a->blackpack != b->blackpack) return "counters";
  for (uint32_t tr = 0; tr < a->tilerows; ++tr)
    for (uint32_t tc = 0; tc < a->tilecols; ++tc) {
      const TPictureSlot x = *tpSlot(a, tr, tc), y = *tpSlot(b, tr, tc);
      const std::string at = " at tile " + std::to_string(tr) + ", " + std::to_string(tc);
      if (slotIsMarked(x) != slotIsMarked(y)) return "mark" + at;
      // Values are compared only for slots without a tile, as a tile's slot leads to its own
      // storage and its words are compared instead.
      if (slotIsTile(x) != slotIsTile(y) || (!slotIsTile(x) && slotValue(x) != slotValue(y))) return "kind" + at;
      if (slotIsTile(x) && !std::equal(slotTile(x), slotTile(x) + kTileWords, slotTile(y))) return "pixels" + at;
    }
  return "";
}
