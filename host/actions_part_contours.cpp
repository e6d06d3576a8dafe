// kqhost actions around part contours and the boundary dialogue's shared words, for
// sessions that define contours through the parts menus.
//
//   contours HEADER   the boundaries stored in the contour of part header HEADER: per
//                     boundary its pieces (type, stored direction, ends as walked), the
//                     largest gap between one piece's end and the next one's start (the
//                     last joined to the first), the signed area and the perimeter
//   bound-state       BOUND words 11070-11075 (mask, active, accept inside and outside,
//                     closed, last automatic error) and the boundary copies registered
//                     with their sources (copy<source:type)
#include <algorithm>
#include <cmath>
#include <string>

#include "host/contour_records.h"
#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqvmi.h"

namespace {

using kq::host::ContourPiece;
using kq::host::Point2;
using kq::host::part_args::active_current;
using kq::host::part_args::position;

const char* type_name(int32_t t) {
  return t == 2 ? "line" : t == 3 ? "arc" : t == 15 ? "curve" : t == 21 ? "polyline" : "other";
}

std::string point_text(const Point2& p) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "(%.6g, %.6g)", std::fabs(p[0]) < 5e-10 ? 0.0 : p[0], std::fabs(p[1]) < 5e-10 ? 0.0 : p[1]);
  return buf;
}

}  // namespace

KQ_HOST_ACTION(contours, "contours HEADER", "the boundaries stored in a part's contour") {
  int32_t h[2];
  if (args.size() != 1 || !position(args[0], h)) return ctx.fail("need HEADER");
  if (!active_current(ctx)) return 1;
  if (C_mgqry_getgt(h) != 3410) return ctx.fail("%d is no part header", h[1]);
  const auto boundaries = kq::host::read_contours(h[0], h[1]);
  ctx.say("contours %d: %zu boundaries", h[1], boundaries.size());
  for (size_t k = 0; k < boundaries.size(); ++k) {
    const std::vector<ContourPiece>& pieces = boundaries[k];
    double twice_area = 0, perimeter = 0, gap = 0;
    std::vector<std::pair<Point2, Point2>> ends;
    std::string dirs;
    for (const ContourPiece& p : pieces) {
      std::vector<Point2> pts = kq::host::piece_points(p, 1);
      const bool back = p.value == 1;
      twice_area += back ? -kq::host::piece_twice_area(p) : kq::host::piece_twice_area(p);
      perimeter += kq::host::piece_length(p);
      if (back) std::reverse(pts.begin(), pts.end());
      ends.emplace_back(pts.empty() ? Point2{NAN, NAN} : pts.front(), pts.empty() ? Point2{NAN, NAN} : pts.back());
      dirs += (dirs.empty() ? "" : ",") + std::to_string(p.value);
    }
    for (size_t i = 0; i < ends.size(); ++i) {
      const Point2& a = ends[i].second;
      const Point2& b = ends[(i + 1) % ends.size()].first;
      const double g = std::hypot(a[0] - b[0], a[1] - b[1]);
      gap = std::isnan(g) ? INFINITY : std::max(gap, g);
    }
    ctx.say("boundary %zu: %zu pieces, directions %s, largest joint gap %.3g, area %.10g, perimeter %.10g", k + 1,
            pieces.size(), dirs.c_str(), gap, twice_area / 2, perimeter);
    for (size_t i = 0; i < pieces.size(); ++i)
      ctx.say("  piece %zu %s dir %d %s -> %s", i + 1, type_name(pieces[i].type), pieces[i].value,
              point_text(ends[i].first).c_str(), point_text(ends[i].second).c_str());
  }
  return 0;
}

KQ_HOST_ACTION(bound_state, "bound-state", "the boundary dialogue's shared words and registered copies") {
  ctx.say("BOUND mask %d active %d accin %d accout %d closed %d autoerr %d", BOUND.mask, BOUND.active, BOUND.accin,
          BOUND.accout, BOUND.closed, BOUND.autoerr);
  std::string line;
  int n = 0;
  const int32_t slots = std::clamp<int32_t>(BOUND2.count, 0, 5000);
  for (int32_t i = 0; i < slots; ++i) {
    const int32_t* c = BOUND2.copy[i];
    if (c[1] == 0) continue;
    int32_t st = 1;
    C_mgqry_ptrchk(c, &st);
    if (st != 0) continue;
    ++n;
    line += " " + std::to_string(c[1]) + "<" + std::to_string(BOUND3.source[i][1]) + ":" +
            std::to_string(C_mgqry_getgt(c));
  }
  ctx.say("copies %d:%s", n, line.c_str());
  return 0;
}
