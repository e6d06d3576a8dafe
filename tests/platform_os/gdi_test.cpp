// The graphics device stand-in: the end and edge rules of lines and fills, clipping to
// the bitmap, the object table (kinds, selection, release, misuse, live count), the
// failure injection and the PNG writer (read back by ImageMagick when present).
#include "platform/os/gdi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/fail.h"
#include "platform/os/trace.h"
#include "support/run_command.h"

namespace {

constexpr COLORREF kInk = RGB(10, 20, 30);

// A memory context with a w x h bitmap and a pen of kInk selected.
struct Canvas {
  HDC dc = 0;
  HBITMAP bm = 0;
  HPEN pen = 0;
  HGDIOBJ oldBitmap = 0, oldPen = 0;
  int32_t w = 0, h = 0;
  Canvas(int32_t width, int32_t height) : w(width), h(height) {
    dc = CreateCompatibleDC(GetDC(0));
    bm = CreateCompatibleBitmap(dc, w, h);
    pen = CreatePen(PS_SOLID, 0, kInk);
    oldBitmap = SelectObject(dc, bm);
    oldPen = SelectObject(dc, pen);
  }
  ~Canvas() {
    SelectObject(dc, oldBitmap);
    SelectObject(dc, oldPen);
    DeleteObject(bm);
    DeleteObject(pen);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) const { return gdistub_pixels(bm, nullptr, nullptr)[size_t(y) * w + x]; }
  // The painted pixels of a row as a string ('#' ink, '.' untouched).
  std::string row(int y) const {
    std::string s;
    for (int x = 0; x < w; ++x) s += at(x, y) == kInk ? '#' : at(x, y) == GDISTUB_SENTINEL ? '.' : '?';
    return s;
  }
};

TEST(GdiStandIn, LinesExcludeTheirEndAndAreClippedToTheBitmap) {
  const int32_t live = gdistub_live_objects();
  {
    Canvas c(12, 6);
    EXPECT_EQ(c.row(0), "............");  // a new bitmap is in the sentinel colour
    struct Case {
      int x0, y0, x1, y1, row;
      const char* expect;
    } cases[] = {
        {2, 0, 6, 0, 0, "..####......"},   // right: 2..5
        {6, 1, 2, 1, 1, "...####....."},   // left: 6 down to 3
        {5, 2, 6, 2, 2, ".....#......"},   // a run of one pixel (last + 1 as the end)
        {4, 3, 4, 3, 3, "............"},   // no length: nothing
        {-5, 4, 3, 4, 4, "###........."},  // cut at the left edge
        {9, 5, 40, 5, 5, ".........###"},  // cut at the right edge
    };
    for (const Case& k : cases) {
      MoveToEx(c.dc, k.x0, k.y0, nullptr);
      LineTo(c.dc, k.x1, k.y1);
      EXPECT_EQ(c.row(k.row), k.expect) << k.x0 << "->" << k.x1;
    }
    // A vertical line: the start painted, the end not; rows outside are dropped.
    Canvas v(3, 6);
    MoveToEx(v.dc, 1, -2, nullptr);
    LineTo(v.dc, 1, 4);
    for (int y = 0; y < 6; ++y) EXPECT_EQ(v.at(1, y) == kInk, y < 4) << y;
    // A diagonal one ends one step short of its end.
    Canvas d(6, 6);
    MoveToEx(d.dc, 0, 0, nullptr);
    LineTo(d.dc, 5, 5);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.at(i, i) == kInk, i < 5) << i;
  }
  EXPECT_EQ(gdistub_live_objects(), live);
}

