// Chained work areas: heads, growth in blocks of 100, clearing, sizing one chain after
// another, and the level-order to tree-order relink beside a plain recursive pre-order.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts_core.h"
#include "kq/kqut.h"

using namespace kq::parts;

namespace {

class WorkAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    kq_inject_clear();
    for (int c = 0; c < 20; ++c) C_parts_sethead(c, 0);
  }
  void TearDown() override { kq_inject_clear(); }
  // Fills chain c with the given positions (grows as needed); returns the records.
  std::vector<int32_t> fill(int32_t c, const std::vector<int32_t>& pos) {
    std::vector<int32_t> recs;
    int32_t h = C_parts_gethead(c);
    if (h == 0) {
      EXPECT_EQ(C_parts_getarea(&h), 0);
      C_parts_sethead(c, h);
    }
    for (std::size_t i = 0; i < pos.size(); ++i) {
      kq_parts_rec(h)->pos = pos[i];
      recs.push_back(h);
      if (i + 1 == pos.size()) break;
      if (kq_parts_rec(h)->next == 0) {
        int32_t cur = h;
        EXPECT_EQ(C_parts_getarea(&cur), 0);
      }
      h = kq_parts_rec(h)->next;
    }
    return recs;
  }
  int32_t length(int32_t c) {
    int32_t n = 0;
    for (int32_t h = C_parts_gethead(c); h != 0; h = kq_parts_rec(h)->next) ++n;
    return n;
  }
};

TEST_F(WorkAreas, HeadsAndBlockLinks) {
  EXPECT_EQ(C_parts_gethead(20), 0);
  EXPECT_EQ(C_parts_gethead(-1), 0);
  const int32_t w27 = PARTSC3.w[27], w6 = PARTSC3.w[6];
  C_parts_sethead(-1, 5);
  C_parts_sethead(20, 5);
  EXPECT_EQ(PARTSC3.w[27], w27);
  EXPECT_EQ(PARTSC3.w[6], w6);
  int32_t first = 0;
  ASSERT_EQ(C_parts_getarea(&first), 0);
  C_parts_sethead(3, first);
  EXPECT_EQ(PARTSC3.w[7 + 3], first) << "chain heads are PARTSC3 words 7-26";
  PartsAreaRecord* r = kq_parts_rec(first);
  EXPECT_EQ(r->prev, 0);
  EXPECT_EQ(r->blk, 0);
  const int32_t last = first + 99;
  EXPECT_EQ(kq_parts_rec(last)->blk, first) << "the very last record names its block";
  EXPECT_EQ(kq_parts_rec(last)->next, 0);
  int32_t cur = last;
  ASSERT_EQ(C_parts_getarea(&cur), 0);
  const int32_t second = kq_parts_rec(last)->next;
  ASSERT_NE(second, 0);
  EXPECT_EQ(kq_parts_rec(second)->prev, last);
  EXPECT_EQ(kq_parts_rec(second)->blk, first);
  EXPECT_EQ(r->blknext, second);
  EXPECT_EQ(kq_parts_rec(last)->blk, 0);
  EXPECT_EQ(length(3), 200);
  // an allocation failure changes nothing
  const int32_t tail = second + 99;
  kq_inject_fail("C_subcore_malloc", 0);
  cur = tail;
  EXPECT_EQ(C_parts_getarea(&cur), kSystem);
  EXPECT_EQ(kq_parts_rec(tail)->next, 0);
  EXPECT_EQ(kq_parts_rec(tail)->blk, second);
  EXPECT_EQ(length(3), 200);
  int32_t none = 0;
  kq_inject_fail("C_subcore_malloc", 0);
  EXPECT_EQ(C_parts_getarea(&none), kSystem);
  EXPECT_EQ(none, 0);
}

TEST_F(WorkAreas, ClearStopsAtTheFirstUnusedRecordAndOnlyForChainsZeroToFour) {
  std::vector<int32_t> pos(150);
  for (int i = 0; i < 150; ++i) pos[static_cast<std::size_t>(i)] = i + 1;
  auto recs = fill(2, pos);
  ASSERT_EQ(length(2), 200) << "150 records span two blocks";
  const int32_t after = kq_parts_rec(recs.back())->next;
  kq_parts_rec(after)->level = 42;  // beyond the first unused record: not cleared
  kq_parts_rec(recs[7])->aux[1] = 9;
  auto recs5 = fill(5, {1, 2, 3});
  C_parts_clrarea(32);
  C_parts_clrarea(1 << 5);
  EXPECT_EQ(kq_parts_rec(recs5[0])->pos, 1) << "chain 5 is never cleared";
  EXPECT_EQ(kq_parts_rec(recs[0])->pos, 1);
  C_parts_clrarea(4);
  for (int32_t h : recs) {
    EXPECT_EQ(kq_parts_rec(h)->pos, 0);
    EXPECT_EQ(kq_parts_rec(h)->aux[1], 0);
  }
  EXPECT_EQ(kq_parts_rec(after)->level, 42);
  EXPECT_EQ(length(2), 200) << "links kept";
}

