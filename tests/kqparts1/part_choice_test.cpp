// The choice rules of the tree window: export (mode 4) on a fixed nest, then random
// nests of local, global, reference and blank-id parts under random choice sequences
// beside a plain model of the rules; the table mode's recorded choices.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>

#include "kq/kqgroup.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "platform/dm/parts_tables.h"
#include "src/kqparts1/trees/part_choice.h"
#include "tests/kqparts1/trees_fixture.h"

using namespace kqtest;

namespace {

// The listed parts of the test's model tree, in line order.
std::vector<Part> g_listed;

// Stands in for the tree's page reader. Slots count from 1, each taking the part pointer and a
// "line n" text at its own stride. The loop stops after last - first + 2 lines, one more than the
// range asked for: first 1 and last 4 on an 11-part list give 5. A first line beyond the list
// gives count 0.
int32_t model_page(int32_t, int32_t first, int32_t last, int32_t* count) {
  const int32_t n = static_cast<int32_t>(g_listed.size());
  int32_t c = 0;
  for (int32_t l = first; l <= n && c < last - first + 2; ++l) {
    ++c;
    std::memcpy(PARTSC3.b + 780144 + static_cast<std::size_t>(c) * 360, &g_listed[static_cast<std::size_t>(l - 1)].e.p, 4);
    std::snprintf(reinterpret_cast<char*>(PARTSC3.b + 144 + static_cast<std::size_t>(c) * 26000), 26000, "line %d", l);
  }
  *count = c;
  return 0;
}

class PartChoice : public TreesTest {
 protected:
  void SetUp() override {
    TreesTest::SetUp();
    // The marks live outside the fixture object, so they are cleared here and again in TearDown; a
    // leftover mark would read as a chosen part in the next test.
    C_group_sbclrtmp();
    kq_parts_dscrecs_clear();
    kq_trees_links().model_page = model_page;
    g_listed.clear();
  }
  void TearDown() override {
    C_group_sbclrtmp();
    TreesTest::TearDown();
  }
  // Window 67 in mode (registered) with the listed parts filled and mapped.
  void open_tree(int32_t kind_word, const std::vector<Part>& listed) {
    // Must come before PARTS_POP_list_tree, because model_page serves its lines from g_listed.
    g_listed = listed;
    PARTS_POP_WINFO rec{};
    int32_t st = 0;
    PARTS_POP_get_winfo(&rec, &st, kind_word);
    ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
    PARTS_POP_REQUEST req{};
    req.w[1] = m_;
    ASSERT_EQ(PARTS_POP_list_tree(&st, 67, 2, &req, nullptr), 1);
    // The filled request reports the number of lines, which shows that the whole list came through
    // the page link.
    ASSERT_EQ(req.w[3], static_cast<int32_t>(listed.size()));
    PARTS_POP_set_nottarget(kind_word == 0x10008 ? 11 : 27);
  }
  // Returns void because ASSERT_EQ leaves the enclosing function with a plain return. It ends only
  // this helper, not the test that called it.
  void id(const Part& p, const char* number) { ASSERT_EQ(C_parts_stpartid(1, p.e.ep(), part_number(number)), 0); }
  // Reads the mark from the temporary sub-group, not from the window. Tests check it beside lit(),
  // so marks and highlights have to agree although they are kept apart.
  static bool chosen(const Part& p) { return C_group_sbinqtmp(p.e.ep()) == 1; }
  // The highlighted line numbers of object 2 in window 67, as a copy. A window that is not open
  // gives an empty set.
  static std::set<int32_t> lit() {
    const auto* w = kq::pop::window(67);
    return w == nullptr ? std::set<int32_t>{} : w->objects.at(2).highlights;
  }
  // Lines count from 1, so 0 means the part is not listed. Parts are matched by pointer alone,
  // which is enough while the listed parts are of one model.
  int32_t line_of(const Part& p) const {
    for (std::size_t i = 0; i < g_listed.size(); ++i)
      if (g_listed[i].e.p == p.e.p) return static_cast<int32_t>(i) + 1;
    return 0;
  }
};

// View V with A{A1, R reference}, B{B1{B11}}, C{C1 blank id, C2} and global G{G1}.
TEST_F(PartChoice, ExportRulesOnTheFixedNest) {
  model();
  El V = container(3005);
  // A nested part is created under its parent's header h, while choosing, marking and line lookup
  // use the part element e.
  Part A = part(10, V), A1 = part(10, A.h), R = part(30, A.h);
  Part B = part(10, V), B1 = part(10, B.h), B11 = part(10, B1.h);
  Part C = part(10, V), C1 = part(10, C.h), C2 = part(10, C.h);
  Part G = part(11, V), G1 = part(10, G.h);
  // C1 and R are left out on purpose. C1 is the blank-id case, and R is refused for its kind.
  for (auto [p, n] : std::vector<std::pair<Part, const char*>>{
           {A, "A"}, {A1, "A1"}, {B, "B"}, {B1, "B1"}, {B11, "B11"}, {C, "C"}, {C2, "C2"}, {G, "G"}, {G1, "G1"}})
    id(p, n);
  open_tree(0x10010, {A, A1, R, B, B1, B11, C, C1, C2, G, G1});
  // A holds a reference part: refused at once, nothing marked, text 345.
  EXPECT_EQ(PARTS_POP_select_parts(67, 2, A.e.ep()), 12);
  EXPECT_FALSE(chosen(A) || chosen(A1));
  EXPECT_EQ(label(67, 1), "This part cannot be chosen with its nested parts.");
  // B comes with its nest, lines lit.
  EXPECT_EQ(PARTS_POP_select_parts(67, 2, B.e.ep()), 0);
  EXPECT_TRUE(chosen(B) && chosen(B1) && chosen(B11));
  EXPECT_EQ(lit(), (std::set<int32_t>{line_of(B), line_of(B1), line_of(B11)}));
  // B1 again: B1 and B go, B11 stays.
  EXPECT_EQ(PARTS_POP_select_parts(67, 2, B1.e.ep()), 0);
  // Unmarking goes upwards only. B cannot stay chosen once part of its nest is missing, while B11
  // is complete in itself.
  EXPECT_FALSE(chosen(B) || chosen(B1));
  EXPECT_TRUE(chosen(B11));
  EXPECT_EQ(lit(), (std::set<int32_t>{line_of(B11)}));
  // C: its blank-id part takes C out again; C2 stays.
  EXPECT_EQ(PARTS_POP_select_parts(67, 2, C.e.ep()), 12);
  EXPECT_FALSE(chosen(C) || chosen(C1));
  // The call returns 12 although it has marked C2, so a 12 does not mean that nothing changed.
  // Compare A, which was refused before its nest was looked at.
  EXPECT_TRUE(chosen(C2));
  // A global part is refused in export mode.
  EXPECT_EQ(PARTS_POP_select_parts(67, 2, G.e.ep()), 12);
  EXPECT_FALSE(chosen(G) || chosen(G1));
  EXPECT_EQ(lit(), (std::set<int32_t>{line_of(B11), line_of(C2)}));
}

TEST_F(PartChoice, TableModeOnlyHighlightsAndRecordsTheChoice) {
  model();
  El V = container(3005);
  Part B = part(10, V), B1 = part(10, B.h);
  id(B, "B");
  id(B1, "B1");
  open_tree(0x10008, {B, B1});
  ASSERT_EQ(DLM_pop_DisplayWindow(67), 0);
  queue(10, 67, 2, 13, 1);
  int32_t att[4] = {};
  DLM_attn_attn(0x40, att);
  PARTS_POP_REQUEST req{};
  req.w[0] = 13;
  req.w[1] = m_;
  // Starts at -1 so that the 0 expected below must have been written by the call.
  int32_t sig = -1;
  EXPECT_EQ(PARTS_POP_table_selparts(&sig, 67, 2, &req), 1);
  EXPECT_EQ(sig, 0);
  EXPECT_FALSE(chosen(B) || chosen(B1));
  // Both lines are lit although neither part is marked: in this mode the highlight does not follow
  // the sub-group.
  EXPECT_EQ(lit(), (std::set<int32_t>{1, 2}));
  int32_t rec[8] = {};
  // There is room for a second record, yet one is expected: B1 is lit along with B but gets no
  // record of its own.
  ASSERT_EQ(kq_parts_dscrecs_list(rec, 2), 1);
  EXPECT_EQ(std::vector<int32_t>(rec, rec + 4), (std::vector<int32_t>{1, 0, MD.current, B.e.p}));
}

// ---- random nests against the plain rules of export ----

struct Node {
  int32_t parent;  // -1: in the view
  int32_t kind;    // 10 local, 11 global, 30 reference
  bool blank;      // no part id
  Part part;
};

// Holds nodes by reference, so the vector must be complete and outlive this object. The rules keep
// one invariant: a chosen part has all its local children chosen.
struct Plain {
  const std::vector<Node>& nodes;
  std::set<int32_t> chosen;

