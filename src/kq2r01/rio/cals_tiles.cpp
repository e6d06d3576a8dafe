/*
 * cals_tiles.cpp - the tile reader of CALS type 2 bodies.
 *
 *   cals2_open      walks the BER items from byte 2048: size and tile positions
 *   enum_cals2_item one item (recursing into constructed items of known length)
 *   get_cals2_tag   an item's tag number and length
 *   cals2_read      the next byte of the current tile
 *   cals2_next      moves to the next tile of the line, or to the next line
 *   cals2_get_data  the current tile's record
 *   cals2_close     frees the state
 *
 * Item layout: tag byte (bits 7-6 class, bit 5 constructed, bits 4-0 tag number), then
 * a length byte: below 128 the length; 0x80 + n (n = 1..4) an n-byte big-endian length;
 * 0x80 alone an unknown length, taken as 0, so such a constructed item is not entered
 * and its contents are read as items of the enclosing level; 00 00 ends such contents.
 * Items are known by the tag numbers on their path (class ignored). The walk refuses a
 * malformed item (a length past its enclosing item or the file, a length of 5 or more
 * bytes, nesting deeper than 32 levels), a size number longer than 4 bytes or not
 * positive, more tiles than the size allows, and a tile count different from
 * ceil(pixels per line / 512) x ceil(lines / 512).
 *
 * The file is read directly (fseeko), not through the Stream: each tile is positioned
 * explicitly, and a tile column's bytes come in pieces of up to 1 KB from its tile.
 */
#include <cstring>
#include <new>

#include "src/kq2r01/rio/cals.h"

namespace {

constexpr int64_t kBodyStart = 2048;
constexpr int kMaxDepth = 32;

struct Walk {
  Cals2State* st;
  int64_t fileSize;
  int path[4];
  int64_t expected;  // tiles the size allows, once both numbers are known
  bool sawPpl = false, sawLines = false;
};

int read_byte(FILE* f, int64_t pos) {
  if (fseeko(f, static_cast<off_t>(pos), SEEK_SET) != 0) return -1;
  const int c = std::fgetc(f);
  return c == EOF ? -1 : c;
}

}  // namespace

// Tag number, constructed flag and length of the item at *pos (moved behind the
// header); false for a malformed header. *length is -1 for the end-of-contents mark.
static bool get_cals2_tag(FILE* f, int64_t* pos, int64_t limit, int* tag, bool* constructed,
                          int64_t* length) {
  if (*pos + 2 > limit) return false;
  const int t = read_byte(f, *pos);
  const int l = read_byte(f, *pos + 1);
  if (t < 0 || l < 0) return false;
  *pos += 2;
  if (t == 0 && l == 0) {
    *length = -1;
    return true;
  }
  *tag = t & 0x1F;
  *constructed = (t & 0x20) != 0;
  if (l < 0x80) {
    *length = l;
  } else if (l == 0x80) {
    *length = 0;
  } else {
    const int n = l - 0x80;
    if (n > 4 || *pos + n > limit) return false;
    int64_t v = 0;
    for (int i = 0; i < n; ++i) {
      const int b = read_byte(f, *pos + i);
      if (b < 0) return false;
      v = (v << 8) | b;
    }
    *pos += n;
    *length = v;
  }
  return *pos + *length <= limit;
}

