// KQPARTS1: window records, the window catalogue and registry, the window parameter
// store, the extension mode and the placement of a window's frame.
//
//   PARTS_POP_get_winfo        the record of a window kind word
//   PARTS_POP_init_param_*     the sixteen record makers, one per window
//   PARTS_POP_check_map, save_winfo, update_winfo, is_winfo, set_map   the registry
//   PARTS_POP_set_winparam, get_winparam   the three window parameters
//   PARTS_POP_is_extend        the extension mode
//   PARTS_POP_get_position     a frame position for a position code 0-19
//
// The parts function shows sixteen pop-up windows, designed in the pop-up layer and
// addressed there by number. For each it keeps one window record: number, default
// rectangle, title, flags and handlers. A record is made from the catalogue the first
// time its window is asked for and registered; it stays unmapped until the
// administrator has displayed the window, and an unmapped record asked for again is
// made anew (so a window whose creation failed starts from the catalogue). The
// registry is a PARTS_POP_LIST of record copies in order of first making; it lives as
// long as the library. The extension mode comes from the environment variable
// PARTS_POP_EXTEND (exact names only) and, once set, never returns to 0.
#include <cstdlib>
#include <cstring>

#include "kq/blocks.h"
#include "kq/handle.h"
#include "platform/dialogue/popup.h"
#include "src/kqparts1/pop/pop_window.h"

