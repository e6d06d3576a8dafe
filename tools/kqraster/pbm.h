/*
 * pbm.h - netpbm bitmaps (P1 and P4) as lists of runs, for kqraster's topbm and frompbm.
 */
#ifndef TOOLS_KQRASTER_PBM_H
#define TOOLS_KQRASTER_PBM_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kqraster {

using Runs = std::vector<std::pair<int, int>>;  // [start, end) black runs

struct RunImage {
  int columns = 0;
  std::vector<Runs> rows;
};

// Reads a P1 or P4 file; false with a message in error.
bool read_pbm(FILE* f, RunImage& image, std::string& error);
// Writes a P4 file; false on a write error.
bool write_pbm(FILE* f, const RunImage& image);

}  // namespace kqraster

#endif
