/*
 * objects_cmd.cpp - kqraster objects / pick / speckles.
 *
 *   kqraster objects FILE [X0 Y0 X1 Y1] [--white]
 *       prints every object of the window (default: the whole picture): pixel count and
 *       box (first/last column, first/last row)
 *   kqraster pick FILE X Y [X Y ...] OUT.png [--cut] [--lines|--polyline] [--white]
 *       picks the objects at the points (or crossed by the segments / the polyline) and
 *       writes the picture after the pick in grey with the picked pixels in red
 *   kqraster speckles FILE N OUT.png [--white]
 *       writes the picture in grey with the speckles of size N (objects at most N + 1
 *       pixels wide and high) in red
 *   kqraster line FILE X1 Y1 X2 Y2 [--mode M] [--close] OUT.png
 *       selects the drawn line indicated from (X1, Y1) to (X2, Y2) (end mode M, 0 by
 *       default; --close bridges one-pixel gaps), prints the found ends and width, and
 *       writes the picture in grey with the line's pixels in red, the indicated ends
 *       marked in blue and the found ends in green (crosses of 7 pixels)
 *   kqraster circle FILE CX CY R [--close] OUT.png
 *       selects the drawn circle indicated by its centre and radius; prints the found
 *       centre, radius and width; the picture as for line, with the found centre and
 *       the found circle (every fourth pixel) marked in green
 *   kqraster arc FILE SX SY MX MY EX EY [--mode M] [--close] OUT.png
 *       selects the drawn arc through the three indicated points; prints the found
 *       start, middle, end and width, the circle through them and the start and end
 *       angles (radians, counter-clockwise with y upward); the picture as for circle
 *
 * White regions (--white) are shown red where they are white. Exit status: 0 success
 * (also when nothing was found), 1 a raster failure (its number is printed), 2 usage.
 */
#include "tools/kqraster/objects_cmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/png_file.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/rast/raster_error.h"
#include "src/kq2r01/recog/objects.h"
#include "src/kq2r01/recog/select_arc.h"
#include "src/kq2r01/recog/select_geometry.h"
#include "src/kq2r01/recog/select_line.h"

namespace kqraster {
namespace {

bool number(const char* s, long& v) {
  char* end = nullptr;
  v = std::strtol(s, &end, 10);
  return end != s && *end == '\0';
}

std::vector<char> rowPixels(TPicture* p, int y, std::vector<sline>& runs) {
  std::vector<char> px(p->columns, 0);
  ReadTPictureColorReversalTable(p, y, runs.data(), 0, int(p->columns) - 1, nullptr);
  for (const sline* r = runs.data(); r[0] != -1; r += 2)
    for (int x = r[0]; x < r[1]; ++x) px[size_t(x)] = 1;
  return px;
}

// A point marked with a cross of 7 pixels in one colour.
struct Mark {
  int x, y;
  unsigned char r, g, b;
  int arm = 3;  // a cross reaching this far; 0 a single pixel
};

// Single-pixel marks every 4 pixels along the circle (the fitted circle, in green).
void markCircle(std::vector<Mark>& marks, int cx, int cy, int r) {
  const int steps = std::max(8, int(2 * 3.14159265358979323846 * r / 4));
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / steps;
    marks.push_back({int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a))), 20, 170, 20, 0});
  }
}

// What a row of the picture shows: the base in grey, the marked pixels in red and the
// points in their colours.
struct Shown {
  TPicture* base;
  TPicture* marks;
  std::vector<sline> runs;
  std::vector<std::vector<Mark>> byRow;  // the marks each row shows
};

void shownRow(void* context, int32_t y, uint8_t* rgb) {
  Shown& s = *static_cast<Shown*>(context);
  const int columns = int(s.base->columns);
  const std::vector<char> b = rowPixels(s.base, y, s.runs);
  const std::vector<char> m = s.marks ? rowPixels(s.marks, y, s.runs) : std::vector<char>(size_t(columns), 0);
  for (int x = 0; x < columns; ++x) {
    unsigned char* c = &rgb[size_t(x) * 3];
    if (m[size_t(x)])
      c[0] = 220, c[1] = 20, c[2] = 20;
    else
      c[0] = c[1] = c[2] = b[size_t(x)] ? 128 : 255;
  }
  for (const Mark& k : s.byRow[size_t(y)])
    for (int d = -k.arm; d <= k.arm; ++d)
      for (const auto& [mx, my] : {std::pair<int, int>{k.x + d, k.y}, std::pair<int, int>{k.x, k.y + d}})
        if (my == y && mx >= 0 && mx < columns) {
          unsigned char* c = &rgb[size_t(mx) * 3];
          c[0] = k.r, c[1] = k.g, c[2] = k.b;
        }
}