TEST_F(WorkAreas, CopySizesTheTargetChain) {
  std::vector<int32_t> pos(250, 7);
  fill(1, pos);
  ASSERT_EQ(length(1), 300);
  EXPECT_EQ(C_parts_cpchain(1, 4), 0);
  EXPECT_EQ(length(4), 300) << "three blocks for 250 records";
  EXPECT_EQ(C_parts_cpchain(1, 1), 0);
  EXPECT_EQ(C_parts_cpchain(9, 4), 0) << "an empty source: nothing";
  // failure: 212, the target keeps what it had
  fill(6, {1});
  kq_inject_fail("C_subcore_malloc", 1);
  EXPECT_EQ(C_parts_cpchain(1, 6), kSystem);
  EXPECT_EQ(length(6), 200);
  EXPECT_EQ(kq_parts_rec(C_parts_gethead(6))->pos, 1) << "chains above 4 are not cleared";
}

// A random nest: record 0 the start, then levels; children of one parent consecutive.
struct Nest {
  std::vector<int32_t> pos, nchild, level;
  std::vector<std::vector<int32_t>> kids;  // by index in level order
};

Nest random_nest(std::mt19937& rng, int32_t size) {
  Nest n;
  n.pos.push_back(1000);
  n.level.push_back(0);
  n.kids.emplace_back();
  std::size_t parent = 0;
  while (static_cast<int32_t>(n.pos.size()) < size && parent < n.pos.size()) {
    const int32_t k = static_cast<int32_t>(rng() % 4);
    for (int32_t i = 0; i < k && static_cast<int32_t>(n.pos.size()) < size; ++i) {
      n.kids[parent].push_back(static_cast<int32_t>(n.pos.size()));
      n.pos.push_back(static_cast<int32_t>(n.pos.size()) + 1000);
      n.level.push_back(n.level[parent] + 1);
      n.kids.emplace_back();
    }
    if (parent == 0 && n.kids[0].empty()) continue;
    ++parent;
  }
  for (auto& k : n.kids) n.nchild.push_back(static_cast<int32_t>(k.size()));
  return n;
}

TEST_F(WorkAreas, TreeOrderOfTheExample) {
  // start S, A, B (level 1), A1, A2 (under A), B1 (under B)
  auto recs = fill(0, {1, 2, 3, 21, 22, 31});
  const int32_t nchild[] = {2, 2, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) kq_parts_rec(recs[static_cast<std::size_t>(i)])->nchild = nchild[i];
  const int32_t unused = kq_parts_rec(recs.back())->next;
  ASSERT_EQ(C_parts_chgorder(0), 0);
  std::vector<int32_t> got;
  int32_t h = C_parts_gethead(0);
  int32_t prev = 0;
  for (; h != 0 && kq_parts_rec(h)->pos != 0; h = kq_parts_rec(h)->next) {
    EXPECT_EQ(kq_parts_rec(h)->prev, prev);
    prev = h;
    got.push_back(kq_parts_rec(h)->pos);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 21, 22, 3, 31}));
  EXPECT_EQ(h, unused) << "the first unused record follows the last used one";
  EXPECT_EQ(kq_parts_rec(unused)->prev, prev);
}

TEST_F(WorkAreas, RandomNestsBesideARecursivePreOrder) {
  std::mt19937 rng(108);
  for (int round = 0; round < 60; ++round) {
    for (int c = 0; c < 20; ++c) C_parts_clrarea(1);
    const Nest n = random_nest(rng, 1 + static_cast<int32_t>(rng() % 260));
    auto recs = fill(0, n.pos);
    for (std::size_t i = 0; i < recs.size(); ++i) {
      kq_parts_rec(recs[i])->nchild = n.nchild[i];
      kq_parts_rec(recs[i])->level = n.level[i];
    }
    const int32_t total = length(0);
    std::vector<int32_t> want;
    std::function<void(std::size_t)> visit = [&](std::size_t i) {
      want.push_back(n.pos[i]);
      for (int32_t k : n.kids[i]) visit(static_cast<std::size_t>(k));
    };
    visit(0);
    ASSERT_EQ(C_parts_chgorder(0), 0);
    std::vector<int32_t> got;
    for (int32_t h = C_parts_gethead(0); h != 0 && kq_parts_rec(h)->pos != 0; h = kq_parts_rec(h)->next)
      got.push_back(kq_parts_rec(h)->pos);
    ASSERT_EQ(got, want) << "round " << round;
    EXPECT_EQ(length(0), total) << "no record lost";
  }
}

