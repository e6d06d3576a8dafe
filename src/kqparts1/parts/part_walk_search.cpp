// KQPARTS1: the reference-part walk and the searches of parts by description.
//
//   C_parts_nextrp    the top reference parts of the current model, walk by walk
//   C_parts_gtsamede / srhparts  parts by description; the search window's hits
// pair they report is the first one a pairwise search in header order would meet.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_nav.h"
#include "kq/kqut.h"
#include "kq/md_slot.h"
#include "src/kqparts1/parts/part_struct_internal.h"

using namespace kq::parts;
using namespace kq::parts::detail;

namespace {

// ---- reference-part walk state ----
struct WalkState {
  Ptr cur_view, cur_detail, cur_parts, first_view, first_detail, first_parts, container;
};
constexpr int32_t kWalkLevels = 6;
WalkState g_walk;
WalkState g_walk_stack[kWalkLevels];
int32_t g_nest_count = 0;

}  // namespace

// ---------------------------------------------------------------------------------
// Reference-part walk.

KQ_EXPORT int32_t kq_parts_nextrp_depth() { return g_nest_count; }

KQ_EXPORT int32_t C_parts_nextrp(int32_t* view_phase, int32_t* detail_phase, int32_t* header_phase,
                                 const int32_t* previous, int32_t* next, int32_t* owner) {
  put(next, Ptr());
  put(owner, Ptr());
  if (view_phase == nullptr || detail_phase == nullptr || header_phase == nullptr || next == nullptr)
    return kBadArgument;
  const bool fresh = previous == nullptr || previous[1] == 0;
  if (fresh && g_nest_count >= kWalkLevels) return kTooDeep;  // a seventh walk: refused, nothing changed
  if (!fresh && g_nest_count == 0) return kBadArgument;        // no walk in progress
  ClassSave classes;
  C_mgoper_sttrvs(6, 0, 0, 0, 0, 0, 0, 0, 0);
  WalkState& w = g_walk;
  auto activate = [&](const Ptr& c) {
    w.container = c;
    C_mgoper_activd(1, c.ep());
    C_meqry_stnexte(c.ep());
  };
  Ptr prev;
  if (fresh) {
    g_walk_stack[g_nest_count++] = w;
    w = WalkState{};
    *view_phase = 1;
    *detail_phase = *header_phase = 0;
    Ptr none;
    if (C_meqry_nextv(none.ep(), w.first_view.ep()) == 0 && w.first_view.p() != 0) {
      w.cur_view = w.first_view;
      activate(w.first_view);
    } else {
      *view_phase = 0;
      *detail_phase = 1;
      w.container = Ptr();
    }
  } else {
    prev = Ptr(previous[0], previous[1]);
    if (w.container.p() != 0) C_meqry_stnexte(w.container.ep());
  }
  for (;;) {
    Ptr e;
    if (w.container.p() != 0 && C_mgqry_nexte(prev.ep(), e.ep()) == 0 && e.p() != 0) {
      if (C_parts_cktoprp(e.ep()) == 1) {
        put(next, e);
        put(owner, owner_of(e.ep()));
        return kOk;
      }
      prev = e;
      continue;
    }
    prev = Ptr();
    if (*view_phase) {
      Ptr v;
      if (C_meqry_nextv(w.cur_view.ep(), v.ep()) == 0 && v.p() != 0 && !(v == w.first_view)) {
        w.cur_view = v;
        activate(v);
        continue;
      }
      *view_phase = 0;
      *detail_phase = 1;
      w.cur_detail = Ptr();
      w.container = Ptr();
      continue;
    }
    if (*detail_phase) {
      Ptr d;
      if (C_meqry_nextd(w.cur_detail.ep(), d.ep()) == 0 && d.p() != 0 && !(d == w.first_detail)) {
        if (w.first_detail.p() == 0) w.first_detail = d;
        w.cur_detail = d;
        activate(d);
        continue;
      }
      *detail_phase = 0;
      *header_phase = 1;
      w.cur_parts = Ptr();
      w.container = Ptr();
      continue;
    }
    if (*header_phase) {
      Ptr h;
      bool found = false;
      while (C_meqry_nextp(w.cur_parts.ep(), h.ep(), nullptr) == 0 && h.p() != 0 && !(h == w.first_parts)) {
        if (w.first_parts.p() == 0) w.first_parts = h;
        w.cur_parts = h;
        int32_t k = 0;
        C_parts_ckphkind(h.ep(), &k);
        if (k == kReference) continue;
        found = true;
        break;
      }
      if (found) {
        activate(h);
        continue;
      }
      *header_phase = 0;
    }
    // The walk is over: the walk it interrupted gets its cursors back.
    w = g_walk_stack[--g_nest_count];
    return kOk;
  }
}