// The picture in grey with the marked pixels in red.
int writePng(const std::string& path, TPicture* base, TPicture* marks,
             const std::vector<Mark>& points = {}) {
  const int rows = int(base->rows), columns = int(base->columns);
  Shown s{base, marks, std::vector<sline>(size_t(columns) + 4), std::vector<std::vector<Mark>>(size_t(std::max(rows, 0)))};
  for (const Mark& k : points)
    for (int y = std::max(0, k.y - k.arm); y <= std::min(rows - 1, k.y + k.arm); ++y) s.byRow[size_t(y)].push_back(k);
  const int32_t r = kq_png_write_rows(path.c_str(), KQ_PNG_RGB8, columns, rows, shownRow, &s);
  if (r == KQ_PNG_E_OPEN) {
    std::perror(path.c_str());
    return 2;
  }
  if (r != KQ_PNG_OK) {
    std::fprintf(stderr, "kqraster: %s: cannot write the PNG\n", path.c_str());
    return 2;
  }
  return 0;
}

struct Flags {
  bool white = false, cut = false, lines = false, polyline = false, close = false;
  long mode = 0;
  bool bad_mode = false;
  std::vector<std::string> rest;
};

bool flags(int argc, char** argv, Flags& fl) {
  for (int i = 2; i < argc; ++i) {
    const std::string s = argv[i];
    if (s == "--white")
      fl.white = true;
    else if (s == "--cut")
      fl.cut = true;
    else if (s == "--lines")
      fl.lines = true;
    else if (s == "--polyline")
      fl.polyline = true;
    else if (s == "--close")
      fl.close = true;
    else if (s == "--mode" && i + 1 < argc)
      fl.bad_mode = !number(argv[++i], fl.mode) || fl.mode < 0 || fl.mode > 2;
    else if (s.size() > 2 && s[0] == '-' && s[1] == '-')
      return false;
    else
      fl.rest.push_back(s);
  }
  return !(fl.lines && fl.polyline);
}

int usage() {
  std::fprintf(stderr,
               "usage: kqraster objects FILE [X0 Y0 X1 Y1] [--white]\n"
               "       kqraster pick FILE X Y [X Y ...] OUT.png [--cut] [--lines|--polyline] [--white]\n"
               "       kqraster speckles FILE N OUT.png [--white]\n"
               "       kqraster line FILE X1 Y1 X2 Y2 [--mode M] [--close] OUT.png\n"
               "       kqraster circle FILE CX CY R [--close] OUT.png\n"
               "       kqraster arc FILE SX SY MX MY EX EY [--mode M] [--close] OUT.png\n");
  return 2;
}

int failure(const char* what) {
  std::fprintf(stderr, "kqraster: %s failed: raster error %d\n", what, int(RasterErrorStatus));
  return 1;
}

}  // namespace

int cmd_objects(int argc, char** argv) {
  Flags fl;
  if (!flags(argc, argv, fl) || (fl.rest.size() != 1 && fl.rest.size() != 5)) return usage();
  long w[4] = {0, 0, 32767, 32767};
  for (size_t i = 1; i < fl.rest.size(); ++i)
    if (!number(fl.rest[i].c_str(), w[i - 1])) return usage();
  TPicture* p = nullptr;
  if (const int rc = load_picture(fl.rest[0], &p)) return rc;
  RasterErrorStatus = 0;
  Objects* o = ReadTPictureObjects(p, int16_t(w[0]), int16_t(w[1]), int16_t(w[2]), int16_t(w[3]),
                                   fl.white ? 0 : 1);
  if (!o && RasterErrorStatus) {
    FreeTPicture(p);
    return failure("reading the objects");
  }
  std::printf("%d objects\n", o ? int(o->count) : 0);
  for (const Object* obj = o ? o->first : nullptr; obj; obj = obj->next)
    std::printf("%u pixels, columns %d..%d, rows %d..%d\n", obj->pixels, obj->xmin, obj->xmax,
                obj->ymin, obj->ymax);
  FreeObjects(o);
  FreeTPicture(p);
  return 0;
}

