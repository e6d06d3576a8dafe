// KQPARTS1: the list and tree content providers of the parts windows.
//
//   C_parts_treecnst   one tree line (exported)
//   C_parts_getmdtre   the model's nest list in chain 0 (exported), with its fast path
//   C_parts_getaptre   another drawing's parts from its work file
//   C_parts_getgltre   the parts of a global library from the catalogue
//   C_parts_getlibs    the parts libraries
//   C_parts_getview    the active views
//   C_parts_getitems   the page entry by window kind word (exported)
//
// Every provider replaces the whole page of PARTSC3 and fills lines first..last plus
// the look-ahead line. Texts are Shift-JIS: wherever a line is cut, a double-byte
// character stays whole.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts_lists.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "kq/sjis.h"
#include "platform/dm/parts2.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/sys.h"
#include "src/kqparts1/lists/lists_internal.h"

using namespace kq::parts;

namespace {

constexpr std::size_t kLineAt = 144, kItemAt = 780144, kItemBytes = 360;

// ---- the model tree's saved page ----
struct TreePage {
  int32_t model = 0;     // mno_bak
  int32_t consumed = 0;  // pos_bak: valid records consumed, the look-ahead line's number
  int32_t head = 0;      // chain 0's head when the page was read
  int32_t cursor = 0;    // the record after the look-ahead line's (0: the chain ended)
  int32_t cursor_pos = 0, cursor_level = 0;
  int32_t last = 0;  // the look-ahead line's record, with what it held
  int32_t last_pos = 0, last_level = 0;
  std::string line;
  PartsItem item{};
};
TreePage g_tree;
int64_t g_walked = 0;
int32_t g_filled = 0;  // lines the last provider wrote

// ---- the global library's line map: the catalogue positions of kept lines ----
struct LineMap {
  std::string library;
  int32_t total = -1;           // the catalogue's count when the map was begun
  std::vector<int32_t> kept;    // catalogue position of line k + 1
  int32_t scanned = 0;          // catalogue positions looked at (1..scanned)
  bool complete = false;        // the catalogue's end was seen
};
LineMap g_map;

std::size_t bounded(const char* p, std::size_t n) { return strnlen(p, n); }

void append_padded(std::string& s, const char* p, std::size_t used, std::size_t width) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  const std::size_t n = kq_sjis_cut_len(u, used, width);
  s.append(p, n);
  s.append(width - n, ' ');
}

}  // namespace

namespace kq::parts::lists {

void clear_page() {
  // Each text slot is cleared over the text it holds (up to its terminator): clearing
  // all 780,000 bytes for every page would cost more than filling the page.
  for (int32_t k = 0; k < kPageLines; ++k) {
    char* at = kq_parts_page_line(k);
    std::memset(at, 0, strnlen(at, kLineBytes));
  }
  std::memset(PARTSC3.b + kItemAt, 0, kItemBytes * kPageLines);
  g_filled = 0;
}

int32_t filled_lines() { return g_filled; }

void set_line(int32_t k, const std::string& text) {
  char* at = kq_parts_page_line(k);
  const auto* u = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = kq_sjis_cut_len(u, text.size(), kLineMax);
  std::memcpy(at, text.data(), n);
  at[n] = '\0';
}

int32_t page_size(int32_t first, int32_t last) { return last - first + 1; }

bool valid_page(int32_t first, int32_t last) {
  // counted in 64 bits: any two line numbers are asked about without overflow
  const int64_t p = static_cast<int64_t>(last) - first + 1;
  return first >= 1 && p >= 1 && p <= kPageMax;
}

int32_t last_page_first(int32_t n, int32_t p) { return ((n - 1) / p) * p + 1; }

void append_columns(std::string& line, const PartsLibrary& lib, const char* laid_out) {
  const int32_t count = std::clamp<int32_t>(lib.count, 0, 20);
  if (count <= 0 || laid_out == nullptr) return;
  int32_t order[20];
  std::memcpy(order, lib.rest, sizeof order);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t f = order[i];
    if (f < 1 || f > count) break;
    const PartsLibField& fd = lib.field[f - 1];
    const int32_t start = std::clamp<int32_t>(fd.start, 1, 256);
    const int32_t length = std::clamp<int32_t>(fd.length, 0, 256 - start + 1);
    if (line.size() + 1 > kLineMax) break;
    line.push_back(' ');
    const auto* u = reinterpret_cast<const unsigned char*>(laid_out + start - 1);
    const std::size_t n =
        kq_sjis_cut_len(u, static_cast<std::size_t>(length), std::min<std::size_t>(length, kLineMax - line.size()));
    line.append(laid_out + start - 1, n);
    if (n < static_cast<std::size_t>(length)) break;
  }
}

