// KQIN: the system-file reader and its lookups.
//
//   C_gtmsys, C_gtmsys2   main system file "\KTOLVA\KTOLVA3.SYS" (kept)
//   C_gtfsys              file-location file "\KTOLVA\KQFILE3.SYS" (kept)
//   C_gthsys              hard-copy file "\KTOLVA\KQHC3.SYS" (kept)
//   C_gtgsys              drawing-file interface file "<d>:\KTOLVA\KQDFX3.SYS" (per call)
//
// The configuration lives in KEY=VALUE lines. Three files are read once, at the first
// lookup that needs them, into a table of 92-byte records (key of at most 11
// characters, value of at most 79, both terminated) kept for the rest of the process;
// GTMSYS records for each whether it is loaded, the handle of its table and its record
// count. A file that cannot be opened stays not loaded and is tried again at the next
// lookup. The fourth file is read again on every lookup, line by line.
//
// Loading a kept file: each line (read in pieces of at most 127 characters, each piece
// handled as a line of its own) is cut at its newline and at its first "*" (comment),
// loses its Shift-JIS double-byte characters and its trailing blanks, and gives a
// record when it still holds an "=": the key before it and the value after it, each
// without leading blanks, tabs and newlines and cut to its field. The record count is a
// 16-bit field, so a table stops growing at 32767 records.
//
// Searching a kept table compares the key's characters up to its first blank with the
// start of each record key, without regard to case; see kqin.h for the width argument.
// An empty key matches nothing (the prefix rule would otherwise match every record).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kq/blocks.h"
#include "kq/handle.h"
#include "kq/kqin.h"
#include "platform/os/sys.h"