namespace {

struct Registry {
  PARTS_POP_LIST* head = nullptr;
  int32_t winstart = 0;
  int32_t param[3] = {0, 0, 0};
  int32_t extend = 0;
  PARTS_POP_KIND kinds[128] = {};
};

Registry& reg() {
  static Registry r;
  return r;
}

PARTS_POP_WINFO* payload(PARTS_POP_LIST* n) { return static_cast<PARTS_POP_WINFO*>(n->payload); }

PARTS_POP_LIST* find(int32_t id) {
  for (PARTS_POP_LIST* n = reg().head; n != nullptr; n = n->next)
    if (payload(n)->id == id) return n;
  return nullptr;
}

int32_t no_handler(int32_t* signal, PARTS_POP_WINFO, PARTS_POP_REQUEST*) {
  *signal = kSigNotSupported;
  return 0;
}

// One row of the catalogue.
struct Entry {
  int32_t id;
  int32_t x, y, w, h;
  int32_t rows, columns;
  unsigned char* title_block;  // the 24-character title field, or null
  int32_t title_offset;
  const char* default_title;
};

const Entry kCatalogue[] = {
    {65, 400, 200, 520, 570, 10, 60, PARTSLIB.b, 24, "LIBRARY-LIST"},
    {66, 300, 250, 500, 350, 0, 0, PARTSCOM.b, 140, ""},
    {67, 400, 400, 600, 400, 10, 60, PARTSCOM.b, 96, "TREE"},
    {68, 400, 400, 500, 500, 0, 0, PARTSCOM.b, 184, ""},
    {69, 300, 350, 500, 500, 10, 60, PARTSCOM.b, 96, "TREE"},
    {70, 400, 400, 500, 520, 0, 0, PARTSCOM.b, 184, ""},
    {71, 300, 300, 800, 600, 30, 80, PARTSCOM.b, 228, "DRAWING"},
    {72, 400, 300, 480, 320, 10, 60, PARTSCOM.b, 272, "VIEW-LIST"},
    {73, 400, 300, 800, 660, 30, 80, PARTSCOM.b, 228, "DRAWING"},
    {74, 400, 300, 800, 660, 30, 80, PARTSCOM.b, 228, "DRAWING"},
    {75, 600, 600, 320, 260, 0, 0, PARTSCOM.b, 308, "SORT"},
    {100, 300, 300, 600, 560, 10, 0, TABLE.b, 460, "BOM"},
    {101, 300, 300, 400, 380, 0, 0, TABLE.b, 576, "LIST-OUT"},
    {102, 300, 300, 400, 300, 0, 0, TABLE.b, 504, "FORMAT-LIST"},
    {103, 300, 300, 480, 360, 0, 0, TABLE.b, 548, "FORMAT-INFORMATION"},
    {127, 100, 100, 180, 450, 0, 0, HIDDEN.b, 32, "HD-STYLE"},
};

const Entry& entry(int32_t id) {
  for (const Entry& e : kCatalogue)
    if (e.id == id) return e;
  return kCatalogue[0];
}

int32_t word_at(const unsigned char* block, int32_t offset) {
  int32_t v;
  std::memcpy(&v, block + offset, 4);
  return v;
}

// The library records of PARTSLIB: 1 at byte 56, 2 at byte 840; field count at 60.
unsigned char* library_record(int32_t n) { return PARTSLIB.b + (n == 1 ? 56 : 840); }
int32_t field_count(const unsigned char* record) { return word_at(record, 60); }
bool count_valid(int32_t n) { return n >= 1 && n <= 20; }

// Rows of the description and search windows: the block's value when it lies in 10..50.
int32_t form_rows(int32_t offset, int32_t* status) {
  int32_t v = word_at(PARTSCOM.b, offset);
  if (v >= 10 && v <= 50) {
    *status = kSigOk;
    return v;
  }
  return 30;
}

// A position code of a block, when it lies in 0..19.
int32_t block_position(const unsigned char* block, int32_t offset) {
  int32_t v = word_at(block, offset);
  return v >= 0 && v <= 19 ? v : 0;
}

constexpr int32_t kOptionMask = 0xE, kModeMask = 0xF0, kColumnsMask = static_cast<int32_t>(0xFF000000u);

// Step 2 of every maker: a new record from the catalogue, registered.
void new_record(PARTS_POP_WINFO* rec, int32_t* status, int32_t id, int32_t mode, int32_t options, int32_t rows,
                int32_t columns, int32_t position) {
  const Entry& e = entry(id);
  *rec = PARTS_POP_WINFO{};
  rec->id = id;
  rec->x = e.x;
  rec->y = e.y;
  rec->w = e.w;
  rec->h = e.h;
  rec->flags = (position & 0xFF) << 8 | (options & kOptionMask) | (mode & 0xF) << 4 | (rows & 0xFF) << 16 |
               static_cast<int32_t>(static_cast<uint32_t>(columns & 0xFF) << 24);
  if (position != 0) *status = kSigOk;
  const char* field = e.title_block != nullptr ? reinterpret_cast<const char*>(e.title_block + e.title_offset) : "";
  if (field[0] != '\0') {
    std::memcpy(rec->title, field, 24);
    rec->title[24] = '\0';
    *status = kSigOk;
  } else {
    std::strncpy(rec->title, e.default_title, 24);
  }
  PARTS_POP_KIND k = PARTS_POP_kind_handlers(id);
  rec->create = k.create;
  rec->notify = k.notify;
}

void save_new(PARTS_POP_WINFO* rec, int32_t* status) {
  int32_t st = 0;
  PARTS_POP_save_winfo(&st, rec);
  if (st != kSigOk) *status = st;
}

// The common maker: a mapped record is returned as registered; otherwise a new one.
void plain_maker(PARTS_POP_WINFO* rec, int32_t* status, int32_t id, int32_t mode, int32_t options) {
  int32_t st = 0;
  if (PARTS_POP_check_map(&st, id, rec) == 1) {
    *status = kSigOk;
    return;
  }
  *status = kSigNewRecord;
  const Entry& e = entry(id);
  new_record(rec, status, id, mode, options, e.rows, e.columns, reg().param[0]);
  save_new(rec, status);
}

// The common maker with a refresh of a mapped record's option bits (mask) and mode.
void refreshing_maker(PARTS_POP_WINFO* rec, int32_t* status, int32_t id, int32_t mode, int32_t options,
                      int32_t option_mask) {
  int32_t st = 0;
  if (PARTS_POP_check_map(&st, id, rec) == 1) {
    rec->flags = (rec->flags & ~(option_mask | kModeMask)) | (options & option_mask) | (mode & 0xF) << 4;
    PARTS_POP_update_winfo(&st, rec);
    *status = kSigOk;
    return;
  }
  plain_maker(rec, status, id, mode, options);
}

// Description and search windows: rows from the block, the field count from a
// library record; a mapped record is refreshed and loses its mapped bit.
void form_maker(PARTS_POP_WINFO* rec, int32_t* status, int32_t id, int32_t mode, int32_t library, int32_t columns,
                int32_t options, int32_t rows_offset, int32_t refreshed_options) {
  unsigned char* data = library_record(library);
  int32_t st = 0;
  if (PARTS_POP_check_map(&st, id, rec) == 1) {
    rec->flags &= ~(kMapped | kModeMask | kColumnsMask | refreshed_options);
    rec->flags |= (mode & 0xF) << 4 | static_cast<int32_t>(static_cast<uint32_t>(columns & 0xFF) << 24) |
                  (options & refreshed_options);
    rec->data = data;
    PARTS_POP_update_winfo(&st, rec);
    *status = kSigOk;
    return;
  }
  *status = kSigNewRecord;
  int32_t rows = form_rows(rows_offset, status);
  new_record(rec, status, id, mode, options, rows, columns, reg().param[0]);
  rec->data = data;
  save_new(rec, status);
}

int32_t search_columns(const unsigned char* record) {
  int32_t n = field_count(record);
  return count_valid(n) ? n + 1 : 1;
}

// Bill-of-materials windows: the position code from the store, else from the block.
void bom_maker(PARTS_POP_WINFO* rec, int32_t* status, int32_t id, const unsigned char* block, int32_t offset) {
  int32_t st = 0;
  if (PARTS_POP_check_map(&st, id, rec) == 1) {
    *status = kSigOk;
    return;
  }
  *status = kSigNewRecord;
  int32_t position = reg().param[0] != 0 ? reg().param[0] : block != nullptr ? block_position(block, offset) : 0;
  const Entry& e = entry(id);
  new_record(rec, status, id, 0, 0, e.rows, e.columns, position);
  save_new(rec, status);
}

void read_extension_mode() {
  const char* v = std::getenv("PARTS_POP_EXTEND");
  if (v == nullptr) return;
  if (std::strcmp(v, "PARTS_POP_EXTDEBUG") == 0) reg().extend = 1;
  else if (std::strcmp(v, "PARTS_POP_EXTSPEC") == 0) reg().extend = 2;
  else if (std::strcmp(v, "PARTS_POP_EXTDEMO") == 0) reg().extend = 3;
}

}  // namespace