std::string tree_line(int32_t level, int32_t kind, int32_t flags, const PartsPartId& id, const PartsRefIndex& ref) {
  level = std::clamp<int32_t>(level, 1, 100);
  const int32_t indent = std::max<int32_t>(PARTSCOM.w[5], 0);
  std::string s(std::min<std::size_t>(static_cast<std::size_t>(level - 1) * static_cast<std::size_t>(indent),
                                      kTreeLineMax),
                ' ');
  const char* mark = reinterpret_cast<const char*>(PARTSCOM.b + 68);
  const std::size_t mark_len = bounded(mark, 4);
  if (flags & 1) s.append(mark, mark_len);
  else s.append(mark_len, ' ');
  std::size_t tag_at = 0;
  switch (kind) {
    case kLocal: tag_at = 28; break;
    case kLocalParametric: tag_at = 36; break;
    case kGlobal: tag_at = 44; break;
    case kGlobalParametric: tag_at = 52; break;
    case kReference: tag_at = 60; break;
    default: break;
  }
  if (tag_at != 0) {
    const char* tag = reinterpret_cast<const char*>(PARTSCOM.b + tag_at);
    s.append(tag, bounded(tag, 4));
  } else {
    s.append(bounded(reinterpret_cast<const char*>(PARTSCOM.b + 28), 4), ' ');
  }
  if (kind == kReference) {
    append_padded(s, ref.group, static_cast<std::size_t>(std::clamp<int32_t>(ref.group_length, 0, 4)), 4);
    s.push_back(',');
    append_padded(s, ref.user, static_cast<std::size_t>(std::clamp<int32_t>(ref.user_length, 0, 6)), 6);
    s.push_back(',');
    append_padded(s, ref.drawing, bounded(ref.drawing, 20), 20);
  } else {
    append_padded(s, id.number, static_cast<std::size_t>(std::clamp<int32_t>(id.number_length, 0, 16)), 16);
    s.push_back(static_cast<char>(PARTSCOM.b[kPartsComSeparator]));
    append_padded(s, id.sub, static_cast<std::size_t>(std::clamp<int32_t>(id.sub_length, 0, 4)), 4);
  }
  const auto* u = reinterpret_cast<const unsigned char*>(s.data());
  s.resize(kq_sjis_cut_len(u, s.size(), kTreeLineMax));
  return s;
}

const PartsLibrary& library_record2() {
  return *reinterpret_cast<const PartsLibrary*>(PARTSLIB.b + kPartsLibRecord2);
}

// The library of a global part of a work file: the first registered library of that
// name; record 2 of PARTSLIB when none matches or the reading fails.
PartsLibrary library_named(const char name[8], std::vector<std::pair<std::string, PartsLibrary>>& seen) {
  const std::string key(name, 8);
  for (const auto& s : seen)
    if (s.first == key) return s.second;
  PartsLibrary found = library_record2();
  PartsLibrary rec{};
  for (int32_t n = 1;; ++n) {
    int32_t got = 0;
    if (C_parts_gtlibdt(n, n, &got, reinterpret_cast<unsigned char*>(&rec)) != 0 || got < 1) break;
    if (std::memcmp(rec.name, name, 8) == 0) {
      found = rec;
      break;
    }
  }
  seen.emplace_back(key, found);
  return found;
}

