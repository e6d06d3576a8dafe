/*
 * draw_sheet.cpp - the drawing test sheet and its PBM image.
 *
 * The sheet is 1200 x 900 pixels in twelve panels of 300 x 300 (four across, three
 * down), each framed by a one-pixel rectangle outline:
 *
 *   rectangles        large fills (whole interior tiles), one-pixel and white ones
 *   thin lines        a burst of 48 lines round a point, every octant
 *   fat lines         a burst of widths 1 to 16, horizontal and vertical ones among them
 *   discs             radii 0, 1, 2, 3, 5, 8, 13, 21, 34 and thin circles of the same
 *   rings             concentric circles of widths 0, 1, 2, 4, 8 and a disc
 *   arcs              centred arcs through their three points, widths 1 to 6
 *   polygons          a star, a comb with touching and separated teeth, a triangle
 *   clipping          segments and a polygon clipped to an inner window
 *   white on black    the same figures painted white into a black panel
 *   sectors           pies (arcs of discs) and ring sectors, one sweeping through 0
 *   clipping corners  a diamond clipped to an octagon, a square round a window corner
 *   edges             figures crossing the sheet's right and bottom edges
 *
 * Rows of the PBM are read back with the row reader, so the image shows what the
 * engine holds, not what the painters meant.
 */
#include "src/kq2r01/picture/draw_sheet.h"

#include <cmath>
#include <vector>

#include "src/kq2r01/picture/clip_window.h"
#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/sline.h"

