// The attribute table file "KQATTRIB.TBL": its record reader, the check of the whole
// file into ATTDT and the loading of one table into the attribute table window.
//
// The file is read through ATTRB.block, 2048 bytes at a time. A record holds at most
// 80 significant bytes; a CR is dropped, LF ends the record, 0x1A ends the file. The
// file is read once while the libraries stay loaded; a table is read again each time
// it is loaded into window 44.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqut.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/os/sys.h"
#include "src/kqgp2/fkgp4/fkgp4_internal.h"

using namespace kq::fkgp4;

namespace {

constexpr int32_t kRecord = 80;
constexpr int32_t kBlockSize = 2048;
constexpr int32_t kMaxTables = 50;

// Result of taking one byte: 0 a byte, 1 the read failed, 2 the file has ended.
int32_t next_byte(int32_t handle, unsigned char* c) {
  if (ATTDT.refill == 1) {
    const int32_t n = SYS_file_read(handle, ATTRB.block, kBlockSize);
    if (n < 0) return 1;
    ATTDT.buflen = n;
    ATTDT.refill = 0;
    ATTDT.bufpos = 0;
  }
  if (ATTDT.bufpos < 0 || ATTDT.bufpos >= ATTDT.buflen || ATTDT.buflen > kBlockSize) return 2;
  *c = ATTRB.block[ATTDT.bufpos++];
  if (ATTDT.bufpos >= kBlockSize) ATTDT.refill = 1;
  ++ATTDT.offset;
  return 0;
}

// Skips to the end of the line: 0 after an LF, 1 a read failure, 2 end of file.
int32_t skip_line(int32_t handle) {
  for (;;) {
    unsigned char c = 0;
    const int32_t r = next_byte(handle, &c);
    if (r != 0) return r;
    if (c == '\n') return 0;
    if (c == 0x1A) return 2;
  }
}

// Value of a field of digits and blanks (checked by C_fkgp4_attrib_no_check).
int32_t field_value(const char* text, int32_t n) {
  int64_t v = 0;
  for (int32_t i = 0; i < n && text[i] != '\0'; ++i)
    if (text[i] >= '0' && text[i] <= '9' && v < 100000000) v = v * 10 + (text[i] - '0');
  return static_cast<int32_t>(v);
}

// Every character of the text a whole Shift-JIS double-byte character.
bool wholly_double(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const std::size_t n = std::strlen(text);
  if (n == 0 || n % 2 != 0) return false;
  for (std::size_t i = 0; i < n; i += 2)
    if (!kq_sjis_lead(p[i]) || !kq_sjis_trail(p[i + 1])) return false;
  return true;
}

void close_file() {
  if (ATTDT.handle != 0) SYS_file_close(ATTDT.handle);
  ATTDT.handle = 0;
}

int32_t index_of_table(int32_t number) {
  for (int32_t i = 0; i < ATTDT.ntab && i < kMaxTables; ++i)
    if (ATTDT.tabno[i] == number) return i;
  return -1;
}

// The checks of the whole file; the error code (0 success).
int32_t read_file(int32_t* line) {
  char path[KQ_RVPATH_MAX];
  if (C_func2_rvpath(path, KQFILE.b[6], "KTOLVA", "KQATTRIB.TBL", 0) != 0) return KQ_ATT_E_OPEN;
  if (std::strlen(path) >= sizeof ATTDT.path) return KQ_ATT_E_OPEN;
  std::memcpy(ATTDT.path, path, std::strlen(path) + 1);
  ATTDT.handle = SYS_file_open(ATTDT.path, "rb", 1);
  if (ATTDT.handle == 0) return KQ_ATT_E_OPEN;
  ATTDT.offset = 0;
  ATTDT.refill = 1;
  ATTDT.bufpos = ATTDT.buflen = 0;
  ATTDT.count = 0;
  ATTDT.ntab = ATTDT.nparts = 0;
  std::memset(ATTDT.tabno, 0, sizeof ATTDT.tabno);
  std::memset(ATTDT.label, 0, sizeof ATTDT.label);
  std::memset(ATTDT.nent, 0, sizeof ATTDT.nent);
  std::memset(ATTDT.start, 0, sizeof ATTDT.start);
  std::memset(ATTDT.end, 0, sizeof ATTDT.end);

  bool index_seen = false, in_index = false;
  int32_t index_lines = 0;
  int32_t current = -1;  // index entry of the table part being read
  char rec[kRecord + 1];
  for (;;) {
    const int32_t r = C_fkgp4_attfgets(rec, kRecord, ATTDT.handle);
    if (r == 1) return KQ_ATT_E_OPEN;
    // A record that 0x1A ends still counts when it holds something.
    if (r == 2 && rec[0] == '\0') break;
    ++*line;
    if (rec[0] == '*') {
      if (r == 2) break;
      continue;
    }
    if (strcasecmp(rec, "INDEX") == 0) {
      if (index_seen && index_lines > 0) return KQ_ATT_E_INDEX2;
      index_seen = true;
      in_index = true;
      if (r == 2) break;
      continue;
    }
    if (in_index) {
      if (rec[0] == ' ') {
        ++index_lines;
        const std::size_t n = std::strlen(rec);
        if (n >= 5 && rec[4] != ' ') return KQ_ATT_E_FORMAT;
        if (C_fkgp4_attrib_no_check(rec, 5) != 0) return KQ_ATT_E_FORMAT;
        const int32_t number = field_value(rec, 5);
        if (number < 1) return KQ_ATT_E_TABLENO;
        if (ATTDT.ntab >= kMaxTables) return KQ_ATT_E_TOOMANY;
        std::memset(ATTDT.label[ATTDT.ntab], 0, sizeof ATTDT.label[0]);
        std::memcpy(ATTDT.label[ATTDT.ntab], rec, n < 25 ? n : 25);
        ATTDT.tabno[ATTDT.ntab++] = number;
        if (r == 2) break;
        continue;
      }
      // The first line that is neither blank nor a comment in column 1 ends the index.
      if (strncasecmp(rec, "TABLE", 5) != 0) {
        if (C_fkgp4_attrib_byte_check(2, rec) != 0) return KQ_ATT_E_FORMAT;
        if (std::strlen(rec) > 2 && C_fkgp4_attrib_byte_check(kRecord - 2, rec + 2) == -1) return KQ_ATT_E_FORMAT;
      }
      in_index = false;
    }
    if (strncasecmp(rec, "TABLE", 5) == 0) {
      if (C_fkgp4_attrib_byte_check(kRecord, rec) != 0) return KQ_ATT_E_FORMAT;
      if (current >= 0) {
        if (ATTDT.count <= 0) return KQ_ATT_E_FORMAT;
        ATTDT.end[current] = ATTDT.offset - 1;
        ATTDT.nent[current] = ATTDT.count;
        ATTDT.count = 0;
      }
      if (C_fkgp4_attrib_no_check(rec + 5, 3) != 0) return KQ_ATT_E_FORMAT;
      const int32_t i = index_of_table(field_value(rec + 5, 3));
      if (i < 0) return KQ_ATT_E_PARTS;
      if (ATTDT.start[i] != 0) return KQ_ATT_E_TWICE;
      ATTDT.start[i] = ATTDT.offset;
      ATTDT.dbcs[i] = std::strlen(rec) >= 9 && rec[8] == '2' ? 1 : 0;
      current = i;
      ++ATTDT.nparts;
    } else {
      // An entry or a continuation of one.
      if (current < 0) return KQ_ATT_E_FORMAT;
      if (rec[0] != ' ' && rec[0] != '&') return KQ_ATT_E_FORMAT;
      const std::size_t n = std::strlen(rec);
      if (n >= 8 && rec[7] != ' ') return KQ_ATT_E_FORMAT;
      if (C_fkgp4_attrib_byte_check(n < 8 ? static_cast<int32_t>(n) : 8, rec) != 0) return KQ_ATT_E_FORMAT;
      const char* text = n > 8 ? rec + 8 : "";
      const int32_t kind = C_fkgp4_attrib_byte_check(kRecord - 8, text);
      if (kind != ATTDT.dbcs[current]) return KQ_ATT_E_FORMAT;
      // A double-byte text holds whole characters only (no lone lead byte at its end).
      if (ATTDT.dbcs[current] == 1 && !wholly_double(text)) return KQ_ATT_E_FORMAT;
      if (rec[0] == '&') {
        // A continuation continues the entry before it in its own table part.
        if (ATTDT.count == 0) return KQ_ATT_E_FORMAT;
      } else {
        if (C_fkgp4_attrib_no_check(rec, 7) != 0) return KQ_ATT_E_FORMAT;
        if (field_value(rec, 7) > kMaxNumber) return KQ_ATT_E_FORMAT;
        ++ATTDT.count;
      }
    }
    if (r == 2) break;
  }
  if (!index_seen || ATTDT.nparts == 0) return KQ_ATT_E_PARTS;
  if (ATTDT.count <= 0) return KQ_ATT_E_FORMAT;
  ATTDT.end[current] = ATTDT.offset - 1;
  ATTDT.nent[current] = ATTDT.count;
  if (ATTDT.nparts != ATTDT.ntab) return KQ_ATT_E_PARTS;
  return 0;
}

std::vector<Row> g_entries;

}  // namespace