int32_t be32(const unsigned char* p) {
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

}  // namespace kq::parts::lists

using namespace kq::parts::lists;

KQ_EXPORT char* kq_parts_page_line(int32_t k) {
  if (k < 0 || k >= kPageLines) return nullptr;
  return reinterpret_cast<char*>(PARTSC3.b + kLineAt + kLineBytes * static_cast<std::size_t>(k));
}

KQ_EXPORT PartsItem* kq_parts_page_item(int32_t k) {
  if (k < 0 || k >= kPageLines) return nullptr;
  return reinterpret_cast<PartsItem*>(PARTSC3.b + kItemAt + kItemBytes * static_cast<std::size_t>(k));
}

KQ_EXPORT int32_t C_parts_treecnst(int32_t level, int32_t kind, int32_t flags, PartsPartId id, PartsRefIndex reference,
                                   char* text) {
  if (text == nullptr) return 0;
  const std::string s = tree_line(level, kind, flags, id, reference);
  std::memset(text, 0, s.size() + 1);
  std::memcpy(text, s.data(), s.size());
  return static_cast<int32_t>(s.size());
}

void kq_parts_lists_forget() {
  g_tree = TreePage{};
  g_map = LineMap{};
}

int64_t kq_parts_lists_walked() {
  const int64_t n = g_walked;
  g_walked = 0;
  return n;
}

namespace {

// The part element placing the header of a chain record, when it is a valid part.
bool record_part(int32_t model, const PartsAreaRecord& r, int32_t element[2], int32_t* kind) {
  const int32_t header[2] = {model, r.pos};
  element[0] = model;
  element[1] = C_meqry_getpaptr(header);
  return element[1] != 0 && C_parts_ckpakind(element, kind) == kOk;
}

void model_line(int32_t model, const PartsAreaRecord& r, const int32_t element[2], int32_t kind, int32_t slot) {
  PartsPartId id{};
  C_parts_gtpartid(3, element, &id);
  PartsRefIndex ref{};
  if (kind == kReference) C_parts_gtrefidx(element, &ref);
  std::string line = tree_line(r.level, kind, r.flags & 1, id, ref);
  if (kind != kReference) {
    PartsLibrary lib = library_record2();
    if (kind == kGlobal || kind == kGlobalParametric) {
      PartsLibrary found{};
      if (C_parts_srlibdt(element, reinterpret_cast<unsigned char*>(&found)) == 0) lib = found;
    }
    PartsDescription desc{};
    if (C_parts_gtdesc(1, element, &desc) == kOk) {
      char laid_out[256];
      C_parts_descdata(&lib, &desc, laid_out);
      append_columns(line, lib, laid_out);
    }
  }
  (void)model;
  set_line(slot, line);
  PartsItem& item = *kq_parts_page_item(slot);
  item.position = element[1];
  item.level = r.level;
  item.kind = kind;
  item.id = id;
}

}  // namespace

namespace {

// Walks on from the cursor, passing up to `skip` valid records; gives the number passed.
int32_t skip_valid(int32_t model, int32_t* cursor, int32_t skip) {
  int32_t passed = 0;
  while (passed < skip && *cursor != 0) {
    const PartsAreaRecord* r = kq_parts_rec(*cursor);
    if (r == nullptr || r->pos == 0) {
      *cursor = 0;
      break;
    }
    ++g_walked;
    int32_t e[2], kind = 0;
    if (record_part(model, *r, e, &kind)) ++passed;
    *cursor = kq_parts_rec(r->next) != nullptr ? r->next : 0;
  }
  return passed;
}

// Fills page lines from `n` + 1 on while the page (with its look-ahead) is not full;
// gives the number of lines and leaves the cursor after the last record consumed.
int32_t fill_tree(int32_t model, int32_t* cursor, int32_t n, int32_t p, int32_t* last_record) {
  while (n < p + 1 && *cursor != 0) {
    const PartsAreaRecord* r = kq_parts_rec(*cursor);
    if (r == nullptr || r->pos == 0) {
      *cursor = 0;
      break;
    }
    ++g_walked;
    int32_t e[2], kind = 0;
    const int32_t here = *cursor;
    *cursor = kq_parts_rec(r->next) != nullptr ? r->next : 0;
    if (!record_part(model, *r, e, &kind)) continue;
    ++n;
    model_line(model, *r, e, kind, n);
    *last_record = here;
  }
  return n;
}

}  // namespace

