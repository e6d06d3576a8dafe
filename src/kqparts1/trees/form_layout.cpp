// KQPARTS1: the key rows of the description and search windows and their layouts.
//
//   PARTS_POP_copy_rows / delete_attribfld   rows 1..n-1 made from row 0, deleted
//   PARTS_POP_layout_desc_style1/2/3         rows in one, two or three columns
//   PARTS_POP_layout_desc / srch / srchimp   the window's other objects around them
//   PARTS_POP_layout_window                  style, frame placement, list applied
//   PARTS_POP_check_allspace                 blank field test and trailing cut
//
// A form window's definition holds one row: a title (object 2) and a key-in field
// (object 4 in windows 66 and 70, 5 in window 68). Row k >= 1 is a copy, its key-in
// field at 99 + k and its title at 199 + k. The row pitch is the title's height + 5
// and the column step the key-in width + the title width + 20. A layout is a list of
// (object, x, y, w, h) entries relative to the window, applied after the frame is
// placed. The search windows' objects below or beside the rows are placed from
// their home x, the x the definition gives them, taken at the window's first layout.
#include <algorithm>
#include <cstring>

#include "platform/dialogue/popup.h"
#include "src/kqparts1/trees/trees.h"

namespace {

struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

bool get_rect(int32_t window, int32_t object, Rect* r) {
  int32_t v[4] = {};
  if (DLM_pop_GetObjectSize(window, object, v) != 0) return false;
  *r = Rect{v[0], v[1], v[2], v[3]};
  return true;
}

int32_t row0_key(int32_t window) { return window == 68 ? 5 : 4; }
bool form_window(int32_t window) { return window == 66 || window == 68 || window == 70; }

// Appends one entry behind tail (the list starts at head).
bool add(PARTS_POP_LIST** head, PARTS_POP_LIST** tail, int32_t object, int32_t x, int32_t y, int32_t w, int32_t h) {
  const PARTS_POP_PLACE p{object, x, y, w, h};
  int32_t st = 0;
  PARTS_POP_LIST* node = PARTS_POP_append_list(&st, *tail, &p, sizeof p);
  if (node == nullptr) return false;
  if (*head == nullptr) *head = node;
  *tail = node;
  return true;
}

PARTS_POP_LIST* last_of(PARTS_POP_LIST* list) {
  while (list != nullptr && list->next != nullptr) list = list->next;
  return list;
}

void free_list(PARTS_POP_LIST* list) {
  int32_t st = 0;
  if (list != nullptr) PARTS_POP_clear_list(&st, list);
}

// The home x of the search windows' objects, kept for the process.
struct Homes {
  bool srch = false, srchimp = false;
  int32_t loggingtl = 0, logginglst = 0, resulttl = 0, resultfld = 0, activebtn = 0, applybtn = 0, cancelbtn = 0,
          helpbtn = 0;
  int32_t resultlsttl = 0, resultlst = 0;
};
Homes& homes() {
  static Homes h;
  return h;
}

// Rows in columns: counts[c] rows in column c, row 0 first in column 0.
PARTS_POP_LIST* layout_rows(int32_t* signal, int32_t window, int32_t n, int32_t columns, int32_t* width,
                            int32_t* height) {
  if (!form_window(window)) {
    *signal = 22;
    return nullptr;
  }
  n = std::clamp<int32_t>(n, 1, 21);
  Rect t, k;
  if (!get_rect(window, 2, &t) || !get_rect(window, row0_key(window), &k)) {
    *signal = kSigPopFailed;
    return nullptr;
  }
  const int32_t p = t.h + 5, s = k.w + t.w + 20;
  int32_t counts[3] = {n, 0, 0};
  if (columns == 2) {
    counts[0] = (n + 1) / 2;
    counts[1] = n - counts[0];
  } else if (columns == 3) {
    const int32_t q = n / 3, m = n % 3;
    counts[0] = m >= 1 ? q + 1 : q;
    counts[1] = m == 2 ? q + 1 : q;
    counts[2] = n - counts[0] - counts[1];
  }
  PARTS_POP_LIST *head = nullptr, *tail = nullptr;
  bool ok = true;
  if (n == 1) {
    ok = add(&head, &tail, 2, t.x, t.y, t.w, t.h) && add(&head, &tail, row0_key(window), k.x, k.y, k.w, k.h);
  }
  int32_t row = 0;
  for (int32_t c = 0; c < 3 && ok; ++c)
    for (int32_t r = 0; r < counts[c] && ok; ++r, ++row) {
      if (row == 0) continue;
      ok = add(&head, &tail, 199 + row, t.x + c * s, t.y + r * p, t.w, t.h) &&
           add(&head, &tail, 99 + row, k.x + c * s, k.y + r * p, k.w, k.h);
    }
  if (!ok) {
    free_list(head);
    *signal = kSigNoMemory;
    return nullptr;
  }
  const int32_t rows_bottom = t.y + (counts[0] - 1) * p + t.h + 5;
  const int32_t w = columns == 1 ? k.x + k.w + 20 : t.x + columns * s;
  int32_t out_w = w, out_h = rows_bottom + 30;
  PARTS_POP_LIST* done = nullptr;
  const bool single = columns == 1;
  switch (window) {
    case 66: done = PARTS_POP_layout_desc(signal, w, rows_bottom, n, &out_w, &out_h, head, single); break;
    case 68: done = PARTS_POP_layout_srch(signal, w, rows_bottom, n, &out_w, &out_h, head, single); break;
    default: done = PARTS_POP_layout_srchimp(signal, w, rows_bottom, n, &out_w, &out_h, head, single); break;
  }
  if (done == nullptr) {
    free_list(head);
    return nullptr;
  }
  *width = out_w;
  *height = out_h;
  *signal = kSigOk;
  return PARTS_POP_is_top_list(signal, done);
}

}  // namespace

