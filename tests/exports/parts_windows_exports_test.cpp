// What the libraries of the set export: the parts windows' entry points leave KQPARTS1
// while the window layer's own functions stay inside, and no name is exported by two
// libraries (the host would bind one of them at random).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/support/exported_names.h"

namespace {

// In nm's notation the letters T, D, B and R mark global symbols in code, initialised data, zeroed
// data and read-only data, so data objects are asked for as well as functions.
std::set<std::string> exported(const std::filesystem::path& lib) { return kqtest::exported_names(lib, "TDBR"); }

}  // namespace

TEST(Exports, PartsWindowEntriesLeaveKqparts1AndTheWindowLayerStaysInside) {
  const auto names = exported(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQPARTS1.so");
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.count("C_parts_winadmin"), 1u);
  EXPECT_EQ(names.count("C_parts_dsperror"), 1u);
  for (const std::string& n : names) {
    // rfind with position 0 can match only at the start of the name, so a result of 0 means the
    // name begins with this prefix; the two comparisons after it are against whole names.
    EXPECT_NE(n.rfind("PARTS_POP_", 0), 0u) << n;
    EXPECT_NE(n, "C_parts_wincreat");
    EXPECT_NE(n, "C_parts_dspdlg");
  }
}

TEST(Exports, NoNameIsExportedByTwoLibraries) {
  // Maps each name to the file name of the library it was first met in; directory order is
  // unspecified, so which library counts as first can vary.
  std::map<std::string, std::string> owner;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KQ_BINARY_DIR) / "lib")) {
    if (entry.path().extension() != ".so") continue;
    for (const std::string& n : exported(entry.path())) {
      if (n.rfind("_", 0) == 0) continue;  // _init, _fini and the like of every object
      // emplace leaves an existing entry untouched: for a name already met, fresh is false and
      // it->second still names the first library, so the message gives both.
      auto [it, fresh] = owner.emplace(n, entry.path().filename().string());
      EXPECT_TRUE(fresh) << n << " in " << it->second << " and " << entry.path().filename().string();
    }
  }
  // Without a floor, an empty directory or empty symbol lists would pass, as no name could then
  // clash.
  EXPECT_GT(owner.size(), 100u);
}

TEST(Exports, PartsCoreEntriesLeaveKqparts1AndItsInnerCallsStayInside) {
  const auto names = exported(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQPARTS1.so");
  // An empty symbol set needs no check of its own here, since every name in this list would count
  // 0 and fail.
  for (const char* n : {"C_parts_ckphkind", "C_parts_ckpaptr", "C_parts_gtpartid", "C_parts_stzvalue",
                        "C_parts_gtrefidx", "C_parts_stlibnam", "C_parts_divideid", "C_parts_flatid",
                        "C_parts_cvtdwid", "C_parts_unique", "C_parts_gethead", "C_parts_chgorder",
                        "C_parts_dwgcall", "C_parts_dwgfile", "C_parts_ckdwgprv", "kq_parts_rec"})
    EXPECT_EQ(names.count(n), 1u) << n;
  for (const char* n : {"C_parts_strefidx", "C_parts_dwgopen", "C_parts_msgid3"}) EXPECT_EQ(names.count(n), 0u) << n;
  // These must come from libkqplat_dm.so; with NoNameIsExportedByTwoLibraries this also keeps them
  // out of libKQPARTS1.so.
  const auto dm = exported(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libkqplat_dm.so");
  for (const char* n : {"C_drm_drmchk", "C_dwgut_dwgcall", "C_drm_flfile", "C_flut_ptnflds"})
    EXPECT_EQ(dm.count(n), 1u) << n;
}

TEST(Exports, PartsCommandEntriesLeaveKqparts1AndTheMenusStayInside) {
  const auto names = exported(std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQPARTS1.so");
  ASSERT_FALSE(names.empty());
  for (const char* e : {"C_parts_mainpa", "C_parts_postproc", "C_parts_paatnkey", "C_parts_ckattn", "C_parts_dsblmenu",
                        "C_parts_dsblmbar", "C_parts_graymenu", "C_parts_stactive", "C_parts_partact",
                        "C_parts_exitpmod", "C_parts_rmpartmd", "C_parts_reflectp", "C_parts_mntree",
                        "C_parts_mbchoose", "C_parts_mnheight", "C_parts_initpart"})
    EXPECT_EQ(names.count(e), 1u) << e;
  // The fragments are searched anywhere in the name, so C_parts_mnroot and a mangled C++ name
  // holding mnroot would both fail, while C_parts_mntree and C_parts_mnheight contain none of
  // them.
  for (const std::string& n : names)
    for (const char* hidden : {"mnroot", "mnglobal", "mncopy", "mnglpini", "mnchgloc"})
      EXPECT_EQ(n.find(hidden), std::string::npos) << n;
}