namespace {

// The text of field k of a description over `length` characters from its start
// (start and length bounded to the 256-character pool); empty when out of range.
std::string field_text(const PartsDescription& d, int32_t start, int32_t length) {
  if (start < 1 || start > 256 || length <= 0) return std::string();
  length = std::min(length, 256 - start + 1);
  return std::string(d.text + start - 1, static_cast<size_t>(length));
}

}  // namespace

namespace {

// Whether description d matches every searched field of the description search
// record: the searched text over its length at the part's field start (the searched
// field's start when the part has no such field), and the field id when it has one.
bool description_matches(const PartsDescription& search, const PartsDescription& d) {
  const int32_t fields = std::clamp<int32_t>(search.count, 0, 20);
  const int32_t own = std::clamp<int32_t>(d.count, 0, 20);
  for (int32_t k = 0; k < fields; ++k) {
    const PartsDescEntry& s = search.entry[k];
    if (s.length <= 0) continue;
    const int32_t start = k < own ? d.entry[k].start : s.start;
    if (s.start < 1 || s.start > 256 || start < 1 || start > 256) return false;
    const int32_t len = std::min<int32_t>({s.length, 256 - s.start + 1, 256 - start + 1});
    if (field_text(search, s.start, len) != field_text(d, start, len)) return false;
    if (k < own && d.entry[k].field != s.field) return false;
  }
  return true;
}

}  // namespace

KQ_EXPORT int32_t C_parts_gtsamede(int32_t /*ignored*/, int32_t n, const PartsDescription* search,
                                   int32_t* part_element) {
  put(part_element, Ptr());
  if (n < 1 || search == nullptr) return kBadArgument;
  int32_t hits = 0;
  for (const Ptr& h : headers_in_walk_order()) {
    Ptr pe = element_of(h.ep());
    PartsDescription d{};
    if (!valid(pe.ep()) || C_parts_gtdesc(1, pe.ep(), &d) != kOk) continue;
    if (description_matches(*search, d) && ++hits == n) {
      put(part_element, pe);
      return kOk;
    }
  }
  return kNoHit;
}

// ---------------------------------------------------------------------------------
// Search of the search window.