PARTS_POP_LIST* PARTS_POP_layout_desc_style1(int32_t* signal, int32_t window, int32_t n, int32_t* width,
                                             int32_t* height) {
  return layout_rows(signal, window, n, 1, width, height);
}
PARTS_POP_LIST* PARTS_POP_layout_desc_style2(int32_t* signal, int32_t window, int32_t n, int32_t* width,
                                             int32_t* height) {
  return layout_rows(signal, window, n, 2, width, height);
}
PARTS_POP_LIST* PARTS_POP_layout_desc_style3(int32_t* signal, int32_t window, int32_t n, int32_t* width,
                                             int32_t* height) {
  return layout_rows(signal, window, n, 3, width, height);
}

// The list arrives with the rows; a null list stays null only on failure, so the
// window layouts start a list of their own when the rows gave none.
PARTS_POP_LIST* PARTS_POP_layout_desc(int32_t* signal, int32_t width, int32_t rows_bottom, int32_t /*n*/,
                                      int32_t* out_w, int32_t* out_h, PARTS_POP_LIST* list, bool /*single*/) {
  PARTS_POP_LIST *head = list, *tail = last_of(list);
  Rect r5;
  for (int32_t o : {10, 3, 11, 5}) {
    Rect r;
    if (!get_rect(66, o, &r)) {
      *signal = kSigPopFailed;
      return nullptr;
    }
    if (!add(&head, &tail, o, r.x, rows_bottom, r.w, r.h)) {
      *signal = kSigNoMemory;
      return nullptr;
    }
    if (o == 5) r5 = r;
  }
  *out_w = width;
  *out_h = rows_bottom + r5.h + 35;
  return head;
}

PARTS_POP_LIST* PARTS_POP_layout_srch(int32_t* signal, int32_t width, int32_t rows_bottom, int32_t n, int32_t* out_w,
                                      int32_t* out_h, PARTS_POP_LIST* list, bool single) {
  Homes& h = homes();
  Rect r[18];
  for (int32_t o : {4, 6, 7, 10, 11, 12, 13, 16, 17}) {
    if (!get_rect(68, o, &r[o])) {
      // The objects not yet listed keep their places; the rows are applied as laid.
      *out_w = width;
      *out_h = rows_bottom + 30;
      return list;
    }
  }
  if (!h.srch) {
    h.srch = true;
    h.loggingtl = r[10].x;
    h.logginglst = r[12].x;
    h.resulttl = r[11].x;
    h.resultfld = r[13].x;
    h.activebtn = r[17].x;
    h.applybtn = r[4].x;
    h.cancelbtn = r[16].x;
    h.helpbtn = r[6].x;
  }
  PARTS_POP_LIST *head = list, *tail = last_of(list);
  bool ok = true;
  auto put = [&](int32_t o, int32_t x, int32_t y) { ok = ok && add(&head, &tail, o, x, y, r[o].w, r[o].h); };
  if (single && n > 7) {
    const int32_t x = width;
    put(11, x, r[11].y);
    int32_t y = r[11].y + r[11].h + 5;
    int32_t y7 = y;
    for (int32_t o : {13, 10, 12, 7}) {
      put(o, x, y);
      if (o == 7) y7 = y;
      y += r[o].h + 5;
    }
    const int32_t w = width + r[7].w + 10;
    const int32_t yb = std::max(rows_bottom, y7 + 2 * r[7].h + 10);
    const int32_t x6 = w - r[6].w - 10;
    const int32_t x16 = x6 - 10 - r[16].w;
    const int32_t x17 = x16 - 10 - r[17].w;
    put(6, x6, yb);
    put(16, x16, yb);
    put(17, x17, yb);
    put(4, x17, yb);
    *out_w = w;
    *out_h = yb + r[4].h + 35;
  } else {
    int32_t w = width;
    put(10, h.loggingtl, rows_bottom);
    put(11, h.resulttl, rows_bottom);
    const int32_t y1 = rows_bottom + r[11].h + 5;
    put(12, h.logginglst, y1);
    put(13, h.resultfld, y1);
    w = std::max(w, h.resultfld + r[13].w + 20);
    const int32_t y2 = y1 + r[13].h + 5;
    put(17, h.activebtn, y2);
    put(4, h.applybtn, y2);
    const int32_t y3 = y2 + r[4].h + 5;
    put(16, h.cancelbtn, y3);
    put(6, h.helpbtn, y3 + r[16].h + 5);
    put(7, r[7].x, y1 + r[12].h + 5);
    *out_w = w;
    *out_h = (y1 + r[12].h + 5) + r[7].h + 35;
  }
  if (!ok) {
    *signal = kSigNoMemory;
    return nullptr;
  }
  return head;
}

