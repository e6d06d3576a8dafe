/*
 * figure_sheet.h - the figure sheet of the plane geometry: circles, arcs, ellipses and
 * elliptic arcs at several rotations, drawn as their polylines with the picture engine's
 * thin lines, each with its extents box, its tangent points from a point outside and its
 * intersections with a line marked by small crosses. For a person to look at (see
 * tools/kqsheet, option --figures).
 */
#ifndef KQ2R01_GEOM_FIGURE_SHEET_H
#define KQ2R01_GEOM_FIGURE_SHEET_H

#include <vector>

#include "src/kq2r01/geom/geom.h"
#include "src/kq2r01/picture/tpicture.h"

namespace kq2r01 {

constexpr int kFigureSheetRows = 900;
constexpr int kFigureSheetColumns = 1200;

// What the sheet drew, for tests: every polyline vertex and every marked point.
struct FigureSheetRecord {
  std::vector<GeomPoint> vertices;
  std::vector<GeomPoint> marks;
};

// A new sheet picture with the figures drawn, or null when a painter failed.
TPicture* DrawFigureSheet(FigureSheetRecord* record = nullptr);

}  // namespace kq2r01

#endif
