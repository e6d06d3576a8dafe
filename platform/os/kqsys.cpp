// System-file library stand-in (KQSYS): the start-up error list and the reading of
// the kept system files into the shared blocks.
//
// Each system file is read through the operating-system layer in text mode, line by
// line. A line is cut at its first "*" (comment); a line with an "=" gives a key (the
// text before it, without blanks around it) and a value (the text after it, without
// blanks around it). Keys are compared without regard to case, and a key given twice
// takes its last value. A volume field takes a volume number of the drawing manager
// (digits, 1 to 254) or one character. Each known key has one field: its block, offset, kind and
// width. Values are checked against the field before anything is stored, so no field
// is ever written past its end. The field table of the file-location file is the
// KQFILE table of the shared blocks.
#include "platform/os/kqsys.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kq/blocks.h"
#include "platform/os/trace.h"
#include "platform/os/fail.h"
#include "platform/os/sys.h"

// The blocks belong to KQINCL, above this layer: programs that link the stand-ins
// without the system's libraries (the batch programs) load without them, and then the
// reading refuses to run.
#pragma weak KQFILE
#pragma weak KQHC
#pragma weak KQPRF
#pragma weak KQPF2
#pragma weak V2V3MD

namespace {

struct Entry {
  int32_t kind;
  int32_t number;
  std::string text;
};

std::vector<Entry>& errors() {
  static std::vector<Entry> list;
  return list;
}

enum class Kind { Volume, Path, Text, Padded, Int, Double };

struct Field {
  const char* key;
  unsigned char* block;
  std::size_t block_size;
  std::size_t offset;
  Kind kind;
  std::size_t width;  // bytes of the field (a Path holds width - 1 characters)
};

#define KQFILE_VOL(KEY, OFF) {KEY, KQFILE.b, sizeof(KQFILE), OFF, Kind::Volume, 1}
#define KQFILE_PATH(KEY, OFF) {KEY, KQFILE.b, sizeof(KQFILE), OFF, Kind::Path, 50}

constexpr Field kFileFields[] = {
    KQFILE_VOL("KQGAIJI", 0),   KQFILE_VOL("KQCHAR1", 1),  KQFILE_VOL("KQALT", 2),
    KQFILE_VOL("KQATTRIB", 6),  KQFILE_VOL("FNTSPACE", 7), KQFILE_VOL("KQTEXT", 8),
    KQFILE_VOL("PRPRPRPR", 10), KQFILE_VOL("KQKJCNV", 12), KQFILE_VOL("WRKVOL", 14),
    KQFILE_VOL("CHKVOL", 15),   KQFILE_VOL("IMGCUT", 16),  KQFILE_VOL("SYMVOL", 18),
    KQFILE_VOL("STDVOL", 19),   KQFILE_VOL("KQCNV1", 22),  KQFILE_VOL("KQCNV2", 23),
    KQFILE_VOL("KQECS", 24),    KQFILE_VOL("VMNVOL", 25),  KQFILE_VOL("TXTVOL", 26),
    KQFILE_VOL("KQPARTS", 1156), KQFILE_VOL("logon_pr", 1176),
    KQFILE_PATH("KJFNT", 49),   KQFILE_PATH("UHBOX", 149), KQFILE_PATH("SETVAL", 549),
    KQFILE_PATH("ACCLST", 649), KQFILE_PATH("KQCOLOR", 749), KQFILE_PATH("UMNPTH", 1056),
    KQFILE_PATH("UFKPTH", 1106), KQFILE_PATH("PRFLST", 1184),
    {"KQUSRID", KQFILE.b, sizeof(KQFILE), 1160, Kind::Int, 4},
    {"KQGRPID", KQFILE.b, sizeof(KQFILE), 1164, Kind::Int, 4},
    {"KQSCTMSK", KQFILE.b, sizeof(KQFILE), 1168, Kind::Int, 4},
    {"stdgrp", KQFILE.b, sizeof(KQFILE), 1172, Kind::Text, 4},
};

constexpr Field kMainFields[] = {
    {"TXTHGT", KQPRF.b, sizeof(KQPRF), 56, Kind::Double, 8},   {"DIMHGT", KQPRF.b, sizeof(KQPRF), 72, Kind::Double, 8},
    {"PRFUNIT", KQPRF.b, sizeof(KQPRF), 128, Kind::Double, 8}, {"SHTUNIT", KQPRF.b, sizeof(KQPRF), 168, Kind::Double, 8},
    {"TXTWTH", KQPF2.b, sizeof(KQPF2), 0, Kind::Double, 8},    {"TXTPCH", KQPF2.b, sizeof(KQPF2), 8, Kind::Double, 8},
    {"TXTLPC", KQPF2.b, sizeof(KQPF2), 16, Kind::Double, 8},
    {"MDLSIZE", V2V3MD.b, sizeof(V2V3MD), 24032, Kind::Int, 4},
};

constexpr Field kHardCopyFields[] = {
    {"HCNAME", KQHC.b, sizeof(KQHC), 0, Kind::Padded, 20},    {"HCDIR", KQHC.b, sizeof(KQHC), 20, Kind::Path, 50},
    {"HCDIR2", KQHC.b, sizeof(KQHC), 70, Kind::Path, 50},     {"PLTCNFG", KQHC.b, sizeof(KQHC), 370, Kind::Path, 50},
    {"OFIBAT", KQHC.b, sizeof(KQHC), 420, Kind::Path, 50},    {"PLTDEV", KQHC.b, sizeof(KQHC), 470, Kind::Path, 50},
    {"PLTDEV2", KQHC.b, sizeof(KQHC), 520, Kind::Path, 50},   {"PLTPORT", KQHC.b, sizeof(KQHC), 570, Kind::Path, 50},
    {"PLTPORT2", KQHC.b, sizeof(KQHC), 620, Kind::Path, 50},  {"PLTPORT3", KQHC.b, sizeof(KQHC), 670, Kind::Path, 50},
};

template <std::size_t N>
constexpr bool fields_fit(const Field (&fields)[N]) {
  for (const Field& f : fields)
    if (f.offset + f.width > f.block_size) return false;
  return true;
}
static_assert(fields_fit(kFileFields) && fields_fit(kMainFields) && fields_fit(kHardCopyFields),
              "a system-file field lies past its block's end");

bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

void refuse(const char* file, std::string_view key, const char* why) {
  std::string text = std::string(file) + ": " + std::string(key) + " " + why;
  C_chkset_Error_Put(0, 0, text.c_str());
}

// Stores a value into its field when it fits; else refuses it.
void store(const char* file, const Field& f, std::string_view value) {
  unsigned char* at = f.block + f.offset;
  switch (f.kind) {
    case Kind::Volume: {
      // A volume number of the drawing manager (1 to 254), or one character that is
      // the code itself.
      const bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
      if (digits) {
        const long n = value.size() <= 3 ? std::strtol(std::string(value).c_str(), nullptr, 10) : 0;
        if (n < 1 || n > 254) return refuse(file, f.key, "is not a volume number from 1 to 254");
        *at = static_cast<unsigned char>(n);
        return;
      }
      if (value.size() != 1) return refuse(file, f.key, "is not one volume code");
      *at = static_cast<unsigned char>(value[0]);
      return;
    }
    case Kind::Path:
      if (value.size() > f.width - 1) return refuse(file, f.key, "is longer than its field");
      std::memset(at, 0, f.width);
      std::memcpy(at, value.data(), value.size());
      return;
    case Kind::Text:
      if (value.size() > f.width) return refuse(file, f.key, "is longer than its field");
      std::memset(at, 0, f.width);
      std::memcpy(at, value.data(), value.size());
      return;
    case Kind::Padded:
      if (value.size() > f.width) return refuse(file, f.key, "is longer than its field");
      std::memset(at, ' ', f.width);
      std::memcpy(at, value.data(), value.size());
      return;
    case Kind::Int: {
      std::string s(value);
      char* end = nullptr;
      errno = 0;
      long v = std::strtol(s.c_str(), &end, 10);
      if (s.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return refuse(file, f.key, "is not a 32-bit integer");
      const int32_t w = static_cast<int32_t>(v);
      std::memcpy(at, &w, 4);
      return;
    }
    case Kind::Double: {
      std::string s(value);
      char* end = nullptr;
      double v = std::strtod(s.c_str(), &end);
      if (s.empty() || *end != '\0' || !std::isfinite(v)) return refuse(file, f.key, "is not a number");
      std::memcpy(at, &v, 8);
      return;
    }
  }
}

constexpr int32_t kLineLimit = 255;

// The profile as it stood at the first reading of the main file (its defaults): every
// reading starts from it, so the main file's values land on the same defaults at each
// start-up and a second start-up gives the same blocks as the first.
constexpr std::size_t kProfileBytes2 = 72;  // KQPF2 bytes 0-71: the profile fields
struct ProfileDefaults {
  bool kept = false;
  unsigned char prf[sizeof(KQPRF)];
  unsigned char pf2[kProfileBytes2];
};

void restore_profile() {
  static ProfileDefaults d;
  if (!d.kept) {
    std::memcpy(d.prf, KQPRF.b, sizeof d.prf);
    std::memcpy(d.pf2, KQPF2.b, sizeof d.pf2);
    d.kept = true;
  }
  std::memcpy(KQPRF.b, d.prf, sizeof d.prf);
  std::memcpy(KQPF2.b, d.pf2, sizeof d.pf2);
}

// Reads a system file into the fields of its table. 0 read, 1 not opened.
template <std::size_t N>
int32_t read_into(const char* path, const char* file, const Field (&fields)[N], bool profile = false) {
  const int32_t fh = SYS_file_open(path, "r", 1);
  if (fh == 0) return 1;
  if (profile) restore_profile();
  char line[kLineLimit + 2];
  bool in_long_line = false;
  int32_t rc;
  while ((rc = SYS_file_getln(fh, line, sizeof line)) == 0) {
    std::string_view l = line;
    const bool complete = !l.empty() && l.back() == '\n';
    if (in_long_line) {  // the rest of a refused line
      in_long_line = !complete;
      continue;
    }
    if (!complete && l.size() > static_cast<std::size_t>(kLineLimit)) {
      refuse(file, "line", "is longer than 255 characters");
      in_long_line = true;
      continue;
    }
    if (std::size_t star = l.find('*'); star != std::string_view::npos) l = l.substr(0, star);
    const std::size_t eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(l.substr(0, eq));
    const std::string_view value = trim(l.substr(eq + 1));
    for (const Field& f : fields)
      if (same_key(key, f.key)) store(file, f, value);
  }
  SYS_file_close(fh);
  if (rc < 0) refuse(file, "file", "could not be read to its end");
  return 0;
}

}  // namespace

KQ_EXPORT void C_chkset_Error_Clear(void) { errors().clear(); }

KQ_EXPORT void C_chkset_Error_Put(int32_t kind, int32_t number, const char* text) {
  const char* t = text != nullptr ? text : "";
  kq_trace("kqsys", "error %d kind %d %s", number, kind, t);
  try {
    errors().push_back({kind, number, t});
  } catch (...) {
  }
}

KQ_EXPORT int32_t C_chkset_Error_Check(void) {
  for (const Entry& e : errors())
    if (e.kind == 1) return -1;
  return 0;
}

KQ_EXPORT void C_chkset_InitSysFileRead(void) {}

KQ_EXPORT int32_t C_chkset_InitSysFileMain(int32_t sel) {
  int32_t code = 0;
  if (kq_fail_take("C_chkset_InitSysFileMain", &code)) return 1;
  if (&KQFILE == nullptr || &KQHC == nullptr || &KQPRF == nullptr || &KQPF2 == nullptr || &V2V3MD == nullptr)
    return 1;
  try {
    switch (sel) {
      case 1:
        return read_into("\\KTOLVA\\KTOLVA3.SYS", "KTOLVA3.SYS", kMainFields, true);
      case 2:
        return read_into("\\KTOLVA\\KQFILE3.SYS", "KQFILE3.SYS", kFileFields);
      case 3:
        return read_into("\\KTOLVA\\KQHC3.SYS", "KQHC3.SYS", kHardCopyFields);
      default:
        return 1;
    }
  } catch (...) {
    return 1;
  }
}

KQ_EXPORT int32_t C_chkset_Convert(void) { return 0; }

KQ_EXPORT int32_t C_chkset_ReConvert(void) { return 0; }

KQ_EXPORT int32_t C_chkset_ReReadSysFile(void) { return C_chkset_InitSysFileMain(1); }

KQ_EXPORT int32_t kq_sys_error_count(void) { return static_cast<int32_t>(errors().size()); }

KQ_EXPORT int32_t kq_sys_error(int32_t i, int32_t* kind, int32_t* number, char* text) {
  if (i < 0 || static_cast<std::size_t>(i) >= errors().size()) return 1;
  const Entry& e = errors()[static_cast<std::size_t>(i)];
  if (kind != nullptr) *kind = e.kind;
  if (number != nullptr) *number = e.number;
  if (text != nullptr) std::snprintf(text, 128, "%s", e.text.c_str());
  return 0;
}