  std::vector<int32_t> children(int32_t i) const {
    std::vector<int32_t> c;
    for (std::size_t k = 0; k < nodes.size(); ++k)
      if (nodes[k].parent == i) c.push_back(static_cast<int32_t>(k));
    return c;
  }
  // Looks at direct children only. With P{Q{reference}}, all local but the last, P passes and Q is
  // refused; the walk up from Q then takes P out.
  bool refused(int32_t i) const {
    const Node& n = nodes[static_cast<std::size_t>(i)];
    if (n.kind != 10 || n.blank) return true;
    for (int32_t c : children(i))
      if (nodes[static_cast<std::size_t>(c)].kind != 10) return true;
    return false;
  }
  void walk_up(int32_t i) {
    if (nodes[static_cast<std::size_t>(i)].kind != 10) return;  // the walk starts from local parts only
    // Stops at the first parent that is not chosen. Nothing above it can be chosen either, since a
    // chosen part has all its local children chosen.
    for (int32_t q = nodes[static_cast<std::size_t>(i)].parent; q >= 0 && chosen.count(q);
         q = nodes[static_cast<std::size_t>(q)].parent)
      chosen.erase(q);
  }
  // Unmarking takes out the part and its chosen ancestors and leaves its children. Choosing adds
  // the nest part by part, so a refusal further down can leave some of it chosen.
  void toggle(int32_t i) {
    if (chosen.count(i)) {
      chosen.erase(i);
      walk_up(i);
      return;
    }
    if (refused(i)) return;
    // level order below i
    std::vector<int32_t> order{i};
    // The vector grows while it is read, so the loop goes by index; an iterator could be
    // invalidated by push_back.
    for (std::size_t k = 0; k < order.size(); ++k)
      for (int32_t c : children(order[k])) order.push_back(c);
    // Parents come before children, so a refused child finds its ancestors already chosen and can
    // remove them. For C{C1 blank, C2}: C goes in, C1 takes C out, C2 goes in, leaving C2 alone.
    for (int32_t p : order) {
      if (refused(p)) walk_up(p);
      else chosen.insert(p);
    }
  }
};

TEST_F(PartChoice, RandomNestsAndChoicesFollowThePlainRules) {
  // A fixed seed gives the same nests and choices on each run, so a failing round and step can be
  // repeated. Adding or dropping a gen() call changes everything drawn after it.
  std::mt19937 gen(2512);
  int32_t marked_states = 0, refusals = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    C_group_sbclrtmp();
    PARTS_POP_forget_map();
    model();
    El V = container(3005);
    std::vector<Node> nodes;
    const int32_t count = 4 + static_cast<int32_t>(gen() % 10);
    for (int32_t i = 0; i < count; ++i) {
      Node n;
      // Gives -1 to i - 1, so a parent exists before its children: for i = 3 the remainder 0 to 3
      // becomes -1 to 2.
      n.parent = i == 0 ? -1 : static_cast<int32_t>(gen() % (i + 1)) - 1;
      // parts below a global or reference part stay local parts of the nest
      while (n.parent >= 0 && nodes[static_cast<std::size_t>(n.parent)].kind != 10) n.parent = nodes[static_cast<std::size_t>(n.parent)].parent;
      const uint32_t r = gen() % 10;
      // Out of ten values, seven give a local part, one a global and two a reference.
      n.kind = r < 7 ? 10 : r < 8 ? 11 : 30;
      // The second draw is made for local parts only, because && skips it for the other kinds.
      n.blank = n.kind == 10 && gen() % 6 == 0;
      n.part = part(n.kind, n.parent < 0 ? V : nodes[static_cast<std::size_t>(n.parent)].part.h);
      if (!n.blank) id(n.part, ("P" + std::to_string(i)).c_str());
      nodes.push_back(n);
    }
    // The tree lists the nest depth first.
    std::vector<Part> listed;
    // A std::function, so that the lambda can call itself. Children have higher indexes than their
    // parent, so the recursion ends.
    std::function<void(int32_t)> list_below = [&](int32_t parent) {
      for (std::size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k].parent == parent) {
          listed.push_back(nodes[k].part);
          list_below(static_cast<int32_t>(k));
        }
    };
    list_below(-1);
    // The previous round leaves its window open, and open_tree expects to make window 67 anew.
    if (kq::pop::window(67) != nullptr) DLM_pop_CloseWindow(67);
    open_tree(0x10010, listed);
    Plain plain{nodes, {}};
    for (int step = 0; step < 10; ++step) {
      const int32_t i = static_cast<int32_t>(gen() % nodes.size());
      plain.toggle(i);
      refusals += PARTS_POP_select_parts(67, 2, nodes[static_cast<std::size_t>(i)].part.e.ep());
      std::set<int32_t> got, lines;
      for (std::size_t k = 0; k < nodes.size(); ++k)
        if (chosen(nodes[k].part)) {
          got.insert(static_cast<int32_t>(k));
          lines.insert(line_of(nodes[k].part));
        }
      // Stops at the first difference: each step builds on the state before it, so later
      // comparisons would say nothing new.
      ASSERT_EQ(got, plain.chosen) << "step " << step << " part " << i;
      marked_states += got.empty() ? 0 : 1;
      // The expected lines come from the real marks, not from the model, so this checks only that
      // highlights follow marks.
      EXPECT_EQ(lit(), lines) << "step " << step;
      // Checks the invariant on the real marks: no chosen part without its local children.
      for (int32_t k : got)
        for (int32_t c : plain.children(k))
          if (nodes[static_cast<std::size_t>(c)].kind == 10) {
            EXPECT_TRUE(got.count(c)) << k << " without " << c;
          }
    }
  }
}