// ---- handlers of each kind ----

PARTS_POP_KIND PARTS_POP_kind_handlers(int32_t id) {
  PARTS_POP_KIND k{no_handler, no_handler, nullptr};
  if (id >= 0 && id < 128) {
    const PARTS_POP_KIND& installed = reg().kinds[id];
    const PARTS_POP_KIND set = installed.create != nullptr || installed.notify != nullptr ? installed
                                                                                       : PARTS_POP_builtin_kind(id);
    if (set.create != nullptr) k.create = set.create;
    if (set.notify != nullptr) k.notify = set.notify;
    k.cleanup = set.cleanup;
  }
  return k;
}

void PARTS_POP_install_handlers(int32_t id, PARTS_POP_KIND kind) {
  if (id >= 0 && id < 128) reg().kinds[id] = kind;
}

void PARTS_POP_reset_windows() {
  Registry& r = reg();
  int32_t st = 0;
  if (r.head != nullptr) PARTS_POP_clear_list(&st, r.head);
  r.head = nullptr;
  r.winstart = 0;
  r.param[0] = r.param[1] = r.param[2] = 0;
  r.extend = 0;
  for (PARTS_POP_KIND& k : r.kinds) k = PARTS_POP_KIND{};
}

// ---- the registry ----

int32_t PARTS_POP_check_map(int32_t* status, int32_t id, PARTS_POP_WINFO* record) {
  PARTS_POP_LIST* n = find(id);
  if (n == nullptr) {
    *status = kSigNotFound;
    return 0;
  }
  if ((payload(n)->flags & kMapped) != 0) {
    *record = *payload(n);
    *status = kSigOk;
    return 1;
  }
  int32_t st = 0, position = 0;
  PARTS_POP_LIST* rest = PARTS_POP_delete_list(&st, &position, n);
  if (position == 1) reg().head = nullptr;
  else if (position == 2) reg().head = rest;
  *status = kSigOther;
  return 0;
}

void PARTS_POP_save_winfo(int32_t* status, const PARTS_POP_WINFO* record) {
  PARTS_POP_LIST* n = PARTS_POP_append_list(status, reg().head, record, sizeof *record);
  if (n != nullptr && reg().head == nullptr) reg().head = n;
  if (n != nullptr) reg().winstart = 1;
}

void PARTS_POP_update_winfo(int32_t* status, const PARTS_POP_WINFO* record) {
  PARTS_POP_LIST* n = find(record->id);
  if (n == nullptr) {
    *status = kSigNotFound;
    return;
  }
  *payload(n) = *record;
  *status = kSigOk;
}

void PARTS_POP_is_winfo(PARTS_POP_WINFO* record, int32_t* status, int32_t id) {
  PARTS_POP_LIST* n = find(id);
  if (n == nullptr) {
    *record = PARTS_POP_WINFO{};
    *status = kSigNotFound;
    return;
  }
  *record = *payload(n);
  *status = kSigOk;
}

void PARTS_POP_set_map(int32_t* status, int32_t id) {
  PARTS_POP_LIST* n = find(id);
  if (n == nullptr) {
    *status = kSigNotFound;
    return;
  }
  payload(n)->flags |= kMapped;
  *status = kSigOk;
}

int32_t PARTS_POP_registry_size() {
  int32_t n = 0;
  for (PARTS_POP_LIST* p = reg().head; p != nullptr; p = p->next) ++n;
  return n;
}