namespace kq::fkgp4 {
std::vector<Row>& entry_rows() { return g_entries; }
}  // namespace kq::fkgp4

extern "C" {

int32_t C_fkgp4_attfgets(char* buffer, int32_t n, int32_t handle) {
  if (buffer == nullptr || n <= 0) return 1;
  if (n > kRecord) n = kRecord;
  bool cr = false;
  for (int32_t pos = 0; pos < n; ++pos) {
    unsigned char c = 0;
    const int32_t r = next_byte(handle, &c);
    if (r != 0) {
      buffer[pos] = '\0';
      // A last line without a line end is a line all the same.
      return r == 2 && buffer[0] != '\0' ? 0 : r;
    }
    if (c == '\r') {
      buffer[pos] = '\0';
      cr = true;
    } else if (c == '\n') {
      buffer[pos] = '\0';
      return 0;
    } else if (c == 0x1A) {
      buffer[pos] = '\0';
      return 2;
    } else {
      buffer[pos] = static_cast<char>(c);
    }
  }
  buffer[n] = '\0';
  // 80 bytes without a line end: the rest of the line is skipped.
  if (cr) {
    unsigned char c = 0;
    const int32_t r = next_byte(handle, &c);
    if (r != 0) return r == 2 ? 0 : r;
    if (c == '\n') return 0;
    if (c == 0x1A) return 2;
  }
  const int32_t r = skip_line(handle);
  return r == 2 ? (buffer[0] != '\0' ? 0 : 2) : r;
}

int32_t C_fkgp4_attrib_no_check(const char* text, int32_t n) {
  if (text == nullptr) return 1;
  bool digit = false;
  for (int32_t i = 0; i < n && text[i] != '\0'; ++i) {
    if (text[i] >= '0' && text[i] <= '9') digit = true;
    else if (text[i] != ' ') return 1;
  }
  return digit ? 0 : 1;
}

int32_t C_fkgp4_attrib_byte_check(int32_t n, const char* text) {
  if (text == nullptr || n <= 0) return 0;
  std::size_t len = strnlen(text, 520);
  if (static_cast<std::size_t>(n) < len) len = static_cast<std::size_t>(n);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  bool lead = false;
  for (std::size_t i = 0; i < len; ++i)
    if (kq_sjis_lead(p[i])) lead = true;
  if (!lead) return 0;
  for (std::size_t i = 0; i < len; i += 2)
    if (!kq_sjis_lead(p[i])) return -1;
  return 1;
}

void C_fkgp4_attclr2(void) {
  ATTDT.pickno = ATTDT.offset = ATTDT.count = ATTDT.bufpos = ATTDT.buflen = 0;
  ATTDT.refill = 1;
  std::memset(ATTRB.text, 0, sizeof ATTRB.text);
  std::memset(ATTRB.block, 0, sizeof ATTRB.block);
}

void C_fkgp4_attclr1(void) {
  ATTDT.handle = ATTDT.error = ATTDT.ntab = ATTDT.nparts = 0;
  std::memset(ATTDT.path, 0, sizeof ATTDT.path);
  std::memset(ATTDT.tabno, 0, sizeof ATTDT.tabno);
  std::memset(ATTDT.label, 0, sizeof ATTDT.label);
  std::memset(ATTDT.nent, 0, sizeof ATTDT.nent);
  std::memset(ATTDT.start, 0, sizeof ATTDT.start);
  std::memset(ATTDT.end, 0, sizeof ATTDT.end);
  C_fkgp4_attclr2();
}

int32_t C_fkgp4_attmode(void) {
  int32_t at = 0;
  for (int32_t i = 0; i < ATTDT.ntab && i < kMaxTables; ++i)
    if (ATTDT.tabno[i] == ATTDT.curtab) at = i;
  return ATTDT.dbcs[at];
}

KQ_EXPORT void C_fkgp4_attinit(int32_t* line) {
  if (ATTDT.loaded == 1) return;
  int32_t scratch = 0;
  if (line == nullptr) line = &scratch;
  std::memset(ATTDT.dbcs, 0, sizeof ATTDT.dbcs);
  *line = 0;
  const int32_t code = read_file(line);
  close_file();
  ATTDT.error = code;
  if (code != 0) return;
  ATTDT.curtab = ATTDT.tabno[0];
  ATTDT.loaded = 1;
  ATTDT.refill = 1;
}

KQ_EXPORT int32_t C_fkgp4_tblread(void) {
  int32_t at = -1;
  for (int32_t i = 0; i < ATTDT.ntab && i < kMaxTables; ++i)
    if (ATTDT.tabno[i] == ATTDT.curtab) {
      at = i;
      break;
    }
  g_entries.clear();
  if (at < 0) return 0;
  const int32_t want = ATTDT.nent[at];
  // The two columns of the rows (number text, entry text), 513 bytes a row each.
  const std::size_t bytes = static_cast<std::size_t>(want > 0 ? want : 1) * 513;
  char* numbers = static_cast<char*>(C_subcore_malloc(bytes));
  char* texts = numbers != nullptr ? static_cast<char*>(C_subcore_malloc(bytes)) : nullptr;
  if (numbers == nullptr || texts == nullptr) {
    std::free(numbers);
    std::free(texts);
    return DLM_attn_attn(0x200000, nullptr);
  }
  std::memset(numbers, 0, bytes);
  std::memset(texts, 0, bytes);
  std::vector<int32_t> lengths(static_cast<std::size_t>(want > 0 ? want : 1), 0);
  ATTDT.handle = SYS_file_open(ATTDT.path, "rb", 1);
  if (ATTDT.handle == 0) {
    std::free(numbers);
    std::free(texts);
    ATTDT.error = KQ_ATT_E_OPEN;
    return -1;
  }
  SYS_file_seek(ATTDT.handle, ATTDT.start[at], 0);
  ATTDT.offset = ATTDT.start[at];
  ATTDT.refill = 1;
  const int32_t limit = ATTDT.dbcs[at] == 1 ? 512 : 256;
  int32_t taken = 0;
  char rec[kRecord + 1];
  while (ATTDT.offset < ATTDT.end[at]) {
    const int32_t r = C_fkgp4_attfgets(rec, kRecord, ATTDT.handle);
    if (r == 1 || (r == 2 && rec[0] == '\0')) break;
    if (rec[0] != '*') {
      const std::size_t n = std::strlen(rec);
      const char* text = n > 8 ? rec + 8 : "";
      const int32_t tn = static_cast<int32_t>(std::strlen(text));
      if (rec[0] == '&') {
        if (taken > 0) {
          int32_t& len = lengths[static_cast<std::size_t>(taken - 1)];
          int32_t add = tn;
          if (len + add > limit) add = limit - len;
          if (ATTDT.dbcs[at] == 1) add -= add % 2;
          if (add > 0) {
            std::memcpy(texts + (taken - 1) * 513 + len, text, static_cast<std::size_t>(add));
            len += add;
          }
        }
      } else {
        if (taken >= want) break;  // the next table's header
        std::memcpy(numbers + taken * 513, rec, n < 8 ? n : 8);
        std::memcpy(texts + taken * 513, text, static_cast<std::size_t>(tn));
        lengths[static_cast<std::size_t>(taken)] = tn;
        ++taken;
      }
    }
    if (r == 2) break;
  }
  close_file();
  for (int32_t i = 0; i < taken; ++i) {
    Row row;
    const char* num = numbers + i * 513;
    std::size_t a = 0, b = std::strlen(num);
    while (a < b && num[a] == ' ') ++a;
    while (b > a && num[b - 1] == ' ') --b;
    row.number.assign(num + a, b - a);
    row.text.assign(texts + i * 513, static_cast<std::size_t>(lengths[static_cast<std::size_t>(i)]));
    g_entries.push_back(row);
    DLM_pop_LBoxAddEnd(kTableWindow, kEntryList, (row.number + " " + row.text).c_str());
  }
  std::free(numbers);
  std::free(texts);
  return 0;
}

KQ_EXPORT int32_t kq_fkgp4_entry_count(void) { return static_cast<int32_t>(g_entries.size()); }

KQ_EXPORT const char* kq_fkgp4_entry_number(int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(g_entries.size())) return nullptr;
  return g_entries[static_cast<std::size_t>(i)].number.c_str();
}

KQ_EXPORT const char* kq_fkgp4_entry_text(int32_t i, int32_t* length) {
  if (i < 0 || i >= static_cast<int32_t>(g_entries.size())) return nullptr;
  const Row& r = g_entries[static_cast<std::size_t>(i)];
  if (length != nullptr) *length = static_cast<int32_t>(r.text.size());
  return r.text.c_str();
}

}  // extern "C"