namespace kq2r01 {
namespace {

constexpr int kPanel = 300;

struct Sheet {
  TPicture* p;
  bool ok = true;
  void Check(int r) { ok = ok && r != 0; }
  void Frame(int px, int py) {
    const int x0 = px * kPanel, y0 = py * kPanel, x1 = x0 + kPanel - 1, y1 = y0 + kPanel - 1;
    Check(DrawThinLineTPicture(p, x0, y0, x1, y0, 1));
    Check(DrawThinLineTPicture(p, x0, y1, x1, y1, 1));
    Check(DrawThinLineTPicture(p, x0, y0, x0, y1, 1));
    Check(DrawThinLineTPicture(p, x1, y0, x1, y1, 1));
  }
};

void Rectangles(Sheet& s, int x, int y) {
  s.Check(FillRectangleTPicture(s.p, x + 20, y + 20, x + 170, y + 170, 1));
  s.Check(FillRectangleTPicture(s.p, x + 60, y + 60, x + 130, y + 130, 0));
  s.Check(FillRectangleTPicture(s.p, x + 90, y + 90, x + 100, y + 100, 1));
  for (int k = 0; k < 10; ++k) s.Check(FillRectangleTPicture(s.p, x + 200 + 8 * k, y + 30, x + 200 + 8 * k, y + 30, 1));
  for (int k = 0; k < 8; ++k)
    s.Check(FillRectangleTPicture(s.p, x + 190 + 12 * k, y + 200, x + 195 + 12 * k, y + 200 + 10 * k, 1));
}

void ThinLines(Sheet& s, int x, int y) {
  const int cx = x + 150, cy = y + 150;
  for (int k = 0; k < 48; ++k) {
    const double a = k * 2 * M_PI / 48;
    s.Check(DrawThinLineTPicture(s.p, cx + int(std::lround(30 * std::cos(a))), cy + int(std::lround(30 * std::sin(a))),
                                 cx + int(std::lround(135 * std::cos(a))), cy + int(std::lround(135 * std::sin(a))), 1));
  }
}

void FatLines(Sheet& s, int x, int y) {
  const int cx = x + 150, cy = y + 150;
  for (int k = 0; k < 16; ++k) {
    const double a = k * 2 * M_PI / 16 + 0.1;
    s.Check(DrawFatLineTPicture(s.p, cx + int(std::lround(40 * std::cos(a))), cy + int(std::lround(40 * std::sin(a))),
                                cx + int(std::lround(135 * std::cos(a))), cy + int(std::lround(135 * std::sin(a))),
                                1 + k, 1));
  }
  s.Check(DrawFatLineTPicture(s.p, x + 20, y + 20, x + 100, y + 20, 9, 1));   // horizontal
  s.Check(DrawFatLineTPicture(s.p, x + 280, y + 200, x + 280, y + 280, 9, 1));  // vertical
}

void Discs(Sheet& s, int x, int y) {
  const int radii[] = {0, 1, 2, 3, 5, 8, 13, 21, 34};
  int cx = x + 12;
  for (int r : radii) {
    s.Check(DrawFilledCircleTPicture(s.p, cx, y + 80, int16_t(r), 1));
    s.Check(DrawThinCircleTPicture(s.p, cx, y + 200, int16_t(r), 1));
    cx += 2 * r + 8 + (r > 20 ? 4 : 0);
  }
}

void Rings(Sheet& s, int x, int y) {
  const int cx = x + 150, cy = y + 150;
  const int widths[] = {0, 1, 2, 4, 8};
  int r = 135;
  for (int w : widths) {
    s.Check(DrawCircleTPicture(s.p, cx, cy, cx + r - w / 2, cy, w, 0, 0, 0, 0, 1));
    r -= 22 + w;
  }
  s.Check(DrawCircleTPicture(s.p, cx, cy, cx + 10, cy, 40, 0, 0, 0, 0, 1));  // a disc
}

void Arcs(Sheet& s, int x, int y) {
  for (int k = 0; k < 6; ++k) {
    const double r = 20 + 22 * k, a0 = 0.3 * k, a1 = a0 + M_PI / 2 + 0.6 * k;
    const TPictureCenteredArc arc{x + 150.0, y + 150.0, r, a0, std::fmod(a1, 2 * M_PI)};
    int16_t x1, y1, x2, y2, x3, y3;
    s.Check(CenteredArcToThreePoints(&arc, &x1, &y1, &x2, &y2, &x3, &y3));
    // The arc runs counter-clockwise as displayed from its start to its end; the circle
    // painter keeps the directions clockwise from its first limit to its second.
    s.Check(DrawCircleTPicture(s.p, x + 150, y + 150, x1, y1, 1 + k, x3, y3, x1, y1, 1));
    s.Check(DrawFilledCircleTPicture(s.p, x1, y1, 2, 1));
    s.Check(DrawThinCircleTPicture(s.p, x2, y2, 3, 1));
  }
}

void Fill(Sheet& s, const std::vector<int>& xy, int colour = 1) {
  std::vector<int16_t> v;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    v.push_back(int16_t(xy[i + 1]));
    v.push_back(int16_t(xy[i]));
  }
  const int count = int(v.size());
  v.push_back(-1);
  v.push_back(-1);
  s.Check(FillPolygonTPicture(s.p, v.data(), count, colour));
}

void Polygons(Sheet& s, int x, int y) {
  std::vector<int> star;
  for (int k = 0; k < 10; ++k) {
    const double a = k * M_PI / 5 - M_PI / 2, r = k % 2 ? 35 : 90;
    star.push_back(x + 100 + int(std::lround(r * std::cos(a))));
    star.push_back(y + 100 + int(std::lround(r * std::sin(a))));
  }
  Fill(s, star);
  // A comb: the notch between columns 4 and 5 closes (the teeth touch and join), the
  // notch from 9 to 11 leaves column 10 white.
  Fill(s, {x + 200, y + 20, x + 204, y + 20, x + 204, y + 60, x + 205, y + 60, x + 205, y + 20, x + 209, y + 20,
           x + 209, y + 60, x + 211, y + 60, x + 211, y + 20, x + 215, y + 20, x + 215, y + 90, x + 200, y + 90});
  Fill(s, {x + 40, y + 280, x + 140, y + 200, x + 260, y + 280});
  Fill(s, {x + 180, y + 120, x + 290, y + 110, x + 230, y + 190, x + 250, y + 140});
}

void Clipping(Sheet& s, int x, int y) {
  const int x0 = x + 60, y0 = y + 60, x1 = x + 240, y1 = y + 240;
  s.Check(DrawThinLineTPicture(s.p, x0 - 1, y0 - 1, x1 + 1, y0 - 1, 1));
  s.Check(DrawThinLineTPicture(s.p, x0 - 1, y1 + 1, x1 + 1, y1 + 1, 1));
  s.Check(DrawThinLineTPicture(s.p, x0 - 1, y0 - 1, x0 - 1, y1 + 1, 1));
  s.Check(DrawThinLineTPicture(s.p, x1 + 1, y0 - 1, x1 + 1, y1 + 1, 1));
  rast_clip_window_set(x0, y0, x1, y1);
  for (int k = 0; k < 24; ++k) {
    const double a = k * M_PI / 12;
    const int32_t seg[4] = {x + 150 + int(std::lround(200 * std::cos(a))), y + 150 + int(std::lround(200 * std::sin(a))),
                            x + 150 + int(std::lround(200 * std::cos(a + 2.2))),
                            y + 150 + int(std::lround(200 * std::sin(a + 2.2)))};
    int16_t out[4];
    if (rast_clip_line(seg, out)) s.Check(DrawThinLineTPicture(s.p, out[0], out[1], out[2], out[3], 1));
  }
  int32_t tri[8] = {x + 20, y + 200, x + 280, y + 150, x + 150, y + 290, 0, 0};
  int16_t out[2 * RastClipPolygonRoom(3)];
  const int n = rast_clip_polygon(tri, out, 3);
  std::vector<int> xy(out, out + 2 * n);
  if (n >= 3) Fill(s, xy);
  rast_clip_window_set(0, 0, kSheetColumns - 1, kSheetRows - 1);
}

void WhiteOnBlack(Sheet& s, int x, int y) {
  s.Check(FillRectangleTPicture(s.p, x + 10, y + 10, x + kPanel - 11, y + kPanel - 11, 1));
  s.Check(DrawFilledCircleTPicture(s.p, x + 80, y + 80, 50, 0));
  s.Check(DrawCircleTPicture(s.p, x + 210, y + 80, x + 260, y + 80, 5, 0, 0, 0, 0, 0));
  s.Check(DrawFatLineTPicture(s.p, x + 30, y + 270, x + 270, y + 160, 11, 0));
  s.Check(DrawThinLineTPicture(s.p, x + 30, y + 150, x + 270, y + 290, 0));
  Fill(s, {x + 140, y + 150, x + 200, y + 200, x + 120, y + 240}, 0);
}

void Sectors(Sheet& s, int x, int y) {
  // Pies: a width of the radius or more fills the sector (radius 30 + 60 / 2).
  s.Check(DrawCircleTPicture(s.p, x + 80, y + 80, x + 110, y + 80, 60, x + 200, y + 80, x + 80, y + 200, 1));
  s.Check(DrawCircleTPicture(s.p, x + 220, y + 80, x + 245, y + 80, 50, x + 220, y + 200, x + 220, y + 0, 1));
  // Ring sectors round one centre, every quarter and a sweep through 0.
  for (int k = 0; k < 4; ++k) {
    const double a = k * M_PI / 2 + 0.2;
    s.Check(DrawCircleTPicture(s.p, x + 150, y + 220, x + 150 + 40 + 12 * k, y + 220, 5, x + 150 + int(100 * std::cos(a)),
                               y + 220 + int(100 * std::sin(a)), x + 150 + int(100 * std::cos(a + 1.2)),
                               y + 220 + int(100 * std::sin(a + 1.2)), 1));
  }
  s.Check(DrawCircleTPicture(s.p, x + 150, y + 220, x + 150 + 20, y + 220, 1, x + 150, y + 120, x + 250, y + 240, 1));
}

void ClippingRound(Sheet& s, int x, int y) {
  const int x0 = x + 60, y0 = y + 60, x1 = x + 240, y1 = y + 240, cx = x + 150, cy = y + 150;
  rast_clip_window_set(x0, y0, x1, y1);
  // A diamond reaching past every side: its clipped form is an octagon.
  int32_t diamond[10] = {cx, cy - 140, cx + 140, cy, cx, cy + 140, cx - 140, cy, 0, 0};
  int16_t out[2 * RastClipPolygonRoom(4)];
  int n = rast_clip_polygon(diamond, out, 4);
  std::vector<int> xy(out, out + 2 * n);
  if (n >= 3) Fill(s, xy);
  for (int k = 0; k < 4; ++k)
    s.Check(DrawThinLineTPicture(s.p, diamond[2 * k], diamond[2 * k + 1], diamond[(2 * k + 2) % 8],
                                 diamond[(2 * k + 3) % 8], 1));
  // Inside it, in white, a polygon round the top-right corner of a smaller window: the
  // corner is kept.
  rast_clip_window_set(cx - 50, cy - 50, cx + 50, cy + 50);
  int32_t corner[10] = {cx, cy - 80, cx + 80, cy - 80, cx + 80, cy, cx, cy, 0, 0};
  n = rast_clip_polygon(corner, out, 4);
  xy.assign(out, out + 2 * n);
  if (n >= 3) Fill(s, xy, 0);
  rast_clip_window_set(0, 0, kSheetColumns - 1, kSheetRows - 1);
}

void Edges(Sheet& s) {
  // Across the right edge and the bottom edge and the corner.
  s.Check(DrawFilledCircleTPicture(s.p, kSheetColumns - 10, kSheetRows - 10, 60, 1));
  s.Check(DrawCircleTPicture(s.p, kSheetColumns + 20, kSheetRows - 150, kSheetColumns + 120, kSheetRows - 150, 7,
                             0, 0, 0, 0, 1));
  s.Check(DrawFatLineTPicture(s.p, kSheetColumns - 250, kSheetRows - 40, kSheetColumns + 300, kSheetRows + 60, 15, 1));
  Fill(s, {kSheetColumns - 280, kSheetRows - 20, kSheetColumns - 200, kSheetRows + 50, kSheetColumns - 320,
           kSheetRows + 80});
}

}  // namespace

