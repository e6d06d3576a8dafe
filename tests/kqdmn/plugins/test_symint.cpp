// A symbol interface for the front end's tests: it copies the parameter file it is
// given to "<KQDMN_TEST_MARKER>.params", appends "run <mode>" (the file's permission
// bits in octal) to the marker, and writes one log line into the LOGFILE it names.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kq/kqdmn_plugin.h"

extern "C" __attribute__((visibility("default"))) int32_t C_kqsi_kqsymint(const char* file) {
  const char* m = std::getenv("KQDMN_TEST_MARKER");
  if (!m || !*m) return 0;
  struct stat st {};
  if (::lstat(file, &st) != 0) return 0;
  std::string bytes, log;
  if (FILE* f = std::fopen(file, "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  if (FILE* f = std::fopen((std::string(m) + ".params").c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  if (FILE* f = std::fopen(m, "a")) {
    std::fprintf(f, "run %o\n", static_cast<unsigned>(st.st_mode & 07777));
    std::fclose(f);
  }
  const size_t at = bytes.find("LOGFILE=");
  if (at != std::string::npos) {
    const std::string path = bytes.substr(at + 8, bytes.find('\n', at) - at - 8);
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fprintf(f, "symbol interface ran\n");
      std::fclose(f);
    }
  }
  return 1;
}
