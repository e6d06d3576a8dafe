// Fuzz target for the user-variable definitions: the input is the definition file
// (KQVALUE.DAT), read into the store (C_fkan1_varfile), and each of its lines is also
// given to the line parser (C_fkan1_vardef) and the evaluator (C_adm_reval) as a typed
// definition would be. The sanitizers catch a read past a line, a name, a comment or an
// expression; the evaluator must answer a finite value or a failure with 0.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqut_analysis.h"
#include "platform/os/sys.h"
#include "src/kqfk2/fkan1/analysis.h"

namespace {

std::string root() {
  static std::string dir;
  if (dir.empty()) {
    char t[] = "/tmp/fuzz_varfile_XXXXXX";
    if (!::mkdtemp(t)) std::abort();
    dir = t;
    std::filesystem::create_directories(dir + "/c/KTOLVA");
    kq_os_set_root(dir.c_str());
    const char path[] = "C:\\KTOLVA\\KQVALUE.DAT";
    std::memset(KQFILE.setval, ' ', sizeof KQFILE.setval);
    std::memcpy(KQFILE.setval, path, sizeof path - 1);
  }
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = root() + "/c/KTOLVA/KQVALUE.DAT";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  C_adm_varini();
  const int32_t r = C_fkan1_varfile(0);
  if (r != 0 && r != 2) std::abort();

  // Every line as a typed definition (at most the key-in field's 100 characters) and as
  // an expression.
  const char* p = reinterpret_cast<const char*>(data);
  for (size_t at = 0; at < size;) {
    size_t end = at;
    while (end < size && p[end] != '\n') ++end;
    const std::string line(p + at, std::min<size_t>(end - at, 100));
    C_fkan1_vardef(line.c_str());
    double v = 0;
    const int32_t st = C_adm_reval(line.c_str(), &v);
    if (st == 0 ? !std::isfinite(v) : v != 0) std::abort();
    at = end + 1;
  }
  C_adm_varini();
  return 0;
}
