// KQPARTS1: the search-field store, part counts and id-clash checks before export.
//
//   C_parts_srhfield  field texts of the search window, a list sorted by field number
//   C_parts_ckpexist / ckexstrp  part counts by kind
//   C_parts_cksameid  two local parts with equal ids (shared copies optionally allowed)
//   C_parts_chkgpid / cksamegp  a local part clashing with a global part
//   C_parts_cknestgp  a global part inside a local part of the same id
//
// The reference-part walk and the searches by description are in part_walk_search.cpp.
//
// The clash checks group the parts by id in one hash pass, so they cost the parts; the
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

namespace kq::parts::detail {

// The part headers of the current model in header-walk order.
std::vector<Ptr> headers_in_walk_order() {
  std::vector<Ptr> out;
  Ptr prev, cur, first;
  while (C_meqry_nextp(prev.ep(), cur.ep(), nullptr) == 0 && cur.p() != 0 && !(cur == first)) {
    if (first.p() == 0) first = cur;
    out.push_back(cur);
    prev = cur;
  }
  return out;
}

void put(int32_t* out, const Ptr& p) {
  if (out) {
    out[0] = p.m();
    out[1] = p.p();
  }
}

}  // namespace kq::parts::detail

namespace {

// ---- search-field store ----
struct FieldBlock {
  FieldBlock* prev;
  int32_t field;
  char text[256];
  FieldBlock* next;
};

FieldBlock* g_search_data = nullptr;

FieldBlock* new_block(int32_t field, const char* text) {
  auto* b = static_cast<FieldBlock*>(C_subcore_malloc(sizeof(FieldBlock)));
  if (b == nullptr) return nullptr;
  b->prev = b->next = nullptr;
  b->field = field;
  if (text) std::memcpy(b->text, text, 256);
  else std::memset(b->text, 0, 256);
  return b;
}

// ---- model selection of the counts and clash checks ----
// The model made current (and active) for a check, the previous ones put back.
class ModelSelect {
 public:
  explicit ModelSelect(int32_t model) : current_(MD.current), active_(MD.active) {
    ok_ = model == 0 || (C_mltmi_micrnt(model) == 0 && MD.current == model);
    if (ok_ && model != 0) C_mltmi_miactv(model);
  }
  ~ModelSelect() {
    if (current_ != 0) C_mltmi_micrnt(current_);
    if (active_ != 0) C_mltmi_miactv(active_);
  }
  bool ok() const { return ok_; }
  ModelSelect(const ModelSelect&) = delete;
  ModelSelect& operator=(const ModelSelect&) = delete;

 private:
  int32_t current_, active_;
  bool ok_ = false;
};

// The part elements of the parts a check looks at: the model's (header order), or the
// sub-group's (walk order) when model is 0.
std::vector<Ptr> parts_of(int32_t model) {
  std::vector<Ptr> out;
  if (model != 0) {
    for (const Ptr& h : headers_in_walk_order()) {
      Ptr pe = element_of(h.ep());
      if (valid(pe.ep())) out.push_back(pe);
    }
    return out;
  }
  Ptr prev, e;
  while (C_group_sbnxttmp(prev.ep(), e.ep()) == 0 && e.p() != 0) {
    prev = e;
    if (gt(e.ep()) == kPartElementType) out.push_back(e);
  }
  return out;
}

std::string id_key(int32_t mask, const PartsPartId& id) {
  std::string k;
  if (mask & 1) k.append(id.number, 16);
  k.push_back('|');
  if (mask & 2) k.append(id.sub, 4);
  return k;
}

// The shared set of a header (its first parent of type 3011), position 0 for none.
int32_t shared_set(const Ptr& header) {
  Ptr set;
  if (C_mgqry_getstptr(header.ep()) == 0) return 0;
  if (C_mgqry_getpar(header.ep(), 1, 1, set.ep()) != 0 || gt(set.ep()) != kGtModelSet) return 0;
  return set.p();
}

bool local_kind(int32_t k) { return k == kLocal || k == kLocalParametric; }
bool global_kind(int32_t k) { return k == kGlobal || k == kGlobalParametric; }

}  // namespace

// ---------------------------------------------------------------------------------

