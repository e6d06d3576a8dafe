// Drawings taken in from a file of drawings (and one operating-system file) under the
// names the file gives: a name is brought to the fixed-field form the store keeps or
// refused, a drawing already there under that form is refused, and a refused record
// leaves the store's rows and the volume's files as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform_dm/dm_fixture.h"

namespace {

using kqtest::StoreTest;

std::vector<int32_t> g_codes;
int32_t record_code(const void*, int32_t code) {
  g_codes.push_back(code);
  return 1;
}

std::string hex(const std::string& s) {
  static const char d[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) out += {d[c >> 4], d[c & 15]};
  return out;
}

class TakenNames : public StoreTest {
 protected:
  std::string rows() { return query("SELECT dwg_id || ':' || hex(name) FROM drawings ORDER BY dwg_id"); }
  std::set<std::string> files() {
    std::set<std::string> out;
    for (auto& e : kqtest::fs::directory_iterator(root / "v1")) out.insert(e.path().filename().string());
    return out;
  }
  std::string file_of(const std::vector<std::string>& names) {
    std::string text = "KQDOS\t1\n";
    for (const std::string& n : names) text += "D\t" + hex(n) + "\t5\nBYTES\n";
    const auto path = (root / "taken.kqdos").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

TEST_F(TakenNames, NamesAreBroughtToTheStoredFormOrRefused) {
  logon("ADMIN", "SECRET");
  const IDM_DWGREC dest = owner("G1", "U1");
  const struct {
    std::string name;
    int32_t code;  // 0 stored, 252 there already, 213 not a drawing name
  } cases[] = {
      {"A000", 252},                      // A000 without its padding
      {"a000", 252},                      // in lower case
      {"A000                ", 252},      // as the store keeps it
      {"NEW*", 213},
      {"NEW?", 213},
      {"X\nB1  Deleted", 213},
      {"A\tB", 213},
      {std::string("A\x7F", 2), 213},
      {"../../y", 213},
      {"..\\y", 213},
      {"A,B", 213},
      {"    ", 213},
      {"ABCDEFGHIJKLMNOPQRSTU", 213},     // longer than the fields
      {std::string(51, 'Z'), 213},
  };
  for (const auto& c : cases) {
    const std::string before = rows();
    const auto files_before = files();
    g_codes.clear();
    ASSERT_EQ(IDM_idm_dmndos_fromfile(file_of({c.name}).c_str(), &dest, record_code), 1) << c.name;
    ASSERT_EQ(g_codes.size(), 1u) << c.name;
    EXPECT_EQ(g_codes[0], c.code) << hex(c.name);
    EXPECT_TRUE(rows() == before) << hex(c.name) << ": nothing stored";
    EXPECT_TRUE(files() == files_before) << hex(c.name);
  }
  EXPECT_EQ(count("name = CAST('A000                ' AS BLOB)"), 1);
  // Names that are drawing names are stored in the fixed-field form, upper case.
  g_codes.clear();
  ASSERT_EQ(IDM_idm_dmndos_fromfile(file_of({"new1", "NEW2            SH1 "}).c_str(), &dest, record_code), 1);
  EXPECT_EQ(g_codes, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(count("name = CAST('NEW1                ' AS BLOB)"), 1);
  EXPECT_EQ(count("name = CAST('NEW2            SH1 ' AS BLOB)"), 1);
  // One operating-system file taken in under a name without its padding.
  const auto path = (root / "one.dwg").string();
  std::ofstream(path, std::ios::binary) << "BYTES";
  IDM_DWGREC one = dest;
  std::memset(one.name, 0, sizeof one.name);
  std::memcpy(one.name, "B1", 2);
  const std::string before = rows();
  EXPECT_EQ(IDM_idm_model_fromfile(&one, path.c_str()), 252);
  std::memcpy(one.name, "B*", 2);
  EXPECT_EQ(IDM_idm_model_fromfile(&one, path.c_str()), 213);
  EXPECT_TRUE(rows() == before);
}

}  // namespace
