// Shapely (python3-shapely) as the oracle of the analysis and fence tests: a test writes
// its cases as text, a small python3 script reads them and prints its answers, one line
// a case, and the test reads them back. A test skips where python3 has no Shapely.
#ifndef KQ_TESTS_KQFK2_SHAPELY_ORACLE_H
#define KQ_TESTS_KQFK2_SHAPELY_ORACLE_H

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"

namespace kqtest {

inline bool have_shapely() {
  int status = 0;
  run_command("/usr/bin/python3 -c 'import shapely' 2>/dev/null", &status);
  return status == 0;
}

// Runs script (python source) with the case file as its one argument; the numbers it
// printed, one vector a line. Empty, with *ok false, when the script failed (its output
// in *error).
inline std::vector<std::vector<double>> shapely_answers(const std::string& script, const std::string& cases,
                                                        bool* ok, std::string* error = nullptr) {
  *ok = false;
  char tmpl[] = "/tmp/kq_shapely_XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return {};
  const std::string dir = tmpl;
  std::ofstream(dir + "/cases.txt") << cases;
  std::ofstream(dir + "/oracle.py") << script;
  int status = 0;
  const std::string out = run_command("/usr/bin/python3 " + dir + "/oracle.py " + dir + "/cases.txt", &status);
  std::filesystem::remove_all(dir);
  if (status != 0) {
    if (error != nullptr) *error = out;
    return {};
  }
  std::vector<std::vector<double>> rows;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;) row.push_back(v);
    rows.push_back(row);
  }
  *ok = true;
  return rows;
}

// The section properties of each polygon (one a line of the case file: x y pairs, the
// loop anticlockwise): area, centroid (Shapely), second moments about the centroid IX-X,
// IY-Y, IX-Y (the vertex formulas from the centroid), the principal angle in degrees by
// the section's rule (45 degrees where the two moments are within 0.1 % of IX-X), the principal
// moments IPX-X and IPY-Y, and the extreme distances of the vertices from the centroid
// dx1 dx2 dy1 dy2 du1 du2 dv1 dv2 (each pair the larger first; u, v the principal
// directions). A polygon too near the rule's threshold to judge prints "nan".
inline const char* const kSectionPropertiesScript =
    "import sys, math\n"
    "from shapely.geometry import Polygon\n"
    "def far(vals, m):\n"
    "    return sorted([abs(max(vals) - m), abs(m - min(vals))], reverse=True)\n"
    "for line in open(sys.argv[1]):\n"
    "    v = [float(x) for x in line.split()]\n"
    "    pts = list(zip(v[0::2], v[1::2]))\n"
    "    poly = Polygon(pts)\n"
    "    a = poly.area; cx = poly.centroid.x; cy = poly.centroid.y\n"
    "    q = [(x - cx, y - cy) for x, y in pts]\n"
    "    ixx = iyy = ixy = 0.0\n"
    "    for i in range(len(q)):\n"
    "        x0, y0 = q[i]; x1, y1 = q[(i + 1) % len(q)]\n"
    "        c = x0 * y1 - x1 * y0\n"
    "        ixx += (y0 * y0 + y0 * y1 + y1 * y1) * c / 12\n"
    "        iyy += (x0 * x0 + x0 * x1 + x1 * x1) * c / 12\n"
    "        ixy += (x0 * y1 + 2 * x0 * y0 + 2 * x1 * y1 + x1 * y0) * c / 24\n"
    "    gap = abs(abs(ixx) - abs(iyy)) / abs(ixx)\n"
    "    if 0.0005 < gap < 0.002: print('nan'); continue\n"
    "    th = math.pi / 4 if gap <= 0.001 else math.atan(2 * ixy / (iyy - ixx)) / 2\n"
    "    c, s = math.cos(th), math.sin(th)\n"
    "    ipx = c * c * ixx + s * s * iyy - math.sin(2 * th) * ixy\n"
    "    ipy = s * s * ixx + c * c * iyy + math.sin(2 * th) * ixy\n"
    "    d = far([x for x, y in pts], cx) + far([y for x, y in pts], cy)\n"
    "    d += far([c * x + s * y for x, y in pts], c * cx + s * cy) + far([c * y - s * x for x, y in pts], c * cy - s * cx)\n"
    "    print(' '.join(repr(w) for w in [a, cx, cy, ixx, iyy, ixy, math.degrees(th), ipx, ipy] + d))\n";

// The index of each value in a line of kSectionPropertiesScript.
enum SectionOracle { kOrArea, kOrCx, kOrCy, kOrIxx, kOrIyy, kOrIxy, kOrZeta, kOrIpx, kOrIpy, kOrDx1, kOrDx2, kOrDy1,
                     kOrDy2, kOrDu1, kOrDu2, kOrDv1, kOrDv2, kOrValues };

// A polygon as one line of a case file.
inline std::string polygon_case(const std::vector<std::array<double, 2>>& loop) {
  std::string line;
  char buf[64];
  for (const auto& v : loop) {
    std::snprintf(buf, sizeof buf, "%.17g %.17g ", v[0], v[1]);
    line += buf;
  }
  return line + "\n";
}

// Each polygon's line of kSectionPropertiesScript; empty (the script's output in *error)
// when the script failed.
inline std::vector<std::vector<double>> section_properties(const std::vector<std::vector<std::array<double, 2>>>& loops,
                                                           std::string* error) {
  std::string cases;
  for (const auto& loop : loops) cases += polygon_case(loop);
  bool ok = false;
  auto rows = shapely_answers(kSectionPropertiesScript, cases, &ok, error);
  if (!ok) rows.clear();
  return rows;
}

}  // namespace kqtest

// Skips the running test where python3 has no Shapely.
#define KQTEST_NEED_SHAPELY() \
  if (!kqtest::have_shapely()) GTEST_SKIP() << "python3-shapely is not installed for /usr/bin/python3"

#endif