KQ_EXPORT int32_t C_parts_srhfield(int32_t op, int32_t field, char* text) {
  if ((op != 1 && op != 2) || text == nullptr) return kBadArgument;
  if (g_search_data == nullptr) {
    g_search_data = new_block(0, nullptr);
    if (g_search_data == nullptr) return kSystem;
  }
  FieldBlock* b = g_search_data;
  while (b->field < field && b->next != nullptr) b = b->next;
  if (b->field == field) {
    if (op == 1) std::memcpy(b->text, text, 256);
    else std::memcpy(text, b->text, 256);
    return kOk;
  }
  if (op == 2) {
    std::memset(text, 0, 256);
    return kOk;
  }
  FieldBlock* n = new_block(field, text);
  if (n == nullptr) return kSystem;
  if (b->field < field) {  // the end of the list
    n->prev = b;
    b->next = n;
  } else {  // before b
    n->prev = b->prev;
    n->next = b;
    if (b->prev) b->prev->next = n;
    else g_search_data = n;
    b->prev = n;
  }
  return kOk;
}

KQ_EXPORT int32_t kq_parts_srhfield_list(int32_t* out, int32_t capacity) {
  int32_t n = 0;
  for (FieldBlock* b = g_search_data; b != nullptr; b = b->next, ++n)
    if (out && n < capacity) out[n] = b->field;
  return n;
}

void kq_parts_srhfield_forget() {
  while (g_search_data != nullptr) {
    FieldBlock* next = g_search_data->next;
    std::free(g_search_data);
    g_search_data = next;
  }
}

KQ_EXPORT int32_t C_parts_ckpexist(int32_t model, int32_t* local, int32_t* global, int32_t* local_par,
                                   int32_t* global_par, int32_t* reference, int32_t* any) {
  int32_t* outs[] = {local, global, local_par, global_par, reference, any};
  for (int32_t* o : outs)
    if (o) *o = 0;
  ModelSelect select(model);
  if (model == 0 || !select.ok()) return kNotSelectable;
  TraversalSave traversal(model);
  int32_t n[5] = {0, 0, 0, 0, 0};
  if (!local && !global && !local_par && !global_par && !reference) {
    // Only "any part" asked (the menus' state probe before every prompt): the walk
    // ends at the first part header of a known kind.
    if (any == nullptr) return kOk;
    Ptr prev, cur, first;
    while (C_meqry_nextp(prev.ep(), cur.ep(), nullptr) == 0 && cur.p() != 0 && !(cur == first)) {
      if (first.p() == 0) first = cur;
      int32_t k = 0;
      C_parts_ckphkind(cur.ep(), &k);
      if (k == kLocal || k == kGlobal || k == kLocalParametric || k == kGlobalParametric || k == kReference) {
        *any = 1;
        return kOk;
      }
      prev = cur;
    }
    return kOk;
  }
  for (const Ptr& h : headers_in_walk_order()) {
    int32_t k = 0;
    C_parts_ckphkind(h.ep(), &k);
    switch (k) {
      case kLocal: ++n[0]; break;
      case kGlobal: ++n[1]; break;
      case kLocalParametric: ++n[2]; break;
      case kGlobalParametric: ++n[3]; break;
      case kReference: ++n[4]; break;
      default: break;
    }
  }
  for (int32_t i = 0; i < 5; ++i)
    if (outs[i]) *outs[i] = n[i];
  if (any) *any = (n[0] + n[1] + n[2] + n[3] + n[4]) > 0 ? 1 : 0;
  return kOk;
}

KQ_EXPORT int32_t C_parts_ckexstrp() {
  for (const Ptr& h : headers_in_walk_order()) {
    int32_t k = 0;
    C_parts_ckphkind(h.ep(), &k);
    if (k == kReference) return 1;
  }
  return 0;
}