// Runs of every short length at every place of a row paint exactly their pixels, and a
// drawing after another pen or bitmap is selected uses the one selected now.
TEST(GdiStandIn, ShortRunsPaintExactlyTheirPixelsWithThePenAndBitmapSelectedNow) {
  const int32_t live = gdistub_live_objects();
  {
    Canvas c(24, 1);
    for (int length = 1; length <= 20; ++length)
      for (int start = 0; start + length <= c.w; ++start) {
        const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        const RECT all{0, 0, c.w, 1};
        FillRect(c.dc, &all, white);
        DeleteObject(white);
        MoveToEx(c.dc, start, 0, nullptr);
        LineTo(c.dc, start + length, 0);
        std::string expect(size_t(c.w), '?');
        for (int x = start; x < start + length; ++x) expect[size_t(x)] = '#';
        EXPECT_EQ(c.row(0), expect) << start << " +" << length;
      }
    constexpr COLORREF kOther = RGB(200, 100, 50);
    const HPEN other = CreatePen(PS_SOLID, 0, kOther);
    const HGDIOBJ inkPen = SelectObject(c.dc, other);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 3, 0);
    EXPECT_EQ(c.at(0, 0), kOther);
    SelectObject(c.dc, inkPen);
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, c.w, 1};
    FillRect(c.dc, &all, white);
    DeleteObject(white);
    const HBITMAP second = CreateCompatibleBitmap(c.dc, 24, 1);
    const HGDIOBJ first = SelectObject(c.dc, second);
    MoveToEx(c.dc, 4, 0, nullptr);
    LineTo(c.dc, 6, 0);
    EXPECT_EQ(gdistub_pixels(second, nullptr, nullptr)[4], kInk);
    EXPECT_EQ(c.at(4, 0), RGB(255, 255, 255));  // the first bitmap is not drawn into
    SelectObject(c.dc, first);
    DeleteObject(second);
    DeleteObject(other);
  }
  EXPECT_EQ(gdistub_live_objects(), live);
}

TEST(GdiStandIn, FillRectExcludesRightAndBottomAndIsClipped) {
  Canvas c(8, 5);
  const HBRUSH brush = CreateSolidBrush(kInk);
  const RECT r{-3, 1, 3, 3};  // columns 0..2, rows 1..2
  EXPECT_EQ(FillRect(c.dc, &r, brush), 1);
  EXPECT_EQ(c.row(0), "........");
  EXPECT_EQ(c.row(1), "###.....");
  EXPECT_EQ(c.row(2), "###.....");
  EXPECT_EQ(c.row(3), "........");
  const RECT all{5, 3, 100, 100};
  FillRect(c.dc, &all, brush);
  EXPECT_EQ(c.row(4), ".....###");
  EXPECT_TRUE(DeleteObject(brush));
}

// A new bitmap reads as the sentinel wherever its first drawing did not reach, also when
// nothing was read before the drawing and when its pixel store is the one a released,
// fully painted bitmap left; a fill of the whole bitmap leaves no sentinel.
TEST(GdiStandIn, NewBitmapsKeepTheSentinelWhereTheFirstDrawingDidNotReach) {
  const HBRUSH brush = CreateSolidBrush(kInk);
  {  // a released bitmap of the same size, painted whole, lends its store to the next
    Canvas old(40, 4);
    const RECT all{0, 0, 40, 4};
    FillRect(old.dc, &all, brush);
  }
  struct Case {
    int kind;  // 0 short line, 1 long line, 2 part fill, 3 whole fill, 4 slanted line
    const char* rows[4];
  } cases[] = {
      {0, {"........................................", "...###..................................",
           "........................................", "........................................"}},
      {1, {"........................................", "........................................",
           ".........." "##############################", "........................................"}},
      {2, {"........................................", ".#####################..................",
           ".#####################..................", "........................................"}},
      {3, {"########################################", "########################################",
           "########################################", "########################################"}},
      {4, {"#.......................................", ".#......................................",
           "..#.....................................", "........................................"}},
  };
  for (const Case& k : cases) {
    Canvas c(40, 4);
    if (k.kind == 0) MoveToEx(c.dc, 3, 1, nullptr), LineTo(c.dc, 6, 1);
    if (k.kind == 1) MoveToEx(c.dc, 10, 2, nullptr), LineTo(c.dc, 90, 2);  // clipped at the right edge
    if (k.kind == 4) MoveToEx(c.dc, 0, 0, nullptr), LineTo(c.dc, 3, 3);
    const RECT part{1, 1, 22, 3}, all{0, 0, 40, 4};
    if (k.kind == 2) FillRect(c.dc, &part, brush);
    if (k.kind == 3) FillRect(c.dc, &all, brush);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(c.row(y), k.rows[y]) << "case " << k.kind << " row " << y;
  }
  EXPECT_TRUE(DeleteObject(brush));
}