// ---- associate ----

El g_active;
// The link that names the part being edited; g_active must be set before the tree is filled.
int32_t active_part(int32_t* e) {
  e[0] = g_active.m;
  e[1] = g_active.p;
  return 0;
}

TEST_F(PartChoice, AssociateRulesOnTheFixedNest) {
  model();
  El V = container(3005);
  Part A = part(10, V), A1 = part(10, A.h);
  Part B = part(10, V), BG = part(11, B.h);
  C_meoper_setvdp(V.ep(), 0, 0);
  const std::vector<Part> listed{A, A1, B, BG};
  // Set up by hand instead of through open_tree, because this list needs the
  // PARTS_POP_list_tree_ass callback.
  g_listed = listed;
  PARTS_POP_WINFO rec{};
  int32_t st = 0;
  PARTS_POP_get_winfo(&rec, &st, 0x10020);
  ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
  PARTS_POP_REQUEST req{};
  ASSERT_EQ(PARTS_POP_list_tree(&st, 67, 2, &req, PARTS_POP_list_tree_ass), 1);
  int32_t assoc[7];
  PARTS_POP_is_assoc(assoc);
  // Words 1 and 2 are the target of the association, words 5 and 6 its container.
  const int32_t container_[2] = {assoc[5], assoc[6]}, target[2] = {assoc[1], assoc[2]};
  EXPECT_EQ(target[1], V.p);  // no part being edited: the view is the target
  // A nested global part toggles its outermost part.
  int32_t e[2] = {BG.e.m, BG.e.p}, flag = 0;
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, target, e, &flag), 0);
  // The call writes the part it really toggled back into e, here B in place of BG. Hence a fresh
  // array for the next call.
  EXPECT_EQ(e[1], B.e.p);
  EXPECT_TRUE(chosen(B) && chosen(BG));
  EXPECT_EQ(flag, 0x0FFFFFFF);
  EXPECT_EQ(lit(), (std::set<int32_t>{3, 4}));
  int32_t again[2] = {BG.e.m, BG.e.p};
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, target, again, &flag), 0);
  // Unmarking the outermost part leaves its shown nested parts chosen.
  EXPECT_FALSE(chosen(B));
  EXPECT_TRUE(chosen(BG));
  EXPECT_EQ(lit(), (std::set<int32_t>{4}));
  // Unmarking the last marked part clears the marked flag.
  C_group_sbclrtmp();
  int32_t a1[2] = {A1.e.m, A1.e.p};
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, target, a1, &flag), 0);
  EXPECT_EQ(flag, 0x0FFFFFFF);
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, target, a1, &flag), 0);
  EXPECT_EQ(flag, 0);
  // With A1 being edited, A (which holds it) cannot be associated into it.
  g_active = A1.e;
  kq_trees_links().active_part = active_part;
  // Part mode and the link have to be in place before the window is filled again, as the target is
  // then taken from the edited part.
  kq_parts_set_partmd(MD.active, 1);
  DLM_pop_CloseWindow(67);
  ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
  PARTS_POP_REQUEST edit{};
  ASSERT_EQ(PARTS_POP_list_tree(&st, 67, 2, &edit, PARTS_POP_list_tree_ass), 1);
  PARTS_POP_is_assoc(assoc);
  const int32_t active_header[2] = {assoc[1], assoc[2]};
  // The target is the header of A1, not its element.
  EXPECT_EQ(active_header[1], A1.h.p);
  int32_t a[2] = {A.e.m, A.e.p};
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, active_header, a, &flag), 12);
  EXPECT_FALSE(chosen(A));
  EXPECT_EQ(label(67, 1), "This part cannot be associated.");
  kq_parts_set_partmd(MD.active, 0);
  int32_t a2[2] = {A.e.m, A.e.p};
  // The same part is accepted once the view is the target again, so the refusal came from the
  // target and not from A.
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, target, a2, &flag), 0);
  EXPECT_TRUE(chosen(A) && chosen(A1));
  // An erase-protected part is refused; once the bit is off it can be chosen.
  C_group_sbclrtmp();
  ASSERT_EQ(C_merpl_setersb(1, A.e.ep()), 0);
  // The earlier refusal left the same text in the label; without clearing it, the check below
  // would pass on the old message.
  DLM_pop_SetLabel(67, 1, "");
  int32_t a3[2] = {A.e.m, A.e.p};
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, target, a3, &flag), 12);
  EXPECT_FALSE(chosen(A) || chosen(A1));
  EXPECT_EQ(label(67, 1), "This part cannot be associated.");
  ASSERT_EQ(C_merpl_setersb(0, A.e.ep()), 0);
  EXPECT_EQ(PARTS_POP_select_assparts(67, 2, container_, target, a3, &flag), 0);
  EXPECT_TRUE(chosen(A) && chosen(A1));
}

