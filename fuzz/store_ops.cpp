// Fuzz target for the element store: the input is a program of store operations on
// one small model (create the common types inside containers, erase, move between
// containers, sets and members, named sets with member 0 nested in one another, attribute
// records, erase in place, copy, transform, member chains relinked directly as the parts
// code does it, and the lookups the store's index answers); after every operation the
// model must pass the invariant checker and the member walk of a container must give
// exactly its members, and at the end the model is closed with nothing left behind (the
// sanitizers judge the rest). Curve elements with lengths that fit or belie the curve
// layout and numbers taken from the input (NaN, infinities, huge values) go through the
// curve library, the store's end points and the boundary library's tests, which must
// answer without reading past the data. Raster elements (made, read back, erased) keep
// their 56-byte record word for word.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqcurve.h"
#include "kq/kqmlt.h"
#include "kq/kqty2.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/kqvmi_paste.h"
#include "kq/md_slot.h"
#include "src/kqty2/abf/finder_geometry.h"
#include "tests/support/parts_relink.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

// Every curve and boundary call on an element, with arguments from the input.
void curve_calls(const int32_t* e, const int32_t* f, uint8_t a, uint8_t b) {
  int32_t n = 0, sb = 0, eb = 0, st = 0, bay = 0, count = 0;
  double stt = 0, et = 0, fv = 0, t = 0, rec[KQ_SPAN_RECORD], form[KQ_SPAN_FORM], p[4];
  const double q[2] = {a * 0.1 - 5, b * 0.1 - 5};
  C_splin_spinfo(e, &n, &sb, &stt, &eb, &et, &fv);
  if (C_splin_getbay(e, a % 6 - 1, rec) == 0) {
    C_splin_blnbay(rec, form);
    C_splin_baypt(b / 255.0, form, fv, p, p + 2);
  }
  C_splin_sparcl(e, a % 5, 0.3, b % 5, 0.7);
  C_splin_spalng(a % 2 ? 1 : -1, e, b * 0.05, a % 4, 0.5, 0, &bay, &t, &st);
  kq_foot_record feet[4];
  C_splin_prjrp(q, e, a % 4, b % 4, 0.0, 1.0, fv, 4, &count, feet, &st);
  double foot[2], d = 0;
  C_splin_ptxrp(e, q, foot, &bay, &t, &d, &st);
  double line[5], pts[8] = {b % 2 ? 4.0 : 8.0}, pos[8];
  const double far[2] = {a * 0.2 - 20, b * 0.3 - 30};
  C_geom_ptlpt(q, far, line, &st);
  if (st == 0) C_intsc_spxln2(e, nullptr, line, pts, pos);
  const double circle[5] = {q[0], q[1], 1.0 + b % 7, -1.0, 2.5};
  pts[0] = 8.0;
  C_intsc_spxcr2(e, nullptr, circle, pts, pos);
  kq_curve_hit hits[4];
  C_splin_intrp(e, 1, a % 4 + 1, 0, 1, 0, f, 1, b % 4 + 1, 0, 1, 0, 4, &count, hits, &st);
  double s[2], z[2];
  C_mgqry_endpts(e, s, z, nullptr, nullptr, &st);
  double ends[4], r[2] = {static_cast<double>(a % 5), 0.5}, r2[2] = {static_cast<double>(b % 9), 0.25};
  C_abf_bayends(e, b % 25 - 2, ends);
  C_abf_baytopt(e, a % 7 - 1, b / 128.0 - 0.5, p);
  C_abf_mlleng(e, r, r2);
  C_abf_spalong(a % 2 ? 1 : -1, e, 0.01, r, p);
  C_abf_elincpt(e, q);
  C_bnd_getptbay(e, q, &bay, &t);
  C_bnd_getbaypt(e, a % 5, 0.5, p);
  C_bnd_getlsgmt(a % 2, e, b % 6 - 1, line);
  C_bnd_chkelon(e, q);
  C_bnd_chkelon2(e, q);
  C_bnd_chkcnct(e, q);
  C_bnd_getmlxpt(e, q);
}

void check(int32_t m, int step, int op) {
  if (kq_store_check(m) != 0) {
    std::fprintf(stderr, "store check after step %d (operation %d): %s\n", step, op,
                 kq_store_check_reason());
    std::abort();
  }
}

bool is_container(const int32_t* e) {
  int32_t gt = C_mgqry_getgt(e);
  return gt == 3005 || gt == 3007;
}

