// Transfers of many elements over many pages in every storage, long records across
// page borders, a hatch whose user pattern has no definition, a full model and memory
// exhaustion in the middle of a read, and the lazy engine's work files and failures.
#include "kq/handle.h"
#include "tests/kqmlt_xfer/xfer_fixture.h"

namespace xfer {
namespace {

class Volume : public XferTest, public ::testing::WithParamInterface<Storage> {
 protected:
  void SetUp() override {
    XferTest::SetUp();
    use_storage(GetParam());
  }

  // A source model with a view of `n` lines (and, when `long_words` > 0, one element of
  // that many data words in the middle); returns the view position.
  int32_t make_source(int32_t n, int32_t long_words = 0) {
    src_ = open_model();
    target(src_, 0);
    int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
    target(src_, view);
    for (int32_t i = 0; i < n; ++i) {
      add(2, 0, doubles({1.0, 0.0, static_cast<double>(i), -1.0 * i, 2.0 * i}));
      if (long_words > 0 && i == n / 2) {
        std::vector<int32_t> w(static_cast<size_t>(long_words));
        for (int32_t k = 0; k < long_words; ++k) w[static_cast<size_t>(k)] = 7000000 + k;
        add(25, 0, w);
      }
    }
    return view;
  }

  int32_t write_view(int32_t view) {
    C_mltmi_micrnt(src_);
    int32_t cell = 0;
    EXPECT_EQ(C_trans_mbxopen(1), 0);
    EXPECT_EQ(C_trans_mbxmark(&cell), 0);
    const int32_t v[2] = {src_, view};
    C_meqry_stnexte(v);
    int32_t st = C_trans_mbxput(1, v);
    EXPECT_EQ(C_trans_mbxclose(2), 0);
    return st;
  }

  // Reads the kept cell into a new view of a new model; returns the reader's status.
  int32_t read_into(int32_t* model, int32_t* view, int32_t header_limit = 1 << 20,
                    int32_t data_limit = 1 << 22) {
    *model = open_model(header_limit, data_limit);
    target(*model, 0);
    *view = add(3005, 0, std::vector<int32_t>(32, 0));
    target(*model, *view);
    EXPECT_EQ(C_trans_mbxopen(2), 0);
    int32_t cell = 0;
    C_trans_mbxskip(&cell);
    const int32_t v[2] = {*model, *view};
    int32_t st = C_trans_mbxget(1, v);
    EXPECT_EQ(C_trans_mbxclose(1), 0);
    return st;
  }

  int32_t src_ = 0;
};

TEST_P(Volume, ThousandsOfElementsCrossManyPagesAndArriveEqual) {
  int32_t view = make_source(3000, 9000);
  C_mltmi_micrnt(src_);
  auto want = members(src_, view);
  ASSERT_EQ(write_view(view), 0);
  EXPECT_GT(pages_held(1), 5);  // header stream: 341 records a page
  EXPECT_GT(pages_held(2), 5);
  int32_t m = 0, v = 0;
  ASSERT_EQ(read_into(&m, &v), 0);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
  C_mltmi_micrnt(m);
  auto got = members(m, v);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].gt, want[i].gt) << i;
    EXPECT_EQ(got[i].data, want[i].data) << i;
  }
}

TEST_P(Volume, AHatchWithoutItsPatternDefinitionKeepsTheStreamInStep) {
  src_ = open_model();
  target(src_, 0);
  int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
  target(src_, view);
  add(2110, 0, {160, 1, 2});  // user pattern 160: no definition in the model
  add(2, 0, doubles({0.0, 1.0, 2.0, 3.0, 4.0}));
  ASSERT_EQ(write_view(view), 0);
  int32_t m = 0, v = 0;
  ASSERT_EQ(read_into(&m, &v), 0);
  C_mltmi_micrnt(m);
  auto got = members(m, v);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data, (std::vector<int32_t>{160, 1, 2}));
  EXPECT_EQ(got[1].data, doubles({0.0, 1.0, 2.0, 3.0, 4.0}));
  EXPECT_TRUE(fakes().patterns_made.empty());
  EXPECT_EQ(fakes().chgpnum_calls, 0);
}