// Walks the items in [pos, limit) at the given depth.
static bool enum_cals2_item(Walk& w, int64_t pos, int64_t limit, int depth) {
  if (depth > kMaxDepth) return false;
  while (pos < limit) {
    int tag = 0;
    bool constructed = false;
    int64_t length = 0;
    if (!get_cals2_tag(w.st->file, &pos, limit, &tag, &constructed, &length)) return false;
    if (length < 0) continue;  // end of contents of an unknown-length item
    if (depth < 4) w.path[depth] = tag;
    if (constructed) {
      if (length > 0 && !enum_cals2_item(w, pos, pos + length, depth + 1)) return false;
      pos += length;
      continue;
    }
    const int* p = w.path;
    if (depth == 3 && p[0] == 3 && p[1] == 17 && p[2] == 2 && (p[3] == 0 || p[3] == 1)) {
      if (length < 1 || length > 4) return false;
      int64_t v = 0;
      for (int64_t i = 0; i < length; ++i) {
        const int b = read_byte(w.st->file, pos + i);
        if (b < 0) return false;
        v = (v << 8) | b;
      }
      if (v <= 0 || v > INT32_MAX) return false;
      if (p[3] == 0) {
        w.st->ppl = static_cast<int32_t>(v);
        w.sawPpl = true;
      } else {
        w.st->lines = static_cast<int32_t>(v);
        w.sawLines = true;
      }
      if (w.sawPpl && w.sawLines) {
        const int64_t across = (static_cast<int64_t>(w.st->ppl) + kCalsTile - 1) / kCalsTile;
        const int64_t down = (static_cast<int64_t>(w.st->lines) + kCalsTile - 1) / kCalsTile;
        w.expected = across * down;
      }
    } else if (depth == 2 && p[0] == 3 && p[1] == 16) {
      if (w.expected >= 0 && static_cast<int64_t>(w.st->tiles.size()) >= w.expected) return false;
      if (w.st->tiles.size() >= static_cast<size_t>(w.fileSize / 2 + 1)) return false;
      try {
        w.st->tiles.push_back(Cals2TileData{pos, length});
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    pos += length;
  }
  return pos == limit;
}

extern "C" {

Cals2State* cals2_open(FILE* file) {
  if (file == nullptr) return nullptr;
  auto* st = new (std::nothrow) Cals2State;
  if (st == nullptr) return nullptr;
  st->file = file;
  if (fseeko(file, 0, SEEK_END) != 0) {
    delete st;
    return nullptr;
  }
  Walk w{st, static_cast<int64_t>(ftello(file)), {-1, -1, -1, -1}, -1};
  bool ok = w.fileSize >= kBodyStart && enum_cals2_item(w, kBodyStart, w.fileSize, 0);
  ok = ok && w.sawPpl && w.sawLines && static_cast<int64_t>(st->tiles.size()) == w.expected;
  if (!ok) {
    delete st;
    return nullptr;
  }
  st->line = 0;
  st->x0 = 0;
  st->x1 = st->ppl < kCalsTile ? st->ppl : kCalsTile;
  st->rightEdge = st->x1 == st->ppl;
  st->current = st->rowFirst = 0;
  return st;
}

int32_t cals2_read(Cals2State* st, uint8_t* byte) {
  if (st == nullptr || st->current >= st->tiles.size()) return -1;
  Cals2TileData& t = st->tiles[st->current];
  if (t.length <= 0) return -1;
  const int c = read_byte(st->file, t.start);
  if (c < 0) return -1;
  ++t.start;
  --t.length;
  *byte = static_cast<uint8_t>(c);
  return 0;
}

int32_t cals2_next(Cals2State* st) {
  if (st == nullptr || st->ended) return -1;
  st->x0 = st->x1;
  if (st->x0 >= st->ppl) {
    if (++st->line >= st->lines) {
      st->ended = true;
      return -1;
    }
    st->x0 = 0;
  }
  st->x1 = st->x0 + kCalsTile < st->ppl ? st->x0 + kCalsTile : st->ppl;
  st->rightEdge = st->x1 == st->ppl;
  ++st->current;
  if (st->x0 == 0) {
    if (st->line % kCalsTile == 0) st->rowFirst = st->current;
    else st->current = st->rowFirst;
  }
  return 0;
}

Cals2TileData* cals2_get_data(Cals2State* st) {
  if (st == nullptr || st->current >= st->tiles.size()) return nullptr;
  return &st->tiles[st->current];
}

void cals2_close(Cals2State* st) { delete st; }

}  // extern "C"