TPicture* DrawTestSheet() {
  TPicture* p = AllocTPicture(kSheetRows, kSheetColumns);
  if (!p) return nullptr;
  Sheet s{p};
  for (int py = 0; py < 3; ++py)
    for (int px = 0; px < 4; ++px) s.Frame(px, py);
  Rectangles(s, 0, 0);
  ThinLines(s, kPanel, 0);
  FatLines(s, 2 * kPanel, 0);
  Discs(s, 3 * kPanel, 0);
  Rings(s, 0, kPanel);
  Arcs(s, kPanel, kPanel);
  Polygons(s, 2 * kPanel, kPanel);
  Clipping(s, 3 * kPanel, kPanel);
  WhiteOnBlack(s, 0, 2 * kPanel);
  Sectors(s, kPanel, 2 * kPanel);
  ClippingRound(s, 2 * kPanel, 2 * kPanel);
  Edges(s);
  if (!s.ok) {
    FreeTPicture(p);
    return nullptr;
  }
  return p;
}

std::string PictureToPbm(TPicture* picture) {
  const int rows = int(picture->rows), columns = int(picture->columns);
  std::string out = "P4\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n";
  const size_t stride = size_t(columns + 7) / 8;
  sline* runs = alloc_sline(columns + 2);
  if (!runs) return std::string();
  std::string row(stride, '\0');
  for (int y = 0; y < rows; ++y) {
    std::fill(row.begin(), row.end(), '\0');
    ReadTPictureColorReversalTable(picture, y, runs, 0, columns - 1, nullptr);
    for (const sline* r = runs; r[0] != -1; r += 2)
      for (int x = r[0]; x < r[1]; ++x) row[size_t(x) / 8] = char(uint8_t(row[size_t(x) / 8]) | (0x80 >> (x % 8)));
    out += row;
  }
  free_sline(runs);
  return out;
}

}  // namespace kq2r01