namespace {

constexpr std::size_t kKeyField = 12;     // key: 11 characters and a terminator
constexpr std::size_t kValueField = 80;   // value: 79 characters and a terminator
constexpr int32_t kKeptLineLimit = 127;   // characters per line piece of a kept file
constexpr int32_t kCallLineLimit = 80;    // characters per line piece of a per-call file
constexpr std::size_t kCallKeyLimit = 20; // compared characters of a per-call key
constexpr std::size_t kMaxRecords = 32767;
constexpr std::size_t kGrowth = 100;

struct Record {
  char key[kKeyField];
  char value[kValueField];
};
static_assert(sizeof(Record) == 92, "kept record layout");

using Table = std::vector<Record>;

enum class Kept { Main, File, HardCopy };

struct KeptFile {
  const char* path;
  int16_t* loaded;
  int32_t* table;
  int16_t* count;
};

KeptFile kept(Kept which) {
  switch (which) {
    case Kept::Main:
      return {"\\KTOLVA\\KTOLVA3.SYS", &GTMSYS.main_loaded, &GTMSYS.main_table, &GTMSYS.main_count};
    case Kept::File:
      return {"\\KTOLVA\\KQFILE3.SYS", &GTMSYS.file_loaded, &GTMSYS.file_table, &GTMSYS.file_count};
    case Kept::HardCopy:
    default:
      return {"\\KTOLVA\\KQHC3.SYS", &GTMSYS.hc_loaded, &GTMSYS.hc_table, &GTMSYS.hc_count};
  }
}

bool is_lead_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_nocase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

// Copies at most limit characters of text into a field with its terminator.
void put_field(char* field, std::string_view text, std::size_t limit) {
  const std::size_t n = text.size() < limit ? text.size() : limit;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// One line piece of a kept file into a record; false when the line gives none.
bool parse_kept_line(std::string line, Record& rec) {
  if (std::size_t nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
  if (std::size_t star = line.find('*'); star != std::string::npos) line.resize(star);
  if (line.empty()) return false;
  std::string clean;
  clean.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i + 1 < line.size() && NLS_code_sjischk(reinterpret_cast<const unsigned char*>(line.data() + i))) {
      ++i;  // drop lead and trail byte
      continue;
    }
    clean += line[i];
  }
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  const std::size_t eq = clean.find('=');
  if (clean.empty() || eq == std::string::npos) return false;
  std::size_t k = 0;
  while (k < eq && is_lead_space(clean[k])) ++k;
  std::size_t v = eq + 1;
  while (v < clean.size() && is_lead_space(clean[v])) ++v;
  put_field(rec.key, std::string_view(clean).substr(k, eq - k), kKeyField - 1);
  put_field(rec.value, std::string_view(clean).substr(v), kValueField - 1);
  return true;
}

// Reads a kept file into a new table. 0 read (the table replaces any earlier one),
// 1 not opened or no memory (the file stays not loaded).
int16_t C_read_data_file(const char* path, int32_t* table_handle, int16_t* count) {
  *count = 0;
  if (*table_handle != 0) {
    delete static_cast<Table*>(kq_handle_get(static_cast<uint32_t>(*table_handle)));
    kq_handle_drop(static_cast<uint32_t>(*table_handle));
    *table_handle = 0;
  }
  const int32_t fh = SYS_file_open(path, "r", 1);
  if (fh == 0) return 1;
  Table* table = nullptr;
  try {
    table = new Table;
    table->reserve(kGrowth);
    char piece[kKeptLineLimit + 1];
    while (SYS_file_getln(fh, piece, sizeof piece) == 0) {
      Record rec{};
      if (!parse_kept_line(piece, rec)) continue;
      if (table->size() >= kMaxRecords) break;
      if (table->size() == table->capacity()) table->reserve(table->size() + kGrowth);
      table->push_back(rec);
    }
  } catch (...) {
    delete table;
    SYS_file_close(fh);
    return 1;
  }
  SYS_file_close(fh);
  const uint32_t h = kq_handle_put(table);
  if (h == 0) {
    delete table;
    return 1;
  }
  *table_handle = static_cast<int32_t>(h);
  *count = static_cast<int16_t>(table->size());
  return 0;
}

// The table of a kept file, loading it when its loaded flag is 0; null when it cannot
// be loaded.
const Table* load(Kept which) {
  KeptFile f = kept(which);
  if (*f.loaded == 0) {
    if (C_read_data_file(f.path, f.table, f.count) != 0) return nullptr;
    *f.loaded = 1;
  }
  return static_cast<const Table*>(kq_handle_get(static_cast<uint32_t>(*f.table)));
}

// Splits the width argument into the wanted match (1 when none is asked) and width.
void split_width(int32_t arg, int32_t& match, int32_t& width) {
  if (arg > 100) {
    match = arg / 100;
    width = arg % 100;
  } else {
    match = 1;
    width = arg;
  }
}

// The mode-2 treatment of a value: blanks removed and letters upper-cased, except
// that a KQSERVER value keeps its case and a DRWDRV value is treated only up to and
// including its first "/".
std::string treat_mode2(std::string_view key, std::string_view value) {
  const bool keep_case = key.size() >= 8 && equal_nocase(key.data(), "KQSERVER", 8);
  std::size_t treated = value.size();
  if (key.size() >= 6 && equal_nocase(key.data(), "DRWDRV", 6)) {
    if (std::size_t slash = value.find('/'); slash != std::string_view::npos) treated = slash + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < treated; ++i) {
    if (value[i] == ' ') continue;
    out += keep_case ? value[i] : upper(value[i]);
  }
  out.append(value.substr(treated));
  return out;
}

// Searches a kept table: mode 1 first match forwards, mode 2 from the end.
void C_get_keyword(int mode, const Table& table, const char* key, int32_t* width, char* value) {
  const std::string_view k(key);
  const std::size_t keylen = std::min(k.find(' '), k.size());
  int32_t match = 1, want = 0;
  split_width(*width, match, want);
  if (keylen == 0) {
    *width = -1;
    return;
  }
  int32_t seen = 0;
  const std::size_t n = table.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Record& rec = table[mode == 1 ? i : n - 1 - i];
    bool hit = equal_nocase(rec.key, key, keylen) && std::strlen(rec.key) >= keylen;
    if (!hit && mode == 2 && rec.key[0] == '#')
      hit = equal_nocase(rec.key + 1, key, keylen) && std::strlen(rec.key + 1) >= keylen;
    if (!hit || ++seen < match) continue;
    std::string v = rec.value;
    if (want <= 0) want = static_cast<int32_t>(v.size());
    if (mode == 1) {
      for (char& c : v) c = upper(c);
    } else {
      v = treat_mode2(k, v);
    }
    const std::size_t out = std::min(v.size(), static_cast<std::size_t>(want));
    std::memcpy(value, v.data(), out);
    value[out] = '\0';
    *width = static_cast<int32_t>(out);
    return;
  }
  *width = -1;
}