KQ_EXPORT int32_t C_parts_cksameid(int32_t mask, int32_t shared, int32_t model, int32_t* found, PartsPartId* id,
                                   int32_t* first, int32_t* second) {
  if (found) *found = 0;
  put(first, Ptr());
  put(second, Ptr());
  if ((mask & 3) == 0) return kBadArgument;
  ModelSelect select(model);
  if (!select.ok()) return kNotSelectable;
  // The model's part headers (or the sub-group's parts); each part is then read once,
  // its part element and id together, so a large model is not gone through twice.
  std::vector<Ptr> headers, parts;
  {
    std::unique_ptr<TraversalSave> traversal;
    if (model != 0) traversal = std::make_unique<TraversalSave>(model);
    if (model != 0) headers = headers_in_walk_order();
    else parts = parts_of(0);
  }
  // The local parts with a non-blank id, with their key and shared set. The key holds
  // the id fields the mask compares (the others zero), so equal keys are equal ids.
  struct Cand {
    char key[20];
    int32_t order, set;
    Ptr pe;
    PartsPartId id;
  };
  std::vector<Cand> c;
  const size_t listed = model != 0 ? headers.size() : parts.size();
  c.reserve(listed);
  for (size_t k = 0, i = 0; k < listed; ++k) {
    const Ptr pe = model != 0 ? element_of(headers[k].ep()) : parts[k];
    if (model != 0 && !valid(pe.ep())) continue;
    const size_t at = i++;  // the part's place in header order
    if (C_parts_ckpaclas(pe.ep()) != 1) continue;
    PartsPartId pid{};
    if (C_parts_gtpartid(mask & 3, pe.ep(), &pid) != kOk || C_parts_spaceid(mask & 3, pid) == 1) continue;
    const int32_t set = shared == 1 ? shared_set(header_of(pe.ep())) : 0;
    // A part in no set is alone in its own.
    Cand cand{};
    if (mask & 1) std::memcpy(cand.key, pid.number, 16);
    if (mask & 2) std::memcpy(cand.key + 16, pid.sub, 4);
    cand.order = static_cast<int32_t>(at);
    cand.set = set != 0 ? set : -1 - static_cast<int32_t>(at);
    cand.pe = pe;
    cand.id = pid;
    c.push_back(cand);
  }
  // The parts grouped by key, each group in header order (one hash lookup a part, so
  // the check costs the parts). In a group the first pair a pairwise search meets is
  // its first part with the first later part of another set; when every later part
  // shares the first one's set, all of them share it and the group has no pair.
  std::unordered_map<std::string_view, size_t> group_of;
  group_of.reserve(c.size());
  std::vector<int32_t> first_other;  // per group: the first part of another set, -1 none
  std::vector<size_t> group_first;
  for (size_t k = 0; k < c.size(); ++k) {
    const auto [it, made] = group_of.try_emplace(std::string_view(c[k].key, sizeof c[k].key), group_first.size());
    if (made) {
      group_first.push_back(k);
      first_other.push_back(-1);
    } else if (first_other[it->second] < 0 && c[k].set != c[group_first[it->second]].set) {
      first_other[it->second] = static_cast<int32_t>(k);
    }
  }
  int32_t best_i = -1, best_j = -1;
  for (size_t g = 0; g < group_first.size(); ++g) {
    if (first_other[g] < 0) continue;
    const auto i = static_cast<int32_t>(group_first[g]);
    if (best_i < 0 || c[static_cast<size_t>(i)].order < c[static_cast<size_t>(best_i)].order) {
      best_i = i;
      best_j = first_other[g];
    }
  }
  if (best_i < 0) return kOk;
  if (found) *found = 1;
  if (id) *id = c[static_cast<size_t>(best_i)].id;
  put(first, c[static_cast<size_t>(best_i)].pe);
  put(second, c[static_cast<size_t>(best_j)].pe);
  return kOk;
}

namespace {

// The clash of one local part with one global part under the mask (the local part's
// id and description already read).
bool clashes(int32_t mask, const PartsPartId& lid, const PartsDescription& ldesc, const Ptr& global,
             const char* library) {
  if (mask & 3) {
    PartsPartId gid{};
    if (C_parts_gtpartid(mask & 3, global.ep(), &gid) != kOk || C_parts_sameid(mask & 3, lid, gid) != 1)
      return false;
  }
  if (mask & 64) {
    PartsDescription gd{};
    if (C_parts_gtdesc(1, global.ep(), &gd) != kOk) std::memset(gd.text, ' ', sizeof gd.text);
    if (std::memcmp(gd.text, ldesc.text, sizeof gd.text) == 0) return false;
  }
  if (mask & 32) {
    char name[8];
    if (library == nullptr || C_parts_gtlibnam(global.ep(), name) != kOk || std::memcmp(name, library, 8) != 0)
      return false;
  }
  return true;
}

bool read_local(int32_t mask, const int32_t* local, PartsPartId* lid, PartsDescription* ld) {
  if ((mask & 3) && C_parts_gtpartid(mask & 3, local, lid) != kOk) return false;
  if (mask & 64) {
    const int32_t rc = C_parts_gtdesc(1, local, ld);
    if (rc == kNoDescription) std::memset(ld->text, ' ', sizeof ld->text);
    else if (rc != kOk) return false;
  }
  return true;
}

}  // namespace

