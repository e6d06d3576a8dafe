// KQ2R01 exports exactly the 23 raster host entries and nothing else: the command
// layer, the editing interface and the work-file helpers the entries share stay hidden.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

TEST(Exports, RasterLibraryExportsExactlyItsHostEntries) {
  const std::string lib = (std::filesystem::path(KQ_BINARY_DIR) / "lib" / "libKQ2R01.so").string();
  // -D reads the dynamic symbol table, and --defined-only drops the symbols the library merely
  // imports.
  FILE* p = ::popen(("nm -D --defined-only '" + lib + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[900];
    // Each width is one less than its buffer, leaving room for the terminator; a line without all
    // three fields is skipped.
    if (std::sscanf(line, "%63s %7s %899s", addr, type, name) == 3 && (type[0] == 'T' || type[0] == 'D' || type[0] == 'B'))
      names.insert(name);
  }
  // popen succeeds once the shell starts, so an nm failure, such as a library that isn't there,
  // shows only in this exit status.
  ASSERT_EQ(::pclose(p), 0);
  const std::set<std::string> want = {
      "C_raster_kqrstr",     "C_raster_crtworkfile2", "C_raster_delworkfile",    "C_raster_delallfile",
      "C_raster_rstrcpy",    "C_raster_rstrclos",     "C_raster_rstrread",       "C_raster_rstrwrit",
      "C_raster_gtptr",      "C_raster_gtrstrxy",     "C_raster_gtmaxxy",        "C_raster_initial",
      "C_raster_load",       "C_raster_save_f",       "C_raster_unload",         "C_raster_to_bitmap",
      "C_raster_bitmap_free", "C_raster_view_open",   "C_raster_view_close",     "C_raster_view_all_bitmap",
      "C_raster_view_bitmap_free", "C_raster_cut_f",  "C_raster_max_info",
  };
  // A set merges duplicates, so a name listed twice by mistake would give 22 here.
  ASSERT_EQ(want.size(), 23u);
  // Equality works both ways: a lost entry fails as surely as an extra one.
  EXPECT_EQ(names, want);
}
