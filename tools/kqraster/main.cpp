/*
 * kqraster - inspects and converts raster files through the raster I/O layer.
 *
 *   kqraster info FILE [--type N]            format, size, resolutions, header fields,
 *                                            rows read, black pixels, first error/warning
 *   kqraster runs FILE [--type N]            every row as its black runs
 *   kqraster convert IN OUT --type N [--in-type N]
 *                                            reads IN (recognised, or of type N) and
 *                                            writes OUT as type N
 *   kqraster topbm IN OUT.pbm [--type N]     IN as a netpbm bitmap, to look at
 *   kqraster frompbm IN.pbm OUT --type N [--dpi D]
 *                                            a netpbm bitmap (P1 or P4) as type N
 *   kqraster session FILE                    runs the raster actions of a session file
 *                                            (the host's grammar; --actions lists them)
 *   kqraster objects / pick / speckles       whole objects (see objects_cmd.cpp)
 *   kqraster line / circle / arc ...         line, circle and arc selection (see objects_cmd.cpp)
 *
 * Types: 1 run pairs, 3 native runs, 4 native Group 3, 5 native Group 4, 6 CALS, 7 RLC,
 * 8 HP RTL, 9 PostScript, 10 TIFF, 11 GIF, 12 JPEG; formats not built in this program's
 * library answer "function not implemented". Exit status: 0 success, 1 a raster I/O
 * failure (its text is printed), 2 a usage or file error.
 *
 * A page that ends before the rows its header gives is read as far as it goes, with the
 * reader's warning "too many or too few rows". A picture of no rows or columns is never
 * written, and a file whose writing failed is removed (a regular file only).
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/session.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/rio/rio.h"
#include "tools/common/cli.h"
#include "tools/kqraster/objects_cmd.h"
#include "tools/kqraster/pbm.h"

namespace {

using kqraster::RunImage;
using kqraster::Runs;

constexpr const char* kTypeNames[kRioTypeCount] = {
    "recognise", "run pairs", "plain bitmap", "native runs", "native Group 3", "native Group 4",
    "CALS", "RLC", "HP RTL", "PostScript", "TIFF", "GIF", "JPEG"};

const char* type_name(int32_t t) { return (t >= 0 && t < kRioTypeCount) ? kTypeNames[t] : "unknown"; }

constexpr const char* kUsage =
    "usage: kqraster info FILE [--type N]\n"
    "       kqraster runs FILE [--type N]\n"
    "       kqraster convert IN OUT --type N [--in-type N]\n"
    "       kqraster topbm IN OUT.pbm [--type N]\n"
    "       kqraster frompbm IN.pbm OUT --type N [--dpi D]\n"
    "       kqraster session FILE | --actions\n"
    "       kqraster objects | pick | speckles | line | circle | arc ... (run one for its usage)\n"
    "       kqraster --help | --version\n"
    "\n"
    "Inspects and converts raster files through the raster I/O layer, runs the raster\n"
    "actions of a session file, and selects whole objects, lines, circles and arcs of a\n"
    "raster. Types: 1 run pairs, 3 native runs, 4 native Group 3, 5 native Group 4, 6 CALS,\n"
    "7 RLC, 8 HP RTL, 9 PostScript, 10 TIFF, 11 GIF, 12 JPEG. Exit status 0 on success, 1 a\n"
    "raster I/O failure (its text is printed), 2 a usage or file error.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

int rio_failure(const char* what, int32_t code) {
  std::fprintf(stderr, "kqraster: %s: %s (0x%08X)\n", what, rio_strerror(code), static_cast<unsigned>(code));
  return 1;
}

struct Args {
  std::vector<std::string> files;
  int32_t type = -1;
  int32_t intype = 0;
  double dpi = 0;  // frompbm: resolution to write (0: none)
};

bool parse(int argc, char** argv, Args& a) {
  for (int i = 2; i < argc; ++i) {
    const std::string s = argv[i];
    if ((s == "--type" || s == "--in-type") && i + 1 < argc) {
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end != 0 || v < 0 || v >= kRioTypeCount) return false;
      (s == "--type" ? a.type : a.intype) = static_cast<int32_t>(v);
    } else if (s == "--dpi" && i + 1 < argc) {
      char* end = nullptr;
      a.dpi = std::strtod(argv[++i], &end);
      if (*end != 0 || !(a.dpi > 0 && a.dpi < 100000)) return false;
    } else if (s.rfind("--", 0) == 0) {
      return false;
    } else {
      a.files.push_back(s);
    }
  }
  return true;
}

Runs runs_of(const sline* s) {
  Runs out;
  SlineRuns runs(s);
  int32_t a, e;
  while (runs.next(a, e)) out.emplace_back(a, e);
  return out;
}

// A whole page read into runs, with the header fields worth copying to a new file.
struct PageRead {
  int32_t type = 0, columns = 0, rows = 0, orientation = 0, error = 0, warning = 0;
  double xres = 0, yres = 0;
  std::string company;
  int32_t extralen = 0;
  RunImage image;
};

// Ends a read stream without reading the rest of its file: the tool is done with the
// input, and an input that never ends (a device, a pipe) would otherwise be read for
// ever. The file is detached first, so the close has nothing left to read.
void close_read_stream(Stream* s) {
  if (s == nullptr) return;
  s->file = nullptr;
  stream_close(s);
}

int read_file(const std::string& path, int32_t type, PageRead& page) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return 2;
  }
  Stream* s = stream_open(f, "r");
  int32_t error = 0;
  RCB* rcb = s ? rioOpenRead(s, type, &error) : nullptr;
  if (rcb == nullptr) {
    close_read_stream(s);
    std::fclose(f);
    return rio_failure(path.c_str(), s ? error : kRioNoMemory);
  }
  page.type = rcb->intype;
  page.columns = rio_get_column_limit(rcb);
  page.rows = rio_get_rows_limit(rcb);
  page.xres = rio_get_xres(rcb);
  page.yres = rio_get_yres(rcb);
  page.orientation = rio_get_orientation(rcb);
  page.company = rio_get_company(rcb);
  page.extralen = rcb->extradatalen;
  page.image.columns = page.columns;
  for (int32_t row = 0; row < page.rows; ++row) {
    const sline* line = rioReadRasterSline(rcb);
    if (line == nullptr) break;
    page.image.rows.push_back(runs_of(line));
    rioRotateSline(rcb);
  }
  page.error = rio_get_error(rcb);
  page.warning = rio_get_warning(rcb);
  // The page ended before the rows its header gives: the reader's rows warning (some
  // readers store it only when closing, where the RCB goes with it). Run-pair files
  // carry no size.
  if (page.error == kRioEOP && page.type != kRioTypeCR && page.warning == 0 &&
      static_cast<int64_t>(page.image.rows.size()) < page.rows)
    page.warning = kRioBadRows;
  rioClose(rcb);
  close_read_stream(s);
  std::fclose(f);
  return 0;
}

bool page_complete(const PageRead& p) { return p.error == 0 || p.error == kRioEOP; }

// Removes an output file that must not stay: only a regular file (never a device such
// as /dev/full, nor what a link points to).
void remove_output(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
}

int write_page(const std::string& path, int32_t type, const RunImage& image, const PageRead* from) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return 2;
  }
  Stream* s = stream_open(f, "w");
  int32_t error = 0;
  RCB* rcb = s ? rioOpenWrite(s, image.columns, type, &error) : nullptr;
  if (rcb == nullptr) {
    if (s) stream_close(s);
    std::fclose(f);
    return rio_failure(path.c_str(), s ? error : kRioNoMemory);
  }
  rio_set_rows_limit(rcb, static_cast<int32_t>(image.rows.size()));
  if (from != nullptr) {
    rio_set_xres(rcb, from->xres);
    rio_set_yres(rcb, from->yres);
    rio_set_orientation(rcb, from->orientation);
  }
  const int32_t capacity = rcb->slinebytes / 2;
  int32_t failure = 0;
  for (const Runs& runs : image.rows) {
    sline* line = rio_get_cur_sline(rcb);
    int32_t n = 0;
    for (auto [a, e] : runs) {
      if (n + 4 > capacity || a > 65534 || e > 65535) break;
      line[n++] = static_cast<sline>(a);
      line[n++] = static_cast<sline>(e);
    }
    line[n] = line[n + 1] = -1;
    const int32_t r = rioWriteRasterSline(rcb);
    if (r != 0 && failure == 0) failure = r;
    rioRotateSline(rcb);
  }
  const int32_t warning = rio_get_warning(rcb);
  const int32_t closed = rioClose(rcb);
  if (failure == 0) failure = closed;
  const bool complete = stream_close(s) == 1;
  const bool written = std::ferror(f) == 0 && std::fclose(f) == 0;
  // A file that could not be written out (a full disk) is a write error, whatever a
  // format module made of the failed writes it saw.
  if (!complete || !written) return rio_failure(path.c_str(), kRioStreamIO);
  if (failure != 0) return rio_failure(path.c_str(), failure);
  if (warning != 0) std::fprintf(stderr, "kqraster: %s: warning: %s\n", path.c_str(), rio_strerror(warning));
  return 0;
}

// Writes the picture as type `type`. A picture of no rows or columns (which no reader
// takes back) is refused before anything is created; a failed write is removed.
int write_file(const std::string& path, int32_t type, const RunImage& image, const PageRead* from) {
  if (image.rows.empty() || image.columns <= 0) {
    std::fprintf(stderr, "kqraster: %s: a picture of %d columns and %zu rows is not written\n", path.c_str(),
                 image.columns, image.rows.size());
    return 1;
  }
  if (int r = write_page(path, type, image, from)) {
    if (r == 1) remove_output(path);
    return r;
  }
  return 0;
}

int cmd_info(const Args& a) {
  if (a.files.size() != 1) return usage();
  PageRead p;
  if (int r = read_file(a.files[0], a.type < 0 ? 0 : a.type, p)) return r;
  long black = 0;
  for (const Runs& runs : p.image.rows)
    for (auto [s, e] : runs) black += e - s;
  std::printf("file:        %s\n", a.files[0].c_str());
  std::printf("type:        %d (%s)\n", p.type, type_name(p.type));
  std::printf("columns:     %d\nrows:        %d\n", p.columns, p.rows);
  std::printf("resolution:  %g x %g dpi\n", p.xres, p.yres);
  std::printf("company:     \"%s\"\norientation: %d\nextra data:  %d bytes\n", p.company.c_str(), p.orientation,
              p.extralen);
  std::printf("rows read:   %zu\nblack:       %ld pixels\n", p.image.rows.size(), black);
  std::printf("end:         %s\n", rio_strerror(p.error));
  if (p.warning != 0) std::printf("warning:     %s\n", rio_strerror(p.warning));
  return page_complete(p) ? 0 : 1;
}

int cmd_runs(const Args& a) {
  if (a.files.size() != 1) return usage();
  PageRead p;
  if (int r = read_file(a.files[0], a.type < 0 ? 0 : a.type, p)) return r;
  for (size_t y = 0; y < p.image.rows.size(); ++y) {
    std::printf("%zu:", y);
    for (auto [s, e] : p.image.rows[y]) std::printf(" %d-%d", s, e);
    std::printf("\n");
  }
  if (!page_complete(p)) return rio_failure(a.files[0].c_str(), p.error);
  return 0;
}

int cmd_convert(const Args& a) {
  if (a.files.size() != 2 || a.type < 1) return usage();
  PageRead p;
  if (int r = read_file(a.files[0], a.intype, p)) return r;
  if (!page_complete(p)) return rio_failure(a.files[0].c_str(), p.error);
  if (p.warning != 0) std::fprintf(stderr, "kqraster: %s: warning: %s\n", a.files[0].c_str(), rio_strerror(p.warning));
  return write_file(a.files[1], a.type, p.image, &p);
}

int cmd_topbm(const Args& a) {
  if (a.files.size() != 2) return usage();
  PageRead p;
  if (int r = read_file(a.files[0], a.type < 0 ? 0 : a.type, p)) return r;
  if (!page_complete(p)) return rio_failure(a.files[0].c_str(), p.error);
  FILE* f = std::fopen(a.files[1].c_str(), "wb");
  if (f == nullptr) {
    std::perror(a.files[1].c_str());
    return 2;
  }
  const bool ok = kqraster::write_pbm(f, p.image);
  if (std::fclose(f) == 0 && ok) return 0;
  std::fprintf(stderr, "kqraster: %s: cannot write the bitmap\n", a.files[1].c_str());
  return 2;
}

int cmd_frompbm(const Args& a) {
  if (a.files.size() != 2 || a.type < 1) return usage();
  FILE* f = std::fopen(a.files[0].c_str(), "rb");
  if (f == nullptr) {
    std::perror(a.files[0].c_str());
    return 2;
  }
  RunImage image;
  std::string error;
  const bool ok = kqraster::read_pbm(f, image, error);
  std::fclose(f);
  if (!ok) {
    std::fprintf(stderr, "kqraster: %s: %s\n", a.files[0].c_str(), error.c_str());
    return 2;
  }
  if (a.dpi > 0) {
    PageRead with;
    with.xres = with.yres = decltype(with.xres)(a.dpi);
    return write_file(a.files[1], a.type, image, &with);
  }
  return write_file(a.files[1], a.type, image, nullptr);
}

}  // namespace

int kqraster::load_picture(const std::string& path, TPicture** picture) {
  RunImage image;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return 2;
  }
  char magic[2] = {0, 0};
  const bool pbm = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && (magic[1] == '1' || magic[1] == '4');
  std::rewind(f);
  if (pbm) {
    std::string error;
    const bool ok = kqraster::read_pbm(f, image, error);
    std::fclose(f);
    if (!ok) {
      std::fprintf(stderr, "kqraster: %s: %s\n", path.c_str(), error.c_str());
      return 2;
    }
  } else {
    std::fclose(f);
    PageRead p;
    if (int r = read_file(path, 0, p)) return r;
    if (!page_complete(p)) return rio_failure(path.c_str(), p.error);
    image = std::move(p.image);
  }
  const int rows = int(image.rows.size());
  if (rows < 1 || rows > 32767 || image.columns < 1 || image.columns > 32767) {
    std::fprintf(stderr, "kqraster: %s: size %d x %d outside 1 .. 32767\n", path.c_str(), image.columns, rows);
    return 2;
  }
  TPicture* p = AllocTPicture(uint32_t(rows), uint32_t(image.columns));
  bool ok = p != nullptr;
  for (int y = 0; y < rows && ok; ++y)
    for (auto [s, e] : image.rows[size_t(y)])
      if (e > s && !WriteSliceTPicture(p, y, s, e - 1, 1)) ok = false;
  if (!ok) {
    FreeTPicture(p);
    std::fprintf(stderr, "kqraster: %s: out of memory\n", path.c_str());
    return 1;
  }
  *picture = p;
  return 0;
}

int main(int argc, char** argv) {
  if (int rc = kqcli::standard_options(argc, argv, "kqraster", kUsage, {}, kqcli::Scan::kFirst); rc >= 0)
    return rc;
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "session") == 0) {
    if (argc == 3 && std::strcmp(argv[2], "--actions") == 0) {
      for (const auto& act : kq::host::all_actions()) std::printf("%-40s %s\n", act.usage, act.help);
      return 0;
    }
    if (argc != 3) return usage();
    kq::host::Context ctx;
    ctx.root = ".";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return kq::host::run_session(ctx, argv[2]);
  }
  {
    const std::string cmd = argv[1];
    if (cmd == "objects") return kqraster::cmd_objects(argc, argv);
    if (cmd == "pick") return kqraster::cmd_pick(argc, argv);
    if (cmd == "speckles") return kqraster::cmd_speckles(argc, argv);
    if (cmd == "line") return kqraster::cmd_line(argc, argv);
    if (cmd == "circle") return kqraster::cmd_circle(argc, argv);
    if (cmd == "arc") return kqraster::cmd_arc(argc, argv);
  }
  Args a;
  if (!parse(argc, argv, a)) return usage();
  const std::string cmd = argv[1];
  if (cmd == "info") return cmd_info(a);
  if (cmd == "runs") return cmd_runs(a);
  if (cmd == "convert") return cmd_convert(a);
  if (cmd == "topbm") return cmd_topbm(a);
  if (cmd == "frompbm") return cmd_frompbm(a);
  return usage();
}
