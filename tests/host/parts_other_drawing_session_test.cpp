// kqhost end to end: parts imported from a drawing filed by its name through the import
// from another drawing (examples/parts_other_drawing.kqs): the source keyed after a
// refused name, its own tree listing its part, the part placed twice and the second copy
// moved (YES, then a point), then its view imported by name as a new part; last the
// same from an OS-file drawing of a 22-character name keyed with a quoted path.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

TEST(HostSession, TheOtherDrawingExampleImportsFromAFiledDrawing) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_command("cd '" + root.path().string() + "' && " + std::string(KQ_BINARY_DIR) +
                                                  "/bin/kqhost " + KQ_SOURCE_DIR + "/examples/parts_other_drawing.kqs " +
                                                  root.path().string(),
                                              &status);
  ASSERT_EQ(status, 0) << out;
  // In order: filed; the trailing "/" refused (7/322); the tree made from the filed
  // drawing itself (called, listed, closed); two copies drawn, the model whole; the
  // view imported under the keyed id and drawn, the model whole again.
  const char* expected[] = {
      "dwg-file -> 0 (result 0, file status 0)\n",
      "dwg C_flut_chkpnfn(5, \"SRC1/\", 1)\n",
      "msg 7/322 []\n",
      "dwg C_drm_drmchk(30, 1, \"G1  \", \"U1\", \"SRC1\")\n",
      "parts2 C_parts_aplgtdat(\"G1\", \"U1\", \"SRC1\")\n",
      "dwg drawing file read: 0\n",
      "dwg C_dwgut_dwgclose(3)\nparts2 drawing listed: 1 parts\n",
      "pop list-add 69/4 1 \"   P1              .A   \"\n",
      "msg 7/12 [P1              .A   ]\n",
      "call SSR_ssr_ssr(5, 0, 2, 37)\n",
      "call SSR_ssr_ssr(5, 0, 2, 97)\n",
      // YES marks the second copy, the next point erases it and places the copy there.
      "redraw sho(2) 2/97\nstore delete mark 1 on (2, 97)\n",
      "msg 7/59 []\n",
      "call C_fkdt1_dtunget()\n",
      "call SSR_ssr_ssr(5, 0, 2, 85)\n",
      "dwg C_dwgut_dwgclose(3)\n",
      "model 2 consistent\n",
      "drew 4 elements of model 2 into other_parts.svg\n",
      "msg 7/22 [V1]\n",
      "msg 7/12 [NV              .1   ]\n",
      "call SSR_ssr_ssr(5, 0, 2, 205)\n",
      "dwg C_dwgut_dwgclose(3)\n",
      "model 2 consistent\n",
      "drew 6 elements of model 2 into other_view.svg\n",
      // OS-file mode: the 22-character name checked under the keyed path, the tree and
      // the import from that file, one more copy.
      "os-file -> 0\n",
      "dwg C_flut_pathck_os(\"A:\\DWGS\\NEW\")\n",
      "dwg C_flut_chkpnfn(22, \"SOURCE-DRAWING-22C.KQD\", 1)\n",
      "parts2 drawing listed: 1 parts\n",
      "dwg C_dwgut_popcal_pre(32, 1, \"\", \"\\DWGS\\\", \"SOURCE-DRAWING-22C.KQD  \", 2048, 2)\n"
      "dwg drawing file read: 0\n",
      "msg 7/14 [SOURCE-DRAWING-22C.KQD]\n",
      "call SSR_ssr_ssr(5, 0, 2, 241)\n",
      "model 2 consistent\n",
      "drew 8 elements of model 2 into other_os.svg\n",
  };
  std::size_t at = 0;
  for (const char* e : expected) {
    const std::size_t found = out.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << "\n---\n" << out;
    at = found + 1;
  }
  // The parts-mode picture: two copies, at (100, 50) and where the second was moved to;
  // nothing is left of the second at (150, 50), no part body without its placement.
  {
    std::ifstream f(root.path() / "other_parts.svg");
    const std::string svg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t parts = 0;
    for (std::size_t p = svg.find("class=\"part level1\""); p != std::string::npos;
         p = svg.find("class=\"part level1\"", p + 1))
      ++parts;
    EXPECT_EQ(parts, 2u) << svg;
    EXPECT_NE(svg.find("class=\"part level1\" transform=\"matrix(1 -0 0 1 100 -50)\"><title>P1.A</title>"),
              std::string::npos) << svg;
    EXPECT_NE(svg.find("class=\"part level1\" transform=\"matrix(1 -0 0 1 175 -50)\"><title>P1.A</title>"),
              std::string::npos) << svg;
    EXPECT_EQ(svg.find(" 150 -50)"), std::string::npos) << svg;
  }
  // The source is called once for each tree and each import, and closed as often.
  std::size_t calls = 0, closes = 0;
  for (std::size_t p = out.find("dwg C_dwgut_popcal_pre("); p != std::string::npos;
       p = out.find("dwg C_dwgut_popcal_pre(", p + 1))
    ++calls;
  for (std::size_t p = out.find("dwg C_dwgut_dwgclose(3)"); p != std::string::npos;
       p = out.find("dwg C_dwgut_dwgclose(3)", p + 1))
    ++closes;
  EXPECT_EQ(calls, 5u) << out;
  EXPECT_EQ(closes, 5u) << out;
  for (const char* dialog : {"dialog 7/3001", "dialog 7/3002"})
    EXPECT_EQ(out.find(dialog), std::string::npos) << "no failure dialog\n---\n" << out;
}
