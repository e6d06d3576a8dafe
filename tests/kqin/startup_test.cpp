// The start-up C_kqinit on a product root: the steps in order, each failing step with
// its start-up error and the steps that still run or do not, the current directory,
// the drawing-file module, and a second start-up that gives the same blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqin.h"
#include "kq/kqut.h"
#include "platform/os/trace.h"
#include "tests/kqincl/block_table.h"
#include "tests/platform_os/fresh_root.h"

namespace {

// Runs the whole start-up C_kqinit and judges it by its return value, the start-up error list and
// the order of trace lines. A test first damages the product root, by removing or rewriting a
// system file, or queues a result with kq_fail_next, and then starts. Listed errors of kind 0
// leave the return at 0, while those of kind 1 come with -1. Each start-up begins a new error list
// and reads the system files again, so one test can start several times; the trace, however, grows
// until it is cleared.
struct Error {
  int32_t number, kind;
  bool operator==(const Error& o) const { return number == o.number && kind == o.kind; }
};

std::vector<Error> errors() {
  std::vector<Error> out;
  for (int32_t i = 0; i < kq_sys_error_count(); ++i) {
    // kq_sys_error hands back the kind before the number, while Error holds the number first.
    // Expected pairs therefore read {number, kind}.
    Error e{};
    kq_sys_error(i, &e.kind, &e.number, nullptr);
    out.push_back(e);
  }
  return out;
}

// Part of a trace line is enough for a match, and the search covers everything since the last
// clear. Clear the trace before a repeated start-up if an older line could satisfy the check.
bool traced(const char* text) { return kq_trace_find(text, 0) >= 0; }

class Startup : public ::testing::Test {
 protected:
  FreshRoot root{true};
  void SetUp() override { ASSERT_TRUE(root.dm_open()); }
  // The bundled lines stay in the file and the new ones follow them. This works as an override
  // because the later of two lines with the same key wins.
  void kqfile(const std::string& extra) {
    root.write("c/KTOLVA/KQFILE3.SYS", root.read("c/KTOLVA/KQFILE3.SYS") + extra);
  }
};

}  // namespace

TEST_F(Startup, BundledProductFolderStartsWithTheStepsInOrder) {
  EXPECT_EQ(C_kqinit(), 0);
  EXPECT_TRUE(errors().empty());
  const char* steps[] = {"call C_raster_kqrstr(0)",      "call SSR_scnt_ShowPoint(1)",
                         "call SSR_scnt_NoteSize(1)",    "call SSR_scnt_ToleranceWeight(1)",
                         "call C_dwg_socket(1)",         "call CFU_init_MakeVVTable()",
                         "debug 128 KQGAIJI  drv<V1>",   "debug 128 ACCLST   path<C:\\KTOLVA\\ACCESS.LST>",
                         "call C_drmdf_dfshost(\"LOCAL\", \"KQDFM\")", "call CLM_mltcl_GetKQCOLORTBL(-1, 0)",
                         "call CLM_mltcl_SetOverlayColorMode(1)", "call C_parts_readsysf()",
                         "call C_cptxt_txtprm(1, buffer)", "call C_utdim_dminit(11, 0)",
                         "call C_drm_cfgsys()",          "call C_V2_mdlint()",
                         "call C_drmdf_dfinit()",        "call C_uexit_uexitfl()"};
  int32_t at = 0;
  for (const char* s : steps) {
    int32_t i = kq_trace_find(s, at);
    ASSERT_GE(i, 0) << "missing or out of order: " << s;
    // The next search begins after the line just found, so a step that ran too early counts as
    // missing. Other trace lines may stand between two steps.
    at = i + 1;
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(KQFILE.sysdir)), "V1") << "the system volume";
  EXPECT_EQ(DRVCM.sysvol, 1);
  EXPECT_EQ(KQFILE.vol[14], 1) << "WRKVOL read from the file-location file";
  EXPECT_EQ(MODEL.w[18], 512 * 1024);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MDINF.b), 32), "VERSION 4.000 WNT KQ2D F97-02-21");
  EXPECT_EQ(ALT.b[144 + 11], 0x41) << "the code tables were loaded";
  EXPECT_EQ(PARTSSYS.w[0], 0x20E0) << "the parts system file was read";
}

