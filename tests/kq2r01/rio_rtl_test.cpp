// HP RTL output (type 8): header sequences and run-length row data, checked against a
// small decoder of method-1 rows.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/kq2r01/rio_testing.h"

using namespace riotest;

namespace {

// Header of a 16-column page with no resolution set. Only the width's digits change in the row
// tests, which therefore take the size without the 2 digits of 16 and add those of their own
// width.
const std::string kHeader16 = "\x1b%1A\x1b*r16S\x1b*t0R\x1bv0a0b0c1I\x1b*b1M\x1b*r1A";
const std::string kEnd = "\x1b*rC\x1b%0B";

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The row data of the first transfer after the header, or "" when there is none.
Bytes first_row(const Bytes& file, size_t header_size) {
  const std::string t = text(file).substr(header_size);
  // A blank row is sent with a count of 0, so it returns no bytes either.
  if (t.rfind("\x1b*b", 0) != 0) return {};
  const size_t w = t.find('W');
  const int count = std::stoi(t.substr(3, w - 3));
  return Bytes(t.begin() + static_cast<long>(w) + 1, t.begin() + static_cast<long>(w) + 1 + count);
}

// Decodes every row of an RTL stream into pixel rows of width columns.
std::vector<std::vector<int>> decode(const Bytes& file, size_t header_size, int columns) {
  std::vector<std::vector<int>> rows;
  const std::string t = text(file);
  size_t p = header_size;
  // The end sequence starts with ESC *r, not ESC *b, and so stops the loop.
  while (t.compare(p, 3, "\x1b*b") == 0) {
    const size_t w = t.find('W', p);
    const int count = std::stoi(t.substr(p + 3, w - p - 3));
    std::vector<int> px(static_cast<size_t>(columns), 0);
    size_t col = 0;
    for (int i = 0; i < count; i += 2) {
      // Row data is pairs of a repeat value and a byte, and value n means n + 1 copies. The cast
      // keeps 254 from being read as -2 where char is signed.
      const int rep = static_cast<uint8_t>(t[w + 1 + i]);
      const uint8_t byte = static_cast<uint8_t>(t[w + 2 + i]);
      for (int r = 0; r <= rep; ++r)
        for (int bit = 7; bit >= 0; --bit, ++col)
          if (col < px.size()) px[col] = (byte >> bit) & 1;
          else EXPECT_EQ((byte >> bit) & 1, 0) << "pixel past the row";
    }
    rows.push_back(px);
    p = w + 1 + static_cast<size_t>(count);
  }
  // Whatever follows the last row must be the end sequence alone, so a wrong byte count in a row
  // shows up here as well.
  EXPECT_EQ(t.substr(p), kEnd);
  return rows;
}

}  // namespace

TEST(RioRtl, HeaderAndEnd) {
  Written w = write_page(kRioTypeRTL, 16, {{}});
  EXPECT_EQ(text(w.bytes), kHeader16 + "\x1b*b0W" + kEnd);
  Written r = write_page(kRioTypeRTL, 2400, {}, [](RCB* rcb) { rio_set_xres(rcb, 399.6); });
  EXPECT_EQ(text(r.bytes), "\x1b%1A\x1b*r2400S\x1b*t400R\x1bv0a0b0c1I\x1b*b1M\x1b*r1A" + kEnd);
}

TEST(RioRtl, RowBytes) {
  struct Case { int columns; Line runs; Bytes data; };
  // 4096 black pixels are 512 bytes, split into repeats of 255 + 255 + 2.
  Bytes three_pairs = {254, 0xFF, 254, 0xFF, 1, 0xFF};
  // Trace for 40 columns and the run 20 to 29: two white bytes give 01 00, columns 20 to 23 give
  // 00 0F, columns 24 to 29 give 00 FC. The blank fifth byte is not sent.
  const Case cases[] = {
      {16, {{0, 16}}, {0x01, 0xFF}},
      {8, {{3, 5}}, {0x00, 0x18}},
      {40, {{20, 30}}, {0x01, 0x00, 0x00, 0x0F, 0x00, 0xFC}},
      {4096, {{0, 4096}}, three_pairs},
      {16, {}, {}},
      {20, {{0, 1}, {2, 3}, {19, 20}}, {0x00, 0xA0, 0x00, 0x00, 0x00, 0x10}},
  };
  for (const Case& c : cases) {
    Written w = write_page(kRioTypeRTL, c.columns, {c.runs});
    const size_t header = kHeader16.size() - 2 + std::to_string(c.columns).size();
    EXPECT_EQ(first_row(w.bytes, header), c.data) << c.columns;
  }
}

