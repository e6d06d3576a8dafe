// kqhost end to end: the model session of examples/ runs on a fresh copy of the
// bundled product folder; the areas written before the save and after the restore are
// compared by cmp, and the picture is judged by ImageMagick (the frame's corner and the
// circle's leftmost point are drawn, the circle's centre is blank).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform_os/fresh_root.h"
#include "tests/support/run_command.h"

namespace {

std::string run(const std::string& cmd, int* status) { return kqtest::run_command(cmd, status); }

// Darkest grey level (0 black .. 65535 white) of a 5x5 patch of the picture.
long darkest(const std::string& png, int x, int y) {
  int st = 0;
  std::string out = run("convert " + png + " -crop 5x5+" + std::to_string(x - 2) + "+" +
                            std::to_string(y - 2) + " +repage -colorspace Gray -format \"%[min]\" info:",
                        &st);
  return st == 0 ? std::stol(out) : -1;
}

}  // namespace

TEST(HostModels, ExampleSessionBuildsSavesRestoresAndDrawsTheModel) {
  FreshRoot root(true);
  auto session = std::filesystem::path(KQ_SOURCE_DIR) / "examples" / "models.kqs";
  int st = -1;
  std::string out = run("cd " + root.path().string() + " && " + std::string(KQ_BINARY_DIR) + "/bin/kqhost " +
                            session.string() + " " + root.path().string(),
                        &st);
  ASSERT_EQ(st, 0) << out;
  EXPECT_NE(out.find("model 1 consistent"), std::string::npos) << out;
  EXPECT_NE(out.find("restore: 0"), std::string::npos);
  EXPECT_NE(out.find("model 3 consistent"), std::string::npos);
  EXPECT_NE(out.find("drew 9 elements of model 1"), std::string::npos) << out;
  // The restore gives back the areas byte for byte: judged by cmp.
  run("cmp " + (root.path() / "saved.bin").string() + " " + (root.path() / "restored.bin").string(), &st);
  EXPECT_EQ(st, 0) << "restored areas differ from the saved ones";
  EXPECT_GT(std::filesystem::file_size(root.path() / "saved.bin"), 500u);
  auto svg = root.path() / "model1.svg";
  ASSERT_TRUE(std::filesystem::exists(svg));
  auto png = (root.path() / "model1.png").string();
  run("convert " + svg.string() + " " + png, &st);
  ASSERT_EQ(st, 0) << "ImageMagick reads the picture";
  // The picture spans x -5..105, y -5..65 on 800 x 509 pixels (y downwards).
  auto px = [](double x) { return static_cast<int>((x + 5) * 800 / 110); };
  auto py = [](double y) { return static_cast<int>((65 - y) * 509 / 70); };
  EXPECT_LT(darkest(png, px(0), py(0)), 20000) << "frame corner";
  EXPECT_LT(darkest(png, px(15), py(30)), 20000) << "circle's leftmost point";
  EXPECT_GT(darkest(png, px(30), py(30)), 60000) << "circle's centre is blank";
}

TEST(HostModels, BadArgumentsStopTheSessionAtTheirLine) {
  FreshRoot root(true);
  auto file = root.path() / "bad.kqs";
  {
    FILE* f = std::fopen(file.c_str(), "w");
    std::fputs("model-open\nerase 14\n", f);
    std::fclose(f);
  }
  int st = -1;
  std::string out = kqtest::run_script(file.string(), root.path().string(), &st);
  EXPECT_EQ(st, 1);
  EXPECT_NE(out.find("bad.kqs:2"), std::string::npos) << out;
  EXPECT_NE(out.find("erase: 150"), std::string::npos) << out;
}