// A fill of whole rows down to the bottom is held back and set row by row as later
// drawings reach it: every read sees the same pixels as if each drawing had been done at
// once, whatever the order of fills and runs (above the held rows, into them, a second
// fill over part of them, a slanted line), and GdiFlush completes the bitmap.
TEST(GdiStandIn, HeldBackFillsReadAsIfDoneAtOnce) {
  constexpr COLORREF kPaper = RGB(200, 201, 202), kOther = RGB(1, 2, 3);
  const HBRUSH paper = CreateSolidBrush(kPaper), other = CreateSolidBrush(kOther);
  auto cell = [&](COLORREF c) { return c == kInk ? '#' : c == kPaper ? 'p' : c == kOther ? 'o' : c == GDISTUB_SENTINEL ? '.' : '?'; };
  struct Case {
    const char* name;
    int flush;  // 1: GdiFlush before the read
    const char* rows[5];
  } cases[] = {
      {"runs below a clear", 1, {"pppppppp", "pp###ppp", "pppppppp", "#ppppppp", "pppppppp"}},
      {"a clear of the lower rows", 0, {"........", "..###...", "oooooooo", "#ooooooo", "oooooooo"}},
      {"a clear over a clear", 1, {"pppppppp", "pp###ppp", "oooooooo", "#ooooooo", "oooooooo"}},
      {"a slanted line into held rows", 0, {"#ppppppp", "p#pppppp", "pp#ppppp", "pppppppp", "pppppppp"}},
  };
  for (int k = 0; k < 4; ++k) {
    Canvas c(8, 5);
    const RECT all{0, 0, 8, 5}, lower{-2, 2, 20, 9};
    if (k != 1) FillRect(c.dc, &all, paper);
    if (k == 3) {
      MoveToEx(c.dc, 0, 0, nullptr);
      LineTo(c.dc, 3, 3);
    } else {
      MoveToEx(c.dc, 2, 1, nullptr);
      LineTo(c.dc, 5, 1);
      if (k >= 1) FillRect(c.dc, &lower, other);
      MoveToEx(c.dc, 0, 3, nullptr);
      LineTo(c.dc, 1, 3);
    }
    if (cases[k].flush) {
      EXPECT_TRUE(GdiFlush());
    }
    const uint32_t* px = gdistub_pixels(c.bm, nullptr, nullptr);
    for (int y = 0; y < 5; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) row += cell(px[y * 8 + x]);
      EXPECT_EQ(row, cases[k].rows[y]) << cases[k].name << " row " << y;
    }
  }
  EXPECT_TRUE(DeleteObject(paper));
  EXPECT_TRUE(DeleteObject(other));
}

TEST(GdiStandIn, ObjectTableCountsLiveObjectsAndMisuse) {
  const int32_t live = gdistub_live_objects(), misuse = gdistub_misuse_count();
  kq_trace_clear();
  const HDC dc = CreateCompatibleDC(GetDC(0));
  const HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  const HPEN pen = CreatePen(PS_SOLID, 0, kInk);
  EXPECT_EQ(gdistub_live_objects(), live + 3);
  EXPECT_EQ(gdistub_kind(dc), uint32_t(OBJ_DC));
  EXPECT_EQ(gdistub_kind(bm), uint32_t(OBJ_BITMAP));
  // Handles are typed: a pen is no context, a bitmap no pen.
  EXPECT_FALSE(MoveToEx(pen, 0, 0, nullptr));
  EXPECT_EQ(GetCurrentObject(bm, OBJ_PEN), 0u);
  const HGDIOBJ stockBitmap = SelectObject(dc, bm);
  const HGDIOBJ stockPen = SelectObject(dc, pen);
  EXPECT_NE(stockBitmap, 0u);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), bm);
  // A bitmap selected into one context cannot go into another.
  const HDC other = CreateCompatibleDC(dc);
  EXPECT_EQ(SelectObject(other, bm), 0u);
  EXPECT_TRUE(DeleteDC(other));
  const int32_t before = gdistub_misuse_count();
  EXPECT_FALSE(DeleteObject(bm));           // still selected
  EXPECT_FALSE(DeleteObject(pen));          // still selected
  EXPECT_FALSE(DeleteObject(stockPen));     // stock
  EXPECT_FALSE(DeleteDC(GetDC(0)));         // the screen
  EXPECT_EQ(gdistub_misuse_count(), before + 4);
  EXPECT_EQ(gdistub_live_objects(), live + 3);
  // The proper order: restore, then delete.
  SelectObject(dc, stockBitmap);
  SelectObject(dc, stockPen);
  EXPECT_TRUE(DeleteObject(bm));
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteObject(bm));  // released: the handle is refused from now on
  EXPECT_EQ(gdistub_pixels(bm, nullptr, nullptr), nullptr);
  EXPECT_EQ(gdistub_live_objects(), live);
  EXPECT_EQ(gdistub_misuse_count(), before + 5);
  EXPECT_GE(kq_trace_find("gdi create bitmap", 0), 0);
  EXPECT_GE(kq_trace_find("gdi delete dc", 0), 0);
  // Deleting a context does not release what is selected into it: that shows as live.
  const HDC leaky = CreateCompatibleDC(0);
  const HBITMAP kept = CreateCompatibleBitmap(leaky, 2, 2);
  SelectObject(leaky, kept);
  DeleteDC(leaky);
  EXPECT_EQ(gdistub_live_objects(), live + 1);
  EXPECT_TRUE(DeleteObject(kept));  // no longer selected anywhere
  EXPECT_EQ(gdistub_live_objects(), live);
  gdistub_reset_misuse();
  (void)misuse;
}

