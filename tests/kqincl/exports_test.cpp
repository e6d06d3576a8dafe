// KQINCL exports exactly its 257 blocks, with the agreed sizes, and C_cinit.
//
// The dynamic symbol table of the built library is read with nm -D -S, the way a
// neighbour library binds the blocks when it is loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/kqincl/block_table.h"

namespace {

struct Symbol {
  char type;
  unsigned long size;
};

std::map<std::string, Symbol> dynamic_symbols(const std::string& lib) {
  std::map<std::string, Symbol> out;
  std::string cmd = "nm -D -S --defined-only " + lib + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    std::istringstream in(line);
    std::string addr, size, type, name;
    in >> addr >> size >> type >> name;
    if (name.empty()) {  // a symbol without size: "addr type name"
      name = type;
      type = size;
      size = "0";
    }
    out[name] = {type[0], std::stoul(size, nullptr, 16)};
  }
  pclose(p);
  return out;
}

}  // namespace

TEST(KqinclExports, ExportsEveryBlockWithItsSizeAndNothingButCinit) {
  auto syms = dynamic_symbols(std::string(KQ_BINARY_DIR) + "/lib/libKQINCL.so");
  ASSERT_FALSE(syms.empty()) << "nm could not read libKQINCL.so";
  std::size_t blocks = 0;
  for (const auto& row : kBlocks) {
    auto it = syms.find(row.name);
    ASSERT_NE(it, syms.end()) << row.name << " is not exported";
    EXPECT_TRUE(it->second.type == 'B' || it->second.type == 'D') << row.name << " is not a data object";
    const std::size_t want = is_base_word(row.name) ? sizeof(void*) : row.agreed_size;
    EXPECT_EQ(it->second.size, want) << row.name;
    ++blocks;
  }
  EXPECT_EQ(blocks, 257u);
  auto cinit = syms.find("C_cinit");
  ASSERT_NE(cinit, syms.end());
  EXPECT_EQ(cinit->second.type, 'T');
  for (const auto& [name, sym] : syms) {
    // The sanitizer build adds its own markers for exported globals.
    if (name.rfind("__odr_asan", 0) == 0 || name.rfind("__asan", 0) == 0) continue;
    bool known = name == "C_cinit";
    for (const auto& row : kBlocks) known = known || name == row.name;
    EXPECT_TRUE(known) << "unexpected export " << name;
  }
}

TEST(KqinclExports, DeclaredSizesMatchTheAgreedSizes) {
  for (const auto& row : kBlocks) {
    const std::size_t want = is_base_word(row.name) ? sizeof(void*) : row.agreed_size;
    EXPECT_EQ(row.size, want) << row.name;
  }
}
