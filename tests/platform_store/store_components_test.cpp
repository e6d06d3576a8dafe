// The member query and the set record over components: an annotation's components are
// its members in the order of the component walk, counted by the set record; sets keep
// their member lists; containers and elements that own nothing have no members.
#include "kq/kqvmi_paste.h"
#include "tests/kqmlt/model_fixture.h"

using namespace kqtest;

namespace {

class Components : public ModelTest {};

TEST_F(Components, MembersOfAnAnnotationAreItsComponentsInWalkOrder) {
  const int32_t m = open_model();
  El ann = make_doubles(3018, {0, 0}, 4);
  ASSERT_EQ(C_mecrt_ststoelm(ann.ep()), 0);
  std::vector<El> parts = {make_line(0, 0, 1, 0), make_point(2, 2), make_line(0, 1, 1, 1)};
  const int32_t top[2] = {m, 0};
  ASSERT_EQ(C_mecrt_ststoelm(top), 0);
  El set;
  int32_t scratch = 0, st = -1;
  C_mecrt_makset(3011, 3, 2, &scratch, set.ep(), &st);
  ASSERT_EQ(st, 0);
  El loose = make_point(5, 5);
  C_merpl_addmem(set.ep(), 1, 0, loose.ep(), &st);
  ASSERT_EQ(st, 0);
  El view = make_doubles(3005, {0, 0, 1, 0, 1});

  struct Case {
    const El* e;
    int32_t type, count;
    std::vector<int32_t> members;
    const char* what;
  } cases[] = {
      {&ann, 0, 3, {parts[0].p, parts[1].p, parts[2].p}, "annotation"},
      {&set, 3011, 1, {loose.p}, "set"},
      {&parts[0], 0, 0, {}, "a line owns nothing"},
      {&view, 0, 0, {}, "a container's members are not its components"},
  };
  for (const Case& c : cases) {
    int32_t type = -1, sub = -1, count = -1, parents = -1;
    EXPECT_EQ(C_meqry_qryset(c.e->ep(), &type, &sub, &count, &parents), 0) << c.what;
    EXPECT_EQ(type, c.type) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    std::vector<int32_t> got;
    int32_t member[2] = {0, 0};
    for (int32_t k = 1; C_meqry_getmem(c.e->ep(), 1, k, member) == 0; ++k) {
      EXPECT_EQ(member[0], m);
      got.push_back(member[1]);
      int32_t walked[2] = {0, 0};
      if (c.type == 0) {
        EXPECT_EQ(C_meqry_splchk(c.e->ep(), k - 1, walked), 0);
        EXPECT_EQ(walked[1], member[1]) << c.what << " " << k;
      }
    }
    EXPECT_EQ(got, c.members) << c.what;
    EXPECT_EQ(C_meqry_getmem(c.e->ep(), 1, 0, member), 1) << c.what << ": members count from 1";
    EXPECT_EQ(member[1], 0);
  }
}

}  // namespace