TEST_P(Volume, AFullModelEndsTheReadWithCompleteElementsOnly) {
  int32_t view = make_source(400);
  ASSERT_EQ(write_view(view), 0);
  int32_t m = 0, v = 0;
  // Room for the view and 100 further records.
  EXPECT_EQ(read_into(&m, &v, 12 * 101), 100);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
  C_mltmi_micrnt(m);
  auto got = members(m, v);
  EXPECT_EQ(got.size(), 100u);
  for (auto& e : got) EXPECT_EQ(e.data.size(), 10u);
}

TEST_P(Volume, MemoryExhaustedInTheMiddleOfAReadGives212) {
  int32_t view = make_source(2000);
  ASSERT_EQ(write_view(view), 0);
  int32_t m = open_model();
  target(m, 0);
  int32_t v = add(3005, 0, std::vector<int32_t>(32, 0));
  target(m, v);
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  int32_t cell = 0;
  C_trans_mbxskip(&cell);
  kq_inject_fail("C_subcore_realloc", 0);  // the next growth of an area fails
  const int32_t ve[2] = {m, v};
  EXPECT_EQ(C_trans_mbxget(1, ve), 212);
  kq_inject_clear();
  EXPECT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
  C_mltmi_micrnt(m);
  auto got = members(m, v);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), 2000u);
  for (auto& e : got) EXPECT_EQ(e.data.size(), 10u);
}

TEST_P(Volume, AModelSetComesWithItsMembers) {
  src_ = open_model();
  target(src_, 0);
  int32_t view = add(3005, 0, std::vector<int32_t>(32, 0));
  target(src_, view);
  int32_t a = add(2, 0, doubles({1, 0, 1, 0, 1}));
  int32_t b = add(2, 0, doubles({0, 1, 2, 0, 1}));
  int32_t scratch[2] = {}, set[2] = {}, st = -1;
  C_mecrt_makset(3011, 2, 2, scratch, set, &st);
  ASSERT_EQ(st, 0);
  for (int32_t p : {a, b}) {
    const int32_t e[2] = {src_, p};
    C_merpl_addmem(set, 1, C_meqry_memcnt(set) + 1, e, &st);
    ASSERT_EQ(st, 0);
  }
  add(1, 0, doubles({5, 5}));
  ASSERT_EQ(write_view(view), 0);
  int32_t m = 0, v = 0;
  ASSERT_EQ(read_into(&m, &v), 0);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
  C_mltmi_micrnt(m);
  auto got = members(m, v);
  int32_t sets = 0, lines = 0, points = 0;
  for (auto& e : got) {
    if (e.gt == 3011) {
      ++sets;
      const int32_t se[2] = {m, e.pos};
      EXPECT_EQ(C_meqry_memcnt(se), 2);
    }
    lines += e.gt == 2;
    points += e.gt == 1;
  }
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(points, 1);
}

INSTANTIATE_TEST_SUITE_P(AllStorages, Volume,
                         ::testing::Values(Storage::Memory, Storage::Files, Storage::Lazy),
                         [](const auto& i) { return std::string(storage_name(i.param)); });

// A discarding close of a kept buffer lets its pages go, whether it was read in between
// or not: no page memory (its handles given back) and no work file is left, and
// nothing is kept for a later read.
TEST_P(Volume, ADiscardingCloseOfAKeptBufferLetsItsPagesGo) {
  const Storage storage = GetParam();
  for (const bool read_between : {false, true}) {
    SCOPED_TRACE(read_between ? "read, kept again" : "never read");
    const int32_t view = make_source(800);  // more than a page per stream
    const uint32_t handles = kq_handle_count();
    ASSERT_EQ(write_view(view), 0);
    if (storage == Storage::Memory) {
      EXPECT_NE(page_memory(1), nullptr);
      EXPECT_GT(kq_handle_count(), handles);
    } else {
      EXPECT_EQ(work_files().size(), 2u);
    }
    if (read_between) {
      ASSERT_EQ(C_trans_mbxopen(2), 0);
      ASSERT_EQ(C_trans_mbxclose(2), 0);
    }
    EXPECT_EQ(C_trans_mbxclose(1), 0);
    EXPECT_TRUE(work_files().empty());
    EXPECT_EQ(page_memory(1), nullptr);
    EXPECT_EQ(page_memory(2), nullptr);
    EXPECT_EQ(kq_handle_count(), handles) << "page-memory handles left behind";
    EXPECT_EQ(store_kind(), 0);
    if (storage != Storage::Lazy) {
      EXPECT_EQ(C_trans_mbxopen(2), 2) << "nothing is kept";
      EXPECT_EQ(C_trans_mbxclose(1), 2) << "nothing is open or kept";
    }
  }
}

