// Whether an element is shown with every part that holds it: the climb through
// nested parts stops at a view, and any hidden or blanked part on the way hides the
// element.
#include "kq/kqparts_core.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

class PartShow : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    m_ = open_model();
  }
  void into(const El& container) {
    const int32_t c[2] = {m_, container.p};
    C_mecrt_ststoelm(c);
  }
  // A part: its header, and the part element placing it made in the current target.
  std::pair<El, El> part() {
    El e = make_doubles(kPartElementType, std::vector<double>(6, 0.0), 10);
    const int32_t top[2] = {m_, 0};
    int32_t target[2] = {0, 0};
    C_meqry_gtstoelm(target);
    C_mecrt_ststoelm(top);
    El h = make_doubles(kPartHeaderType, {0}, 10);
    C_mecrt_ststoelm(target);
    EXPECT_EQ(C_merpl_chgpahdr(e.ep(), h.p), 0);
    return {h, e};
  }
  int32_t m_ = 0;
};

TEST_F(PartShow, ClimbsThroughNestedPartsUpToTheView) {
  El view = make_doubles(3005, {0});
  into(view);
  auto [outer_h, outer_e] = part();
  into(outer_h);
  auto [inner_h, inner_e] = part();
  into(inner_h);
  El line = make_line(0, 0, 1, 0);
  const int32_t top[2] = {m_, 0};
  C_mecrt_ststoelm(top);
  EXPECT_EQ(C_parts_chkshopa(line.ep()), 1);
  struct Case {
    const char* what;
    const El* element;
    int (*hide)(const El&);
  };
  const Case cases[] = {
      {"the element itself", &line, [](const El& e) { return C_mgrpl_setshob(0, e.ep()); }},
      {"the inner part", &inner_e, [](const El& e) { return C_mgrpl_setshob(0, e.ep()); }},
      {"the outer part", &outer_e, [](const El& e) { return C_mgrpl_setshob(0, e.ep()); }},
      {"the outer part blanked", &outer_e, [](const El& e) { return C_mgrpl_setpsho2(1, e.ep()); }},
  };
  for (const Case& c : cases) {
    c.hide(*c.element);
    EXPECT_EQ(C_parts_chkshopa(line.ep()), 0) << c.what;
    C_mgrpl_setshob(1, c.element->ep());
    C_mgrpl_setpsho2(0, c.element->ep());
    EXPECT_EQ(C_parts_chkshopa(line.ep()), 1) << c.what;
  }
  // The view ends the climb: a hidden view does not hide the part's elements.
  C_mgrpl_setshob(0, view.ep());
  EXPECT_EQ(C_parts_chkshopa(line.ep()), 1);
  EXPECT_EQ(C_parts_chkshopa(inner_e.ep()), 1);
  const int32_t none[2] = {m_, 9999};
  EXPECT_EQ(C_parts_chkshopa(none), 0);
  EXPECT_EQ(C_parts_chkshopa(nullptr), 0);
}

}  // namespace