// The plain rules of association into the current view.
struct PlainAssoc {
  const std::vector<Node>& nodes;
  // The part's own flag only; shown() also looks at the parts around it.
  std::vector<bool> hidden;
  std::set<int32_t> chosen;

  int32_t parent(int32_t i) const { return nodes[static_cast<std::size_t>(i)].parent; }
  int32_t kind(int32_t i) const { return nodes[static_cast<std::size_t>(i)].kind; }
  int32_t top(int32_t i) const {
    while (parent(i) >= 0) i = parent(i);
    return i;
  }
  // One hidden ancestor is enough to hide a part.
  bool shown(int32_t i) const {
    for (; i >= 0; i = parent(i))
      if (hidden[static_cast<std::size_t>(i)]) return false;
    return true;
  }
  // i and its nested parts, not looking inside reference parts.
  std::vector<int32_t> nest(int32_t i) const {
    std::vector<int32_t> out{i};
    for (std::size_t k = 0; k < out.size(); ++k) {
      if (kind(out[k]) == 30) continue;
      for (std::size_t c = 0; c < nodes.size(); ++c)
        if (parent(static_cast<int32_t>(c)) == out[k]) out.push_back(static_cast<int32_t>(c));
    }
    return out;
  }
  // Local parts toggle themselves, other kinds their outermost part, and a hidden one changes
  // nothing. Choosing marks the whole nest, hidden parts included.
  void toggle(int32_t i) {
    int32_t e = kind(i) == 10 ? i : top(i);
    if (!shown(e)) return;
    if (!chosen.count(e)) {
      for (int32_t p : nest(e)) chosen.insert(p);
      return;
    }
    // An outermost global part is unmarked with its whole nest, unlike a local one, whose shown
    // children stay chosen.
    if (kind(e) == 11) {
      for (int32_t p : nest(e)) chosen.erase(p);
    }
    // Hidden children go with their parent. With B{X hidden{Y}}, unmarking B also drops X and Y; a
    // hidden local part left chosen could not be toggled off by itself.
    for (std::size_t c = 0; c < nodes.size(); ++c)
      if (parent(static_cast<int32_t>(c)) == e && kind(e) != 30 && chosen.count(static_cast<int32_t>(c)) &&
          !shown(static_cast<int32_t>(c)))
        for (int32_t p : nest(static_cast<int32_t>(c))) chosen.erase(p);
    chosen.erase(e);
    if (kind(e) != 10) return;
    // Going up, the first global part is still taken out, and the walk ends there.
    for (int32_t q = parent(e); q >= 0 && shown(q) && chosen.count(q); q = parent(q)) {
      chosen.erase(q);
      if (kind(q) != 10) break;
    }
  }
};

