/*
 * picture_drawings.h - test drawings for the picture benchmarks: an A0 sheet at 400 dpi
 * (18720 rows x 13243 columns) as a sparse line drawing or as dense noise, built as a
 * tiled picture and converted pixel for pixel into a leptonica image when it is there.
 */
#ifndef BENCH_PICTURE_DRAWINGS_H
#define BENCH_PICTURE_DRAWINGS_H

#include <cmath>
#include <cstdint>
#include <random>

#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/picture/tpicture.h"

#ifdef KQ_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif

constexpr uint32_t kA0Rows = 18720, kA0Columns = 13243;

// A line drawing: a 12-pixel frame, a title block, 4-pixel lines every 2400 pixels,
// 800 oblique 3-pixel lines and 4000 small blobs (lettering): an engineering drawing
// of about 1 per cent black pixels in about 10 per cent of the tiles. seed varies it.
inline TPicture* makeSparseDrawing(unsigned seed) {
  TPicture* p = AllocTPicture(kA0Rows, kA0Columns);
  const int R = int(kA0Rows), C = int(kA0Columns);
  auto rect = [&](int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y <= std::min(R - 1, y1); ++y) WriteSliceTPicture(p, y, x0, x1, 1);
  };
  rect(100, 100, C - 101, 111);
  rect(100, R - 112, C - 101, R - 101);
  rect(100, 100, 111, R - 101);
  rect(C - 112, 100, C - 101, R - 101);
  rect(C - 4000, R - 1500, C - 112, R - 1497);
  rect(C - 4000, R - 1500, C - 3997, R - 112);
  std::mt19937 rng(seed);
  for (int g = 700; g < R - 200; g += 2400) rect(150 + int(rng() % 40), g, C - 150, g + 3);
  for (int g = 700; g < C - 200; g += 2400) rect(g, 150 + int(rng() % 40), g + 3, R - 150);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 800; ++i) {
    const double x = 200 + u(rng) * (C - 400), y = 200 + u(rng) * (R - 400);
    const double a = u(rng) * 6.2831853, len = 50 + u(rng) * 800;
    const double dx = std::cos(a), dy = std::sin(a);
    for (int t = 0; t < int(len); ++t) {
      const int px = int(x + dx * t), py = int(y + dy * t);
      WriteSliceTPicture(p, py, px - 1, px + 1, 1);
    }
  }
  for (int i = 0; i < 4000; ++i) {
    const int x = 200 + int(rng() % uint32_t(C - 400)), y = 200 + int(rng() % uint32_t(R - 400));
    rect(x, y, x + 6 + int(rng() % 10), y + 8 + int(rng() % 6));
  }
  return p;
}

// Dense noise: every tile a mixed tile, about half of its pixels black (padding white).
inline TPicture* makeDenseDrawing(unsigned seed) {
  TPicture* p = AllocTPicture(kA0Rows, kA0Columns);
  std::mt19937 rng(seed);
  const uint32_t lastMask = TPictureRunMask(0, int(kA0Columns % 32));
  for (uint32_t tr = 0; tr < p->tilerows; ++tr) {
    for (uint32_t tc = 0; tc < p->tilecols; ++tc) {
      uint32_t* t = AllocTPictureTile(0);
      for (int r = 0; r < 32; ++r) t[r] = rng() & (tc + 1 == p->tilecols ? lastMask : 0xFFFFFFFFu);
      *tpSlot(p, tr, tc) = tileSlot(t);
    }
  }
  return p;
}

// Share of the slots that hold a tile or black.
// The sparse or dense sheet of seed 1, made once per program and copied so that its
// tiles lie in slot order, as an import lays them out.
inline TPicture* cachedDrawing(bool dense) {
  static TPicture* sparse = nullptr;
  static TPicture* full = nullptr;
  TPicture*& p = dense ? full : sparse;
  if (!p) {
    TPicture* a = dense ? makeDenseDrawing(1) : makeSparseDrawing(1);
    p = CopyTPicture(a);
    FreeTPicture(a);
  }
  return p;
}

inline double nonWhiteShare(TPicture* p) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < p->tilecount; ++i) n += !slotIsWhite(tpSlots(p)[i]);
  return double(n) / p->tilecount;
}

#ifdef KQ_HAVE_LEPTONICA
// The same pixels as a 1-bit leptonica image (black = 1).
inline PIX* pixFromTPicture(TPicture* p) {
  PIX* pix = pixCreate(int(p->columns), int(p->rows), 1);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (uint32_t y = 0; y < p->rows; ++y) {
    l_uint32* line = data + size_t(y) * wpl;
    const TPictureSlot* slots = p->rowtab[y / 32];
    for (int w = 0; w < wpl; ++w) {
      const TPictureSlot s = slots[w];
      line[w] = slotIsWhite(s) ? 0u : slotIsBlack(s) ? 0xFFFFFFFFu : tpWordToNumber(slotTile(s)[y % 32]);
    }
    if (p->columns % 32) line[wpl - 1] &= ~(0xFFFFFFFFu >> (p->columns % 32));
  }
  return pix;
}
#endif

#endif
