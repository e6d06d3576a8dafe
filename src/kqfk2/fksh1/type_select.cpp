/*
 * type_select.cpp - collecting one element kind in the temporary group
 * (C_fksh1_typspt, C_fksh1_typspt2).
 *
 * A kind is a type, for most types a sub type, and for dimensions (while KQPF2 word 34
 * is 1) the sign of the first sub-data double. The walk visits the current model under
 * the kind's traversal class; only curves and shown elements are looked at. The erase
 * check's answer stands for the element's erase word: with erasemode 1 an element it
 * refuses (1) is left out.
 */
#include <algorithm>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "kq/kqvmi_show.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

using namespace kq::fksh1;

namespace {

// The traversal class of a type; 0 for a type the selection does not handle.
int32_t class_of(int32_t type) {
  switch (type) {
    case 1: case 2: case 3: return type;
    case 15: case 21: case 25: return 4;
    case 1000: return 5;
    case 2001: case 2002: case 2003: case 2005: case 2110: return 6;
    case 3015: case 3016: case 3018: case 3019: case 3020: case 3021: return 7;
    default: return 0;
  }
}

bool negative(const int32_t* e) {
  double d = 0;
  return C_meqry_getsdt(e, 1, 0, &d) == 0 && d < 0;
}

bool is_component(const int32_t* e) {
  int32_t owner_type = 0, flag = 0;
  C_meqry_cmpchk(e, &owner_type, &flag);
  return flag != 0;
}

// The type and sub type of an annotation's first member; false when it has none. The
// store keeps an annotation's members as its components; a member list comes first when
// the element has one.
bool first_member(const int32_t* e, int32_t* type, int32_t* subtype) {
  int32_t m[2] = {0, 0}, rec[10], len = 0;
  if (C_meqry_getmem(e, 1, 1, m) != 0 || m[1] == 0) {
    if (C_meqry_splchk(e, 0, m) != 0) return false;
  }
  if (m[1] == 0 || C_mgqry_retrvh(m, rec, &len) != 0) return false;
  *type = rec[0];
  *subtype = rec[1];
  return true;
}

// The members of a composite curve (type 15, sub type neither 2 nor 3): its last two
// data words are the member count and the position of the member-list element, whose
// data words 1 to n name the members in the active model. Counts that the data do not
// hold are cut to what they hold.
std::vector<int32_t> composite_members(const int32_t* e) {
  std::vector<int32_t> out;
  const int32_t len = C_mgqry_getdleng(e);
  if (len < 2) return out;
  int32_t tail[2] = {0, 0};
  if (C_mgqry_retrve_l(e, 2, len - 2, tail) != 0 || tail[0] <= 0) return out;
  const int32_t list[2] = {kq::bw(MD, 3), tail[1]};
  int32_t st = 1;
  C_mgqry_ptrchk(list, &st);
  if (st != 0) return out;
  const int32_t n = std::min(tail[0], C_mgqry_getdleng(list) - 1);
  if (n <= 0) return out;
  out.resize(static_cast<size_t>(n));
  if (C_mgqry_retrve_l(list, n, 1, out.data()) != 0) out.clear();
  return out;
}

struct Walk {
  int32_t operation, erasemode;
  bool existed;

  void take_off(const int32_t* e, int32_t gt) const {
    if (C_group_inqtmp(e) == 1) C_group_deltmp(e);
    if (gt >= 3015 && gt <= 3021) C_meers_setutl(e, 8);
    else C_disp_bright(1, e);
  }
  void add(const int32_t* e, int32_t gt) const {
    if (C_group_inqtmp(e) != 1) C_group_addtmp(e);
    if (!existed) return;
    if (gt >= 3012) C_meers_setutl(e, 3);
    else C_disp_bright(2, e);
  }
  void apply(const int32_t* e, int32_t gt) const {
    if (operation == 1) take_off(e, gt);
    else add(e, gt);
  }

  // A composite curve and its members (operations 1 and 2).
  void composite(const int32_t* e, int32_t show) const {
    bool blocked = false;
    if (C_mgqry_getsgt(e) != 3) {
      for (int32_t pos : composite_members(e)) {
        const int32_t m[2] = {kq::bw(MD, 3), pos};
        int32_t h[20], len = 0;
        if (C_mgqry_rtrvhd(m, h, &len) != 0) continue;
        const bool component = is_component(m);
        if (erasemode == 1 && (h[10] == 1 || component)) {
          blocked = true;
          break;
        }
        if (component) continue;
        if (h[2] != 0) apply(m, h[0]);
      }
    }
    if (show != 0 && (operation == 1 || !blocked)) apply(e, 15);
  }
};

}  // namespace

