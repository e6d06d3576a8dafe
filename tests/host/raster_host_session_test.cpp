// kqhost end to end: the raster host example (a raster element, the sheet as
// application data read into a work file, loaded and shown, saved to a new work file and
// written back, a snapshot's copy, the model closed, the data back as a file). cmp
// judges the snapshot's work file against the data got back; ImageMagick reads the PNGs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"
#include "tests/support/output_lines.h"

TEST(HostSession, TheRasterHostExampleRuns) {
  FreshRoot root(true);
  int status = -1;
  const std::string out = kqtest::run_command("cd " + root.path().string() + " && " + std::string(KQ_BINARY_DIR) +
                                                  "/bin/kqhost " + KQ_SOURCE_DIR + "/examples/raster_host.kqs " +
                                                  root.path().string() + " 2>&1",
                                              &status);
  ASSERT_EQ(status, 0) << out;
  const char* expected[] = {
      "raster element (1, ",
      "apl-put 11298 bytes -> 0\n",
      "host-rstrread -> 0\n",
      "  model 1 V1:\\KTOLVA\\KQWK0000.RST handle ",
      "host-gtrstrxy -> 0 x 100..157.15 y 200..276.2\n",
      "host-load -> 0\nhost-load -> 0\n",
      "bitmap 450 x 600 at (0, 0) of 450 x 600\nwrote raster_host_1.png\nhost-to-bitmap -> 0\n",
      "host-crtworkfile2 -> 0\nraster table: 1 entries, raster model 1, erased 0\n"
      "  model 1 V1:\\KTOLVA\\KQWK0001.RST handle ",
      "host-rstrwrit -> 0\n",
      "  model 2 V1:\\KTOLVA\\KQWK0000.RST handle ",
      "close: 0\nhost-unload -> 1\nraster table: 1 entries, raster model 0, erased 0\n",
      "host-kqrstr 9 -> 0",
  };
  kqtest::expect_all(out, expected);
  // The snapshot's work file (got back through its own application data) holds what
  // was written back from the saved raster; every work file went with its model.
  const auto dir = root.path() / "v1" / "KTOLVA";
  ASSERT_TRUE(std::filesystem::exists(dir / "SNAP.RST")) << out;
  EXPECT_GT(std::filesystem::file_size(dir / "SNAP.RST"), 1000u);
  int cmp = -1;
  kqtest::run_command("cmp " + (dir / "SNAP.RST").string() + " " + (dir / "BACK.RST").string(), &cmp);
  EXPECT_EQ(cmp, 0);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().filename().string().rfind("KQWK", 0), 0u) << e.path();
  // The whole sheet and the data got back show the same picture.
  int s = -1;
  const std::string ae = kqtest::run_command("compare -metric AE " + (root.path() / "raster_host_1.png").string() + " " +
                                                 (root.path() / "raster_host_3.png").string() + " null: 2>&1",
                                             &s);
  if (s != 127) {
    EXPECT_EQ(ae, "0") << ae;
  }
  EXPECT_TRUE(std::filesystem::exists(root.path() / "raster_host_2.png"));
}