// The member walk of container c sees each element whose owner word names c once.
void check_walk(int32_t m, int32_t c) {
  int32_t cont[2] = {m, c}, prev[2] = {0, 0}, next[2];
  int32_t walked = 0, owned = 0;
  C_meqry_stnexte(cont);
  while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0 && walked < 100000) {
    if (C_mgqry_getvwptr(next) != c) std::abort();
    ++walked;
    prev[0] = next[0];
    prev[1] = next[1];
  }
  for (int32_t p = 1; p + 11 <= MODEL.w[4]; p += 12) {
    int32_t e[2] = {m, p}, st = 1;
    C_mgqry_ptrchk(e, &st);
    if (st == 0 && C_mgqry_getvwptr(e) == c) ++owned;
  }
  if (walked != owned) {
    std::fprintf(stderr, "walk of %d: %d of %d members\n", c, walked, owned);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MD.w[0] = 1000;
  MODEL.w[18] = 600;  // small limits so that "model full" is reached
  MODEL.w[19] = 900;
  kq_store_reset_context();
  kq_inject_clear();
  int32_t m = C_mltmi_miopen(600, 900);
  if (m == 0) return 0;
  C_mltmi_micrnt(m);
  Reader r{data, size};
  std::vector<int32_t> made;
  auto pick = [&](uint8_t b) -> int32_t { return made.empty() ? 1 : made[b % made.size()]; };
  for (int step = 0; step < 200 && r.n > 0; ++step) {
    uint8_t op = r.byte() % 23, a = r.byte(), b = r.byte();
    int32_t st = 0, scratch = 0, out[2] = {0, 0};
    int32_t e[2] = {m, pick(a)}, f[2] = {m, pick(b)};
    switch (op) {
      case 0: case 1: case 2: {
        static const int32_t types[] = {1, 2, 3, 15, 21, 1000, 3005, 3007, 3008, 100};
        int32_t t[8] = {types[a % 10], b % 4, 1, 0, 0, 0, 0, 0};
        std::vector<int32_t> words(static_cast<size_t>(b % 24), static_cast<int32_t>(a));
        C_mgcrt_stoelm_l(t, static_cast<int32_t>(words.size()), words.data(), &scratch, out, &st);
        if (st == 0) made.push_back(out[1]);
        break;
      }
      case 3: C_mgers_erasee(e, &st); break;
      case 4: C_mgrpl_chgvwptr(e, b % 3 == 0 ? 0 : f[1]); break;
      case 5: C_mecrt_ststoelm(a % 2 ? e : out); break;
      case 6:
        C_mecrt_makset(3011, 3, 2, &scratch, out, &st);
        if (st == 0) made.push_back(out[1]);
        break;
      case 7: C_merpl_addmem(e, 1, b % 4, f, &st); break;
      case 8: {
        std::vector<int32_t> w(static_cast<size_t>(b % 9), 7);
        C_mgrpl_repadta(e, 1, 5040 + a % 4, static_cast<int32_t>(w.size()), w.data());
        break;
      }
      case 9: C_meers_deladta(e, 1, 5040 + a % 4); break;
      case 10: {
        static const double id[5] = {0, 0, 1, 0, 1};
        const double to[5] = {a * 0.5, b * 0.25, 0.6, 0.8, 1.5};
        // 131 a moved copy, 10 a move in place, 1010 the placement of a part element.
        C_mgrpl_trelem(a % 2 ? 131 : (a % 4 == 2 ? 1010 : 10), id, to, e, out, &st);
        if (st == 0 && a % 2) made.push_back(out[1]);
        break;
      }
      case 11: {
        int32_t live = 1;
        C_mgqry_ptrchk(e, &live);
        if (live == 0) kq_md_erase(e[1]);
        break;
      }
      case 12: {
        // A curve: sub type 0 to 4 (or a multi-line), a length that fits the layout or
        // misses it by a few words, data from the input.
        static const int32_t lengths[] = {36, 56, 76, 12, 16, 20, 34, 54, 10, 14, 6, 0};
        int32_t len = lengths[b % 12] + (a % 3 == 0 ? 0 : 2 * (a % 3) - 3);
        if (len < 0) len = 0;
        std::vector<int32_t> words(static_cast<size_t>(len));
        for (int32_t& w : words) w = static_cast<int32_t>(r.byte() | (r.byte() << 8) | (r.byte() << 16) | (r.byte() << 24));
        // Mostly sane numbers: small doubles in every other pair of words.
        for (size_t k = 0; k + 1 < words.size() && a % 4 != 0; k += 2) {
          double v = (static_cast<int32_t>(words[k]) % 2000) * 0.01;
          std::memcpy(&words[k], &v, 8);
        }
        if (len > 10 && b % 5 == 0) words[10] = pick(a);
        int32_t t[8] = {a % 7 == 0 ? 21 : 15, a % 5, 1, 0, 0, 0, 0, 0};
        C_mgcrt_stoelm_l(t, len, words.data(), &scratch, out, &st);
        if (st == 0) made.push_back(out[1]);
        break;
      }
      case 13: curve_calls(e, f, a, b); break;
      case 14: {
        // A direct relink between two live containers, when it makes no owner cycle.
        int32_t le = 1, lf = 1, o[2] = {m, 0};
        C_mgqry_ptrchk(e, &le);
        C_mgqry_ptrchk(f, &lf);
        if (le != 0 || lf != 0 || !is_container(f) || e[1] == f[1]) break;
        o[1] = C_mgqry_getvwptr(e);
        if (o[1] == 0 || o[1] == f[1] || !is_container(o)) break;
        bool cycle = false;
        for (int32_t up = f[1], guard = 0; up != 0 && guard < 1000; ++guard) {
          int32_t u[2] = {m, up}, lu = 1;
          C_mgqry_ptrchk(u, &lu);
          if (lu != 0) break;
          cycle = cycle || up == e[1];
          up = C_mgqry_getvwptr(u);
        }
        if (!cycle) kqtest::parts_relink(m, e[1], f[1]);
        break;
      }
      case 15:
        // Attribute elements shared by carriers: a new one on e, or f attached to e at
        // a position (f need not be an attribute: the store refuses what is not one).
        if (a % 3 == 0) {
          C_mecrt_makatt(e, a, "AT", 2, 1, out, &st);
          if (st == 0) made.push_back(out[1]);
        } else {
          C_merpl_addatt(f, 1, b % 4 == 0 ? 256 : b % 4, e, &st);
        }
        break;
      case 16: {
        // Lets e's attribute number b go; or, as the parts code does, every one from the
        // last to the first, then clears the list's control word.
        int32_t at[2] = {0, 0};
        if (a % 2 == 0) {
          if (C_meqry_getatt(e, 1, 1 + b % 3, at) == 0) C_mgers_delatt(at, e, &st);
        } else if (int32_t i = C_mgqry_getatptr(e); i > 0) {
          int32_t len = kq_md4d(i) - 3;
          for (int32_t k = i + len + 2; k >= i + 3; --k) {
            at[0] = m;
            at[1] = kq_md4d(k);
            if (at[1] != 0) C_mgers_delatt(at, e, &st);
          }
          kq_md4d(i + 1) = 0;
        }
        break;
      }
      case 17:
        // A named set (made with its member 0), numbered as the set commands do it.
        C_mecrt_makset(3012, a % 3, 8, &scratch, out, &st);
        if (st == 0) {
          int32_t n = 0, none[2] = {0, 0};
          C_meqry_setchk(3, none, &n);
          C_mgrpl_chghls(out, b % 2 ? n + 1 : b);
          made.push_back(out[1]);
        }
        break;
      case 18: {
        // Nesting, taking out, emptying, and the set queries on whatever e and f are.
        int32_t n = 0, found[2] = {0, 0}, type, sub, count, parents, par[2];
        switch (a % 4) {
          case 0: C_merpl_addmem(e, 1, b % 3, f, &st); break;
          case 1: C_meers_delmem(e, f, &st); break;
          case 2: C_meers_setdel(e); break;
          default: C_meers_delset(e); break;
        }
        C_meqry_setchk(1, e, &n);
        C_meqry_setchk(2, found, &n);
        C_meqry_qryset(e, &type, &sub, &count, &parents);
        for (int32_t k = 0; k <= parents + 1; ++k) C_mgqry_getpar(e, 1, k, par);
        break;
      }
      case 19: {
        // The lookups the index answers: the cyclic walks and counts, the attribute search.
        int32_t cur[2] = {0, 0}, ord = 0, att[2];
        C_meqry_nextv(e, cur);
        C_meqry_nextd(e, cur);
        C_meqry_nextp(e, cur, &ord);
        C_meqry_getpacnt(e);
        C_meqry_getdtcnt(e);
        C_meqry_getpaptr(e);
        C_meqry_fndatt(a, 1, "AT", 2, att);
        int32_t prev[2] = {0, 0}, next[2];
        std::set<int32_t> seen;
        C_mgoper_sttrvs(1 + b % 8, 0, 0, 0, 0, 0, 0, 0, 0);
        for (int guard = 0; C_mgqry_nexte3(prev, next) == 0 && next[1] != 0 && guard < 10000; ++guard) {
          // A class walks in creation sequence (erased records are taken again, so not in
          // position order): each element once.
          if (!seen.insert(next[1]).second) std::abort();
          prev[0] = next[0];
          prev[1] = next[1];
        }
        C_mgoper_rstrvs();
        break;
      }
      case 22: {
        // An area question of the extent index: every answer a live element, each once,
        // the count the same when asked with and without room.
        const double box[4] = {a - 128.0, b - 128.0, a - 128.0 + (b % 64), b - 128.0 + (a % 64)};
        int32_t count = -1, again = -1;
        if (kq_store_boxelm(box, nullptr, 0, &count) != 0) std::abort();
        std::vector<int32_t> found(static_cast<size_t>(count));
        if (kq_store_boxelm(box, found.data(), count, &again) != 0 || again != count) std::abort();
        // A segment question over the box's diagonal and the nearest elements to its
        // first corner: live elements, each once, never more than asked for.
        std::vector<int32_t> seg(static_cast<size_t>(count) + 64);
        int32_t on_segment = -1;
        if (kq_store_segelm(0, box, (a % 8) / 4.0, seg.data(), static_cast<int32_t>(seg.size()), &on_segment) != 0)
          std::abort();
        seg.resize(static_cast<size_t>(std::min<int32_t>(on_segment, static_cast<int32_t>(seg.size()))));
        const int32_t k = 1 + a % 8;
        std::vector<int32_t> nearest(static_cast<size_t>(k));
        int32_t near_count = -1;
        if (kq_store_nearelm(0, box, k, nearest.data(), &near_count) != 0 || near_count < 0 || near_count > k)
          std::abort();
        nearest.resize(static_cast<size_t>(near_count));
        for (const std::vector<int32_t>* answer : {&found, &seg, &nearest}) {
          std::vector<int32_t> sorted = *answer;
          std::sort(sorted.begin(), sorted.end());
          if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) std::abort();
          for (int32_t p : *answer) {
            int32_t x[2] = {m, p}, live = 1;
            C_mgqry_ptrchk(x, &live);
            if (live != 0) std::abort();
          }
        }
        break;
      }
      case 21: {
        // The model's raster element: made from input bytes (as the header element 3140
        // registers it), read back, and erased, on whatever e is.
        KqRasterElement rec{};
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&rec);
        for (size_t k = 0; k < sizeof rec; ++k) bytes[k] = r.byte();
        KqRasterElement back{};
        switch (a % 3) {
          case 0:
            if (kq_store_make_raster(&rec, out) == 0) {
              made.push_back(out[1]);
              int32_t h[2];
              if (C_meqry_getmdlh(KQ_GT_RASTER_HEADER, h) != 0) std::abort();
              if (C_meqry_rstrget(out, &back) != 0 || std::memcmp(&back, &rec, sizeof rec) != 0) std::abort();
            }
            break;
          case 1: C_meqry_rstrget(e, &back); break;
          default: C_meers_rstreras(e); break;
        }
        break;
      }
      case 20: {
        // The copy services of cut and paste: a plain copy, a move, the arc fix, the
        // components, the erase check, work words cleared.
        double from[5] = {a * 0.5, b * 0.25, 1, 0, 1};
        double to[5] = {b * 1.0, -a * 1.0, (a % 5) - 2.0, (b % 3) - 1.0, 0.5 + (a % 4)};
        int32_t w = 0, mem[2];
        switch (b % 6) {
          case 0:
            C_mgcrt_cpcpels(e, &scratch, out, &st);
            if (st == 0) made.push_back(out[1]);
            break;
          case 1: C_merpl_telems(from, to, e); break;
          case 2: C_mgrpl_fixelm(e, &w); break;
          case 3: C_meqry_splchk(e, a % 4, mem); break;
          case 4: C_mgers_erschk(e, &st); break;
          default: C_mgrpl_clrwork(); break;
        }
        break;
      }
    }
    check(m, step, op);
    {
      int32_t live = 1;
      C_mgqry_ptrchk(e, &live);
      if (live == 0 && is_container(e)) check_walk(m, e[1]);
    }
    int32_t all[2] = {m, 0}, prev[2] = {0, 0}, next[2];
    C_meqry_stnexte(all);
    int32_t guard = 0;
    while (C_mgqry_nexte(prev, next) == 0 && ++guard < 10000) {
      prev[0] = next[0];
      prev[1] = next[1];
    }
  }
  C_mltmi_miclos(m);
  C_group_freechain();
  return 0;
}