KQ_EXPORT int32_t C_parts_getmdtre(int32_t model, int32_t first, int32_t last, int32_t* count) {
  if (count == nullptr) return kBadArgument;
  *count = 0;
  clear_page();
  if (!valid_page(first, last)) return kOk;
  const int32_t p = page_size(first, last);
  const int32_t head = C_parts_gethead(0);
  int32_t served_n = 0;  // N when the last page is served
  int32_t cursor = 0, n = 0, consumed = 0, last_record = 0;
  // The fast path: the previous page's look-ahead line becomes line 1 and the walk goes
  // on from where it stopped, when nothing of chain 0 moved in between (the records at
  // the head, the look-ahead line and the cursor still hold what they held).
  const PartsAreaRecord* c = kq_parts_rec(g_tree.cursor);
  const PartsAreaRecord* l = kq_parts_rec(g_tree.last);
  const bool fast = model == g_tree.model && first > 1 && first == g_tree.consumed && head != 0 &&
                    head == g_tree.head && l != nullptr && l->pos == g_tree.last_pos &&
                    l->level == g_tree.last_level &&
                    (g_tree.cursor == 0 ||
                     (c != nullptr && c->pos == g_tree.cursor_pos && c->level == g_tree.cursor_level));
  if (fast) {
    set_line(1, g_tree.line);
    *kq_parts_page_item(1) = g_tree.item;
    cursor = g_tree.cursor;
    last_record = g_tree.last;
    n = fill_tree(model, &cursor, 1, p, &last_record);
    consumed = first - 1 + n;
  } else {
    for (int pass = 0; pass < 2; ++pass) {
      cursor = head;
      const int32_t passed = skip_valid(model, &cursor, first - 1);
      n = passed == first - 1 ? fill_tree(model, &cursor, 0, p, &last_record) : 0;
      if (n > 0 || pass == 1) {
        consumed = passed + n;
        break;
      }
      // The chain ended before line first: serve the last page of its N lines.
      if (passed == 0) break;
      served_n = passed;
      first = last_page_first(served_n, p);
      last = first + p - 1;
      clear_page();
    }
  }
  g_filled = n;
  *count = served_n != 0 ? -served_n : n;
  if (n == 0) {
    g_tree = TreePage{};
    *count = 0;
    return kOk;
  }
  g_tree.model = model;
  g_tree.head = head;
  g_tree.consumed = consumed;
  g_tree.last = last_record;
  const PartsAreaRecord* lr = kq_parts_rec(last_record);
  g_tree.last_pos = lr != nullptr ? lr->pos : 0;
  g_tree.last_level = lr != nullptr ? lr->level : 0;
  g_tree.cursor = cursor;
  const PartsAreaRecord* cr = kq_parts_rec(cursor);
  g_tree.cursor_pos = cr != nullptr ? cr->pos : 0;
  g_tree.cursor_level = cr != nullptr ? cr->level : 0;
  g_tree.line = kq_parts_page_line(n);
  g_tree.item = *kq_parts_page_item(n);
  return kOk;
}