KQ_EXPORT int32_t C_parts_chkgpid(int32_t model, int32_t mask, const int32_t* local, const char* library,
                                  int32_t* clashing) {
  put(clashing, Ptr());
  if (local == nullptr || !valid(local)) return 0;
  (void)model;
  PartsPartId lid{};
  PartsDescription ld{};
  if (!read_local(mask, local, &lid, &ld)) return 0;
  Ptr self(local[0], local[1]);
  for (const Ptr& h : headers_in_walk_order()) {
    if (h.m() != local[0]) continue;
    Ptr pe = element_of(h.ep());
    if (pe == self || !global_kind(kind_of_element(pe.ep()))) continue;
    if (clashes(mask, lid, ld, pe, library)) {
      put(clashing, pe);
      return 1;
    }
  }
  return 0;
}

KQ_EXPORT int32_t C_parts_cksamegp(int32_t mask, int32_t model, const char* library, int32_t* found,
                                   PartsPartId* id, int32_t* local, int32_t* clashing) {
  if (found) *found = 0;
  put(local, Ptr());
  put(clashing, Ptr());
  ModelSelect select(model);
  if (!select.ok()) return kNotSelectable;
  std::vector<Ptr> parts;
  {
    std::unique_ptr<TraversalSave> traversal;
    if (model != 0) traversal = std::make_unique<TraversalSave>(model);
    parts = parts_of(model);
  }
  // The model's global parts by id key, in header order.
  std::unordered_map<std::string, std::vector<Ptr>> globals;
  for (const Ptr& h : headers_in_walk_order()) {
    Ptr pe = element_of(h.ep());
    if (!global_kind(kind_of_element(pe.ep()))) continue;
    PartsPartId gid{};
    if ((mask & 3) && C_parts_gtpartid(mask & 3, pe.ep(), &gid) != kOk) continue;
    globals[id_key(mask, gid)].push_back(pe);
  }
  for (const Ptr& pe : parts) {
    if (!local_kind(kind_of_element(pe.ep()))) continue;
    PartsPartId lid{};
    PartsDescription ld{};
    if (!read_local(mask, pe.ep(), &lid, &ld)) continue;
    auto it = globals.find(id_key(mask, lid));
    if (it == globals.end()) continue;
    for (const Ptr& g : it->second) {
      if (!clashes(mask, lid, ld, g, library)) continue;
      if (found) *found = 1;
      if (id) C_parts_gtpartid(mask & 3 ? mask & 3 : 3, pe.ep(), id);
      put(local, pe);
      put(clashing, g);
      return kOk;
    }
  }
  return kOk;
}

KQ_EXPORT int32_t C_parts_cknestgp(int32_t mask, int32_t model, const char* library, int32_t* found, PartsPartId* id,
                                   int32_t* global, int32_t* local) {
  if (found) *found = 0;
  put(global, Ptr());
  put(local, Ptr());
  ModelSelect select(model);
  if (!select.ok()) return kNotSelectable;
  std::vector<Ptr> parts;
  {
    std::unique_ptr<TraversalSave> traversal;
    if (model != 0) traversal = std::make_unique<TraversalSave>(model);
    parts = parts_of(model);
  }
  const int32_t idmask = mask & 3;
  for (const Ptr& g : parts) {
    if (!global_kind(kind_of_element(g.ep()))) continue;
    PartsPartId gid{};
    if (idmask && C_parts_gtpartid(idmask, g.ep(), &gid) != kOk) continue;
    if (mask & 32) {
      char name[8];
      if (library == nullptr || C_parts_gtlibnam(g.ep(), name) != kOk || std::memcmp(name, library, 8) != 0) continue;
    }
    // The enclosing parts, nearest first.
    Ptr pe = g;
    for (int32_t guard = 0; guard <= 4 * kMaxNestLevel; ++guard) {
      Ptr up = owner_of(pe.ep());
      if (gt(up.ep()) != kPartHeaderType) break;
      pe = element_of(up.ep());
      if (!local_kind(kind_of_element(pe.ep()))) continue;
      if (model == 0 && C_group_sbinqtmp(pe.ep()) != 1) break;
      PartsPartId lid{};
      if (idmask && (C_parts_gtpartid(idmask, pe.ep(), &lid) != kOk || C_parts_sameid(idmask, gid, lid) != 1))
        continue;
      if (found) *found = 1;
      if (id) C_parts_gtpartid(3, g.ep(), id);
      put(global, g);
      put(local, pe);
      return kOk;
    }
  }
  return kOk;
}
