/*
 * erase_pick.cpp - erase by group or by pick, and erase points.
 *
 * At a confirmation the yes key declines (what was blanked is shown again); any other
 * attention confirms, and a pick confirms and picks the next element at once. A pick
 * is refused (message 30 and the others below) when the element may not be erased,
 * when it is no live element of the active model, or when it belongs to a sentence.
 */
#include <array>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqfk2.h"
#include "kq/kqgp1.h"
#include "kq/kqgroup.h"
#include "kq/kqset_services.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_erase.h"
#include "kq/kqvmi_paste.h"
#include "platform/dialogue/dialogue.h"
#include "platform/util/block_words.h"
#include "src/kqfk2/fksh1/fksh1.h"

namespace kq::fksh1 {

namespace {

// Room for the sentence record: 4k + 2 words with k up to this.
constexpr int32_t kSentenceRecordWords = 4 * 256 + 2;

bool name_starts(const int32_t* e, const char* prefix) {
  char name[21] = {};
  if (C_meqry_getnam(e, name) != 0) return false;
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// The sets e belongs to, in order.
std::vector<std::array<int32_t, 2>> owners(const int32_t* e) {
  std::vector<std::array<int32_t, 2>> out;
  int32_t type = 0, sub = 0, count = 0, parents = 0;
  C_meqry_qryset(e, &type, &sub, &count, &parents);
  for (int32_t i = 1; i <= parents && i <= 100000; ++i) {
    int32_t o[2] = {0, 0};
    if (C_mgqry_getpar(e, 1, i, o) != 0 || o[1] == 0) break;
    out.push_back({o[0], o[1]});
  }
  return out;
}

// The sentence record 5200 of s read whole: its leading double's whole part k gives the
// record's length, 4k + 2 words; a k below 0, a record shorter than that or longer
// than the room for it fails the read.
bool sentence_record(const int32_t* s) {
  int32_t lead[2] = {0, 0}, length = 0;
  if (C_mgqry_retadta(s, 2, 1, 5200, &length, lead) != 0 || length < 2) return false;
  double d = 0;
  std::memcpy(&d, lead, sizeof d);
  if (!(d >= 0) || d > (kSentenceRecordWords - 2) / 4) return false;
  const int32_t words = 4 * static_cast<int32_t>(d) + 2;
  if (length < words) return false;
  std::vector<int32_t> record(static_cast<size_t>(kSentenceRecordWords));
  int32_t got = 0;
  return C_mgqry_retadta(s, words, 1, 5200, &got, record.data()) == 0;
}

}  // namespace

int32_t sentence_check(const int32_t* e) {
  for (const auto& o : owners(e)) {
    if (!name_starts(o.data(), "SNT")) continue;
    for (const auto& s : owners(o.data()))
      if (name_starts(s.data(), "SENTENCE") && sentence_record(s.data())) return 0;
  }
  return 1;
}

namespace {

// The refusal message of a picked element, 0 when it may be erased.
int32_t refusal(const int32_t* e, int32_t gt, int32_t sgt) {
  if (!live(e) || e[0] != kq::bw(MD, 3)) return 30;
  int32_t check = 0;
  if (gt != 2004) C_mgers_erschk(e, &check);
  if (gt != 2004 && check == 0) return 0;
  if (gt == 2000) return 65;
  if (kq_pd_carries(e) != 0) return 63;
  if (gt == 2004) return 66;
  if (check == 2) return sgt == 1 ? 67 : 68;
  if (sentence_check(e) == 0) return 69;
  for (const auto& o : owners(e)) {
    int32_t osgt = 0;
    if (type_of(o.data(), &osgt) == 3012 && osgt == 1) return 64;
  }
  return 30;
}

void erase_one(const int32_t* e, int32_t gt, int32_t sgt) {
  int32_t st = 0;
  C_group_aldeltmp(e);
  if (gt == 15 && sgt == 2) C_meers_delosp(e, &st);
  else if (gt < 3012) C_mgers_erasee(e, &st);
  else C_meers_setutl(e, 5);
}

}  // namespace

void erssel(int32_t grpvalue, int32_t* attention) {
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  if (attention[0] != kPick) {
    DLM_msg_pcmsg(1);
    wait(0xc000001, attention);
  }
  while (attention[0] == kPick) {
    int32_t e[2] = {0, 0}, tp[2] = {0, 0}, a = 0, b = 0;
    double p[2];
    DLM_attn_select(e, tp, &a, &b, p);
    int32_t sgt = 0;
    const int32_t gt = type_of(e, &sgt);
    if (const int32_t msg = refusal(e, gt, sgt); msg != 0) {
      DLM_msg_clrlin(10);
      DLM_msg_pcmsg(msg);
      DLM_msg_pcmsg(1);
      wait(0xc000001, attention);
      continue;
    }
    DLM_msg_clrlin(10);
    if (gt == 1 && sgt >= 1 && sgt <= 3) {
      DLM_msg_pcmsg(sgt == 2 ? 32 : sgt == 1 ? 33 : 57);
      const int32_t kind = wait(0xc000009, attention);
      if (kind == kPick) continue;
      if (kind != kYes) break;
    }
    blank(e, gt);
    C_disp_shdupelm(0, e, gt);
    DLM_msg_pcmsg(3);
    const int32_t kind = wait(0xc000009, attention);
    if (kind == kYes) {
      show(e, gt);
      if (grpvalue == 0) {
        DLM_msg_clrlin(2);
        DLM_msg_pcmsg(1);
        wait(0xc000001, attention);
      }
      continue;
    }
    erase_one(e, gt, sgt);
  }
  C_mgoper_rsttrv(2);
}

void shgrp(int32_t mode) {
  std::vector<std::array<int32_t, 2>> drop;
  int32_t prev[2] = {0, 0}, e[2] = {0, 0};
  while (C_group_nxttmp(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    int32_t check = 0, sgt = 0;
    C_mgers_erschk(e, &check);
    const int32_t gt = type_of(e, &sgt);
    if (check == 1 || (gt == 1 && sgt != 0)) drop.push_back({e[0], e[1]});
  }
  for (const auto& d : drop) {
    const int32_t saved = GPCOM2.w[17];
    GPCOM2.w[17] = 1;
    C_group_deltmp(d.data());
    GPCOM2.w[17] = 0;
    C_group_deltmp(d.data());
    GPCOM2.w[17] = saved;
    if (mode == 100) C_disp_bright(1, d.data());
  }
  C_group_nshgrp(mode == 100 ? 0 : mode);
}

void erase_command(int32_t* grpflag, int32_t* attention) {
  C_mgoper_rsttrv(1);
  C_mgoper_rstrvs();
  attention[0] = 0;
  while (attention[0] != kMenu && attention[0] != kEnd) {
    if (*grpflag == 0) {
      erssel(0, attention);
      continue;
    }
    DLM_msg_pcmsg(2);
    const int32_t kind = wait(0x9000009, attention);
    if (kind == kYes) {
      C_mgoper_sttrvs(1, 2, 3, 4, 5, 6, 7, 0, 1);
      shgrp(0);
      C_mgoper_rstrvs();
      DLM_msg_pcmsg(18);
      if (wait(0x9000009, attention) == kYes) {
        C_group_nshgrp(1);
        reinit_temporary_list();
      } else {
        int32_t st = 0;
        C_fksh1_ersgrp(1, &st);
        C_group_cltmplst();
      }
      *grpflag = group_usable();
    } else if (kind == kPick) {
      erssel(1, attention);
    }
  }
  C_mgoper_rsttrv(2);
}

namespace {

// Blanks each shown plain point that the walk gives and the erase check allows, and
// puts it on a list; the number of points.
int32_t blank_points(int32_t (*walk)(const int32_t*, int32_t*), int32_t (*add)(const int32_t*)) {
  int32_t prev[2] = {0, 0}, e[2] = {0, 0}, found = 0;
  while (walk(prev, e) == 0 && e[1] != 0) {
    prev[0] = e[0], prev[1] = e[1];
    int32_t sgt = 0, check = 0;
    if (type_of(e, &sgt) != 1 || sgt != 0 || C_mgrpl_elmsho(e) == 0) continue;
    C_mgers_erschk(e, &check);
    if (check != 0) continue;
    C_mgrpl_sho(2, e);
    add(e);
    ++found;
  }
  return found;
}

// Result 0 points erased, 1 no point in the group, -1 the user declined.
int32_t erase_grppt(int32_t* attention) {
  C_group_sbclrtmp();
  const int32_t found = blank_points(C_group_nxttmp2, C_group_sbaddtmp);
  int32_t result = 1;
  if (found > 0) {
    DLM_msg_pcmsg(9);
    DLM_msg_pcmsg(76);
    const int32_t kind = wait(0x1000008, attention);
    DLM_msg_clrlin(10);
    result = kind == kYes ? -1 : 0;
    int32_t p2[2] = {0, 0}, s[2] = {0, 0};
    while (C_group_sbnxtmp2(p2, s) == 0 && s[1] != 0) {
      p2[0] = s[0], p2[1] = s[1];
      int32_t st = 0;
      if (result == -1) C_mgrpl_sho(1, s);
      else C_mgers_erasee(s, &st);
    }
  }
  C_group_sbclrtmp();
  if (result != -1) C_group_cltmplst();
  return result;
}

}  // namespace

void erspts(int32_t* grpflag, int32_t* attention) {
  for (;;) {
    DLM_msg_pcmsg(*grpflag != 0 ? 7 : 6);
    const int32_t kind = wait(8, attention);
    DLM_msg_clrlin(10);
    if (kind != kYes) return;
    C_mgoper_rsttrv(1);
    C_mgoper_sttrvs(1, 0, 0, 0, 0, 0, 0, 0, 0);
    if (*grpflag != 0) {
      const int32_t r = erase_grppt(attention);
      if (r == -1) {
        C_mgoper_rsttrv(2);
        continue;
      }
      reinit_temporary_list();
      *grpflag = group_usable();
      if (r == 1) {
        DLM_msg_pcmsg(11);
        attention[0] = kYes;
      }
      C_mgoper_rsttrv(2);
      return;
    }
    C_group_cltmplst();
    const int32_t found = blank_points(C_mgqry_nexte3, C_group_addtmp);
    if (found == 0) {
      DLM_msg_pcmsg(10);
      attention[0] = kYes;
      C_mgoper_rsttrv(2);
      return;
    }
    DLM_msg_pcmsg(8);
    DLM_msg_pcmsg(76);
    const int32_t answer = wait(0x1000008, attention);
    DLM_msg_clrlin(10);
    if (answer == kYes) {
      int32_t p2[2] = {0, 0}, s[2] = {0, 0};
      while (C_group_nxttmp2(p2, s) == 0 && s[1] != 0) {
        p2[0] = s[0], p2[1] = s[1];
        C_mgrpl_sho(1, s);
      }
      C_group_cltmplst();
      C_mgoper_rsttrv(2);
      continue;
    }
    int32_t st = 0;
    C_fksh1_ersgrp(1, &st);
    C_group_cltmplst();
    C_mgoper_rsttrv(2);
    return;
  }
}

}  // namespace kq::fksh1