TEST_F(PartChoice, RandomNestsAndAssociationsFollowThePlainRules) {
  std::mt19937 gen(2513);
  int32_t marked_states = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    C_group_sbclrtmp();
    PARTS_POP_forget_map();
    model();
    El V = container(3005);
    C_meoper_setvdp(V.ep(), 0, 0);
    std::vector<Node> nodes;
    const int32_t count = 4 + static_cast<int32_t>(gen() % 10);
    for (int32_t i = 0; i < count; ++i) {
      Node n;
      n.parent = i == 0 ? -1 : static_cast<int32_t>(gen() % (i + 1)) - 1;
      // Only reference parts are passed over as parents here, so global parts can hold nested
      // parts, unlike in the export nests.
      while (n.parent >= 0 && nodes[static_cast<std::size_t>(n.parent)].kind == 30)
        n.parent = nodes[static_cast<std::size_t>(n.parent)].parent;
      const uint32_t r = gen() % 10;
      n.kind = r < 7 ? 10 : r < 9 ? 11 : 30;
      n.blank = false;
      n.part = part(n.kind, n.parent < 0 ? V : nodes[static_cast<std::size_t>(n.parent)].part.h);
      nodes.push_back(n);
    }
    PlainAssoc plain{nodes, std::vector<bool>(nodes.size(), false), {}};
    for (std::size_t k = 0; k < nodes.size(); ++k)
      if (gen() % 7 == 0) {
        // Only this element is hidden in the model; the model rules derive the state of its nested
        // parts through shown().
        plain.hidden[k] = true;
        C_mgrpl_setshob(0, nodes[k].part.e.ep());
      }
    std::vector<Part> listed;
    std::function<void(int32_t)> list_below = [&](int32_t parent) {
      for (std::size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k].parent == parent) {
          listed.push_back(nodes[k].part);
          list_below(static_cast<int32_t>(k));
        }
    };
    list_below(-1);
    g_listed = listed;
    if (kq::pop::window(67) != nullptr) DLM_pop_CloseWindow(67);
    ASSERT_EQ(DLM_pop_MakeWindow(67), 0);
    PARTS_POP_REQUEST req{};
    int32_t st = 0;
    ASSERT_EQ(PARTS_POP_list_tree(&st, 67, 2, &req, PARTS_POP_list_tree_ass), 1);
    int32_t assoc[7];
    PARTS_POP_is_assoc(assoc);
    const int32_t container_[2] = {assoc[5], assoc[6]}, target[2] = {assoc[1], assoc[2]};
    for (int step = 0; step < 10; ++step) {
      const int32_t i = static_cast<int32_t>(gen() % nodes.size());
      plain.toggle(i);
      int32_t e[2] = {nodes[static_cast<std::size_t>(i)].part.e.m, nodes[static_cast<std::size_t>(i)].part.e.p};
      // Neither of the two valid results, so the call must write the flag even when a hidden part
      // leaves the marks unchanged.
      int32_t flag = -1;
      PARTS_POP_select_assparts(67, 2, container_, target, e, &flag);
      std::set<int32_t> got, lines;
      for (std::size_t k = 0; k < nodes.size(); ++k)
        if (chosen(nodes[k].part)) {
          got.insert(static_cast<int32_t>(k));
          lines.insert(line_of(nodes[k].part));
        }
      ASSERT_EQ(got, plain.chosen) << "step " << step << " part " << i;
      EXPECT_EQ(flag, got.empty() ? 0 : 0x0FFFFFFF);
      EXPECT_EQ(lit(), lines) << "step " << step;
      marked_states += got.empty() ? 0 : 1;
    }
  }
  // Guards against an empty test: of 12 x 10 = 120 steps, more than 30 must end with something
  // chosen, or the comparisons would mostly be between empty sets.
  EXPECT_GT(marked_states, 30);
}

}  // namespace