TEST_F(Startup, CurrentDirectoryIsCutAndLeavesNoTail) {
  // The order of the cases matters: the short path comes last, when the block still holds 69
  // characters of the path before it.
  struct { std::string cwd; std::string want; } cases[] = {
      {"C:\\" + std::string(67, 'A'), "C:\\" + std::string(67, 'A')},   // 70 characters: whole
      {"C:\\" + std::string(68, 'B'), "C:\\" + std::string(66, 'B')},   // 71: the first 69
      {"C:\\WORK", "C:\\WORK"},                                         // shorter: no tail left
  };
  for (const auto& c : cases) {
    ASSERT_EQ(kq_os_set_cwd(c.cwd.c_str()), 0);
    C_kqinit();
    // All 80 bytes are compared. For "C:\WORK" that means 7 characters and 73 zero bytes, so any
    // remainder of the longer path would show.
    EXPECT_EQ(std::string(SBSETC.cwd, 80), c.want + std::string(80 - c.want.size(), '\0')) << c.cwd.size();
  }
}

TEST_F(Startup, NoSystemVolumeStopsWithErrorThree) {
  IDM_idm_system_kqsocket(2);  // the manager is closed: no system volume
  EXPECT_EQ(C_kqinit(), -1);
  EXPECT_EQ(errors(), (std::vector<Error>{{3, 1}}));
  EXPECT_FALSE(traced("C_dwg_socket")) << "no later step runs";
}

TEST_F(Startup, UnreadableFileLocationsStop) {
  std::filesystem::remove(root.path() / "c/KTOLVA/KQFILE3.SYS");
  EXPECT_EQ(C_kqinit(), -1);
  // The stop lies between these two steps: the table is made before the file locations are needed,
  // and the listing comes after them.
  EXPECT_TRUE(traced("call CFU_init_MakeVVTable()"));
  EXPECT_FALSE(traced("debug 128")) << "the listing is not reached";
}

TEST_F(Startup, PartsSystemStartFailuresAreListedAndTheStartGoesOn) {
  // Only -999 maps to error 24; -111 and 5 both end as 25. The files below reach the same two
  // errors without injection: an absent file gives 24 and a damaged one 25.
  struct { int32_t injected; int32_t error; } cases[] = {{-999, 24}, {-111, 25}, {5, 25}};
  for (const auto& c : cases) {
    // Without this, the last step traced by the previous pass would satisfy the check below.
    kq_trace_clear();
    kq_fail_next("C_parts_readsysf", c.injected);
    EXPECT_EQ(C_kqinit(), 0) << "warnings only";
    EXPECT_EQ(errors(), (std::vector<Error>{{c.error, 0}})) << c.injected;
    EXPECT_TRUE(traced("C_uexit_uexitfl"));
  }
  root.write("c/KTOLVA/KQPARTS3.SYS", "SYSFLAG = 0x40\nnot a key line\n");
  EXPECT_EQ(C_kqinit(), 0);
  EXPECT_EQ(errors(), (std::vector<Error>{{25, 0}})) << "a damaged parts file";
  std::filesystem::remove(root.path() / "c/KTOLVA/KQPARTS3.SYS");
  EXPECT_EQ(C_kqinit(), 0);
  EXPECT_EQ(errors(), (std::vector<Error>{{24, 0}})) << "no parts file";
}

TEST_F(Startup, FolderAndFreeSpaceChecks) {
  kq_fail_next("SYS_file_dspace", 1000);  // the check volume
  EXPECT_EQ(C_kqinit(), 0);
  EXPECT_EQ(errors(), (std::vector<Error>{{12, 0}}));
  // Queued results are used up in call order: 2000 goes to the check volume, which passes, and 500
  // to the work volume, which fails. In the first case only the check volume gets an injected
  // value.
  kq_fail_next("SYS_file_dspace", 2000);
  kq_fail_next("SYS_file_dspace", 500);   // the work volume
  EXPECT_EQ(C_kqinit(), 0);
  EXPECT_EQ(errors(), (std::vector<Error>{{13, 0}}));
  // Writing a file creates the volume folder but no KTOLVA folder in it, so the volume exists and
  // only the folder check fails.
  root.write("v2/.keep", "");  // volume 2 exists but has no product folder
  kqfile("WRKVOL = 2\r\n");
  kq_trace_clear();
  EXPECT_EQ(C_kqinit(), -1) << "a missing work folder is an error";
  EXPECT_EQ(errors(), (std::vector<Error>{{11, 1}}));
  EXPECT_TRUE(traced("C_uexit_uexitfl")) << "but does not stop the start-up by itself";
  // Error 11 covers both volumes, and its kind tells them apart: 1 for the work volume, 0 for the
  // check volume. The work volume goes back to 1 here so that only the warning remains.
  kqfile("CHKVOL = 2\r\nWRKVOL = 1\r\n");
  EXPECT_EQ(C_kqinit(), 0);
  EXPECT_EQ(errors(), (std::vector<Error>{{11, 0}}));
  std::filesystem::remove_all(root.path() / "v2");
  EXPECT_EQ(C_kqinit(), 0);
  EXPECT_EQ(errors(), (std::vector<Error>{{11, 0}, {12, 0}})) << "a volume that does not exist has no free space";
}