// ---- parameters, extension mode, placement ----

void PARTS_POP_set_winparam(int32_t position, int32_t size1, int32_t size2) {
  reg().param[0] = position >= 0 && position <= 19 ? position : 0;
  reg().param[1] = size1 >= 1 ? size1 : 0;
  reg().param[2] = size2 >= 1 ? size2 : 0;
}

void PARTS_POP_get_winparam(int32_t* three) {
  for (int i = 0; i < 3; ++i) three[i] = reg().param[i];
}

int32_t PARTS_POP_is_extend() { return reg().extend; }

void PARTS_POP_get_position(int32_t code, int32_t width, int32_t height, int32_t* x, int32_t* y) {
  int32_t X0 = 0, Y0 = 0, W = 0, H = 0;
  if (code >= 1 && code <= 9) {
    int32_t rect[4] = {0, 0, 0, 0};
    DLM_pop_GetObjectSize(0, 0, rect);
    X0 = rect[0];
    Y0 = rect[1];
    W = rect[2];
    H = rect[3];
  } else {
    DLM_ulib_QryDisplaySize(&W, &H);
  }
  const int32_t c = code >= 10 && code <= 19 ? code - 10 : code;
  switch (c) {
    case 0: {
      int32_t cx = 0, cy = 0;
      DLM_ulib_qrycrpos(&cx, &cy);
      *x = cx + width > W ? W - width : cx;
      *y = cy + height > H ? H - height : cy;
      return;
    }
    case 1: *x = X0; *y = Y0; return;
    case 2: *x = X0; *y = Y0 + H / 2 - height / 2; return;
    case 3: *x = X0; *y = Y0 + H - height; return;
    case 4: *x = X0 + W / 2 - width / 2; *y = Y0 + H - height; return;
    case 5: *x = X0 + W - width; *y = Y0 + H - height; return;
    case 6: *x = X0 + W - width; *y = Y0 + H / 2 - height / 2; return;
    case 7: *x = X0 + W - width; *y = Y0; return;
    case 8: *x = X0 + W / 2 - width / 2; *y = Y0; return;
    default: *x = X0 + W / 2 - width / 2; *y = Y0 + H / 2 - height / 2; return;
  }
}

// ---- the record makers ----

void PARTS_POP_init_param_lib(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) { plain_maker(r, s, 65, mode, 0); }

void PARTS_POP_init_param_desc(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) {
  const int32_t library = mode == 1 ? 1 : 2;
  const int32_t count = field_count(library_record(library));
  if (!count_valid(count)) {
    *r = PARTS_POP_WINFO{};
    r->id = 66;
    *s = kSigNoArray;
    return;
  }
  int32_t options = library == 2 ? 0x2 : 0;
  if (word_at(PARTSCOM.b, 136) != 0) options |= 0x4;
  form_maker(r, s, 66, mode, library, count, options, 132, 0x2);
}

void PARTS_POP_init_param_tree(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) {
  const int32_t options = 0x2 | (mode == 4 ? 0x4 : 0) | (mode == 5 ? 0x8 : 0);
  refreshing_maker(r, s, 67, mode, options, kOptionMask);
}

void PARTS_POP_init_param_srch(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) {
  const int32_t options = word_at(PARTSCOM.b, 180) != 0 ? 0x2 : 0;
  form_maker(r, s, 68, mode, 2, search_columns(library_record(2)), options, 176, 0);
}

void PARTS_POP_init_param_treeimp(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) {
  refreshing_maker(r, s, 69, mode, 0, 0);
}

void PARTS_POP_init_param_srchimp(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) {
  const int32_t library = mode == 1 ? 1 : 2;
  const int32_t options = word_at(PARTSCOM.b, 180) != 0 ? 0x2 : 0;
  form_maker(r, s, 70, mode, library, search_columns(library_record(library)), options, 176, 0);
}

void PARTS_POP_init_param_draw(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) { refreshing_maker(r, s, 71, mode, 0, 0); }
void PARTS_POP_init_param_view(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) { plain_maker(r, s, 72, mode, 0); }
void PARTS_POP_init_param_drawful(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) { plain_maker(r, s, 73, mode, 0); }
void PARTS_POP_init_param_drawpd(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) { plain_maker(r, s, 74, mode, 0xE); }
void PARTS_POP_init_param_sort(PARTS_POP_WINFO* r, int32_t* s, int32_t mode) { plain_maker(r, s, 75, mode, 0); }