// ---- the lazy engine's work files ------------------------------------------------------

class LazyFiles : public Volume {};

TEST_P(LazyFiles, ASmallCellMakesNoWorkFileAndALargeOneMakesThemAtTheFirstPageStore) {
  int32_t view = make_source(5);
  ASSERT_EQ(write_view(view), 0);
  EXPECT_TRUE(work_files().empty());
  int32_t m = 0, v = 0;
  ASSERT_EQ(read_into(&m, &v), 0);
  C_mltmi_micrnt(m);
  EXPECT_EQ(members(m, v).size(), 5u);

  // 342 lines: 342 header records need a second header page.
  C_mltmi_micrnt(src_);
  view = make_source(342);
  C_mltmi_micrnt(src_);
  int32_t cell = 0;
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  ASSERT_EQ(C_trans_mbxmark(&cell), 0);
  const int32_t ve[2] = {src_, view};
  C_meqry_stnexte(ve);
  ASSERT_EQ(C_trans_mbxput(1, ve), 0);
  auto files = work_files();
  ASSERT_EQ(files.size(), 2u);  // 342 x 10 data words fill the first data page too
  EXPECT_EQ(fs::file_size(files[0]), 16384u);
  ASSERT_EQ(C_trans_mbxclose(2), 0);
  ASSERT_EQ(read_into(&m, &v), 0);
  C_mltmi_micrnt(m);
  EXPECT_EQ(members(m, v).size(), 342u);
  EXPECT_TRUE(work_files().empty());  // discarded after reading
}

TEST_P(LazyFiles, AKeptBufferThatIsNeverReadLeavesNoFilesAtTheNextOpen) {
  int32_t view = make_source(800);
  ASSERT_EQ(write_view(view), 0);
  auto kept = work_files();
  ASSERT_EQ(kept.size(), 2u);
  ASSERT_EQ(C_trans_mbxopen(1), 0);  // a new buffer: the kept one is given up
  for (auto& f : kept) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_EQ(C_trans_mbxclose(1), 0);
}

TEST_P(LazyFiles, AFailedPageStoreIsReportedByTheWriterAndTheSourceIsRestored) {
  int32_t view = make_source(800);
  // A turned axis: the failing element is in the transfer frame when the store fails.
  int32_t axis[12] = {};
  double frame[5] = {3.0, 4.0, 0.6, 0.8, 2.0};
  std::memcpy(axis + 2, frame, sizeof frame);
  C_meoper_ptrax(3, axis);
  C_mltmi_micrnt(src_);
  std::vector<int32_t> before = areas();
  int32_t cell = 0;
  ASSERT_EQ(C_trans_mbxopen(1), 0);
  ASSERT_EQ(C_trans_mbxmark(&cell), 0);
  kq_fail_next("SYS_file_write", KQ_SYS_ENOSPC);
  const int32_t ve[2] = {src_, view};
  C_meqry_stnexte(ve);
  EXPECT_EQ(C_trans_mbxput(1, ve), 261);
  EXPECT_EQ(areas(), before);
  EXPECT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_TRUE(work_files().empty());
}

TEST_P(LazyFiles, AFailedPageLoadIsReportedByTheReader) {
  int32_t view = make_source(800);
  ASSERT_EQ(write_view(view), 0);
  int32_t m = open_model();
  target(m, 0);
  int32_t v = add(3005, 0, std::vector<int32_t>(32, 0));
  target(m, v);
  ASSERT_EQ(C_trans_mbxopen(2), 0);
  int32_t cell = 0;
  C_trans_mbxskip(&cell);
  kq_fail_next("SYS_file_read", KQ_SYS_EIO);
  const int32_t ve[2] = {m, v};
  EXPECT_EQ(C_trans_mbxget(1, ve), 213);
  EXPECT_EQ(C_trans_mbxclose(1), 0);
  EXPECT_EQ(kq_store_check(m), 0) << kq_store_check_reason();
}

INSTANTIATE_TEST_SUITE_P(Engine, LazyFiles, ::testing::Values(Storage::Lazy),
                         [](const auto& i) { return std::string(storage_name(i.param)); });

}  // namespace
}  // namespace xfer