TEST_F(Startup, MissingMainOrHardCopyFileStops) {
  std::filesystem::remove(root.path() / "c/KTOLVA/KTOLVA3.SYS");
  EXPECT_EQ(C_kqinit(), -1);
  EXPECT_TRUE(traced("call C_utdim_dminit(11, 0)")) << "the profile step runs to its end";
  EXPECT_FALSE(traced("C_drm_cfgsys")) << "and the start-up stops after it";
  // The first root has lost its main file, so the hard-copy case needs a complete one. The earlier
  // run traced no C_drm_cfgsys, so finding it below proves that the second run got further.
  FreshRoot again(true);
  std::filesystem::remove(again.path() / "c/KTOLVA/KQHC3.SYS");
  EXPECT_EQ(C_kqinit(), -1);
  EXPECT_TRUE(traced("C_drm_cfgsys"));
  EXPECT_FALSE(traced("C_V2_mdlint"));
}

TEST_F(Startup, TheLastWellFormedDrawingFileModuleWins) {
  // The DFM_ prefix is accepted in either case and removed, and text after a second comma is
  // dropped. A value with the prefix but no comma ends the reading: the host becomes empty, module
  // B stays from the line before, and C,D is not taken. A host of 121 characters leaves both names
  // empty.
  struct { std::string values; std::string want; } cases[] = {
      {"DFMODULE = x\r\nDFMODULE = dfm_H1,M1\r\nDFMODULE = DFM_H2,M2\r\n", "(\"H2\", \"M2\")"},
      {"DFMODULE = dfm_Host,Mod,extra\r\n", "(\"Host\", \"Mod\")"},
      {"DFMODULE = DFM_A,B\r\nDFMODULE = DFM_nocomma\r\nDFMODULE = DFM_C,D\r\n", "(\"\", \"B\")"},
      {"DFMODULE = DFM_" + std::string(121, 'h') + ",M\r\n", "(\"\", \"\")"},
  };
  for (const auto& c : cases) {
    std::string text = root.read("c/KTOLVA/KQFILE3.SYS");
    // Everything from the first DFMODULE on is cut, which removes the bundled line and those of
    // the previous pass; otherwise the cases would add up.
    text = text.substr(0, text.find("DFMODULE"));
    root.write("c/KTOLVA/KQFILE3.SYS", text + c.values);
    kq_trace_clear();
    C_kqinit();
    EXPECT_TRUE(traced(("call C_drmdf_dfshost" + c.want).c_str())) << c.values;
  }
}

TEST_F(Startup, ASecondStartUpGivesTheSameBlocks) {
  ASSERT_EQ(C_kqinit(), 0);
  std::vector<std::string> first;
  // The size is passed because the blocks are binary and contain zero bytes, at which a plain text
  // copy would end.
  for (const auto& row : kBlocks) first.emplace_back(static_cast<const char*>(row.address), row.size);
  ASSERT_EQ(C_kqinit(), 0);
  for (std::size_t i = 0; i < std::size(kBlocks); ++i)
    EXPECT_EQ(std::string(static_cast<const char*>(kBlocks[i].address), kBlocks[i].size), first[i]) << kBlocks[i].name;
}

TEST_F(Startup, CachesAndTermination) {
  ASSERT_EQ(C_kqinit(), 0);
  kq_trace_clear();
  // The 9 differs from the expected 1, so the check below fails if C_cinits leaves the byte alone.
  PARTSC2.b[0] = 9;
  EXPECT_EQ(C_cinits(), 0);
  EXPECT_EQ(kq::get32<53076>(FKFLDT), 1);
  EXPECT_EQ(SYDTA.b[32], KQFILE.b[18]);
  EXPECT_EQ(TYCOM.w[3], 3);
  EXPECT_EQ(kq::getd<64>(WNCOM), 1.0);
  EXPECT_EQ(PARTSC2.b[0], 1) << "the drawing manager's default volume replaces the source drawing's";
  EXPECT_EQ(C_cterms(), 0);
  EXPECT_EQ(C_kqterm(), 0);
  // The five calls are counted over C_cinits, C_cterms and C_kqterm together, since the trace was
  // cleared after the start-up.
  EXPECT_EQ(kq::trace::lines_with_prefix("call C_flut").size(), 5u);
  EXPECT_TRUE(traced("call CAPS_caps_FileDel(1)"));
}
