// KQPARTS1: the active part and part-edit mode.
//
//   C_parts_stactive   makes a local part below the current view or detail the active
//                      part (part-edit mode on, header numbers, information record)
//   C_parts_partact    finds or activates a part by the pending pick or a keyed id
//   C_parts_stpartmd / C_parts_rmpartmd   the model's current part and the parts-mode
//                      state together
//   C_parts_exitpmod   leaves part-edit mode with its clean-up
//   C_parts_reflectp   suspends and resumes the mode for the host
//   C_parts_colormd    the part-colour switch
//
// The suspended part is kept with its header and its part id: the host's loop runs in
// between, and a position the store gave to another element since would pass the
// pointer check. A kept pointer that no longer names that part is forgotten.
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_edit.h"
#include "kq/kqparts_mode.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/ssr.h"
#include "platform/dm/parts_libraries.h"
#include "platform/dm/startup.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

namespace {

using namespace kq::parts::cmd;

struct Container {
  int32_t type = 0;
  int32_t ptr[2] = {0, 0};
  bool view() const { return type == 3005; }
  bool valid() const { return ptr[1] != 0 && (type == 3005 || type == 3007); }
};

Container current_container() {
  Container c;
  int32_t a = 0, b = 0;
  C_meqry_getvdp(&c.type, c.ptr, &a, &b);
  return c;
}

// The information record of a view (8 words) or detail (16 words); zeros when none is
// kept yet.
void read_info(const Container& c, int32_t* record) {
  std::memset(record, 0, 16 * sizeof(int32_t));
  if (!c.valid()) return;
  int32_t st = 1;
  if (c.view()) C_cel_gtavinf(1, c.ptr[1], record, &st);
  else C_cel_gtdtinf(1, c.ptr[1], record, &st);
  if (st != 0) std::memset(record, 0, 16 * sizeof(int32_t));
}

void write_info(const Container& c, const int32_t* record) {
  if (!c.valid()) return;
  int32_t st = 1;
  if (c.view()) C_cel_adavinf(1, c.ptr[1], record, &st);
  else C_cel_addtinf(1, c.ptr[1], record, &st);
}

int32_t header_of(const int32_t* pe) { return pe[1] != 0 ? C_meqry_getpahdr(pe) : 0; }

// The headers of a nest walk (walk order, the start first).
std::vector<int32_t> nest_headers(const int32_t* start) {
  std::vector<int32_t> out;
  if (C_parts_gtnestpa(2, 0, start, 0) != 0) return out;
  for (int32_t h = C_parts_gethead(0); h != 0;) {
    const PartsAreaRecord* r = kq_parts_rec(h);
    if (r == nullptr || r->pos == 0) break;
    out.push_back(r->pos);
    h = r->next;
  }
  return out;
}

void number_headers(const Container& c, const int32_t* header) {
  if (c.valid())
    for (int32_t pos : nest_headers(c.ptr)) {
      const int32_t h[2] = {c.ptr[0], pos};
      if (C_mgqry_getgt(h) == 3410) C_parts_setphend(h, 0);
    }
  int32_t n = 0;
  for (int32_t pos : nest_headers(header)) {
    const int32_t h[2] = {header[0], pos};
    if (C_mgqry_getgt(h) == 3410) C_parts_setphend(h, ++n);
  }
}

void copy_curpos() { MODEL.w[27] = C_mgqry_getmcurp(MD.current); }

bool has_grid(int32_t* grid) { return C_meqry_grdptr(2, grid) == 0 && grid[1] != 0; }

// The walk position (from 1) of the new part's header in a member's nest, 0 none.
int32_t position_in(const int32_t* member, int32_t wanted) {
  const std::vector<int32_t> walk = nest_headers(member);
  for (size_t i = 0; i < walk.size(); ++i)
    if (walk[i] == wanted) return static_cast<int32_t>(i + 1);
  return 0;
}

// The shared check: with both parts shared, the new part met in another member of the
// old part's set at walk position n must have a header numbered n in the old part's
// own nest (13 otherwise). The member and n are given for the re-find.
int32_t ckrefshr(const int32_t* old_pe, const int32_t* new_pe, int32_t* member_pe, int32_t* n) {
  *n = 0;
  member_pe[0] = member_pe[1] = 0;
  if (C_parts_ckshared(old_pe) == 0 || C_parts_ckshared(new_pe) == 0) return 0;
  const int32_t old_h[2] = {old_pe[0], header_of(old_pe)};
  int32_t set[2] = {0, 0};
  if (C_mgqry_getpar(old_h, 1, 1, set) != 0 || set[1] == 0) return 0;
  const int32_t members = C_meqry_memcnt(set);
  const int32_t wanted = header_of(new_pe);
  for (int32_t i = 1; i <= members; ++i) {
    int32_t m[2] = {0, 0};
    if (C_meqry_getmem(set, 1, i, m) != 0 || m[1] == 0 || m[1] == old_h[1]) continue;
    const int32_t at = position_in(m, wanted);
    if (at == 0) continue;
    *n = at;
    member_pe[0] = m[0];
    member_pe[1] = C_meqry_getpaptr(m);
    return static_cast<int32_t>(nest_headers(old_h).size()) >= at ? 0 : 13;
  }
  return 0;
}

// After the content copy: the part element of the header at walk position n inside the
// member placed by member_pe.
void gtacshpa(const int32_t* member_pe, int32_t n, int32_t* new_pe) {
  if (n == 0 || !live_part_element(member_pe)) return;
  const int32_t h[2] = {member_pe[0], header_of(member_pe)};
  const std::vector<int32_t> walk = nest_headers(h);
  if (static_cast<size_t>(n) > walk.size()) return;
  const int32_t target[2] = {h[0], walk[static_cast<size_t>(n - 1)]};
  const int32_t pe = C_meqry_getpaptr(target);
  if (pe != 0) new_pe[1] = pe;
}

// The suspension of C_parts_reflectp.
int32_t exit_parts_mode = 0;
int32_t parts_ptr[2] = {0, 0};
int32_t parts_hdr = 0;
PartsPartId parts_id{};

void forget_suspension() {
  exit_parts_mode = 0;
  parts_ptr[0] = parts_ptr[1] = parts_hdr = 0;
  parts_id = PartsPartId{};
}

// The kept part is still the part that was suspended: a live part element placing the
// kept header and carrying the kept id.
bool kept_part_valid() {
  if (!live_part_element(parts_ptr) || header_of(parts_ptr) != parts_hdr) return false;
  PartsPartId id{};
  C_parts_gtpartid(3, parts_ptr, &id);
  return std::memcmp(&id, &parts_id, sizeof id) == 0;
}

}  // namespace