char* kept_lookup(Kept which, int mode, const char* key, int32_t* width, char* value) {
  if (width == nullptr) return value;
  if (key == nullptr || value == nullptr) {
    *width = -1;
    return value;
  }
  try {
    const Table* table = load(which);
    if (table == nullptr) {
      *width = -1;
      return value;
    }
    C_get_keyword(mode, *table, key, width, value);
  } catch (...) {
    *width = -1;
  }
  return value;
}

// One line of a per-call file: 0 match (value delivered), 1 no match.
int C_gtsys_line(const char* key, int32_t* width, char* value, std::string line, std::size_t longest,
                 bool fold) {
  if (std::size_t nl = line.find('\n'); nl != std::string::npos) line.resize(nl);
  if (fold) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i + 1 < line.size() && NLS_code_sjischk(reinterpret_cast<const unsigned char*>(line.data() + i))) {
        ++i;
        continue;
      }
      line[i] = upper(line[i]);
    }
  }
  const std::string_view kv(key);
  std::size_t k = std::min(kv.find(' '), kv.size());
  if (k > longest) k = longest;
  if (k == 0 || line.size() <= k || line[k] != '=' || !equal_nocase(line.c_str(), key, k)) return 1;
  const std::string_view rest = std::string_view(line).substr(k + 1);
  const std::size_t want = *width <= 0 ? rest.size() : static_cast<std::size_t>(*width);
  const std::size_t out = std::min(rest.size(), want);
  std::memcpy(value, rest.data(), out);
  value[out] = '\0';
  *width = static_cast<int32_t>(out);
  return 0;
}

// The per-call lookup: reads path line by line for the key.
char* C_gtsys(const char* path, const char* key, int32_t* width, char* value, std::size_t longest) {
  const int32_t fh = SYS_file_open(path, "r", 1);
  if (fh == 0) {
    *width = -1;
    return nullptr;
  }
  int32_t match = 1, want = 0;
  const bool asked = *width > 100;
  split_width(*width, match, want);
  int32_t seen = 0;
  bool found = false;
  try {
    char piece[kCallLineLimit + 1];
    while (!found && SYS_file_getln(fh, piece, sizeof piece) == 0) {
      int32_t w = want;
      if (C_gtsys_line(key, &w, value, piece, longest, !asked) != 0) continue;
      if (++seen < match) continue;  // not yet the n-th: width restored
      *width = w;
      found = true;
    }
  } catch (...) {
    found = false;
  }
  SYS_file_close(fh);
  if (!found) *width = -1;
  return value;
}

// The path of the drawing-file interface file: "<d>:" when DFIFC names a drive.
void C_gtsys_make_path(const char* name, char* path) { std::strcpy(path, name); }

}  // namespace

KQ_EXPORT char* C_gtmsys(const char* key, int32_t* width, char* value) {
  return kept_lookup(Kept::Main, 1, key, width, value);
}

KQ_EXPORT char* C_gtmsys2(const char* key, int32_t* width, char* value) {
  return kept_lookup(Kept::Main, 2, key, width, value);
}

KQ_EXPORT char* C_gtfsys(const char* key, int32_t* width, char* value) {
  return kept_lookup(Kept::File, 2, key, width, value);
}

KQ_EXPORT char* C_gthsys(const char* key, int32_t* width, char* value) {
  return kept_lookup(Kept::HardCopy, 2, key, width, value);
}

KQ_EXPORT char* C_gtgsys(const char* key, int32_t* width, char* value) {
  if (width == nullptr) return nullptr;
  if (key == nullptr || value == nullptr) {
    *width = -1;
    return nullptr;
  }
  char path[21];
  char* p = path;
  if (DFIFC.drive[1] == ':') {
    *p++ = static_cast<char>(DFIFC.drive[0]);
    *p++ = ':';
  }
  C_gtsys_make_path("\\KTOLVA\\KQDFX3.SYS", p);
  return C_gtsys(path, key, width, value, kCallKeyLimit);
}