int cmd_pick(int argc, char** argv) {
  Flags fl;
  if (!flags(argc, argv, fl) || fl.rest.size() < 4 || fl.rest.size() % 2 != 0) return usage();
  std::vector<PickPoint> pts;
  for (size_t i = 1; i + 1 < fl.rest.size(); i += 2) {
    long x, y;
    if (!number(fl.rest[i].c_str(), x) || !number(fl.rest[i + 1].c_str(), y)) return usage();
    pts.push_back({int16_t(x), int16_t(y)});
  }
  PickPointList list{};
  list.count = uint32_t(pts.size());
  pts.push_back({-1, -1});
  list.points = pts.data();
  TPicture* p = nullptr;
  if (const int rc = load_picture(fl.rest[0], &p)) return rc;
  RasterErrorStatus = 0;
  const int16_t x1 = int16_t(p->columns - 1), y1 = int16_t(p->rows - 1);
  const int colour = fl.white ? 0 : 1, cut = fl.cut ? 1 : 0;
  TPicture* r = fl.lines      ? LinePickObjectsTPicture(p, 0, 0, x1, y1, colour, &list, cut)
                : fl.polyline ? PlinePickObjectsTPicture(p, 0, 0, x1, y1, colour, &list, cut)
                              : PointPickObjectsTPicture(p, 0, 0, x1, y1, colour, &list, cut);
  int rc = 0;
  if (!r && RasterErrorStatus) {
    rc = failure("picking");
  } else {
    if (r)
      std::printf("picked: columns %d..%d, rows %d..%d\n", list.xmin, list.xmax, list.ymin, list.ymax);
    else
      std::printf("nothing picked\n");
    rc = writePng(fl.rest.back(), p, r);
  }
  FreeTPicture(r);
  FreeTPicture(p);
  return rc;
}

int cmd_speckles(int argc, char** argv) {
  Flags fl;
  long n = 0;
  if (!flags(argc, argv, fl) || fl.rest.size() != 3 || fl.cut || fl.lines || fl.polyline ||
      !number(fl.rest[1].c_str(), n) || n < 0)
    return usage();
  TPicture* p = nullptr;
  if (const int rc = load_picture(fl.rest[0], &p)) return rc;
  TPicture* target = AllocTPicture(p->rows, p->columns);
  RasterErrorStatus = 0;
  const int found = target ? SpeckleRemoveTPicture(p, target, 0, 0, int16_t(p->columns - 1),
                                                   int16_t(p->rows - 1), fl.white ? 0 : 1, int(n))
                           : 0;
  int rc = 0;
  if (!found && (RasterErrorStatus || !target)) {
    rc = failure("speckle removal");
  } else {
    std::printf(found ? "speckles found\n" : "no speckles\n");
    rc = writePng(fl.rest[2], p, target);
  }
  FreeTPicture(target);
  FreeTPicture(p);
  return rc;
}

int cmd_line(int argc, char** argv) {
  Flags fl;
  long v[4];
  if (!flags(argc, argv, fl) || fl.bad_mode || fl.white || fl.cut || fl.lines || fl.polyline ||
      fl.rest.size() != 6)
    return usage();
  for (int i = 0; i < 4; ++i)
    if (!number(fl.rest[size_t(i) + 1].c_str(), v[i]) || v[i] < 0 || v[i] > 32767) return usage();
  TPicture* p = nullptr;
  if (const int rc = load_picture(fl.rest[0], &p)) return rc;
  TPicture* work = AllocTPicture(p->rows, p->columns);
  if (work == nullptr) {
    FreeTPicture(p);
    std::fprintf(stderr, "kqraster: out of memory\n");
    return 1;
  }
  RasterErrorStatus = 0;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0;
  const int found = SelectLineTPicture(p, work, int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3]),
                                       int16_t(fl.mode), fl.close ? 1 : 0, 0, &x1, &y1, &x2, &y2, &w);
  int rc = 0;
  std::vector<Mark> marks = {{int(v[0]), int(v[1]), 40, 40, 230}, {int(v[2]), int(v[3]), 40, 40, 230}};
  if (!found && RasterErrorStatus != 0) {
    rc = failure("line selection");
  } else {
    if (found) {
      std::printf("line: %d,%d %d,%d width %d\n", x1, y1, x2, y2, w);
      marks.push_back({x1, y1, 20, 170, 20});
      marks.push_back({x2, y2, 20, 170, 20});
    } else {
      std::printf("no line found\n");
    }
    rc = writePng(fl.rest.back(), p, work, marks);
  }
  FreeTPicture(work);
  FreeTPicture(p);
  return rc;
}