int32_t C_parts_getaptre(int32_t handle, int32_t first, int32_t last, int32_t* count) {
  if (count == nullptr) return kBadArgument;
  *count = 0;
  clear_page();
  unsigned char rec[KQ_PARTS2_ITEM];
  if (SYS_file_seek(handle, 0, 0) != 0) return kWorkFileRead;
  const int32_t got = SYS_file_read(handle, rec, KQ_PARTS2_ITEM);
  if (got < 0) return kWorkFileRead;
  if (got < KQ_PARTS2_ITEM) return kWorkFileRead;  // no whole record 0: not a work file
  int32_t total = 0;
  std::memcpy(&total, rec, 4);
  if (total < 1 || !valid_page(first, last)) return kOk;
  const int32_t p = page_size(first, last);
  int32_t served_n = 0;
  if (first > total) {
    served_n = total;
    first = last_page_first(total, p);
  }
  // Records beyond 2^31 bytes cannot be reached through the handle's offsets.
  const int64_t offset = static_cast<int64_t>(first) * KQ_PARTS2_ITEM;
  if (offset > INT32_MAX || SYS_file_seek(handle, static_cast<int32_t>(offset), 0) != 0) return kWorkFileRead;
  std::vector<std::pair<std::string, PartsLibrary>> seen;
  int32_t n = 0;
  while (n < p + 1 && first + n <= total) {
    if (SYS_file_read(handle, rec, KQ_PARTS2_ITEM) != KQ_PARTS2_ITEM) break;  // a short read ends the page
    ++n;
    PartsItem& item = *kq_parts_page_item(n);
    std::memcpy(&item, rec, KQ_PARTS2_ITEM);
    if (item.kind == kReference) {
      item.reference.group_length = be32(rec + 40 + 52);
      item.reference.user_length = be32(rec + 40 + 56);
      item.reference.group_length = std::clamp<int32_t>(item.reference.group_length, 0, 4);
      item.reference.user_length = std::clamp<int32_t>(item.reference.user_length, 0, 6);
    }
    item.id.number_length = std::clamp<int32_t>(item.id.number_length, 0, 16);
    item.id.sub_length = std::clamp<int32_t>(item.id.sub_length, 0, 4);
    PartsRefIndex ref{};
    if (item.kind == kReference) ref = item.reference;
    std::string line = tree_line(item.level, item.kind, 0, item.id, ref);
    if (item.kind != kReference) {
      const PartsLibrary lib = item.kind == kGlobal || item.kind == kGlobalParametric
                                   ? library_named(item.library, seen)
                                   : library_record2();
      append_columns(line, lib, item.description);
    }
    set_line(n, line);
  }
  g_filled = n;
  *count = served_n != 0 ? -served_n : n;
  return kOk;
}

namespace {

// Reads catalogue positions from..from+9 into the batch; found the number; the
// catalogue's status (60 unreachable).
int32_t read_batch(const PartsLibrary& lib, const char* info, int32_t from, unsigned char* batch, int32_t* found) {
  char blanks[20];
  std::memset(blanks, ' ', sizeof blanks);
  return C_par_gfndpid(info, lib.name, "", lib.group, lib.user, from, from + KQ_PAR_BATCH - 1, ' ', blanks, found,
                       batch);
}

// The drawing id of a catalogue record (40 bytes).
void catalogue_drawing(const unsigned char* rec, char out[40]) {
  std::memset(out, 0, 40);
  const unsigned char* key = rec + 12;
  if (key[0] == 0xE7) std::memcpy(out, key + 20, 20);
  else std::memcpy(out, key, 40);
}

bool kept(const unsigned char* rec) {
  char id[40];
  catalogue_drawing(rec, id);
  return NLS_code_sbcschk(0, reinterpret_cast<const unsigned char*>(id)) != 0;
}

}  // namespace

