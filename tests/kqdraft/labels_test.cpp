// The bundled menu labels (share/dlg/menus.lbl): every line reads, no item is given
// twice, and every menu the commands make current has its items labelled, so the
// drafting window shows words where it would otherwise show numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "host/kqdraft/menu_panel.h"

namespace {

// Checks the bundled label resource from two sides. One test parses it with read_menu_labels and
// then scans the same lines by hand, because a map with one entry per item cannot show that an
// item was given twice. The other looks up a table of wanted items in the parsed map. Both start
// from this one path and need neither the fixture nor a window.
const char* const kLabels = KQ_SOURCE_DIR "/share/dlg/menus.lbl";

TEST(KqdraftLabels, EveryLineReadsAndNoItemIsGivenTwice) {
  std::string bad;
  const kq::draft::MenuLabels labels = kq::draft::read_menu_labels(kLabels, &bad);
  EXPECT_EQ(bad, "");
  std::ifstream in(kLabels);
  std::map<std::tuple<int, int, int, int>, int> seen;
  int number = 0, items = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream words(line);
    int b = 0, m = 0, f = 0, i = 0;
    // Blank lines, comments and lines that do not begin with four numbers are passed over here; a
    // malformed one is caught by the check that bad is empty.
    if (line.empty() || line[0] == '#' || !(words >> b >> m >> f >> i)) continue;
    ++items;
    const auto [at, fresh] = seen.emplace(std::tuple{b, m, f, i}, number);
    EXPECT_TRUE(fresh) << "line " << number << " gives again the item of line " << at->second << ": " << line;
  }
  // items counts repeated lines too, so a duplicate also makes the two sizes differ.
  EXPECT_EQ(labels.size(), static_cast<size_t>(items));
  for (const auto& [key, label] : labels) EXPECT_FALSE(label.english.isEmpty()) << std::get<0>(key) << "/" << std::get<1>(key);
}

TEST(KqdraftLabels, TheMenusOfEveryCommandHaveTheirItemsLabelled) {
  const kq::draft::MenuLabels labels = kq::draft::read_menu_labels(kLabels);
  // (block, menu) -> the items (field, item) the commands dispatch on, at least.
  const std::map<std::pair<int, int>, std::set<std::pair<int, int>>> wanted = {
      {{7, 1}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 1}, {2, 2}, {24, 1}}},
      {{7, 2}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {24, 1}}},
      {{7, 3}, {{2, 1}, {2, 2}, {3, 1}}},
      {{7, 4}, {{2, 1}, {2, 2}, {3, 1}}},
      {{7, 5}, {{2, 1}, {2, 5}, {3, 1}, {4, 1}, {4, 2}, {5, 1}, {5, 2}}},
      {{7, 6}, {{2, 1}, {2, 2}, {2, 4}, {3, 1}}},
      {{7, 7}, {{2, 2}, {2, 3}, {2, 4}}},
      {{7, 8}, {{2, 1}, {3, 1}, {3, 2}, {4, 1}}},
      {{7, 9}, {{2, 1}, {3, 1}, {5, 1}}},
      {{7, 10}, {{2, 1}, {3, 1}, {4, 1}, {4, 2}, {5, 1}}},
      {{7, 11}, {{2, 1}, {2, 2}}},
      {{7, 12}, {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {4, 1}}},
      {{7, 13}, {{2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}},
      {{7, 14}, {{2, 1}, {2, 2}, {3, 1}, {4, 1}, {4, 2}}},
      {{7, 15}, {{2, 1}, {2, 2}, {3, 1}}},
      {{7, 23}, {{2, 1}, {3, 1}, {4, 1}, {4, 2}, {5, 1}}},
      {{11, 1}, {{1, 1}, {1, 5}, {1, 6}, {1, 8}, {1, 9}}},
      {{11, 5}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {{11, 9}, {{1, 1}, {2, 1}, {2, 6}}},
      {{11, 12}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {{11, 26}, {{1, 1}, {1, 2}}},
      {{11, 27}, {{1, 1}, {1, 2}, {2, 2}, {3, 1}}},
      {{11, 28}, {{1, 1}, {1, 2}, {1, 3}}},
      {{16, 1}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {{16, 2}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {{16, 3}, {{1, 1}, {1, 3}, {3, 1}, {3, 2}, {4, 1}, {5, 2}, {5, 4}}},
      {{19, 1}, {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}, {3, 7}}},
      {{19, 2}, {{1, 1}, {1, 4}, {2, 1}, {2, 2}, {3, 1}}},
      {{19, 3}, {{1, 1}, {1, 2}, {1, 3}}},
      {{19, 4}, {{1, 1}}},
  };
  // Only missing items fail, and further labels in the resource are allowed. The key joins both
  // levels, so {7, 3} with {2, 1} looks up 7 3 2 1. EXPECT lets one run report every missing item.
  for (const auto& [menu, items] : wanted)
    for (const auto& [field, item] : items)
      EXPECT_EQ(labels.count({menu.first, menu.second, field, item}), 1u)
          << "block " << menu.first << " menu " << menu.second << " field " << field << " item " << item;
}

}  // namespace
