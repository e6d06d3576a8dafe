// KQIN: the keyboard code tables, C_codeset.
//
// Two text files of one entry a line, read at start-up from the product folder of the
// volumes KQFILE bytes 2 and 11 name (columns counted from 1; a line of 7 characters or
// fewer is skipped):
//   "KQALT.TBL"     1 key character, 3-4 code (2 hex digits), 6 table (1 or 2),
//                   8-9 position (1 to 24)
//   "KQGTLTBL.DAT"  1 table, 3-4 position, 6-9 code (4 hex digits, low byte used)
// ALT bytes 0-47 and GEOTOL bytes 0-47 hold two tables of 24 positions (table t,
// position p at byte 24 (t - 1) + p - 1); ALT bytes 144-191 hold a code for each of the
// 48 key positions, found through the key rows at ALT bytes 48-95 (lower case) and
// 96-143 (upper case). 0xFF is "no code". A missing file leaves its tables at 0xFF; a
// line whose columns are not what the format says is skipped and traced.
#include <cstdio>
#include <cstring>
#include <string>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "platform/os/sys.h"
#include "platform/os/trace.h"
#include "src/kqin/startup/outside_calls.h"

namespace {

constexpr int32_t kLineLimit = 1024;

bool hex_digits(const std::string& s, std::size_t from, std::size_t n, unsigned& value) {
  value = 0;
  if (s.size() < from + n) return false;
  for (std::size_t i = from; i < from + n; ++i) {
    const char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    value = value * 16 + d;
  }
  return true;
}

// A decimal field of n columns: digits, or a blank then a digit ("5" or " 5" or "05").
bool decimal_digits(const std::string& s, std::size_t from, std::size_t n, int& value) {
  value = 0;
  if (s.size() < from + n) return false;
  bool any = false;
  for (std::size_t i = from; i < from + n; ++i) {
    const char c = s[i];
    if (c == ' ' && !any) continue;
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    any = true;
  }
  return any;
}

// Reads the lines of a code table file; calls take(line, number) for each line longer
// than 7 characters. False when the file cannot be opened.
template <class Take>
bool read_table(unsigned char volume, const char* name, Take take) {
  char path[260];
  const int32_t n = kq::in::product_folder(path, volume);
  if (n == 0 || n + 1 + std::strlen(name) > 259) return false;
  std::strcat(path, "\\");
  std::strcat(path, name);
  const int32_t fh = SYS_file_open(path, "r", 1);
  if (fh == 0) return false;
  char buf[kLineLimit + 1];
  int line_no = 0;
  bool in_long = false;
  while (SYS_file_getln(fh, buf, sizeof buf) == 0) {
    std::string line = buf;
    const bool complete = !line.empty() && line.back() == '\n';
    if (complete) line.pop_back();
    if (!in_long) {
      ++line_no;
      if (line.size() > 7) take(line, line_no);
    }
    in_long = !complete;  // the rest of an over-long line is not a line of its own
  }
  SYS_file_close(fh);
  return true;
}

void ignored(const char* file, int line, const char* why) { kq_trace("codes", "%s line %d ignored: %s", file, line, why); }

}  // namespace

KQ_EXPORT void C_codeset(void) {
  std::memset(ALT.b + 144, 0xFF, 48);
  std::memset(ALT.b, 0xFF, 48);
  read_table(KQFILE.b[2], "KQALT.TBL", [](const std::string& line, int no) {
    const char t = line[5];
    if (t != '1' && t != '2') return ignored("KQALT.TBL", no, "table is not 1 or 2");
    unsigned code = 0;
    int pos = 0;
    if (!hex_digits(line, 2, 2, code)) return ignored("KQALT.TBL", no, "code is not two hex digits");
    if (!decimal_digits(line, 7, 2, pos)) return ignored("KQALT.TBL", no, "position is not a number");
    if (pos < 1 || pos > 24) return ignored("KQALT.TBL", no, "position is not 1 to 24");
    const unsigned char key = static_cast<unsigned char>(line[0]);
    for (int k = 0; k < 48; ++k) {
      if (ALT.b[48 + k] == key || ALT.b[96 + k] == key) {
        ALT.b[144 + k] = static_cast<unsigned char>(code);
        ALT.b[24 * (t - '1') + pos - 1] = static_cast<unsigned char>(code);
      }
    }
  });
  std::memset(GEOTOL.b, 0xFF, 48);
  read_table(KQFILE.b[11], "KQGTLTBL.DAT", [](const std::string& line, int no) {
    const char t = line[0];
    if (t != '1' && t != '2') return ignored("KQGTLTBL.DAT", no, "table is not 1 or 2");
    unsigned code = 0;
    int pos = 0;
    if (!decimal_digits(line, 2, 2, pos)) return ignored("KQGTLTBL.DAT", no, "position is not a number");
    if (!hex_digits(line, 5, 4, code)) return ignored("KQGTLTBL.DAT", no, "code is not four hex digits");
    if (pos < 1 || pos > 24) return ignored("KQGTLTBL.DAT", no, "position is not 1 to 24");
    GEOTOL.b[24 * (t - '1') + pos - 1] = static_cast<unsigned char>(code & 0xFF);
  });
}
