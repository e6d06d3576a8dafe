// Random programs of part creation, nesting, renumbering, describing and erasure run
// beside a plain model (a tree of parts, their numbers, a description per number):
// after every step the nest lists equal a plain walk of the tree, the header table and
// part index follow the live headers, every local number has at most one holder whose
// description every member reads, and the store checker is clean.
#include <deque>
#include <map>
#include <random>
#include <string>

#include "tests/kqparts1/part_struct_fixture.h"

using namespace kqtest;
using namespace kq::parts;

namespace {

struct Node {
  Part p;
  int parent = -1;  // -1: the view
  int32_t kind = 10;
  std::string number;
  bool alive = true;
  std::vector<int> children;  // in creation order
};

class PartRandom : public PartStructTest {
 protected:
  std::vector<Node> nodes;
  std::map<std::string, std::string> desc;  // number -> shared description of its locals

  static bool local(int32_t k) { return k == 10 || k == 20; }
  std::vector<int> live_children(int parent) {
    std::vector<int> out;
    const std::vector<int>* list = parent < 0 ? &roots : &nodes[static_cast<size_t>(parent)].children;
    for (int c : *list)
      if (nodes[static_cast<size_t>(c)].alive) out.push_back(c);
    return out;
  }
  std::vector<int> roots;
  int live_locals(const std::string& n) {
    int k = 0;
    for (auto& x : nodes) k += x.alive && local(x.kind) && x.number == n;
    return k;
  }
  void drop_empty_groups() {
    for (auto it = desc.begin(); it != desc.end();) it = live_locals(it->first) == 0 ? desc.erase(it) : std::next(it);
  }
  void kill(int i) {
    nodes[static_cast<size_t>(i)].alive = false;
    for (int c : nodes[static_cast<size_t>(i)].children)
      if (nodes[static_cast<size_t>(c)].alive) kill(c);
  }
  std::vector<int> alive() {
    std::vector<int> out;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].alive) out.push_back(static_cast<int>(i));
    return out;
  }
  PartsPartId id_of(const std::string& n) {
    PartsPartId id{};
    std::memset(id.number, ' ', 16);
    std::memset(id.sub, ' ', 4);
    std::memcpy(id.number, n.data(), n.size());
    id.number_length = static_cast<int32_t>(n.size());
    return id;
  }

  void check(int step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(kq_store_check(m_), 0) << kq_store_check_reason();
    // level order below the view
    std::vector<int32_t> want{V.p}, levels{0};
    std::deque<std::pair<int, int>> queue;
    for (int c : live_children(-1)) queue.push_back({c, 1});
    while (!queue.empty()) {
      auto [c, l] = queue.front();
      queue.pop_front();
      want.push_back(nodes[static_cast<size_t>(c)].p.h.p);
      levels.push_back(l);
      for (int g : live_children(c)) queue.push_back({g, l + 1});
    }
    ASSERT_EQ(C_parts_gtnestpa(2, 0, V.ep(), 0), 0);
    std::vector<int32_t> got_levels;
    EXPECT_EQ(chain(0, &got_levels), want);
    got_levels[0] = 0;
    EXPECT_EQ(got_levels, levels);
    // tree order of the whole model
    std::vector<int32_t> tree{V.p};
    std::vector<int> stack;
    auto push = [&](int parent) {
      auto kids = live_children(parent);
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    };
    push(-1);
    while (!stack.empty()) {
      int c = stack.back();
      stack.pop_back();
      tree.push_back(nodes[static_cast<size_t>(c)].p.h.p);
      push(c);
    }
    ASSERT_EQ(C_parts_gtnestp2(2, m_, 0), 0);
    EXPECT_EQ(chain(0), tree);
    // header table and part index follow the live headers in creation order
    std::vector<int32_t> headers;
    for (int i : alive()) headers.push_back(nodes[static_cast<size_t>(i)].p.h.p);
    EXPECT_EQ(table(), headers);
    for (size_t k = 0; k < headers.size(); ++k) EXPECT_EQ(kq_cel_gtpaidx(m_, headers[k]), static_cast<int32_t>(k + 1));
    // one holder per local number, and every member reads the group's description
    std::map<std::string, int> holders;
    for (int i : alive()) {
      const Node& x = nodes[static_cast<size_t>(i)];
      if (!local(x.kind) || x.number.empty()) continue;
      PartsDescription d;
      if (C_parts_gtdesc(2, x.p.e.ep(), &d) == 0) ++holders[x.number];
      const int32_t rc = C_parts_gtdesc(1, x.p.e.ep(), &d);
      auto it = desc.find(x.number);
      if (it == desc.end()) {
        EXPECT_EQ(rc, kNoDescription) << x.number;
      } else {
        ASSERT_EQ(rc, 0) << x.number;
        EXPECT_EQ(std::string(d.text, it->second.size()), it->second);
      }
    }
    for (auto& [n, k] : holders) EXPECT_LE(k, 1) << n;
  }

  void run(uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const char* numbers[] = {"", "N1", "N2", "N3"};
    int described = 0;
    for (int step = 0; step < steps; ++step) {
      auto live = alive();
      const int op = live.empty() ? 0 : pick(10);
      if (op <= 3) {  // create, nested under a live part or in the view
        int parent = live.empty() || pick(4) == 0 ? -1 : live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
        const int32_t kinds[] = {10, 10, 20, 11};
        Node n;
        n.parent = parent;
        n.kind = kinds[pick(4)];
        n.p = part(n.kind, parent < 0 ? V : nodes[static_cast<size_t>(parent)].p.h);
        nodes.push_back(n);
        (parent < 0 ? roots : nodes[static_cast<size_t>(parent)].children).push_back(static_cast<int>(nodes.size() - 1));
      } else if (op <= 5) {  // renumber
        Node& x = nodes[static_cast<size_t>(live[static_cast<size_t>(pick(static_cast<int>(live.size())))])];
        const std::string to = numbers[pick(4)];
        if (local(x.kind) && x.number != to) {
          const bool new_empty = to.empty() || live_locals(to) == 0;
          auto old = desc.find(x.number);
          if (!to.empty() && new_empty) {
            if (!x.number.empty() && old != desc.end()) desc[to] = old->second;
            else desc.erase(to);
          }
        }
        ASSERT_EQ(C_parts_stpartid(1, x.p.e.ep(), id_of(to)), 0);
        x.number = to;
        drop_empty_groups();
      } else if (op <= 7) {  // describe a local group
        Node& x = nodes[static_cast<size_t>(live[static_cast<size_t>(pick(static_cast<int>(live.size())))])];
        if (!local(x.kind) || x.number.empty()) continue;
        const std::string text = "D" + std::to_string(++described);
        PartsDescription d{};
        std::memset(d.text, ' ', sizeof d.text);
        std::memcpy(d.text, text.data(), text.size());
        ASSERT_EQ(C_parts_stdesc(1, x.p.e.ep(), d), 0);
        desc[x.number] = text;
      } else {  // erase completely (then the part element), or empty
        const int i = live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
        const int32_t mode = pick(3) == 0 ? 2 : 1;
        Node& x = nodes[static_cast<size_t>(i)];
        ASSERT_EQ(C_parts_erasepa(mode, x.p.e.ep()), 0);
        if (mode == 1) {
          int32_t st = 0;
          C_mgers_erasee(x.p.e.ep(), &st);
          kill(i);
        } else {
          for (int c : x.children)
            if (nodes[static_cast<size_t>(c)].alive) kill(c);
        }
        drop_empty_groups();
      }
      check(step);
      if (HasFatalFailure()) return;
    }
  }
};

TEST_F(PartRandom, ProgramsAgreeWithThePlainModel) {
  for (uint32_t seed : {1u, 7u, 2026u}) {
    SCOPED_TRACE(seed);
    model();
    V = container(3005);
    nodes.clear();
    roots.clear();
    desc.clear();
    run(seed, 250);
    if (HasFatalFailure()) return;
    C_mltmi_miclos(m_);
  }
}

}  // namespace