// Long nests (beside a second long chain in the pool), relinked again and again so that
// their records lie scattered: tree order, back links and the unused rest as a plain
// recursive pre-order has them; a count that runs out leaves the rest in level order.
TEST_F(WorkAreas, LongNestsScatteredOverThePool) {
  std::mt19937 rng(3108);
  fill(1, std::vector<int32_t>(7000, 5));  // another chain's records in the pool
  for (int round = 0; round < 4; ++round) {
    C_parts_clrarea(1);
    const Nest n = random_nest(rng, 10000 + static_cast<int32_t>(rng() % 10000));
    auto recs = fill(0, n.pos);
    for (std::size_t i = 0; i < recs.size(); ++i) kq_parts_rec(recs[i])->nchild = n.nchild[i];
    const int32_t total = length(0);
    std::vector<int32_t> want;
    std::function<void(std::size_t)> visit = [&](std::size_t i) {
      want.push_back(n.pos[i]);
      for (int32_t k : n.kids[i]) visit(static_cast<std::size_t>(k));
    };
    visit(0);
    if (round == 3) {  // the start's children have none: the rest stays in level order
      for (std::size_t i = 1; i < recs.size(); ++i) kq_parts_rec(recs[i])->nchild = 0;
      want.assign(n.pos.begin(), n.pos.end());
    }
    ASSERT_EQ(C_parts_chgorder(0), 0);
    std::vector<int32_t> got;
    int32_t before = kq_parts_rec(C_parts_gethead(0))->prev, h = C_parts_gethead(0);
    for (; h != 0 && kq_parts_rec(h)->pos != 0; h = kq_parts_rec(h)->next) {
      ASSERT_EQ(kq_parts_rec(h)->prev, before) << "round " << round;
      before = h;
      got.push_back(kq_parts_rec(h)->pos);
    }
    ASSERT_EQ(got, want) << "round " << round;
    if (h != 0) {
      EXPECT_EQ(kq_parts_rec(h)->prev, before) << "the unused rest follows";
    }
    EXPECT_EQ(length(0), total) << "no record lost";
    EXPECT_EQ(length(1), 7000) << "the other chain is untouched";
  }
}

// The relink as a plain walk of the links has it: the used records one link at a time,
// children as the next groups of the level order, then every record's prev and next.
void plain_relink(int32_t chain) {
  const int32_t start = C_parts_gethead(chain);
  if (start == 0 || kq_parts_rec(start)->pos == 0) return;
  int32_t records = 0;
  while (kq_parts_rec(records + 1) != nullptr) ++records;
  std::vector<int32_t> handle, nchild;
  int32_t unused = 0;
  for (int32_t h = start; h != 0 && static_cast<int32_t>(handle.size()) < records;) {
    PartsAreaRecord* r = kq_parts_rec(h);
    if (r == nullptr) break;
    if (r->pos == 0) {
      unused = h;
      break;
    }
    handle.push_back(h);
    nchild.push_back(r->nchild);
    h = r->next;
  }
  const auto n = static_cast<int32_t>(handle.size());
  std::vector<std::vector<int32_t>> kids(static_cast<std::size_t>(n));
  int32_t reached = 1;
  for (int32_t i = 0; i < n && i < reached && reached < n; ++i)
    for (int32_t k = 0; k < nchild[static_cast<std::size_t>(i)] && reached < n; ++k)
      kids[static_cast<std::size_t>(i)].push_back(reached++);
  std::vector<int32_t> tree;
  std::vector<int32_t> stack{0};
  while (!stack.empty()) {
    const int32_t i = stack.back();
    stack.pop_back();
    tree.push_back(handle[static_cast<std::size_t>(i)]);
    const auto& k = kids[static_cast<std::size_t>(i)];
    for (auto it = k.rbegin(); it != k.rend(); ++it) stack.push_back(*it);
  }
  for (int32_t i = reached; i < n; ++i) tree.push_back(handle[static_cast<std::size_t>(i)]);
  const int32_t start_prev = kq_parts_rec(start)->prev;
  for (std::size_t k = 0; k < tree.size(); ++k) {
    PartsAreaRecord* r = kq_parts_rec(tree[k]);
    r->prev = k == 0 ? start_prev : tree[k - 1];
    r->next = k + 1 < tree.size() ? tree[k + 1] : unused;
  }
  if (unused != 0) kq_parts_rec(unused)->prev = tree.back();
}