KQ_EXPORT int32_t C_fksh1_typspt(int32_t mode, int32_t operation, int32_t erasemode, const int32_t* sample,
                                 int32_t type, int32_t subtype, int32_t* status) {
  int32_t had = 0;
  C_group_chktmp(&had);
  const Walk walk{operation, erasemode, had != 0};
  const int32_t cls = class_of(type);
  if (cls == 0) {
    if (status) *status = 1;
    C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
    return 0;
  }
  const bool dimension = is_dimension(type);
  const bool by_sign = dimension && KQPF2.w[34] == 1;
  const bool sample_negative = sample != nullptr && (dimension || operation == 3) && negative(sample);
  int32_t sample_member_type = 0, sample_member_sub = 0;
  if (operation == 3 && type == 3018 && subtype == 5 && sample != nullptr)
    first_member(sample, &sample_member_type, &sample_member_sub);
  if (operation == 3) C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  else C_mgoper_sttrvs(cls, 0, 0, 0, 0, 0, 0, 0, 0);
  if (mode == 2) {
    int32_t state = 0, a = 0, b = 0;
    C_mgoper_gettrv(&state, &a, &b);
    C_mgoper_settrv(&state, 1, b);
  }
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_mgqry_nexte3(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    int32_t h[20], len = 0;
    if (C_mgqry_rtrvhd(e, h, &len) != 0) continue;
    const int32_t gt = h[0], sgt = h[1], show = h[2];
    if (gt != 15 && show == 0) continue;
    int32_t check = 0;
    C_mgers_erschk(e, &check);
    const bool refused = erasemode == 1 && check == 1;
    if (operation == 1 || operation == 2) {
      if (gt != type) continue;
      switch (type) {
        case 1:
          if (erasemode == 1 && (check == 1 || (sgt >= 1 && sgt <= 3))) continue;
          walk.apply(e, gt);
          break;
        case 15:
          if (is_component(e) || sgt != subtype || sgt == 2 || refused) continue;
          walk.composite(e, show);
          break;
        case 3018: {
          if (sgt != subtype || refused) continue;
          int32_t mt = 0, ms = 0;
          if (sgt == 5 && first_member(e, &mt, &ms) && mt == 2002) {
            if (SYCOM.w[60] == 1 && ms == 1) continue;
            if (SYCOM.w[60] == 2 && ms == 0) continue;
          }
          walk.apply(e, gt);
          break;
        }
        default:
          if (dimension) {
            if ((by_sign && negative(e) != sample_negative) || refused) continue;
          } else {
            const bool any_sub = type == 2 || type == 3 || type == 1000 || type == 2003 || type == 2110;
            if (is_component(e) || (!any_sub && sgt != subtype) || refused) continue;
          }
          walk.apply(e, gt);
          break;
      }
      continue;
    }
    if (operation != 3) continue;
    // Keep only the kind.
    bool keep = gt == type;
    if (keep && (type == 2002 || type == 3018 || type == 15)) keep = sgt == subtype;
    if (keep && by_sign) keep = negative(e) == sample_negative;
    int32_t mt = 0, ms = 0;
    if (!keep && type == 2002 && (subtype == 0 || subtype == 1) && gt == 3018 && sgt == 5)
      keep = first_member(e, &mt, &ms) && mt == 2002 && ms == subtype;
    if (!keep && type == 3018 && subtype == 5) keep = gt == sample_member_type && sgt == sample_member_sub;
    if (keep || (gt == 15 && sgt == 2)) continue;
    if (gt == 15 && sgt != 3) {
      for (int32_t pos : composite_members(e)) {
        const int32_t m[2] = {kq::bw(MD, 3), pos};
        if (C_group_inqtmp(m) == 1) {
          C_group_deltmp(m);
          C_disp_bright(1, m);
        }
      }
    }
    if (C_group_inqtmp(e) == 1) {
      C_group_deltmp(e);
      C_disp_bright(1, e);
    }
  }
  if (operation == 2 && had == 0) C_disp_ssrtmp(2);
  C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 0);
  return 0;
}

KQ_EXPORT void C_fksh1_typspt2(int32_t mode, int32_t operation, int32_t erasemode, const int32_t* sample,
                               int32_t type, int32_t subtype, int32_t* status) {
  if (type == 3018 && subtype == 5) {
    int32_t mt = 0, ms = 0;
    if (sample == nullptr || !first_member(sample, &mt, &ms)) return;
    if (mt == 2002 && ms == 0) SYCOM.w[60] = 1;
    else if (mt == 2002 && ms == 1) SYCOM.w[60] = 2;
    C_fksh1_typspt(mode, operation, erasemode, sample, type, subtype, status);
    C_fksh1_typspt(mode, operation, erasemode, sample, mt, ms, status);
  } else if (type == 2002) {
    if (subtype != 0 && subtype != 1) return;
    SYCOM.w[60] = subtype == 0 ? 1 : 2;
    C_fksh1_typspt(mode, operation, erasemode, sample, 2002, subtype, status);
    C_fksh1_typspt(mode, operation, erasemode, sample, 3018, 5, status);
  }
}