TEST(GdiStandIn, CreationFailsThroughTheInjectionAndOnBadSizes) {
  const int32_t live = gdistub_live_objects();
  kq_fail_next("CreateCompatibleDC", 0);
  EXPECT_EQ(CreateCompatibleDC(0), 0u);
  const HDC dc = CreateCompatibleDC(0);
  ASSERT_NE(dc, 0u);
  kq_fail_next("CreateCompatibleBitmap", 0);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 4, 4), 0u);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 4), 0u);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 1 << 15, 1 << 15), 0u);  // beyond 2^28 pixels
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(gdistub_live_objects(), live);
  EXPECT_EQ(kq_fail_pending(), 0);
}

TEST(GdiStandIn, PngHoldsTheColoursReadBackByImageMagick) {
  int status = 0;
  kqtest::run_command("convert -version", &status);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("kq_gdi_" + std::to_string(::getpid()) + ".png")).string();
  {
    Canvas c(3, 2);
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT all{0, 0, 3, 2};
    FillRect(c.dc, &all, white);
    DeleteObject(white);
    MoveToEx(c.dc, 1, 1, nullptr);
    LineTo(c.dc, 2, 1);  // (1, 1) in kInk
    ASSERT_EQ(gdistub_write_png(c.bm, path.c_str()), 1);
  }
  if (status != 0) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string text = kqtest::run_command("convert " + path + " -depth 8 txt:-", &status);
  std::filesystem::remove(path);
  ASSERT_EQ(status, 0) << text;
  EXPECT_NE(text.find("1,1: (10,20,30)"), std::string::npos) << text;
  EXPECT_NE(text.find("0,0: (255,255,255)"), std::string::npos) << text;
}

// The shown area: a 3 x 2 bitmap placed with its bottom-left corner at (1, 1) of a 5 x 4
// white area, its top-left pixel at (1, 4 - 1 - 2) = (1, 1); a bitmap hanging over the
// right edge is cut; no bitmap leaves the area white; sizes out of range write nothing.
TEST(GdiStandIn, AreaPngPlacesTheBitmapFromTheBottomAndCutsItAtTheEdges) {
  int status = 0;
  kqtest::run_command("convert -version", &status);
  const bool magick = status == 0;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kq_gdi_area_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Canvas c(3, 2);
  const HBRUSH ink = CreateSolidBrush(kInk);
  const RECT all{0, 0, 3, 2};
  FillRect(c.dc, &all, ink);
  DeleteObject(ink);
  struct Case {
    const char* name;
    HBITMAP bitmap;
    int32_t x, y;
    std::vector<std::string> ink, white;
  } cases[] = {
      {"placed.png", c.bm, 1, 1, {"1,1:", "3,1:", "3,2:"}, {"0,0:", "0,1:", "4,1:", "1,3:"}},
      {"cut.png", c.bm, 3, 2, {"3,0:", "4,1:"}, {"2,0:", "4,2:"}},
      {"none.png", 0, 1, 1, {}, {"1,1:", "3,2:"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string path = (dir / k.name).string();
    ASSERT_EQ(gdistub_write_area_png(k.bitmap, 5, 4, k.x, k.y, path.c_str()), 1);
    if (!magick) continue;
    const std::string text = kqtest::run_command("convert " + path + " -depth 8 txt:-", &status);
    ASSERT_EQ(status, 0) << text;
    for (const std::string& at : k.ink) EXPECT_NE(text.find(at + " (10,20,30)"), std::string::npos) << at << "\n" << text;
    for (const std::string& at : k.white) EXPECT_NE(text.find(at + " (255,255,255)"), std::string::npos) << at << "\n" << text;
  }
  for (const int32_t w : {0, -1, 32768}) {
    const std::string path = (dir / "refused.png").string();
    EXPECT_EQ(gdistub_write_area_png(c.bm, w, 4, 0, 0, path.c_str()), 0) << w;
    EXPECT_FALSE(std::filesystem::exists(path)) << w;
  }
  std::filesystem::remove_all(dir);
  if (!magick) GTEST_SKIP() << "ImageMagick is not installed";
}

}  // namespace