TEST(RioRtl, RandomRowsDecodeToTheirPixels) {
  std::mt19937 rng(7);
  // Widths around a byte boundary, and 2049, whose last byte holds a single pixel.
  for (int columns : {1, 7, 8, 9, 63, 300, 2049}) {
    Page page;
    for (int row = 0; row < 20; ++row) {
      Line line;
      int x = static_cast<int>(rng() % 4);
      while (x < columns) {
        // The first ten rows have runs of 1 to 5 pixels, later rows up to 3000; odd rows have gaps
        // of 1 to 3, even ones up to 2500. This mixes short and long repeats.
        const int len = 1 + static_cast<int>(rng() % (row < 10 ? 5 : 3000));
        line.emplace_back(x, std::min(columns, x + len));
        x += len + 1 + static_cast<int>(rng() % (row % 2 ? 3 : 2500));
      }
      page.push_back(line);
    }
    Written w = write_page(kRioTypeRTL, columns, page);
    const size_t header = kHeader16.size() - 2 + std::to_string(columns).size();
    auto rows = decode(w.bytes, header, columns);
    ASSERT_EQ(rows.size(), page.size());
    for (size_t r = 0; r < page.size(); ++r) {
      std::vector<int> want(static_cast<size_t>(columns), 0);
      for (auto [a, e] : page[r])
        for (int x = a; x < e; ++x) want[static_cast<size_t>(x)] = 1;
      EXPECT_EQ(rows[r], want) << columns << " row " << r;
    }
  }
}

TEST(RioRtl, RunsPastTheRowOrOutOfOrderStayInsideTheRow) {
  Written w = write_page(kRioTypeRTL, 10, {{{5, 9}, {2, 30}, {40, 50}}});
  auto rows = decode(w.bytes, kHeader16.size(), 10);
  ASSERT_EQ(rows.size(), 1u);
  // Of {2, 30} only the part from column 9 to the edge is drawn; columns 2 to 4 stay white, and
  // {40, 50} lies outside the row.
  EXPECT_EQ(rows[0], (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

TEST(RioRtl, ReadingIsNotImplemented) {
  EXPECT_EQ(read_page({0x1b, '%', '1', 'A'}, kRioTypeRTL).open_error, kRioNotImplemented);
}

// The output-only formats refuse every reading operation of their module row with
// "function not implemented", stored as the RCB's first error; PostScript also refuses
// an open for anything but writing type 9.
TEST(RioOutputOnly, EveryReadingOperationIsRefused) {
  struct Case {
    const char* what;
    const RioFormatOps* ops;
    int32_t type;
  };
  const Case cases[] = {{"HP RTL", &rio_ops_rtl, kRioTypeRTL}, {"PostScript", &rio_ops_ps, kRioTypePS}};
  for (const Case& c : cases) {
    const std::pair<const char*, RioOperation> reads[] = {
        {"readHeader", c.ops->readHeader}, {"readSline", c.ops->readSline}, {"readEOP", c.ops->readEOP}};
    for (const auto& [name, op] : reads) {
      int32_t error = 0;
      // A new RCB for each operation, because the first error stays and an old one would hide an
      // operation that stores none.
      RCB* rcb = rio_common_open(&error);
      ASSERT_NE(rcb, nullptr);
      rcb->reading = 1;
      rcb->intype = c.type;
      EXPECT_EQ(op(rcb), kRioNotImplemented) << c.what << " " << name;
      EXPECT_EQ(rio_get_error(rcb), kRioNotImplemented) << c.what << " " << name;
      // The first error stays first.
      EXPECT_EQ(op(rcb), kRioNotImplemented);
      rioClose(rcb);
    }
  }
  int32_t error = 0;
  RCB* rcb = rio_common_open(&error);
  ASSERT_NE(rcb, nullptr);
  rcb->reading = 1;
  rcb->intype = kRioTypePS;
  EXPECT_EQ(rio_ops_ps.open(rcb), kRioNotImplemented) << "reading as PostScript";
  // The RCB still holds the error from the call above, so only the return value is checked for
  // this case.
  rcb->reading = 0;
  rcb->writing = 1;
  rcb->outtype = kRioTypeTIFF;
  EXPECT_EQ(rio_ops_ps.open(rcb), kRioNotImplemented) << "writing another type";
  rioClose(rcb);
}
