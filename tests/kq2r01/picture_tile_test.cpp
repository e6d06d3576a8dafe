// Single-tile primitives that the engine's larger operations do not reach on their own:
// copying, the all-black test, shifts in every direction and the shifts that spill into
// a neighbour tile, judged against a plain 32 x 32 model of the tile.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/picture/translate.h"

namespace {

using Tile = std::array<uint32_t, 32>;
using Model = std::array<std::array<bool, 32>, 32>;  // [row][column]

bool pixel(const Tile& t, int x, int y) { return (tpWordToNumber(t[size_t(y)]) >> (31 - x)) & 1u; }

Model model(const Tile& t) {
  Model m{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) m[size_t(y)][size_t(x)] = pixel(t, x, y);
  return m;
}

Tile randomTile(std::mt19937& rng) {
  Tile t;
  for (uint32_t& w : t) w = static_cast<uint32_t>(rng());
  return t;
}

// The model moved by (dx, dy); pixels moved out are lost, vacated ones white.
Model moved(const Model& m, int dx, int dy) {
  Model out{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int sx = x - dx, sy = y - dy;
      out[size_t(y)][size_t(x)] = sx >= 0 && sx < 32 && sy >= 0 && sy < 32 && m[size_t(sy)][size_t(sx)];
    }
  return out;
}

// The pixels of m that a move by (dx, dy) pushes out of the tile, placed where they land
// in the neighbour tile lying in the direction of the move.
Model spilled(const Model& m, int dx, int dy) {
  Model out{};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const int tx = x + dx, ty = y + dy;
      if (tx >= 0 && tx < 32 && ty >= 0 && ty < 32) continue;
      if (m[size_t(y)][size_t(x)]) out[size_t((ty + 32) % 32)][size_t((tx + 32) % 32)] = true;
    }
  return out;
}

TEST(PictureTile, CopyAndTheAllBlackTest) {
  std::mt19937 rng(3);
  Tile a = randomTile(rng), b{};
  CopyTileData(a.data(), b.data());
  EXPECT_EQ(a, b);
  struct Case {
    const char* what;
    Tile tile;
    int black;
  };
  Tile allOnes;
  allOnes.fill(0xFFFFFFFFu);
  Tile oneWhitePixel = allOnes;
  oneWhitePixel[31] &= ~TPictureBitMask[31];  // the last pixel of the last row
  Tile firstWhite = allOnes;
  firstWhite[0] &= ~TPictureBitMask[0];
  const Case cases[] = {
      {"all ones", allOnes, 1},
      {"one white pixel at the end", oneWhitePixel, 0},
      {"one white pixel at the start", firstWhite, 0},
      {"white", Tile{}, 0},
      {"random", a, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TileIsAllBlack(c.tile.data()), c.black) << c.what;
  EXPECT_EQ(TileIsAllBlack(AllBlackTile), 1);
}

TEST(PictureTile, ShiftsMatchTheModel) {
  std::mt19937 rng(5);
  struct Dir {
    const char* what;
    void (*shift)(uint32_t*, int);
    int dx, dy;
  };
  const Dir dirs[] = {
      {"left", ShiftLeftTile, -1, 0},
      {"right", ShiftRightTile, 1, 0},
      {"up", ShiftUpTile, 0, -1},
  };
  for (const Dir& d : dirs) {
    for (int n : {0, 1, 5, 8, 17, 31, 32}) {
      const Tile t = randomTile(rng);
      Tile s = t;
      d.shift(s.data(), n);
      EXPECT_EQ(model(s), moved(model(t), d.dx * n, d.dy * n)) << d.what << " " << n;
    }
  }
  // A row of all ones becomes the run mask of the pixels that stay.
  for (int n = 1; n < 32; ++n) {
    Tile l, r;
    l.fill(0xFFFFFFFFu);
    r.fill(0xFFFFFFFFu);
    ShiftLeftTile(l.data(), n);
    ShiftRightTile(r.data(), n);
    EXPECT_EQ(l[7], TPictureRunMask(0, 32 - n)) << n;
    EXPECT_EQ(r[7], TPictureRunMask(n, 32 - n)) << n;
  }
}

TEST(PictureTile, ShiftsIntoTheNeighbourKeepEveryPixel) {
  std::mt19937 rng(7);
  struct Dir {
    const char* what;
    void (*shift)(uint32_t*, uint32_t*, int);
    int dx, dy;
  };
  const Dir dirs[] = {
      {"left", ShiftLeftTileIntoTile, -1, 0},
      {"right", ShiftRightTileIntoTile, 1, 0},
      {"up", ShiftUpTileIntoTile, 0, -1},
      {"down", ShiftDownTileIntoTile, 0, 1},
  };
  for (const Dir& d : dirs) {
    for (int s : {1, 3, 8, 16, 29, 31}) {
      const Tile t = randomTile(rng), nb = randomTile(rng);
      Tile a = t, b = nb;
      d.shift(a.data(), b.data(), s);
      EXPECT_EQ(model(a), moved(model(t), d.dx * s, d.dy * s)) << d.what << " " << s;
      // The neighbour keeps its own pixels and gains those that left the tile.
      Model want = model(nb);
      const Model out = spilled(model(t), d.dx * s, d.dy * s);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) want[size_t(y)][size_t(x)] = want[size_t(y)][size_t(x)] || out[size_t(y)][size_t(x)];
      EXPECT_EQ(model(b), want) << d.what << " " << s;
    }
  }
}

}  // namespace