// circle (3 numbers) or arc (6 numbers).
static int cmd_figure(int argc, char** argv, bool circle) {
  Flags fl;
  const size_t n = circle ? 3 : 6;
  long v[6] = {};
  if (!flags(argc, argv, fl) || fl.bad_mode || fl.white || fl.cut || fl.lines || fl.polyline ||
      fl.rest.size() != n + 2 || (circle && fl.mode != 0))
    return usage();
  for (size_t i = 0; i < n; ++i)
    if (!number(fl.rest[i + 1].c_str(), v[i]) || v[i] < 0 || v[i] > 32767) return usage();
  TPicture* p = nullptr;
  if (const int rc = load_picture(fl.rest[0], &p)) return rc;
  TPicture* work = AllocTPicture(p->rows, p->columns);
  if (work == nullptr) {
    FreeTPicture(p);
    std::fprintf(stderr, "kqraster: out of memory\n");
    return 1;
  }
  RasterErrorStatus = 0;
  int16_t o[7] = {};
  const int16_t close = fl.close ? 1 : 0;
  const int found =
      circle ? SelectCircleTPicture(p, work, int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), close, 0, &o[0], &o[1],
                                    &o[2], &o[3])
             : SelectArcTPicture(p, work, int16_t(v[0]), int16_t(v[1]), int16_t(v[2]), int16_t(v[3]), int16_t(v[4]),
                                 int16_t(v[5]), int16_t(fl.mode), close, 0, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5],
                                 &o[6]);
  std::vector<Mark> marks;
  for (size_t i = 0; i + 1 < n; i += 2) marks.push_back({int(v[i]), int(v[i + 1]), 40, 40, 230});
  int rc = 0;
  if (!found && RasterErrorStatus != 0 && RasterErrorStatus != 2) {
    rc = failure(circle ? "circle selection" : "arc selection");
  } else {
    if (!found) {
      std::printf(circle ? "no circle found\n" : "no arc found\n");
    } else if (circle) {
      std::printf("circle: centre %d,%d radius %d width %d\n", o[0], o[1], o[2], o[3]);
      marks.push_back({o[0], o[1], 20, 170, 20});
      markCircle(marks, o[0], o[1], o[2]);
    } else {
      std::printf("arc: %d,%d %d,%d %d,%d width %d", o[0], o[1], o[2], o[3], o[4], o[5], o[6]);
      for (int i = 0; i < 6; i += 2) marks.push_back({o[i], o[i + 1], 20, 170, 20});
      // Centre and radius of the circle through the found points, and the start and
      // end angles counter-clockwise with y upward (the editing interface's convention).
      int32_t ccx = 0, ccy = 0;
      int16_t cr = 0;
      if (ThreePointToCenteredArc(o[0], o[1], o[2], o[3], o[4], o[5], &ccx, &ccy, &cr)) {
        auto angle = [&](int x, int y) {
          const double a = std::atan2(-(double(y) - ccy), double(x) - ccx);
          return a < 0 ? a + 2 * 3.14159265358979323846 : a;
        };
        std::printf(" centre %d,%d radius %d angles %.4f %.4f", int(ccx), int(ccy), int(cr), angle(o[0], o[1]),
                    angle(o[4], o[5]));
        marks.push_back({int(ccx), int(ccy), 20, 170, 20});
        markCircle(marks, int(ccx), int(ccy), cr);
      }
      std::printf("\n");
    }
    rc = writePng(fl.rest.back(), p, work, marks);
  }
  FreeTPicture(work);
  FreeTPicture(p);
  return rc;
}

int cmd_circle(int argc, char** argv) { return cmd_figure(argc, argv, true); }
int cmd_arc(int argc, char** argv) { return cmd_figure(argc, argv, false); }

}  // namespace kqraster
