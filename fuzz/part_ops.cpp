// Fuzz target for the part structure: the input is a program of part operations on one
// small model (parts made in views, details and other parts, erased completely or
// emptied, renumbered, described, given contours and losing them, marked as the
// target, nest lists of any mode, chain and limit, the empty-part and illegal-move
// checks, failures of the store calls armed, parts copied inside the model and carried
// into a second model with and without the backup, a transfer step failing); after
// every operation both models must pass the store's checker, a failed backed-up
// transfer must leave the second model's used ends as they were, and at the end both
// are closed (the sanitizers judge the rest).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1_transfer.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "kq/md_slot.h"

namespace {

// Hands out the input one byte at a time. Past the end it gives 0 without moving on, so a last
// operation cut short still runs, with its missing operands as 0.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

// Prints the checker's reason before aborting, so that a crash report tells which rule of the
// store was broken.
void check(int32_t m) {
  if (kq_store_check(m) != 0) {
    std::fprintf(stderr, "store check: %s\n", kq_store_check_reason());
    std::abort();
  }
}

}  // namespace

// Each step takes three bytes: the operation, then a and b, from which every operand is derived.
// Most results are ignored, because a refusal is a valid outcome; what counts is that the model
// still passes the checker.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MD.w[0] = 1000;
  MODEL.w[18] = 3000;
  MODEL.w[19] = 6000;
  // State kept between runs is cleared first, so that an input behaves the same whatever ran
  // before it.
  kq_store_reset_context();
  kq_inject_clear();
  C_cel_frcelall();
  int32_t m = C_mltmi_miopen(3000, 6000);
  if (m == 0) return 0;
  // The second model is optional: without it only operation 15 is skipped.
  const int32_t m2 = C_mltmi_miopen(3000, 6000);
  int32_t w2 = 0;
  if (m2 != 0) {
    C_mltmi_micrnt(m2);
    int32_t top[2] = {m2, 0}, v[2] = {0, 0};
    C_mecrt_ststoelm(top);
    const int32_t vt[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
    if (C_mgcrt_stodata(vt, 24, v) == 0) w2 = v[1];
  }
  C_mltmi_micrnt(m);
  C_mltmi_miactv(m);
  // These lists only grow. An erased part keeps its entry, so later operations are also given
  // pointers to elements that are gone.
  std::vector<int32_t> containers, parts, lines;
  {
    int32_t top[2] = {m, 0}, v[2] = {0, 0};
    C_mecrt_ststoelm(top);
    const int32_t vt[8] = {3005, 0, 1, 0, 0, 0, 0, 0};
    if (C_mgcrt_stodata(vt, 24, v) == 0) containers.push_back(v[1]);
    const int32_t dt[8] = {3007, 0, 1, 0, 0, 0, 0, 0};
    if (C_mgcrt_stodata(dt, 24, v) == 0) containers.push_back(v[1]);
  }
  Reader r{data, size};
  // Gives 0 while the list is empty, otherwise wraps the byte: with 3 entries, b = 7 picks entry
  // 1.
  auto pick = [](const std::vector<int32_t>& from, uint8_t b) { return from.empty() ? 0 : from[b % from.size()]; };
  for (int step = 0; step < 150 && r.n > 0; ++step) {
    const uint8_t op = r.byte() % 16, a = r.byte(), b = r.byte();
    int32_t e[2] = {m, pick(parts, a)}, f[2] = {m, pick(parts, b)};
    switch (op) {
      case 0: case 1: {
        static const int32_t kinds[] = {10, 20, 11, 21, 30, 12};
        // When a is a multiple of 3 the owner is a picked container, otherwise the header of part
        // f, with a container as fallback if that is 0. So kinds 10 and 21 always go straight to a
        // container: a = 9 gives kind 21.
        int32_t owner[2] = {m, a % 3 == 0 ? pick(containers, b) : C_meqry_getpahdr(f)};
        if (owner[1] == 0) owner[1] = pick(containers, b);
        const double pl[5] = {a * 1.0, b * 1.0, 1, 0, 1};
        int32_t h[2], pe[2];
        if (kq_parts_create(kinds[a % 6], owner, pl, h, pe) == 0) {
          parts.push_back(pe[1]);
          // The new header joins the containers, which lets later parts nest inside this one.
          containers.push_back(h[1]);
        }
        break;
      }
      case 2: C_parts_erasepa(a % 3, e); break;
      case 3: {
        PartsPartId id{};
        std::memset(id.number, ' ', 16);
        std::memset(id.sub, ' ', 4);
        id.number[0] = static_cast<char>('A' + b % 3);
        id.number_length = a % 2 ? 1 : 0;
        // Runs from -1 to 4, the full width of the field: a = 0 gives -1, a = 5 gives 4.
        id.sub_length = static_cast<int32_t>(a % 6) - 1;
        C_parts_stpartid(a % 4, e, id);
        break;
      }
      case 4: {
        PartsDescription d{};
        std::memset(d.text, ' ', sizeof d.text);
        d.text[0] = static_cast<char>('a' + b % 26);
        d.count = static_cast<int16_t>(static_cast<int8_t>(a));  // any count, also out of range
        C_parts_stdesc(a % 3, e, d);
        PartsDescription back;
        C_parts_gtdesc(b % 3, e, &back);
        break;
      }
      case 5: {
        const int32_t lt[8] = {2, 0, 1, 0, 0, 0, 0, 0};
        const double ld[5] = {0, 1, a * 0.5, 0, b * 0.5 + 1};
        int32_t out[2], st = 0, scratch = 0;
        C_mgcrt_stoelm(lt, 5, ld, &scratch, out, &st);
        if (st == 0) lines.push_back(out[1]);
        break;
      }
      case 6: {
        const int32_t n = 1 + a % 3;
        std::vector<int32_t> o, v(static_cast<size_t>(n), b);
        for (int32_t k = 0; k < n; ++k) {
          o.push_back(m);
          // With b a multiple of 4 the second member is a part instead of a line, a wrong kind of
          // element in the list.
          o.push_back(k == 1 && b % 4 == 0 ? pick(parts, b) : pick(lines, static_cast<uint8_t>(a + k)));
        }
        if (b % 7 == 0) kq_inject_fail("C_arf_bndsto", a % 3);
        int32_t h[2] = {m, C_meqry_getpahdr(e)}, number = 0;
        C_parts_ctcont(h, n, o.data(), o.data(), v.data(), &number);
        kq_inject_clear();
        break;
      }
      case 7: {
        int32_t h[2] = {m, C_meqry_getpahdr(e)};
        C_parts_delcont(h, static_cast<int32_t>(a % 5) - 1);
        break;
      }
      case 8: {
        int32_t start[2] = {m, a % 2 ? pick(containers, b) : pick(lines, b)};
        if (b % 9 == 0) kq_inject_fail("C_subcore_malloc", a % 2);
        // The limit runs from -1 to 101: a = 0 gives -1, a = 102 gives 101.
        C_parts_gtnestpa(a % 6, b % 5, start, static_cast<int32_t>(a % 103) - 1);
        kq_inject_clear();
        C_parts_gtnestp2(1 + b % 4, m, a % 3);
        break;
      }
      case 9: {
        C_parts_settarpa(e);
        int32_t t[2] = {m, 0};
        if (b % 2) C_parts_gettarpa(m, t);
        break;
      }
      case 10: {
        int32_t illegal = 0;
        C_parts_ilogmove(e, f, &illegal);
        C_parts_ckdoersp(e);
        C_parts_cknestpa(f, a);
        C_parts_huntchk(b, e);
        double z = 0;
        int32_t stop[2] = {m, pick(containers, a)};
        C_parts_gtzanaly(e, stop, &z);
        break;
      }
      case 11: {
        if (b % 2) kq_inject_fail("C_cel_adpaidx", 0);
        const double pl[5] = {0, 0, 1, 0, 1};
        int32_t h[2];
        // The two selectors are independent: a = 0 with b = 1 creates with 1 and erases with 2.
        if (C_parts_createph(1 + a % 2, 10, pl, h) == 0) C_parts_eraseph(1 + b % 2, h);
        kq_inject_clear();
        break;
      }
      case 12: {
        int32_t st = 0;
        // Erases the part as a plain element, bypassing the part calls, while its pointer stays in
        // the list.
        C_mgers_erasee(e, &st);
        break;
      }
      case 13: {
        PartsAttributes at{};
        int32_t mask = 0, h[2] = {m, C_meqry_getpahdr(e)};
        C_parts_getadta(a, h, &at, &mask);
        C_parts_setadta(b, h, at, &mask);
        break;
      }
      case 14: {
        static const char* steps[] = {"C_parts_transfer:get", "C_parts_transfer:create", "C_cel_adpaidx",
                                      "C_parts_transfer:attributes"};
        if (b % 3 == 0) kq_inject_fail(steps[a % 4], b % 5);
        // The owner may be the header of the very part being copied, or of one nested in it.
        int32_t owner[2] = {m, pick(containers, b)}, out[2] = {0, 0};
        C_parts_copypart(e, owner, out);
        break;
      }
      case 15: {
        if (m2 == 0) break;
        static const char* steps[] = {"C_parts_transfer:open-read", "C_parts_transfer:get",
                                      "C_parts_transfer:create", "C_parts_transfer:attributes", "C_mgrpl_setfix"};
        // A picked container, possibly a whole view, is the source only when a is a multiple of 4,
        // hence only in mode 1.
        int32_t source[2] = {m, a % 4 == 0 ? pick(containers, b) : C_meqry_getpahdr(e)}, to[2] = {m2, w2};
        int32_t out[2] = {0, 0};
        const int32_t mode = 1 + a % 2;
        C_mltmi_miactv(m2);
        C_mltmi_micrnt(m2);
        // MODEL describes the current model, so the ends are read only after m2 is made current.
        const int32_t hend = MODEL.w[4], dend = MODEL.w[5];
        if (b % 2) kq_inject_fail(steps[b % 5], a % 4);
        const int32_t rc = C_parts_transfer(mode, 1 + b % 2, source, to, out);
        kq_inject_clear();
        // Made current again before comparing, whichever model the transfer left current. Only
        // mode 1 promises unchanged ends; after a failure in mode 2 they may differ, but m2 must
        // still pass the check.
        C_mltmi_micrnt(m2);
        if (rc != 0 && mode == 1 && (MODEL.w[4] != hend || MODEL.w[5] != dend)) {
          std::fprintf(stderr, "backed-up transfer failed with %d and changed the model\n", rc);
          std::abort();
        }
        check(m2);
        // The other operations and the check after the switch expect m to be active and current.
        C_mltmi_miactv(m);
        C_mltmi_micrnt(m);
        break;
      }
    }
    // Operation 14 leaves its failure armed; cleared here, it cannot strike in the check or in the
    // next step.
    kq_inject_clear();
    C_parts_clrarea(31);
    check(m);
  }
  if (m2 != 0) C_mltmi_miclos(m2);
  C_mltmi_miclos(m);
  C_group_freechain();
  return 0;
}