namespace {

// The description search record of the search window's field slots, laid out by the
// fields of library record 2; false when no slot holds a text.
bool description_search(const PartsSearchRecord& r, PartsDescription* out) {
  PartsLibrary lib;
  std::memcpy(&lib, PARTSLIB.b + kPartsLibRecord2, sizeof lib);
  std::memset(out, 0, sizeof *out);
  std::memset(out->text, ' ', sizeof out->text);
  const int32_t fields = std::clamp<int32_t>(lib.count, 0, 20);
  out->count = static_cast<int16_t>(fields);
  bool any = false;
  for (int32_t k = 0; k < fields; ++k) {
    const PartsLibField& f = lib.field[k];
    PartsDescEntry& e = out->entry[k];
    e.field = f.field;
    const int32_t length = static_cast<int32_t>(strnlen(r.field[k], 256));
    if (length == 0) continue;
    any = true;
    if (f.start < 1 || f.start > 256) {  // a field outside the pool: a search no part matches
      e.start = 0;
      e.length = static_cast<int16_t>(length);
      continue;
    }
    // the text is copied into the pool only as far as the pool reaches
    e.start = static_cast<int16_t>(f.start);
    const int32_t used = std::min<int32_t>(length, 256 - f.start + 1);
    std::memcpy(out->text + f.start - 1, r.field[k], static_cast<size_t>(used));
    e.length = static_cast<int16_t>(used);
  }
  return any;
}

// The part id of the search key (at most 21 characters: a 16-character number, or
// the number, the separator and at most 4 characters); false when it cannot be read.
bool key_id(const char* key, PartsPartId* id) {
  char text[24] = {};
  const size_t n = std::min<size_t>(strnlen(key, 257), 21);
  char sep = '.';
  C_parts_paglval(31, 8, &sep);
  const void* at = std::memchr(key, sep, n);
  if (at == nullptr) {
    std::memcpy(text, key, std::min<size_t>(n, 16));
  } else {
    const size_t i = static_cast<size_t>(static_cast<const char*>(at) - key);
    if (i > 16) return false;  // a number over 16 characters
    std::memcpy(text, key, std::min(n, i + 1 + 4));
  }
  return C_parts_divideid(3, text, id) == kOk;
}

bool in_current(const Ptr& pe) {
  int32_t here = 0;
  return C_parts_ckpcurvd(pe.ep(), &here) == kOk && here == 1;
}

}  // namespace

KQ_EXPORT int32_t C_parts_srhparts(int32_t direction, int32_t* hit, const PartsSearchRecord* record,
                                   int32_t* part_element) {
  if (hit == nullptr || record == nullptr || part_element == nullptr) return kBadArgument;
  const int32_t step = direction == 4 ? 1 : -1;
  const bool keyed = strnlen(record->key, 257) > 0;
  PartsDescription search;
  const bool described = description_search(*record, &search);
  int32_t n = *hit;
  Ptr found;
  if (keyed) {
    PartsPartId id{};
    if (!key_id(record->key, &id)) return kNoHit;
    for (;; n += step) {
      Ptr pe;
      if (n < 1 || C_parts_gtsameid(3, n, &id, nullptr, pe.ep()) != kOk) return kNoHit;
      if (!in_current(pe)) continue;
      if (described) {
        PartsDescription d{};
        if (C_parts_gtdesc(1, pe.ep(), &d) != kOk || !description_matches(search, d)) continue;
      }
      found = pe;
      break;
    }
  } else if (described) {
    for (;; n += step) {
      Ptr pe;
      if (n < 1 || C_parts_gtsamede(0, n, &search, pe.ep()) != kOk) return kNoHit;
      if (in_current(pe)) {
        found = pe;
        break;
      }
    }
  } else {
    // By ordinal: the n-th header of the walk, a part that is not a reference part.
    const std::vector<Ptr> headers = headers_in_walk_order();
    for (;; n += step) {
      if (n < 1 || n > static_cast<int32_t>(headers.size())) return kNoHit;
      const Ptr& h = headers[static_cast<size_t>(n - 1)];
      int32_t k = 0;
      C_parts_ckphkind(h.ep(), &k);
      Ptr pe = element_of(h.ep());
      if (k != kReference && valid(pe.ep()) && in_current(pe)) {
        found = pe;
        break;
      }
    }
  }
  // The highlighting moves from the previous hit to the new one.
  Ptr previous(part_element[0], part_element[1]);
  if (previous.p() != 0 && valid(previous.ep()) && C_parts_chkshopa(previous.ep()) == 1)
    C_parts_brtparts(1, previous.ep());
  put(part_element, found);
  if (C_parts_chkshopa(found.ep()) == 1) C_parts_brtparts(2, found.ep());
  *hit = n;
  return kOk;
}