void PARTS_POP_init_param_bom(PARTS_POP_WINFO* r, int32_t* s, int32_t) {
  int32_t st = 0;
  if (PARTS_POP_check_map(&st, 100, r) == 1) {
    // Bits 2-3 follow the table mode of the table record TABLE word 1 names.
    const auto* table = static_cast<const int32_t*>(kq_handle_get(static_cast<uint32_t>(TABLE.w[1])));
    const int32_t mode = table != nullptr ? table[14] : 0;
    r->flags = (r->flags & ~0xC) | (mode == 1 ? 0x4 : mode == 2 ? 0x8 : 0);
    PARTS_POP_update_winfo(&st, r);
    *s = kSigOk;
    return;
  }
  bom_maker(r, s, 100, TABLE.b, 448);
  if (*s == kSigOk || *s == kSigNewRecord) TABLE.w[150] = TABLE.w[151] = 1;
}

void PARTS_POP_init_param_bomout(PARTS_POP_WINFO* r, int32_t* s, int32_t) { bom_maker(r, s, 101, TABLE.b, 572); }
void PARTS_POP_init_param_bomform(PARTS_POP_WINFO* r, int32_t* s, int32_t) { bom_maker(r, s, 102, TABLE.b, 492); }
void PARTS_POP_init_param_bominfo(PARTS_POP_WINFO* r, int32_t* s, int32_t) { bom_maker(r, s, 103, TABLE.b, 536); }
void PARTS_POP_init_param_hdstyle(PARTS_POP_WINFO* r, int32_t* s, int32_t) { bom_maker(r, s, 127, nullptr, 0); }

// ---- the catalogue of window kind words ----

namespace {

struct Variant {
  int32_t bit;  // 0: any variant
  PARTS_POP_MAKER maker;
  int32_t mode;
};
struct Family {
  int32_t bit;
  Variant variants[8];
};

const Family kFamilies[] = {
    {0x10000,
     {{0x10, PARTS_POP_init_param_tree, 4},
      {0x01, PARTS_POP_init_param_tree, 0},
      {0x20, PARTS_POP_init_param_tree, 5},
      {0x08, PARTS_POP_init_param_tree, 3},
      {0x02, PARTS_POP_init_param_treeimp, 1},
      {0x04, PARTS_POP_init_param_treeimp, 2}}},
    {0x40000,
     {{0x01, PARTS_POP_init_param_draw, 0},
      {0x02, PARTS_POP_init_param_draw, 1},
      {0x04, PARTS_POP_init_param_draw, 2},
      {0x08, PARTS_POP_init_param_drawful, 3}}},
    {0x20000, {}},
    {0x80000, {{0x01, PARTS_POP_init_param_desc, 0}, {0x04, PARTS_POP_init_param_desc, 1}}},
    {0x100000, {{0x01, PARTS_POP_init_param_lib, 0}, {0x04, PARTS_POP_init_param_lib, 1}}},
    {0x200000,
     {{0x01, PARTS_POP_init_param_srch, 0},
      {0x02, PARTS_POP_init_param_srchimp, 2},
      {0x04, PARTS_POP_init_param_srchimp, 1},
      {0x10, PARTS_POP_init_param_srch, 3},
      {0x20, PARTS_POP_init_param_srch, 4},
      {0x08, PARTS_POP_init_param_srch, 5}}},
    {0x400000, {{0, PARTS_POP_init_param_view, 0}}},
    {0x800000, {{0x02, PARTS_POP_init_param_drawpd, 1}, {0x04, PARTS_POP_init_param_drawpd, 2}}},
    {0x1000000, {{0, PARTS_POP_init_param_sort, 0}}},
    {0x2000000,
     {{0x01, PARTS_POP_init_param_bom, 0},
      {0x02, PARTS_POP_init_param_bomform, 0},
      {0x04, PARTS_POP_init_param_bominfo, 0},
      {0x08, PARTS_POP_init_param_bomout, 0}}},
    {0x4000000, {{0x01, PARTS_POP_init_param_hdstyle, 0}}},
};

}  // namespace

void PARTS_POP_get_winfo(PARTS_POP_WINFO* record, int32_t* status, int32_t kind) {
  read_extension_mode();
  *record = PARTS_POP_WINFO{};
  for (const Family& f : kFamilies) {
    if ((kind & f.bit) == 0) continue;
    if (f.bit == 0x20000) {
      *status = kSigNotSupported;
      return;
    }
    for (const Variant& v : f.variants) {
      if (v.maker == nullptr) break;
      if (v.bit == 0 || (kind & v.bit) != 0) {
        v.maker(record, status, v.mode);
        return;
      }
    }
    *status = kSigNoParameter;
    return;
  }
  *status = kSigNoParameter;
}