std::vector<PartsAreaRecord> pool_words() {
  std::vector<PartsAreaRecord> words;
  for (int32_t h = 1; kq_parts_rec(h) != nullptr; ++h) words.push_back(*kq_parts_rec(h));
  return words;
}

void set_pool_words(const std::vector<PartsAreaRecord>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) *kq_parts_rec(static_cast<int32_t>(i) + 1) = words[i];
}

bool same_words(const std::vector<PartsAreaRecord>& a, const std::vector<PartsAreaRecord>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(PartsAreaRecord)) == 0);
}

// Random programs over five chains (fills of short and long nests, relinks, relinks of
// a list already in tree order, heads moved into other chains, links changed by hand,
// blocks added, chains cleared): after every relink the whole pool holds the words a
// plain walk of the links gives, whether or not the links still follow the order the
// chain's last relink left.
TEST_F(WorkAreas, RelinkAgreesWithAPlainLinkWalkOnRandomPrograms) {
  std::mt19937 rng(80108);
  for (int program = 0; program < 12; ++program) {
    for (int c = 0; c < 5; ++c) C_parts_sethead(c, 0);
    for (int step = 0; step < 40; ++step) {
      const auto c = static_cast<int32_t>(rng() % 5);
      const uint32_t op = rng() % 10;
      if (op < 3) {  // fill
        C_parts_clrarea(1 << c);
        const int32_t size = rng() % 3 == 0 ? 4000 + static_cast<int32_t>(rng() % 12000)
                                            : 1 + static_cast<int32_t>(rng() % 300);
        const Nest n = random_nest(rng, size);
        auto recs = fill(c, n.pos);
        for (std::size_t i = 0; i < recs.size(); ++i) {
          kq_parts_rec(recs[i])->nchild = rng() % 50 == 0 ? static_cast<int32_t>(rng() % 9) - 2 : n.nchild[i];
        }
      } else if (op == 3 && C_parts_gethead(c) != 0) {  // a head moved into another chain
        const int32_t other = C_parts_gethead(static_cast<int32_t>(rng() % 5));
        int32_t h = other;
        for (uint32_t k = rng() % 40; k > 0 && h != 0 && kq_parts_rec(h)->next != 0; --k) h = kq_parts_rec(h)->next;
        if (h != 0) C_parts_sethead(c, h);
      } else if (op == 4 && C_parts_gethead(c) != 0) {  // two records' places swapped by hand
        std::vector<int32_t> chain;
        for (int32_t h = C_parts_gethead(c); h != 0 && chain.size() < 20000; h = kq_parts_rec(h)->next)
          chain.push_back(h);
        if (chain.size() >= 4) {
          const std::size_t a = 1 + rng() % (chain.size() - 2);
          const std::size_t b = 1 + rng() % (chain.size() - 2);
          std::swap(chain[a], chain[b]);
          for (std::size_t k = 0; k + 1 < chain.size(); ++k) kq_parts_rec(chain[k])->next = chain[k + 1];
          for (std::size_t k = 1; k < chain.size(); ++k) kq_parts_rec(chain[k])->prev = chain[k - 1];
        }
      } else if (op == 5 && C_parts_gethead(c) != 0) {  // a block added at the end
        int32_t h = C_parts_gethead(c);
        for (int guard = 0; kq_parts_rec(h)->next != 0 && guard < 100000; ++guard) h = kq_parts_rec(h)->next;
        ASSERT_EQ(C_parts_getarea(&h), 0);
      } else if (op == 6) {
        C_parts_clrarea(1 << c);
      } else {  // relink, beside the plain walk of the same words
        const std::vector<PartsAreaRecord> before = pool_words();
        plain_relink(c);
        const std::vector<PartsAreaRecord> want = pool_words();
        set_pool_words(before);
        ASSERT_EQ(C_parts_chgorder(c), 0);
        ASSERT_TRUE(same_words(pool_words(), want)) << "program " << program << " step " << step;
      }
    }
  }
}

TEST_F(WorkAreas, InconsistentCountsLoseNoRecord) {
  auto recs = fill(0, {1, 2, 3, 4});
  kq_parts_rec(recs[0])->nchild = 1;
  kq_parts_rec(recs[1])->nchild = 90;  // more children than records
  kq_parts_rec(recs[2])->nchild = -4;
  ASSERT_EQ(C_parts_chgorder(0), 0);
  std::vector<int32_t> got;
  for (int32_t h = C_parts_gethead(0); h != 0 && kq_parts_rec(h)->pos != 0; h = kq_parts_rec(h)->next)
    got.push_back(kq_parts_rec(h)->pos);
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 3, 4}));
}

}  // namespace