namespace kq::parts::cmd {

void reset_reflect_statics() { forget_suspension(); }

int32_t C_parts_stpartmd(const int32_t* part_element) {
  const int32_t h[2] = {part_element[0], header_of(part_element)};
  C_mgoper_setmcurp(h, part_element[0]);
  C_parts_stpartsm(1);
  return 0;
}

void C_parts_colormd(int32_t mode) {
  C_mltmi_mistrv(1);
  C_mltmi_mitrvs(3, 0, 1);
  C_mgoper_rsttrv(1);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
  const int32_t before = C_parts_gtpartcl();
  if (mode == 1 && before == 0) C_parts_stpartcl(1);
  if (mode == 2 && before == 1) C_parts_stpartcl(0);
  if (C_parts_gtpartcl() != before) SSR_ssr_ssr(1, 0, nullptr, nullptr);
  C_mltmi_mistrv(2);
  C_mgoper_rsttrv(2);
}

}  // namespace kq::parts::cmd

KQ_EXPORT int32_t C_parts_stactive(int32_t mode, int32_t* part_element) {
  if (part_element == nullptr) return 10;
  if (C_parts_ckpaclas(part_element) != 1) return 1;
  int32_t below = 0;
  if (const int32_t rc = C_parts_ckpcurvd(part_element, &below); rc != 0) return rc;
  if (below == 0) return 1;
  int32_t old[2] = {0, 0};
  active_part(old);
  const Container c = current_container();
  int32_t record[16];
  read_info(c, record);
  const bool changed = (record[1] & 2) != 0;
  if (C_parts_ckpartmd(1, MD.active) != 0 && old[1] != 0) {
    C_parts_chparmpa(old);
    int32_t member[2] = {0, 0}, n = 0;
    if (const int32_t rc = ckrefshr(old, part_element, member, &n); rc != 0) return rc;
    C_mgqry_update(1);
    if (changed) {
      C_parts_sharedpa(mode, 2, old);
      gtacshpa(member, n, part_element);
      read_info(c, record);
      record[1] &= ~2;
      write_info(c, record);
    }
  }
  if (C_mgqry_gethlw(part_element) != 0) return 16;
  if (C_parts_chkshopa(part_element) == 0) return 15;
  const int32_t header[2] = {part_element[0], header_of(part_element)};
  number_headers(c, header);
  int32_t grid[2] = {0, 0};
  const bool grid_shown = mode == 1 && has_grid(grid);
  if (grid_shown) SSR_ssr_ssr(5, 1, grid, nullptr);
  C_mltmi_micrnt(part_element[0]);
  read_info(c, record);
  record[1] |= 1;
  record[2] = part_element[1];
  write_info(c, record);
  if (C_parts_ckpartmd(1, MD.active) == 0) {
    C_parts_stpartmd(part_element);
    C_mltmi_micrnt(MD.active);
    copy_curpos();
    C_parts_setphcol();
    C_parts_chgaxis(1);
    if (mode == 1) C_parts_wdwssr(0x30001);
  } else {
    int32_t axis[12] = {};  // op 11 fills the axis element and the five-double axis
    if (mode == 1) {
      C_meoper_ptrax(11, axis);
      C_mgrpl_sho(2, axis);
    }
    C_parts_stpartmd(part_element);
    C_mltmi_micrnt(MD.active);
    copy_curpos();
    C_parts_setphcol();
    if (mode == 1) {
      if (live_part_element(old)) SSR_ssr_ssr(5, 0, old, nullptr);
      SSR_ssr_ssr(5, 0, part_element, nullptr);
      C_mgrpl_sho(1, axis);
    }
  }
  if (old[1] != 0 && !(old[0] == part_element[0] && old[1] == part_element[1]) && live_part_element(old) &&
      C_parts_ckdoersp(old) != 0)
    erase_part(old);
  if (grid_shown) SSR_ssr_ssr(5, 0, grid, nullptr);
  C_mltmi_micrnt(part_element[0]);
  C_parts_msg1stln();
  C_parts_msgactid(21, part_element);
  return 0;
}

