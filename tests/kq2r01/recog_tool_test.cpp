// kqraster's object commands end to end on a small bitmap: the objects listing, and the
// pick and speckle pictures decoded by netpbm (red exactly on the picked pixels).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(KQ_BINARY_DIR) + "/bin/kqraster";

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return out + "status " + std::to_string(WEXITSTATUS(status));
}

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
}

const std::vector<std::string> kArt = {
    "............",
    ".##.....##..",
    ".##.....##..",
    ".##.....##..",
    "............",
    "....#.......",
    "............",
    "............",
    "............",
    "............",
};

class RecogTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char d[] = "/tmp/kqobjectsXXXXXX";
    ASSERT_NE(mkdtemp(d), nullptr);
    dir = d;
    std::ofstream f(dir + "/in.pbm");
    f << "P1\n12 " << kArt.size() << "\n";
    for (const auto& r : kArt) {
      for (char c : r) f << (c == '#' ? "1 " : "0 ");
      f << "\n";
    }
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

  // The PNG as one character per pixel: 'r' red, 'g' grey, '.' white.
  std::vector<std::string> Decode(const std::string& png) {
    std::vector<std::string> rows;
    std::istringstream in(run("pngtopnm " + png + " | pnmtoplainpnm"));
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    for (int y = 0; y < h; ++y) {
      std::string row;
      for (int x = 0; x < w; ++x) {
        int r = 0, g = 0, b = 0;
        in >> r >> g >> b;
        row += (r > 200 && g < 50) ? 'r' : (r == 128 && g == 128 && b == 128) ? 'g' : '.';
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::string dir;
};

}  // namespace

TEST_F(RecogTool, ObjectsListing) {
  EXPECT_EQ(run(kTool + " objects " + dir + "/in.pbm"),
            "3 objects\n6 pixels, columns 1..2, rows 1..3\n6 pixels, columns 8..9, rows 1..3\n"
            "1 pixels, columns 4..4, rows 5..5\nstatus 0");
  EXPECT_EQ(run(kTool + " objects " + dir + "/in.pbm 0 0 5 9 --white"),
            "1 objects\n53 pixels, columns 0..5, rows 0..9\nstatus 0");
  EXPECT_EQ(run(kTool + " objects " + dir + "/in.pbm 20 0 30 9"),
            "kqraster: reading the objects failed: raster error 8\nstatus 1");
}

TEST_F(RecogTool, PickAndSpecklePictures) {
  if (!have("pngtopnm") || !have("pnmtoplainpnm")) GTEST_SKIP() << "netpbm not installed";
  // A line across both blocks, cut: they are red, the speck stays grey.
  ASSERT_EQ(run(kTool + " pick " + dir + "/in.pbm 0 2 11 2 " + dir + "/pick.png --lines --cut"),
            "picked: columns 0..11, rows 1..3\nstatus 0");
  std::vector<std::string> want = kArt;
  for (auto& r : want)
    for (char& c : r) c = c == '#' ? 'r' : '.';
  want[5][4] = 'g';
  EXPECT_EQ(Decode(dir + "/pick.png"), want);
  // Speckles of size 0: the single pixel (inside rows 0 .. 5 of the extents).
  ASSERT_EQ(run(kTool + " speckles " + dir + "/in.pbm 0 " + dir + "/sp.png"),
            "speckles found\nstatus 0");
  for (size_t y = 0; y < kArt.size(); ++y)
    for (size_t x = 0; x < kArt[y].size(); ++x) want[y][x] = kArt[y][x] == '#' ? 'g' : '.';
  want[5][4] = 'r';
  EXPECT_EQ(Decode(dir + "/sp.png"), want);
}

TEST_F(RecogTool, LineSelectionPicture) {
  if (!have("pngtopnm") || !have("pnmtoplainpnm")) GTEST_SKIP() << "netpbm not installed";
  // A vertical bar 3 wide on rows 20..99 of a 60 x 120 picture, and a speck beside it.
  {
    std::ofstream f(dir + "/bar.pbm");
    f << "P1\n60 120\n";
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 60; ++x) f << (((x >= 29 && x <= 31 && y >= 20 && y <= 99) || (x == 50 && y == 10)) ? "1 " : "0 ");
      f << "\n";
    }
  }
  ASSERT_EQ(run(kTool + " line " + dir + "/bar.pbm 30 10 30 110 " + dir + "/line.png"),
            "line: 30,21 30,98 width 3\nstatus 0");
  const std::vector<std::string> px = Decode(dir + "/line.png");
  ASSERT_EQ(px.size(), 120u);
  // The bar's pixels red (the found ends marked over them in green), the speck grey.
  int red = 0;
  for (int y = 25; y <= 94; ++y)
    for (int x = 29; x <= 31; ++x) red += px[size_t(y)][size_t(x)] == 'r';
  EXPECT_EQ(red, 3 * 70);
  EXPECT_EQ(px[10][50], 'g');
  EXPECT_EQ(px[20][29], 'r');
  // Nothing to find, and bad arguments.
  EXPECT_EQ(run(kTool + " line " + dir + "/bar.pbm 5 10 5 110 " + dir + "/none.png"), "no line found\nstatus 0");
  EXPECT_NE(run(kTool + " line " + dir + "/bar.pbm 30 10 30 110 --mode 7 " + dir + "/x.png").find("usage"),
            std::string::npos);
  EXPECT_NE(run(kTool + " line " + dir + "/bar.pbm 30 10 30 " + dir + "/x.png").find("status 2"), std::string::npos);
}

TEST_F(RecogTool, CircleAndArcSelection) {
  if (!have("pngtopnm") || !have("pnmtoplainpnm")) GTEST_SKIP() << "netpbm not installed";
  // A circle and the top half of another, drawn by ImageMagick without antialiasing.
  ASSERT_NE(run("/usr/bin/convert -size 400x400 xc:white +antialias -stroke black -fill none -strokewidth 3 "
                "-draw \"circle 200,200 320,200\" " + dir + "/c.pbm").find("status 0"),
            std::string::npos);
  EXPECT_EQ(run(kTool + " circle " + dir + "/c.pbm 202 198 118 " + dir + "/c.png"),
            "circle: centre 200,200 radius 120 width 4\nstatus 0");
  const std::vector<std::string> px = Decode(dir + "/c.png");
  ASSERT_EQ(px.size(), 400u);
  EXPECT_EQ(px[201][320], 'r');  // beside the green marks of the found circle
  EXPECT_EQ(px[80][201], 'r');
  ASSERT_NE(run("/usr/bin/convert -size 400x400 xc:white +antialias -stroke black -fill none -strokewidth 3 "
                "-draw \"arc 80,80 320,320 200,340\" " + dir + "/a.pbm").find("status 0"),
            std::string::npos);
  // Either order of the ends finds the same arc.
  const std::string a = run(kTool + " arc " + dir + "/a.pbm 87 159 200 80 313 159 " + dir + "/a.png");
  EXPECT_EQ(a, "arc: 312,157 200,81 89,156 width 4 centre 200,201 radius 119 angles 0.3743 2.7564\nstatus 0");
  EXPECT_EQ(run(kTool + " arc " + dir + "/a.pbm 313 159 200 80 87 159 " + dir + "/a.png"), a);
  // Collinear points select nothing.
  EXPECT_EQ(run(kTool + " arc " + dir + "/a.pbm 10 10 20 20 30 30 " + dir + "/n.png"), "no arc found\nstatus 0");
}