PARTS_POP_LIST* PARTS_POP_layout_srchimp(int32_t* signal, int32_t width, int32_t rows_bottom, int32_t n,
                                         int32_t* out_w, int32_t* out_h, PARTS_POP_LIST* list, bool single) {
  Homes& h = homes();
  Rect r[14];
  for (int32_t o : {5, 10, 11, 12, 13}) {
    if (!get_rect(70, o, &r[o])) {
      *out_w = width;
      *out_h = rows_bottom + 30;
      return list;
    }
  }
  if (!h.srchimp) {
    h.srchimp = true;
    h.resultlsttl = r[10].x;
    h.resultlst = r[11].x;
  }
  PARTS_POP_LIST *head = list, *tail = last_of(list);
  bool ok = true;
  auto put = [&](int32_t o, int32_t x, int32_t y) { ok = ok && add(&head, &tail, o, x, y, r[o].w, r[o].h); };
  int32_t w = width, y = 0;
  if (single && n > 7) {
    put(10, width, r[10].y);
    const int32_t y11 = r[10].y + r[10].h + 5;
    put(11, width, y11);
    w = width + r[11].w + 10;
    y = std::max(y11 + r[11].h + 5, rows_bottom);
  } else {
    put(10, h.resultlsttl, rows_bottom);
    const int32_t y11 = rows_bottom + r[10].h;
    put(11, h.resultlst, y11);
    w = std::max(w, h.resultlst + r[11].w + 20);
    y = y11 + r[11].h + 5;
  }
  for (int32_t o : {12, 13, 5}) put(o, r[o].x, y);
  if (!ok) {
    *signal = kSigNoMemory;
    return nullptr;
  }
  *out_w = w;
  *out_h = y + r[5].h + 35;
  return head;
}

void PARTS_POP_forget_homes() { homes() = Homes{}; }

int32_t PARTS_POP_layout_style(bool multi, int32_t n) {
  if (!multi || n < 8) return 1;
  return n <= 14 ? 2 : 3;
}

int32_t PARTS_POP_layout_window(int32_t* signal, const PARTS_POP_WINFO& record, int32_t style) {
  const int32_t n = flag_columns(record.flags);
  int32_t w = 0, h = 0;
  PARTS_POP_LIST* list = style == 1   ? PARTS_POP_layout_desc_style1(signal, record.id, n, &w, &h)
                         : style == 2 ? PARTS_POP_layout_desc_style2(signal, record.id, n, &w, &h)
                                      : PARTS_POP_layout_desc_style3(signal, record.id, n, &w, &h);
  if (list == nullptr) return 0;
  int32_t x = 0, y = 0;
  PARTS_POP_get_position(flag_position(record.flags), w, h, &x, &y);
  bool ok = DLM_pop_SetObjectSize(record.id, 0, x, y, w, h) == 0;
  for (PARTS_POP_LIST* node = list; ok && node != nullptr; node = node->next) {
    PARTS_POP_PLACE p;
    std::memcpy(&p, node->payload, sizeof p);
    ok = DLM_pop_SetObjectSize(record.id, p.object, p.x, p.y, p.w, p.h) == 0;
  }
  free_list(list);
  if (!ok) {
    *signal = kSigPopFailed;
    return 0;
  }
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_copy_rows(int32_t* signal, int32_t window, int32_t key, int32_t n) {
  for (int32_t k = 1; k < n; ++k) {
    if (DLM_pop_CopyObject(window, key, 99 + k) != 0 || DLM_pop_CopyObject(window, 2, 199 + k) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
  }
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_delete_attribfld(int32_t* signal, int32_t window, int32_t count) {
  if (!form_window(window)) {
    *signal = 22;
    return 0;
  }
  for (int32_t k = 1; k <= count; ++k) {
    if (DLM_pop_DeleteObject(window, 99 + k) != 0 || DLM_pop_DeleteObject(window, 199 + k) != 0) {
      *signal = kSigPopFailed;
      return 0;
    }
  }
  *signal = kSigOk;
  return 1;
}

int32_t PARTS_POP_check_allspace(char* text, int32_t length) {
  if (text == nullptr || length <= 0) return 0x0FFFFFFF;
  const int32_t n = static_cast<int32_t>(strnlen(text, static_cast<std::size_t>(length)));
  int32_t last = -1;
  for (int32_t i = 0; i < n; ++i)
    if (text[i] != ' ') last = i;
  if (last < 0) return 0x0FFFFFFF;
  text[last + 1] = '\0';
  return 0;
}
