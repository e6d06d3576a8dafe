/*
 * gif_library.cpp - the GIF library (see gif.h).
 *
 *   gif_open, gif_fp_open, gif_close          states over a path or an open FILE
 *   gif_read_header, gif_get_scale            reading: header, logical screen size
 *   gif_set_scale, gif_write_header           writing: size, header up to the code size
 *   gif_read_sline, gif_write_sline           rows in and out
 *   read_header, write_header, extinforead, makesize, datadecode, dataencode and the
 *   row table functions are file-local.
 *
 * All numbers of the file are little-endian and assembled byte by byte; the module
 * positions the FILE itself and never reads through a Stream. Reading refuses versions
 * other than 87a and 89a, an image reaching beyond the logical screen, and a screen
 * wider than 65534 columns (an sline entry cannot hold 65535) or without rows or
 * columns. Extension blocks are walked sub-block by sub-block up to the image
 * separator; should some other byte stand there, the bytes up to the first 0x2C are
 * skipped as before. Image data that ends early (an end code, a code beyond the table,
 * the block terminator) leaves the rest of the picture white; a file cut off inside the
 * image data fails the first row request instead of passing as a complete picture.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "src/kq2r01/rio/gif.h"
#include "src/kq2r01/rio/lzw_codec.h"

namespace {

constexpr int32_t kMaxWidth = 65534;
constexpr int32_t kMaxHeight = 65535;
const std::vector<uint16_t> kEmptyLine = {0xFFFF, 0xFFFF};

int byte_at(FILE* f, int64_t off) {
  if (fseeko(f, static_cast<off_t>(off), SEEK_SET) != 0) return -1;
  const int c = std::fgetc(f);
  return c == EOF ? -1 : c;
}

// A 16-bit little-endian number at off; -1 past the end.
int32_t makesize(FILE* f, int64_t off) {
  const int lo = byte_at(f, off), hi = byte_at(f, off + 1);
  return lo < 0 || hi < 0 ? -1 : lo | (hi << 8);
}

// Skips the extension at off (0x21, label, sub-blocks); the offset behind it, or -1.
int64_t extinforead(FILE* f, int64_t off) {
  off += 2;
  for (;;) {
    const int len = byte_at(f, off);
    if (len < 0) return -1;
    off += 1 + len;
    if (len == 0) return off;
  }
}

int32_t read_header(GifState* gs) {
  FILE* f = gs->file;
  uint8_t sig[6];
  if (fseeko(f, 0, SEEK_SET) != 0 || std::fread(sig, 1, 6, f) != 6) return -1;
  if (std::memcmp(sig, "GIF", 3) != 0 ||
      (std::memcmp(sig + 3, "87a", 3) != 0 && std::memcmp(sig + 3, "89a", 3) != 0))
    return -1;
  gs->width = makesize(f, 6);
  gs->height = makesize(f, 8);
  const int packed = byte_at(f, 10), bg = byte_at(f, 11);
  if (gs->width <= 0 || gs->height <= 0 || gs->width > kMaxWidth || packed < 0 || bg < 0) return -1;
  gs->background = static_cast<uint8_t>(bg);
  int64_t off = 13;
  if (packed & 0x80) off += 3 * (int64_t{1} << ((packed & 7) + 1));
  int b = byte_at(f, off);
  while (b == 0x21) {
    off = extinforead(f, off);
    if (off < 0) return -1;
    b = byte_at(f, off);
  }
  while (b != 0x2C) {  // not a separator: look for the first one
    if (b < 0) return -1;
    b = byte_at(f, ++off);
  }
  ++off;
  gs->left = makesize(f, off);
  gs->top = makesize(f, off + 2);
  gs->imagewidth = makesize(f, off + 4);
  gs->imageheight = makesize(f, off + 6);
  const int ipacked = byte_at(f, off + 8);
  if (gs->left < 0 || gs->top < 0 || gs->imagewidth < 0 || gs->imageheight < 0 || ipacked < 0) return -1;
  if (gs->left + gs->imagewidth > gs->width || gs->top + gs->imageheight > gs->height) return -1;
  gs->interlaced = (ipacked & 0x40) ? 1 : 0;
  off += 9;
  if (ipacked & 0x80) off += 3 * (int64_t{1} << ((ipacked & 7) + 1));
  gs->dataoffset = off;
  return 0;
}

void reset_sline_table(GifState* gs) {
  gs->table.clear();
  gs->stored.clear();
}

bool alloc_sline_table(GifState* gs, int32_t rows) {
  reset_sline_table(gs);
  try {
    gs->table.resize(static_cast<size_t>(rows));
    gs->stored.assign(static_cast<size_t>(rows), 0);
  } catch (...) {
    return false;
  }
  return true;
}

// Stores a copy of the first n entries of s (terminator added) for row; -1 outside.
int32_t set_sline_table(GifState* gs, int32_t row, const uint16_t* s, size_t n) {
  if (row < 0 || static_cast<size_t>(row) >= gs->table.size()) return -1;
  try {
    std::vector<uint16_t>& v = gs->table[static_cast<size_t>(row)];
    v.assign(s, s + n);
    v.push_back(0xFFFF);
    v.push_back(0xFFFF);
  } catch (...) {
    return -1;
  }
  gs->stored[static_cast<size_t>(row)] = 1;
  return 0;
}

const std::vector<uint16_t>& get_sline_table(GifState* gs, int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= gs->table.size() || !gs->stored[static_cast<size_t>(row)])
    return kEmptyLine;
  return gs->table[static_cast<size_t>(row)];
}

void free_sline_table(GifState* gs, int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= gs->table.size()) return;
  std::vector<uint16_t>().swap(gs->table[static_cast<size_t>(row)]);
  gs->stored[static_cast<size_t>(row)] = 0;
}

// Screen row of image row y.
int32_t image_row(const GifState* gs, int32_t y) {
  if (!gs->interlaced) return gs->top + y;
  const int32_t h = gs->imageheight;
  const int32_t p1 = (h + 7) / 8, p2 = (h + 3) / 8, p3 = (h + 1) / 4;
  int32_t r;
  if (y < p1) r = 8 * y;
  else if (y < p1 + p2) r = 8 * (y - p1) + 4;
  else if (y < p1 + p2 + p3) r = 4 * (y - p1 - p2) + 2;
  else r = 2 * (y - p1 - p2 - p3) + 1;
  return gs->top + r;
}

int32_t datadecode(GifState* gs) {
  if (fseeko(gs->file, static_cast<off_t>(gs->dataoffset), SEEK_SET) != 0) return 0;
  kqrio::LzwDecoder lzw;
  // A code size that is no use leaves the picture white; a cut-off file or no memory
  // fails.
  if (!lzw.start(gs->file)) return lzw.truncated() || lzw.noMemory() ? -1 : 0;
  std::vector<uint16_t> runs;
  try {
    runs.reserve(static_cast<size_t>(gs->imagewidth) + 2);
  } catch (...) {
    return -1;
  }
  bool more = true;
  for (int32_t y = 0; y < gs->imageheight && more; ++y) {
    runs.clear();
    bool black = false;
    int32_t x = 0;
    for (; x < gs->imagewidth; ++x) {
      uint8_t px;
      if (!lzw.next(&px)) {  // the data ended: the rest of the picture is background
        more = false;
        break;
      }
      const bool b = px != gs->background;
      if (b != black) {
        runs.push_back(static_cast<uint16_t>(gs->left + x));
        black = b;
      }
    }
    if (black) runs.push_back(static_cast<uint16_t>(gs->left + x));
    if (set_sline_table(gs, image_row(gs, y), runs.data(), runs.size()) != 0) return -1;
  }
  // A file cut off inside the image data is no picture (data that ends early with an
  // end code or the block terminator leaves the rest white).
  return !more && lzw.truncated() ? -1 : 0;
}

int32_t write_header(GifState* gs) {
  uint8_t h[72];
  std::memcpy(h, "GIF87a", 6);
  h[6] = static_cast<uint8_t>(gs->width);
  h[7] = static_cast<uint8_t>(gs->width >> 8);
  h[8] = static_cast<uint8_t>(gs->height);
  h[9] = static_cast<uint8_t>(gs->height >> 8);
  h[10] = 0xB3;
  h[11] = 15;
  h[12] = 0;
  for (int i = 0; i < 16; ++i) h[13 + 3 * i] = h[14 + 3 * i] = h[15 + 3 * i] = static_cast<uint8_t>(16 * i);
  h[61] = 0x2C;
  h[62] = h[63] = h[64] = h[65] = 0;
  h[66] = h[6];
  h[67] = h[7];
  h[68] = h[8];
  h[69] = h[9];
  h[70] = 0;
  h[71] = 4;
  if (fseeko(gs->file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, gs->file) != sizeof h) return -1;
  return 0;
}

int32_t dataencode(GifState* gs) {
  kqrio::LzwEncoder lzw;
  if (!lzw.start(gs->file)) return -1;
  for (int32_t y = 0; y < gs->height; ++y) {
    const std::vector<uint16_t>& s = get_sline_table(gs, y);
    int32_t x = 0;
    for (size_t i = 0; i + 1 < s.size() && s[i] != 0xFFFF && x < gs->width; i += 2) {
      const int32_t a = std::min<int32_t>(s[i], gs->width), e = std::min<int32_t>(s[i + 1], gs->width);
      for (; x < a; ++x) lzw.pixel(15);
      for (; x < e; ++x) lzw.pixel(0);
    }
    for (; x < gs->width; ++x) lzw.pixel(15);
    free_sline_table(gs, y);
  }
  return lzw.finish() && std::fflush(gs->file) == 0 ? 0 : -1;
}

// The output is never reached through a link planted at its name: such an open fails
// and whatever the link names is left as it is (not truncated, not written).
FILE* open_output(const char* path) {
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "w+b");
  if (f == nullptr) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return f;
}

GifState* new_state(FILE* f, const char* mode, int owns) {
  auto* gs = new (std::nothrow) GifState;
  if (gs == nullptr) return nullptr;
  gs->file = f;
  gs->ownsfile = owns;
  gs->mode = mode[0] == 'r' ? 1 : 2;
  return gs;
}

}  // namespace

extern "C" {

GifState* gif_open(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr || (mode[0] != 'r' && mode[0] != 'w')) return nullptr;
  FILE* f = mode[0] == 'r' ? std::fopen(path, "rb") : open_output(path);
  if (f == nullptr) return nullptr;
  GifState* gs = new_state(f, mode, 1);
  if (gs == nullptr) std::fclose(f);
  return gs;
}

GifState* gif_fp_open(FILE* file, const char* mode) {
  if (file == nullptr || mode == nullptr || (mode[0] != 'r' && mode[0] != 'w')) return nullptr;
  return new_state(file, mode, 0);
}

int32_t gif_close(GifState* gs) {
  if (gs == nullptr) return -1;
  reset_sline_table(gs);
  if (gs->ownsfile && gs->file != nullptr) std::fclose(gs->file);
  delete gs;
  return 0;
}

int32_t gif_read_header(GifState* gs) {
  if (gs == nullptr || gs->mode != 1 || read_header(gs) != 0) return -1;
  try {
    gs->rowbuffer.assign(static_cast<size_t>(gs->width) + 3, 0xFFFF);
  } catch (...) {
    return -1;
  }
  return 0;
}

int32_t gif_get_scale(GifState* gs, int32_t* width, int32_t* height) {
  if (gs == nullptr) return -1;
  if (width) *width = gs->width;
  if (height) *height = gs->height;
  return 0;
}

int32_t gif_set_scale(GifState* gs, int32_t width, int32_t height) {
  if (gs == nullptr || gs->mode != 2 || width < 1 || width > kMaxHeight || height < 1 || height > kMaxHeight)
    return -1;
  gs->width = width;
  gs->height = height;
  return 0;
}

int32_t gif_write_header(GifState* gs) {
  if (gs == nullptr || gs->mode != 2 || gs->width < 1 || gs->height < 1) return -1;
  if (write_header(gs) != 0) return -1;
  gs->headerwritten = true;
  return 0;
}

int32_t gif_read_sline(GifState* gs, sline** row) {
  if (gs == nullptr || gs->mode != 1 || gs->rowbuffer.empty()) return -1;
  if (gs->rowsdone >= gs->height) return 1;
  if (!gs->decoded) {
    gs->decoded = true;
    if (!alloc_sline_table(gs, gs->height) || datadecode(gs) != 0) return -1;
  }
  const std::vector<uint16_t>& s = get_sline_table(gs, gs->rowsdone);
  const size_t n = std::min(s.size(), gs->rowbuffer.size());
  std::copy(s.begin(), s.begin() + static_cast<long>(n), gs->rowbuffer.begin());
  free_sline_table(gs, gs->rowsdone);
  ++gs->rowsdone;
  if (row) *row = reinterpret_cast<sline*>(gs->rowbuffer.data());
  return 0;
}

int32_t gif_write_sline(GifState* gs, const sline* row) {
  if (gs == nullptr || gs->mode != 2 || !gs->headerwritten) return -1;
  if (gs->rowsdone >= gs->height) return 1;
  if (gs->rowsdone == 0 && !alloc_sline_table(gs, gs->height)) return -1;
  // The row's pairs up to its terminator, read within width + 3 entries (the room a
  // row buffer of this width has).
  const uint16_t* s = reinterpret_cast<const uint16_t*>(row);
  const size_t limit = static_cast<size_t>(gs->width) + 3;
  size_t n = 0;
  if (s != nullptr)
    while (n + 1 < limit && s[n] != 0xFFFF) n += 2;
  if (set_sline_table(gs, gs->rowsdone, s, n) != 0) return -1;
  ++gs->rowsdone;
  if (gs->rowsdone == gs->height) return dataencode(gs);
  return 0;
}

}  // extern "C"
