// Fixture of the transfer, global/shared and reference-part tests: a source model
// whose view V holds part A (id A-01, description, Z 7.5, contour switch 1, a line,
// the local part A1 with a circle, a ditto of detail D2 with a blank name), the global
// part B1 (library name LIBNAME1), a ditto of detail D (named DET1) and, inside A1, a
// ditto of the reference detail RD. Helpers: canonical dumps (positions left out),
// the used words of a model's areas, element lists by type.
#ifndef KQ_TESTS_PART_TRANSFER_FIXTURE_H
#define KQ_TESTS_PART_TRANSFER_FIXTURE_H

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kq/kqparts_core.h"
#include "kq/kqvmi_paste.h"
#include "kq/md_slot.h"
#include "tests/kqparts1/part_struct_fixture.h"

namespace kqtest {

class TransferTest : public PartStructTest {
 protected:
  void build_source() {
    m1_ = model();
    V = container(3005);
    A = part(10, V, 1);
    C_mecrt_ststoelm(A.h.ep());
    make_line(0, 0, 3, 4);
    A1 = part(10, A.h, 2);
    C_mecrt_ststoelm(A1.h.ep());
    make_circle(1, 1, 2);
    B1 = part(11, V, 5);
    C_mecrt_ststoelm(B1.h.ep());
    make_point(9, 9);
    PartsPartId id{};
    std::memset(id.number, ' ', 16);
    std::memset(id.sub, ' ', 4);
    std::memcpy(id.number, "A-01", 4);
    id.number_length = 4;
    ASSERT_EQ(C_parts_stpartid(3, A.e.ep(), id), 0);
    PartsDescription d{};
    std::memset(d.text, ' ', sizeof d.text);
    std::memcpy(d.text, "brass", 5);
    ASSERT_EQ(C_parts_stdesc(2, A.e.ep(), d), 0);
    ASSERT_EQ(C_parts_stzvalue(A.e.ep(), 7.5), 0);
    ASSERT_EQ(C_parts_stcontsw(A.e.ep(), 1), 0);
    ASSERT_EQ(C_parts_stlibnam(B1.e.ep(), "LIBNAME1"), 0);
    D = detail("DET1    ");
    C_mecrt_ststoelm(D.ep());
    make_point(2, 3);
    Ditto = ditto(V, D);
    D2 = detail("        ");
    C_mecrt_ststoelm(D2.ep());
    make_line(1, 1, 2, 2);
    ditto(A.h, D2);
    ASSERT_EQ(C_parts_createrd(RD.ep()), 0);
    C_mecrt_ststoelm(RD.ep());
    make_circle(0, 0, 4);
    ditto(A1.h, RD);
    expect_store_ok(m1_);
  }
  El detail(const char* name) {
    El d;
    int32_t n = 0, st = -1;
    C_fkdt1_startd(d.ep(), &n, &st);
    EXPECT_EQ(st, 0);
    C_merpl_ptdlnm(d.ep(), name, &st);
    return d;
  }
  int32_t dest_model() {
    const int32_t m = open_model();
    C_mltmi_miactv(m);
    return m;
  }
  static double dbl(const El& e, int i) {
    double v[5] = {};
    C_mgqry_retrve(e.ep(), 5, 0, v);
    return v[i];
  }
  static std::vector<El> find(int32_t m, int32_t type) {
    std::vector<El> out;
    const int32_t all[2] = {m, 0};
    C_mgoper_rstrvs();
    C_meqry_stnexte(all);
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      if (C_mgqry_getgt(next) == type) out.push_back(El{next[0], next[1]});
      prev[0] = next[0];
      prev[1] = next[1];
    }
    return out;
  }
  static std::vector<El> members(const El& c) {
    std::vector<El> out;
    C_mgoper_rstrvs();
    if (C_meqry_stnexte(c.ep()) != 0) return out;
    int32_t prev[2] = {0, 0}, next[2] = {0, 0};
    while (C_mgqry_nexte(prev, next) == 0 && next[1] != 0) {
      out.push_back(El{next[0], next[1]});
      prev[0] = next[0];
      prev[1] = next[1];
    }
    return out;
  }
  // The content of a container as text: each member's type, sub type and data words,
  // a part element's or ditto's placement and then the dump of what it places; part
  // headers add their attribute records. Positions never appear.
  static std::string dump(const El& c, int depth = 0) {
    std::ostringstream s;
    if (depth > 120) return "deep";
    for (const El& e : members(c)) {
      const int32_t type = C_mgqry_getgt(e.ep());
      s << type << "/" << C_mgqry_getsgt(e.ep());
      if (type == 3410 || type == 3005 || type == 3007 || type == 3099) {
        s << "{" << dump(e, depth + 1) << "}";
      } else if (type == 2003 || type == 2001) {
        int32_t w[10] = {};
        C_mgqry_retrve_l(e.ep(), 10, 0, w);
        for (int32_t v : w) s << " " << v;
        const El inner{e.m, type == 2003 ? C_meqry_getpahdr(e.ep()) : C_meqry_getdthdr(e.ep())};
        if (type == 2003) {
          PartsAttributes rec{};
          int32_t mask = 0;
          const El pe = e;
          C_parts_getadta(63, inner.ep(), &rec, &mask);
          s << " rec" << mask << ":" << std::string(rec.id.number, 16);
          (void)pe;
        } else {
          s << " d" << C_mgqry_getsgt(inner.ep());
        }
        s << "[" << dump(inner, depth + 1) << "]";
      } else {
        const int32_t n = C_mgqry_getdleng(e.ep());
        std::vector<int32_t> w(static_cast<size_t>(n > 0 ? n : 0));
        if (n > 0) C_mgqry_retrve_l(e.ep(), n, 0, w.data());
        for (int32_t v : w) s << " " << v;
      }
      s << ";";
    }
    return s.str();
  }
  static std::string detail_facts(const El& d) {
    char name[8];
    int32_t st = 1;
    C_meqry_gtdlnm(1, d.ep(), name, &st);
    return std::to_string(C_mgqry_getsgt(d.ep())) + " " + (st == 0 ? std::string(name, 8) : "none");
  }
  // The used words of both areas, as kqhost's model-areas writes them.
  static std::vector<uint32_t> areas(int32_t m) {
    auto* rec = reinterpret_cast<int32_t*>(kq_md_info(m));
    const bool cur = m == MD.w[2];
    int32_t hend = cur ? MODEL.w[4] : rec[8], dend = cur ? MODEL.w[5] : rec[9];
    hend = std::min(hend, kq_md_capacity(m, 0));
    dend = std::min(dend, kq_md_capacity(m, 1));
    std::vector<uint32_t> out;
    for (int area = 0; area < 2; ++area) {
      const int32_t* a = kq_md_area(m, area);
      const int32_t used = area == 0 ? hend : dend;
      for (int32_t i = 0; i < used; ++i) out.push_back(static_cast<uint32_t>(a[i]));
      out.push_back(0xffffffffu);
    }
    return out;
  }
  int32_t m1_ = 0;
  El D, D2, Ditto;
};

}  // namespace kqtest

#endif
