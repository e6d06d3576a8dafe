// Fixture of the part structure tests: a model with view V holding parts A (local,
// with A1 local and A2 local parametric inside), B (local, holding global B1) and the
// reference part R (holding the local part RC and a ditto of the reference detail RD).
#ifndef KQ_TESTS_PART_STRUCT_FIXTURE_H
#define KQ_TESTS_PART_STRUCT_FIXTURE_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kq/kqparts_struct.h"
#include "kq/kqut_cells.h"
#include "tests/kqmlt/model_fixture.h"

namespace kqtest {

struct Part {
  El h, e;  // header and part element
};

class PartStructTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    C_cel_frcelall();
  }
  void TearDown() override {
    C_parts_clrarea(31);
    C_cel_frcelall();
    ModelTest::TearDown();
  }
  // An open model, current and active.
  int32_t model() {
    m_ = open_model();
    C_mltmi_miactv(m_);
    return m_;
  }
  El container(int32_t type, int32_t sub = 0) {
    El c;
    int32_t top[2] = {MD.current, 0};
    C_mecrt_ststoelm(top);
    auto t = typerec(type, sub);
    EXPECT_EQ(C_mgcrt_stodata(t.data(), 24, c.ep()), 0);
    return c;
  }
  Part part(int32_t kind, const El& owner, double x = 0) {
    Part p;
    const double placement[5] = {x, 0, 1, 0, 1};
    EXPECT_EQ(C_parts_createph(1, kind, placement, p.h.ep()), 0);
    EXPECT_EQ(C_parts_createp(kind, p.h.ep(), owner.ep(), placement, p.e.ep()), 0);
    return p;
  }
  // Writes a part's id (number and sub number blank padded, whole fields).
  static void set_id(const Part& p, const char* number, const char* sub) {
    PartsPartId id{};
    std::memset(id.number, ' ', 16);
    std::memset(id.sub, ' ', 4);
    std::memcpy(id.number, number, std::min<size_t>(std::strlen(number), 16));
    std::memcpy(id.sub, sub, std::min<size_t>(std::strlen(sub), 4));
    id.number_length = 16;
    id.sub_length = 4;
    ASSERT_EQ(C_parts_stpartid(3, p.e.ep(), id), 0);
  }
  // A view holding part "P1.A" with the nested part "P1.B", the view the context.
  void view_with_nested_parts() {
    model();
    MD.active = m_;
    V = container(3005);
    C_mgoper_activv(V.ep());
    A = part(10, V, 1);
    A1 = part(10, A.h, 2);
    set_id(A, "P1", "A");
    set_id(A1, "P1", "B");
  }
  // A ditto placing a detail, inside a container.
  El ditto(const El& owner, const El& detail) {
    C_mecrt_ststoelm(owner.ep());
    std::vector<int32_t> w(12, 0);
    w[11] = detail.p;
    El d;
    int32_t st = -1, scratch = 0;
    auto t = typerec(2001);
    C_mgcrt_stoelm_l(t.data(), 12, w.data(), &scratch, d.ep(), &st);
    EXPECT_EQ(st, 0);
    return d;
  }
  void fixture() {
    model();
    V = container(3005);
    A = part(10, V, 1);
    A1 = part(10, A.h, 2);
    A2 = part(20, A.h, 3);
    B = part(10, V, 4);
    B1 = part(11, B.h, 5);
    R = part(30, V, 6);
    RC = part(10, R.h, 7);
    ASSERT_EQ(C_parts_createrd(RD.ep()), 0);
    RDitto = ditto(R.h, RD);
    expect_store_ok(m_);
  }
  // The positions of a chain's records up to its end marker (the start first).
  static std::vector<int32_t> chain(int32_t n, std::vector<int32_t>* levels = nullptr) {
    std::vector<int32_t> out;
    for (int32_t h = C_parts_gethead(n); h != 0;) {
      const PartsAreaRecord* r = kq_parts_rec(h);
      if (r == nullptr || r->pos == 0) break;
      out.push_back(r->pos);
      if (levels) levels->push_back(r->level);
      h = r->next;
    }
    return out;
  }
  // The header table's slots (word 0 the count).
  std::vector<int32_t> table() {
    El t;
    std::vector<int32_t> out;
    if (C_meqry_getmdlh(3400, t.ep()) != 0) return out;
    int32_t n = 0;
    C_mgqry_retrve_l(t.ep(), 1, 0, &n);
    out.resize(static_cast<size_t>(n));
    if (n > 0) C_mgqry_retrve_l(t.ep(), n, 1, out.data());
    return out;
  }
  static int32_t word(const El& e, int32_t i) {
    int32_t v = 0;
    C_mgqry_retrve_l(e.ep(), 1, i, &v);
    return v;
  }
  static bool live(const El& e) {
    int32_t st = 1;
    C_mgqry_ptrchk(e.ep(), &st);
    return st == 0;
  }
  int32_t m_ = 0;
  El V, RD, RDitto;
  Part A, A1, A2, B, B1, R, RC;
};

}  // namespace kqtest

#endif