KQ_EXPORT int32_t C_parts_partact(int32_t how, int32_t mode, int32_t* out) {
  if (out == nullptr || mode < 1 || mode > 4 || (how != 1 && how != 3)) return 10;
  int32_t kept[2] = {0, 0};
  active_part(kept);
  auto fail = [&](int32_t status) {
    out[0] = kept[0];
    out[1] = kept[1];
    return status;
  };
  int32_t found[2] = {0, 0};
  if (how == 1) {
    int32_t picked[2] = {0, 0}, type[2] = {0, 0}, a = 0, b = 0;
    double point[2] = {0, 0};
    DLM_attn_select(picked, type, &a, &b, point);
    if (mode == 1 && C_mgqry_getgt(picked) == 2003) return fail(16);
    int32_t header[2] = {0, 0};
    if (C_parts_ckinpart(picked, found, header) != 0 || found[1] == 0) return fail(25);
    int32_t detected[2] = {0, 0};  // the pick's acknowledgement; the part stays as found
    DLM_msg_detect(detected);
    if (mode == 1 && C_parts_ckpaclas(found) != 1) return fail(17);
  } else {
    char text[KQ_KJCHNG_MAX + 1] = {};
    int32_t length = -1;
    DLM_attn_keytext(42, &length, text);
    if (length <= 0) return fail(2);  // an empty text names no part
    C_func1_kjchng(3, text, &length);
    PartsPartId id{};
    if (C_parts_divideid(3, text, &id) != 0) return fail(2);
    id.number_length = 16;  // the whole padded fields: an id, not a prefix
    id.sub_length = 4;
    int32_t noted = 0;
    bool taken = false;
    const char library[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (int32_t n = 1; !taken; ++n) {
      int32_t pe[2] = {0, 0};
      if (C_parts_gtsameid(3, n, &id, library, pe) != 0 || pe[1] == 0) break;
      int32_t below = 0;
      if (C_parts_ckpcurvd(pe, &below) != 0 || below == 0) continue;
      const bool local = C_parts_ckpaclas(pe) == 1;
      if (C_parts_chkshopa(pe) != 0) {
        if (mode == 2 || mode == 4 || (mode == 1 && local) || (mode == 3 && !local)) {
          found[0] = pe[0], found[1] = pe[1];
          taken = true;
        }
      } else if (mode == 4) {
        found[0] = pe[0], found[1] = pe[1];
        taken = true;
      } else {
        noted = mode == 1 ? 15 : 28;
      }
    }
    if (!taken) return fail(noted != 0 ? noted : 14);
  }
  out[0] = found[0];
  out[1] = found[1];
  if (mode != 1) return 0;
  const int32_t rc = C_parts_stactive(1, out);
  if (rc != 0) return fail(rc);
  C_parts_dsblmenu(0);
  return 0;
}

KQ_EXPORT void C_parts_rmpartmd(int32_t mode) {
  if (mode == 1) {
    C_parts_stpartsm(0);
    const Container c = current_container();
    int32_t record[16];
    read_info(c, record);
    if ((record[1] & 1) != 0) {
      record[1] &= ~1;
      write_info(c, record);
    }
  }
  if (mode == 1 || mode == 2) {
    const int32_t none[2] = {MD.current, 0};
    C_mgoper_setmcurp(none, MD.current);
    copy_curpos();
  }
}

KQ_EXPORT void C_parts_exitpmod(void) {
  const int32_t kept = MD.current;
  int32_t part[2] = {0, 0};
  active_part(part);
  const bool live = live_part_element(part);
  if (live) {
    C_parts_shopart(3, part);
    DLM_menu_change(5, 4, 1);
    DLM_menu_change(5, 5, 1);
    C_parts_chparmpa(part);
    C_parts_sharedpa(1, 1, part);
  }
  int32_t grid[2] = {0, 0};
  const bool grid_shown = has_grid(grid);
  if (grid_shown) SSR_ssr_ssr(5, 1, grid, nullptr);
  C_mltmi_micrnt(kept);
  int32_t container[2];
  saved_container(container);
  C_parts_chgaxis(0);
  C_parts_rmpartmd(1);
  if (live && live_part_element(part) && C_parts_ckdoersp(part) != 0) erase_part(part);
  if (grid_shown) SSR_ssr_ssr(5, 0, grid, nullptr);
  C_mltmi_micrnt(kept);
  C_parts_msg1stln();
  DLM_msg_clrlin(3);
  C_parts_wdwssr(0x30001);
  C_mltmi_micrnt(kept);
}

KQ_EXPORT void C_parts_reflectp(int32_t op, int32_t repaint) {
  if (op == 11) {
    if (exit_parts_mode != 0) return;
    forget_suspension();
    const int32_t kept = MD.current;
    active_part(parts_ptr);
    const bool live = live_part_element(parts_ptr);
    if (live) {
      parts_hdr = header_of(parts_ptr);
      C_parts_gtpartid(3, parts_ptr, &parts_id);
      C_parts_chparmpa(parts_ptr);
      C_parts_sharedpa(1, 1, parts_ptr);
    }
    int32_t grid[2] = {0, 0};
    const bool grid_shown = repaint != 0 && has_grid(grid);
    if (grid_shown) SSR_ssr_ssr(5, 1, grid, nullptr);
    C_mltmi_micrnt(kept);
    C_parts_chgaxis(0);
    C_parts_rmpartmd(1);
    if (live && live_part_element(parts_ptr) && C_parts_ckdoersp(parts_ptr) != 0) erase_part(parts_ptr);
    if (grid_shown) SSR_ssr_ssr(5, 0, grid, nullptr);
    if (repaint != 0) C_parts_wdwssr(0x30001);
    exit_parts_mode = 1;
    C_mltmi_micrnt(kept);
    return;
  }
  if (op == 21) {
    if (exit_parts_mode == 0) return;
    if (!kept_part_valid()) {
      forget_suspension();
      return;
    }
    const int32_t kept = MD.current;
    int32_t part[2] = {parts_ptr[0], parts_ptr[1]};
    C_parts_stactive(1, part);
    forget_suspension();
    C_mltmi_micrnt(kept);
    return;
  }
  forget_suspension();
}
