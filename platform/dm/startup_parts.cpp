// Drawing-manager layer, start-up side of the outside parts library: the parts system
// file and the drawing manager's common values.
//
// The parts system file "\KTOLVA\KQPARTS3.SYS" holds KEY = VALUE lines (a "*" begins
// a comment): SYSFLAG, the parts system flag word (decimal or 0x hexadecimal), and
// LIBVOL, the volume number of the global parts library. Reading it fills PARTSSYS
// word 0 and PARTSLIB byte 52; a damaged file changes neither. The common values are
// the drawing manager's defaults for a new source drawing; the host or a test may set
// them.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "kq/blocks.h"
#include "platform/os/trace.h"
#include "platform/dm/startup.h"
#include "platform/dm/parts2.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

// The parts blocks belong to KQINCL, above this layer (see kqsys.cpp).
#pragma weak PARTSSYS
#pragma weak PARTSLIB

namespace {

constexpr int32_t kNoFile = -999;
constexpr int32_t kDamaged = -111;

struct CommonValues {
  std::string item[10];
  bool set = false;
};

CommonValues& common() {
  static CommonValues c;
  if (!c.set) {
    for (auto& v : c.item) v.clear();
    c.item[3] = std::string(1, '\x01');  // volume 1
    c.item[4] = "G1";
    c.item[5] = "U1";
    c.item[7] = std::string(1, '\x01');
    c.set = true;
  }
  return c;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool number(std::string_view text, long long& out) {
  std::string s(text);
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 0);
  return *end == '\0' && errno == 0;
}

}  // namespace

KQ_EXPORT int32_t C_parts_readsysf(void) {
  kq_trace("call", "C_parts_readsysf()");
  int32_t code = 0;
  if (kq_fail_take("C_parts_readsysf", &code)) return code != 0 ? code : kNoFile;
  if (&PARTSSYS == nullptr || &PARTSLIB == nullptr) return kDamaged;
  const int32_t fh = SYS_file_open("\\KTOLVA\\KQPARTS3.SYS", "r", 1);
  if (fh == 0) return kNoFile;
  long long flags = PARTSSYS.w[0], volume = PARTSLIB.b[52];
  bool damaged = false;
  char line[257];
  int32_t rc;
  while ((rc = SYS_file_getln(fh, line, sizeof line)) == 0) {
    std::string_view l = line;
    if (l.back() != '\n' && l.size() == sizeof line - 1) damaged = true;  // over-long line
    if (std::size_t star = l.find('*'); star != std::string_view::npos) l = l.substr(0, star);
    if (trim(l).empty()) continue;
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos) { damaged = true; continue; }
    std::string_view key = trim(l.substr(0, eq)), value = trim(l.substr(eq + 1));
    long long v = 0;
    if (key == "SYSFLAG" && number(value, v) && v >= INT32_MIN && v <= 0xFFFFFFFFLL) flags = v;
    else if (key == "LIBVOL" && number(value, v) && v >= 0 && v <= 254) volume = v;
    else damaged = true;
  }
  SYS_file_close(fh);
  if (damaged || rc < 0) return kDamaged;
  PARTSSYS.w[0] = static_cast<int32_t>(static_cast<uint32_t>(flags));
  PARTSLIB.w[13] = static_cast<int32_t>(volume);
  return 0;
}

KQ_EXPORT int32_t C_parts_gtdrmcm(int32_t item, char* buffer) {
  if (item < 3 || item > 9 || buffer == nullptr) return 1;
  const std::string& v = common().item[item];
  std::memcpy(buffer, v.data(), v.size());
  return 0;
}

// The part-colour switch (read back with C_parts_gtpartcl, parts_mode.cpp).
KQ_EXPORT int32_t C_parts_stpartcl(int32_t mode) {
  kq_parts2_keep_partcl(mode);
  return 0;
}

KQ_EXPORT int32_t kq_parts_set_drmcm(int32_t item, const char* value, int32_t length) {
  if (item < 3 || item > 9 || length < 0 || length > 512 || (value == nullptr && length > 0)) return 1;
  common().item[item].assign(value != nullptr ? value : "", static_cast<std::size_t>(length));
  return 0;
}

KQ_EXPORT void kq_parts_reset_drmcm(void) { common().set = false; }