int32_t C_parts_getgltre(int32_t volume, PartsLibrary library, int32_t first, int32_t last, int32_t* count) {
  if (count == nullptr) return kBadArgument;
  *count = 0;
  clear_page();
  char info[35] = {}, path[70] = {};
  if (int32_t v = C_parts_dwghtvol(0x10001, volume, info, path)) return v;
  if (C_parts_ckdwgprv(0, volume, 0, 0) != kOk) return kPrivilege;
  if (!valid_page(first, last)) return kOk;
  const int32_t p = page_size(first, last);
  const std::string name(library.name, 8);
  int32_t total = -1;
  if (first > 1) {
    int32_t n = 0;
    const int32_t r = C_par_gqrypcnt(info, library.name, "", library.group, library.user, &n);
    if (r == KQ_PAR_UNREACHABLE) return kCall2100;
    total = r == 0 ? n : 0;
  }
  // Lines are numbered by the entries kept, not by catalogue positions, so that a line
  // read again alone names the same part: the map of kept lines grows as pages are read
  // and is begun again when the library or its count changed.
  if (g_map.library != name || (total >= 0 && g_map.total >= 0 && total != g_map.total)) {
    g_map = LineMap{};
    g_map.library = name;
  }
  if (total >= 0) g_map.total = total;
  unsigned char batch[KQ_PAR_BATCH * KQ_PAR_CATALOGUE];
  // Scans the catalogue until line `want` is mapped or the catalogue ends; false when
  // the library became unreachable.
  auto map_to = [&](int32_t want) {
    while (static_cast<int32_t>(g_map.kept.size()) < want && !g_map.complete) {
      int32_t found = 0;
      const int32_t r = read_batch(library, info, g_map.scanned + 1, batch, &found);
      if (r == KQ_PAR_UNREACHABLE) return false;
      if (r != 0 || found <= 0) {
        g_map.complete = true;
        break;
      }
      for (int32_t i = 0; i < found; ++i)
        if (kept(batch + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i)))
          g_map.kept.push_back(g_map.scanned + i + 1);
      g_map.scanned += found;
      if (found < KQ_PAR_BATCH) g_map.complete = true;
    }
    return true;
  };
  if (!map_to(first)) return kCall2100;
  int32_t served_n = 0;
  const int32_t lines = static_cast<int32_t>(g_map.kept.size());
  if (first > lines) {
    if (lines == 0) return kOk;
    served_n = lines;
    first = last_page_first(lines, p);
  }
  if (!map_to(first + p)) return kCall2100;
  int32_t n = 0;
  int32_t line_no = first;
  while (n < p + 1 && line_no <= static_cast<int32_t>(g_map.kept.size())) {
    // The run of catalogue positions from this line on, in batches of ten.
    int32_t found = 0;
    const int32_t from = g_map.kept[static_cast<std::size_t>(line_no) - 1];
    const int32_t r = read_batch(library, info, from, batch, &found);
    if (r == KQ_PAR_UNREACHABLE) return kCall2100;
    if (r != 0 || found <= 0) break;
    for (int32_t i = 0; i < found && n < p + 1; ++i) {
      const unsigned char* rec = batch + KQ_PAR_CATALOGUE * static_cast<std::size_t>(i);
      if (!kept(rec)) continue;
      ++n;
      ++line_no;
      PartsItem& item = *kq_parts_page_item(n);
      item.position = 0;
      item.level = 1;
      item.kind = be32(rec);
      std::memcpy(item.id.number, rec + 52, 16);
      std::memcpy(item.id.sub, rec + 68, 4);
      item.id.number_length = 16;
      item.id.sub_length = 4;
      std::memcpy(item.description, rec + 72, 256);
      catalogue_drawing(rec, item.drawing);
      std::memcpy(item.library, library.name, 8);
      std::string line = tree_line(1, item.kind, 0, item.id, PartsRefIndex{});
      append_columns(line, library, item.description);
      set_line(n, line);
    }
    if (found < KQ_PAR_BATCH) break;
  }
  g_filled = n;
  *count = served_n != 0 ? -served_n : n;
  return kOk;
}

