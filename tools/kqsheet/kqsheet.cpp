/*
 * kqsheet - the drawing test sheet of the tiled picture engine, for a person to look at.
 *
 *   kqsheet SHEET.pbm [SHEET.png]
 *   kqsheet --figures FIGURES.png [FIGURES.pbm]
 *
 * Paints every kind of figure (rectangles, thin and fat lines, discs, circles, rings,
 * arcs, polygons, clipped segments and polygons, white on black, figures across the
 * sheet's edges) into one 1200 x 900 picture and writes it as a raw PBM image and, when
 * a second name is given, as a 1-bit PNG. With --figures it draws the geometry's figure
 * sheet instead (circles, arcs, ellipses and elliptic arcs as polylines, with extents,
 * tangent points and intersections marked) and writes it as PNG and, when asked, PBM.
 * Exit status 0 on success, 1 on a failure (with a message on standard error), 2 on a
 * usage error.
 */
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "src/kq2r01/geom/figure_sheet.h"
#include "src/kq2r01/picture/draw_sheet.h"
#include "src/kq2r01/picture/sline.h"
#include "tools/common/cli.h"
#include "tools/kqsheet/png_write.h"

namespace {

// A picture written only in part is removed (only a regular file: a device named as the
// output stays), so a failed run leaves no cut-off picture behind.
bool WriteFile(const char* path, const std::string& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) == 0 && ok) return true;
  struct stat st {};
  if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
  return false;
}

constexpr const char* kUsage =
    "usage: kqsheet SHEET.pbm [SHEET.png]\n"
    "       kqsheet --figures FIGURES.png [FIGURES.pbm]\n"
    "       kqsheet --help | --version\n"
    "\n"
    "Paints the drawing test sheet of the tiled picture engine (every kind of figure in one\n"
    "1200 x 900 picture) and writes it as a raw PBM image and, when named, a 1-bit PNG.\n"
    "With --figures it draws the geometry's figure sheet (circles, arcs, ellipses with\n"
    "extents, tangent points and intersections) as PNG and, when named, PBM. Exit status 0\n"
    "on success, 1 on a failure, 2 on a usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  if (int rc = kqcli::standard_options(argc, argv, "kqsheet", kUsage, {"--figures"}); rc >= 0) return rc;
  const bool figures = argc >= 2 && std::string(argv[1]) == "--figures";
  if (figures ? (argc < 3 || argc > 4) : (argc < 2 || argc > 3)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  TPicture* sheet = figures ? kq2r01::DrawFigureSheet() : kq2r01::DrawTestSheet();
  if (!sheet) {
    std::fprintf(stderr, "kqsheet: painting the sheet failed\n");
    return 1;
  }
  const char* pbm = figures ? (argc == 4 ? argv[3] : nullptr) : argv[1];
  const char* png = figures ? argv[2] : (argc == 3 ? argv[2] : nullptr);
  int status = 0;
  if (pbm && !WriteFile(pbm, kq2r01::PictureToPbm(sheet))) {
    std::fprintf(stderr, "kqsheet: cannot write %s\n", pbm);
    status = 1;
  }
  if (png && !kqtools::WritePng(png, sheet)) {
    std::fprintf(stderr, "kqsheet: cannot write %s\n", png);
    status = 1;
  }
  FreeTPicture(sheet);
  return status;
}