int32_t C_parts_getlibs(int32_t first, int32_t last, int32_t* count) {
  if (count == nullptr) return kBadArgument;
  *count = 0;
  clear_page();
  if (!valid_page(first, last)) return kOk;
  const int32_t p = page_size(first, last);
  int32_t served_n = 0;
  if (first > 1) {
    int32_t total = 0;
    if (C_parts_gtlibcnt(&total) != 0) total = 0;
    if (first > total && total > 0) {
      served_n = total;
      first = last_page_first(total, p);
    }
  }
  char info[35] = {}, path[70] = {};
  const bool reachable = C_parts_dwghtvol(0x10001, PARTSLIB.b[kPartsLibVolume], info, path) == kOk;
  std::vector<unsigned char> records(784 * static_cast<std::size_t>(p + 1));
  int32_t got = 0;
  if (C_parts_gtlibdt(first, first + p, &got, records.data()) != 0) got = 0;
  int32_t n = 0;
  for (int32_t i = 0; i < got && n < p + 1; ++i) {
    const auto* lib = reinterpret_cast<const PartsLibrary*>(records.data() + 784 * static_cast<std::size_t>(i));
    char text[41] = {};
    std::memcpy(text, reinterpret_cast<const char*>(lib) + 8, 40);
    char line[128];
    if (reachable) {
      int32_t parts = 0;
      if (C_par_gqrypcnt(info, lib->name, "", lib->group, lib->user, &parts) != 0) parts = 0;
      std::snprintf(line, sizeof line, "%-8.8s  %10d  %-.40s", lib->name, parts, text);
    } else {
      std::snprintf(line, sizeof line, "%-8.8s          **  %-.40s", lib->name, text);
    }
    ++n;
    set_line(n, line);
    std::memcpy(kq_parts_page_item(n)->library, lib->name, 8);
  }
  g_filled = n;
  *count = served_n != 0 ? -served_n : n;
  return kOk;
}

int32_t C_parts_getview(int32_t first, int32_t last, int32_t* count) {
  if (count == nullptr) return kBadArgument;
  *count = 0;
  clear_page();
  int32_t total = 0;
  if (C_cel_gtavcnt(&total) != 0 || total < 1 || !valid_page(first, last)) return kOk;
  const int32_t p = page_size(first, last);
  int32_t served_n = 0;
  if (first > total) {
    served_n = total;
    first = last_page_first(total, p);
  }
  int32_t n = 0;
  for (int32_t v = first; v <= first + p && v <= total; ++v) {
    int32_t rec[8] = {}, st = 0;
    if (C_cel_gtavinf(0, v, rec, &st) != 0) break;
    const int32_t view[2] = {MD.current, rec[0]};
    char name[8] = {};
    int32_t length = 0;
    if (C_meqry_vuid(2, view, name, &length) != 0) length = 0;
    const std::size_t used =
        kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(name), static_cast<std::size_t>(std::clamp(length, 0, 2)), 2);
    std::string line = "    ";
    line.append(name, used);
    line.append(4 - used, ' ');
    ++n;
    set_line(n, line);
    PartsItem& item = *kq_parts_page_item(n);
    item.position = rec[0];
    std::memcpy(item.library, name, used);
  }
  g_filled = n;
  *count = served_n != 0 ? -served_n : n;
  return kOk;
}

KQ_EXPORT int32_t C_parts_getitems(int32_t kind, int32_t model, int32_t handle, int32_t volume, const char* group,
                                   const char* user, PartsLibrary library, int32_t first, int32_t last,
                                   int32_t* count) {
  if (count == nullptr) return kBadArgument;
  *count = 0;
  int32_t r = kOk;
  const int32_t family = kind & ~0xFFFF, variant = kind & 0xFFFF;
  if (family == 0x10000) {
    if (variant == 0x02) r = C_parts_getaptre(handle, first, last, count);
    else if (variant == 0x04)
      r = C_parts_gtwinrec() == 0 ? C_parts_getgltre(volume, library, first, last, count)
                                  : C_parts_getaptre(handle, first, last, count);
    // The model tree in its modes: active part, bill-of-materials table, export, associate.
    else if (variant == 0x01 || variant == 0x08 || variant == 0x10 || variant == 0x20)
      r = C_parts_getmdtre(model, first, last, count);
  } else if (family == 0x20000) {
    r = C_parts_getdwid(volume, group, user, first, last, count);
  } else if (family == 0x100000) {
    r = C_parts_getlibs(first, last, count);
  } else if (family == 0x400000) {
    r = C_parts_getview(first, last, count);
  }
  if (r != kOk) *count = 0;
  return r;
}
