// Undo of tiled pictures: steps, toggles, inquire, and the process-wide links in
// memory and in undo files, including a full temporary area and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "src/kq2r01/picture/boolean.h"
#include "src/kq2r01/picture/sline.h"
#include "src/kq2r01/picture/tile_ops.h"
#include "src/kq2r01/picture/undo.h"
#include "src/kq2r01/picture/undo_link_internal.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

class PictureUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    tpUndoLinkTestReset();
    area_ = fs::temp_directory_path() / ("kq_undo_test_" + std::to_string(::getpid()));
    fs::create_directories(area_);
    UndoTmpAreaPathSet((area_.string() + "/").c_str());
  }
  void TearDown() override {
    tpUndoLinkTestReset();
    fs::remove_all(area_);
  }
  // One step on p: ORs a random picture into it, recording.
  void step(TPicture* p, std::mt19937& rng) {
    TPicture* s = PlainPicture::random(int(p->rows), int(p->columns), rng).toTPicture();
    ASSERT_TRUE(UndoEnableTPicture(p));
    ASSERT_EQ(TPictureXorTPicture(p, s, 1), 1);
    FreeTPicture(s);
  }
  fs::path area_;
};

PlainPicture plainOf(TPicture* p) { return PlainPicture::fromTPicture(p); }

}  // namespace

TEST_F(PictureUndo, ProtectKeepsAnExistingListAndItsState) {
  TPicture* p = AllocTPicture(40, 40);
  ASSERT_EQ(UndoProtectTPicture(p), 1);
  EXPECT_EQ(p->undoon, 1);
  ASSERT_EQ(UndoDisableTPicture(p), 1);
  EXPECT_EQ(UndoProtectTPicture(p), 1);
  EXPECT_EQ(p->undoon, 0);
  UndoAbandonTPicture(p);
  EXPECT_EQ(p->undolist, nullptr);
  EXPECT_EQ(UndoDisableTPicture(p), 0);
  EXPECT_EQ(UndoEnableTPicture(p), 0);
  FreeTPicture(p);
}

TEST_F(PictureUndo, ClearRecordsEveryNonWhiteSlot) {
  std::mt19937 rng(4);
  PlainPicture plain = PlainPicture::random(90, 90, rng);
  TPicture* p = plain.toTPicture();
  ASSERT_TRUE(UndoProtectTPicture(p));
  ClearTPicture(p);
  EXPECT_EQ(plainOf(p), PlainPicture(90, 90));
  UndoToggleTPicture(p);
  EXPECT_EQ(plainOf(p), plain);
  FreeTPicture(p);
}

TEST_F(PictureUndo, InquireGivesTheChangedPixels) {
  TPicture* p = AllocTPicture(64, 64);
  ASSERT_TRUE(WriteSliceTPicture(p, 3, 40, 50, 1));  // a tile in slot (0,1)
  ASSERT_TRUE(UndoProtectTPicture(p));
  TPicture* black = AllocTPicture(32, 32);
  *tpSlot(black, 0, 0) = kTPictureBlackSlot;
  ASSERT_EQ(TPictureOrTPicture(p, black, 0), 1);  // white slot (0,0) -> black
  TPicture* other = AllocTPicture(64, 64);
  ASSERT_TRUE(WriteSliceTPicture(other, 3, 45, 60, 1));
  ASSERT_EQ(TPictureXorTPicture(p, other, 0), 1);
  TPicture* work = AllocRegisterTPicture(p);
  *tpSlot(work, 0, 1) = tileSlot(AllocTPictureTile(0xFFFFFFFFu));  // replaced, not leaked
  ASSERT_EQ(UndoInquireTPicture(p, work), 1);
  EXPECT_EQ(*tpSlot(work, 0, 0), kTPictureBlackSlot);
  PlainPicture expect(64, 64);
  expect.fillRect(0, 0, 31, 31, true);
  expect.span(3, 45, 60, true);
  EXPECT_EQ(plainOf(work).firstDifference(expect), "");
  FreeTPicture(p);
  FreeTPicture(black);
  FreeTPicture(other);
  FreeTPicture(work);
}

// The lending inquiry beside the copying one, on random steps: tiles that became white
// or came into white slots, and slots changed from one tile to another. The same pixels
// in work; the lent slots hold the step's own tiles (saved or current), and after a
// toggle, the release and a clear of work the picture is whole: its undo and redo give
// the pictures before and after the step, and committing the step frees what it holds.
TEST_F(PictureUndo, TheLendingInquiryGivesTheSamePixelsAndTheTilesBack) {
  std::mt19937 rng(7073);
  int borrowed = 0;  // slots lent over all trials
  for (int trial = 0; trial < 40; ++trial) {
    const int rows = 1 + int(rng() % 160), cols = 1 + int(rng() % 160);
    const PlainPicture before = PlainPicture::random(rows, cols, rng);
    PlainPicture change = PlainPicture::random(rows, cols, rng);
    change.fillRect(0, 0, int(rng() % 96), int(rng() % 96), false);
    TPicture* p = before.toTPicture();
    TPicture* source = change.toTPicture();
    ASSERT_TRUE(UndoProtectTPicture(p));
    const bool clearing = trial % 3 == 0;  // the step empties the picture where change is black
    ASSERT_EQ(clearing ? TPictureAndNotTPicture(p, source, 0) : TPictureXorTPicture(p, source, 0), 1);
    const PlainPicture after = plainOf(p);
    TPicture* copied = AllocRegisterTPicture(p);
    TPicture* lent = AllocRegisterTPicture(p);
    ASSERT_EQ(UndoInquireTPicture(p, copied), 1);
    ASSERT_EQ(UndoInquireSharedTPicture(p, lent), 1);
    const std::string what = "trial " + std::to_string(trial);
    ASSERT_EQ(plainOf(lent).firstDifference(plainOf(copied)), "") << what;
    for (int32_t i = 0; i < p->undocount; ++i) {
      const TPictureUndoEntry& e = p->undolist[i];
      const size_t at = size_t(e.slot - tpSlots(p));
      const TPictureSlot w = tpSlots(lent)[at], now = slotValue(*e.slot);
      if (!slotIsTile(w)) continue;
      const bool own = (slotIsTile(now) && slotTile(now) == slotTile(w)) ||
                       (slotIsTile(e.value) && slotTile(e.value) == slotTile(w));
      borrowed += own;
      ASSERT_EQ(own, slotIsWhite(now) || slotIsWhite(e.value)) << what;
    }
    if (trial % 2) UndoToggleTPicture(p);  // as the erase does before drawing
    UndoInquireReleaseTPicture(p, lent);
    ClearTPicture(lent);
    EXPECT_EQ(plainOf(p).firstDifference(trial % 2 ? before : after), "") << what;
    UndoToggleTPicture(p);
    EXPECT_EQ(plainOf(p).firstDifference(trial % 2 ? after : before), "") << what;
    UndoResetTPicture(p);
    EXPECT_EQ(plainOf(p).firstDifference(trial % 2 ? after : before), "") << what;
    FreeTPicture(p);
    FreeTPicture(source);
    FreeTPicture(copied);
    FreeTPicture(lent);
  }
  EXPECT_GT(borrowed, 0);
}

// A copy that fails gives the lent tiles back before the inquiry returns: work keeps no
// tile of the picture, and clearing it leaves the picture whole.
TEST_F(PictureUndo, AFailedLendingInquiryKeepsNoTileOfThePicture) {
  std::mt19937 rng(7074);
  const PlainPicture before = PlainPicture::random(128, 128, rng);
  for (int budget = 0; budget < 12; ++budget) {
    TPicture* p = before.toTPicture();
    TPicture* source = PlainPicture::random(128, 128, rng).toTPicture();
    ASSERT_TRUE(UndoProtectTPicture(p));
    ASSERT_EQ(TPictureXorTPicture(p, source, 0), 1);
    const PlainPicture after = plainOf(p);
    TPicture* lent = AllocRegisterTPicture(p);
    tpTileFailAfter(budget);
    const int r = UndoInquireSharedTPicture(p, lent);
    tpTileFailAfter(-1);
    if (r == 0) {
      for (int32_t i = 0; i < p->undocount; ++i) {
        const TPictureUndoEntry& e = p->undolist[i];
        const TPictureSlot w = tpSlots(lent)[size_t(e.slot - tpSlots(p))];
        if (!slotIsTile(w)) continue;
        const TPictureSlot now = slotValue(*e.slot);
        ASSERT_FALSE(slotIsTile(now) && slotTile(now) == slotTile(w)) << budget;
        ASSERT_FALSE(slotIsTile(e.value) && slotTile(e.value) == slotTile(w)) << budget;
      }
    } else {
      UndoInquireReleaseTPicture(p, lent);
    }
    ClearTPicture(lent);
    EXPECT_EQ(plainOf(p).firstDifference(after), "") << budget;
    UndoToggleTPicture(p);
    EXPECT_EQ(plainOf(p).firstDifference(before), "") << budget;
    FreeTPicture(p);
    FreeTPicture(source);
    FreeTPicture(lent);
  }
}

TEST_F(PictureUndo, EmptyStepMakesNoLink) {
  UndoLinkReset();
  TPicture* p = AllocTPicture(64, 64);
  ASSERT_TRUE(UndoProtectTPicture(p));
  EXPECT_EQ(UndoLinkUpdate(p), 1);
  EXPECT_EQ(UndoLinkIsExist(), 0);
  EXPECT_EQ(UndoLinkUpdate(nullptr), 1);
  FreeTPicture(p);
}

// With the initial budget (524288 bytes = 4096 entries) a step stays in memory while
// the running total including it is below 4096; from there on steps go to files
// rUndo1, rUndo2 ... in the private folder.
TEST_F(PictureUndo, StepsGoToFilesPastTheBudget) {
  UndoLinkReset();
  EXPECT_EQ(tpUndoMaxTiles(), 4096);
  TPicture* p = AllocTPicture(32 * 64, 32 * 32);  // 2048 slots
  ASSERT_TRUE(UndoProtectTPicture(p));
  TPicture* black = AllocTPicture(p->rows, p->columns);
  for (uint32_t i = 0; i < black->tilecount; ++i) tpSlots(black)[i] = kTPictureBlackSlot;
  auto fullStep = [&] {
    ASSERT_EQ(TPictureXorTPicture(p, black, 0), 1);
    ASSERT_EQ(p->undocount, 2048);
    ASSERT_EQ(UndoLinkUpdate(p), 1);
  };
  fullStep();  // total 2048: memory
  EXPECT_EQ(tpUndoLinkFiles(), std::vector<std::string>{""});
  EXPECT_TRUE(tpUndoFolder().empty());
  fullStep();  // total 4096: file 1
  fullStep();  // file 2
  const std::vector<std::string> files = tpUndoLinkFiles();
  ASSERT_EQ(files.size(), 3u);
  const std::string folder = tpUndoFolder();
  EXPECT_EQ(folder.rfind(area_.string() + "/", 0), 0u);
  EXPECT_EQ(files[0], folder + "/rUndo2");
  EXPECT_EQ(files[1], folder + "/rUndo1");
  struct stat st;
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 2048 * 132);
  ASSERT_EQ(UndoLinkReset(), 1);
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(UndoLinkIsExist(), 0);
  FreeTPicture(p);
  FreeTPicture(black);
}

// Steps over two pictures in memory and in files toggle back to the state of the last
// reset and forward again, pixel for pixel.
TEST_F(PictureUndo, LinkToggleRestoresBothWays) {
  for (double budget : {524288.0, 128.0 * 40, 0.0}) {
    tpUndoLinkTestReset();
    UndoTmpAreaPathSet((area_.string() + "/").c_str());
    UndoMemorySizeSet(budget);
    UndoLinkReset();
    std::mt19937 rng(21);
    TPicture* a = PlainPicture::random(100, 70, rng).toTPicture();
    TPicture* b = PlainPicture::random(45, 130, rng).toTPicture();
    ASSERT_TRUE(UndoProtectTPicture(a));
    ASSERT_TRUE(UndoProtectTPicture(b));
    const PlainPicture a0 = plainOf(a), b0 = plainOf(b);
    for (int k = 0; k < 4; ++k) {
      step(a, rng);
      ASSERT_EQ(UndoLinkUpdate(a), 1);
      step(b, rng);
      ASSERT_EQ(UndoLinkUpdate(b), 1);
    }
    step(a, rng);  // left open: UndoLinkToggle closes it
    const PlainPicture a1 = plainOf(a), b1 = plainOf(b);
    ASSERT_EQ(UndoLinkToggle(a), 1) << budget;
    EXPECT_EQ(plainOf(a).firstDifference(a0), "") << budget;
    EXPECT_EQ(plainOf(b).firstDifference(b0), "") << budget;
    ASSERT_EQ(UndoLinkToggle(a), 1);
    EXPECT_EQ(plainOf(a).firstDifference(a1), "") << budget;
    EXPECT_EQ(plainOf(b).firstDifference(b1), "") << budget;
    ASSERT_EQ(UndoLinkReset(), 1);
    for (uint32_t i = 0; i < a->tilecount; ++i) EXPECT_FALSE(slotIsMarked(tpSlots(a)[i]));
    FreeTPicture(a);
    FreeTPicture(b);
  }
}

// A full temporary area while a step goes to a file: the update fails, the file is
// gone, and the picture's step is untouched, so it still toggles and resets soundly.
TEST_F(PictureUndo, ShortWriteLeavesTheStepSound) {
  UndoMemorySizeSet(0);
  UndoLinkReset();
  std::mt19937 rng(9);
  PlainPicture plain = PlainPicture::random(100, 100, rng);
  TPicture* p = plain.toTPicture();
  ASSERT_TRUE(UndoProtectTPicture(p));
  step(p, rng);
  const PlainPicture after = plainOf(p);
  const int32_t count = p->undocount;
  ASSERT_GT(count, 3);
  for (long budget : {0L, 5L, 132L * 2 + 17}) {
    tpUndoInjectWriteBudget(budget);
    EXPECT_EQ(UndoLinkUpdate(p), 0) << budget;
    tpUndoInjectWriteBudget(-1);
    EXPECT_EQ(p->undocount, count);
    EXPECT_EQ(UndoLinkIsExist(), 0);
    EXPECT_TRUE(fs::is_empty(tpUndoFolder()));
    EXPECT_EQ(plainOf(p), after);
  }
  UndoToggleTPicture(p);
  EXPECT_EQ(plainOf(p), plain);
  UndoToggleTPicture(p);
  ASSERT_EQ(UndoLinkUpdate(p), 1);  // the disk has room again
  ASSERT_EQ(UndoLinkToggle(p), 1);
  EXPECT_EQ(plainOf(p), plain);
  // A full area during the toggle's rewrite leaves that link and its slots untouched.
  ASSERT_EQ(UndoLinkToggle(p), 1);
  EXPECT_EQ(plainOf(p), after);
  tpUndoInjectWriteBudget(100);
  EXPECT_EQ(UndoLinkToggle(p), 0);
  tpUndoInjectWriteBudget(-1);
  EXPECT_EQ(plainOf(p), after);
  ASSERT_EQ(UndoLinkToggle(p), 1);
  EXPECT_EQ(plainOf(p), plain);
  EXPECT_EQ(UndoLinkReset(), 1);
  FreeTPicture(p);
}

// An undo file that was altered (a slot index outside the picture, or a cut file) is
// refused on read back and changes nothing.
TEST_F(PictureUndo, DamagedUndoFileIsRefused) {
  UndoMemorySizeSet(0);
  UndoLinkReset();
  std::mt19937 rng(12);
  TPicture* p = PlainPicture::random(64, 64, rng).toTPicture();
  ASSERT_TRUE(UndoProtectTPicture(p));
  step(p, rng);
  ASSERT_EQ(UndoLinkUpdate(p), 1);
  const PlainPicture now = plainOf(p);
  const std::string file = tpUndoLinkFiles().at(0);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    const char bad[4] = {0x7F, 0, 0, 0};
    f.write(bad, 4);
  }
  EXPECT_EQ(UndoLinkToggle(p), 0);
  EXPECT_EQ(plainOf(p), now);
  fs::resize_file(file, 100);
  EXPECT_EQ(UndoLinkToggle(p), 0);
  EXPECT_EQ(plainOf(p), now);
  // A planted link in place of the file is not followed.
  fs::remove(file);
  fs::create_symlink("/etc/hostname", file);
  EXPECT_EQ(UndoLinkToggle(p), 0);
  // The reset needs no file: it still discards the link.
  EXPECT_EQ(UndoLinkReset(), 1);
  EXPECT_EQ(UndoLinkIsExist(), 0);
  FreeTPicture(p);
}

TEST_F(PictureUndo, FreeingAPictureDropsItsLinks) {
  UndoMemorySizeSet(128.0 * 3);
  UndoLinkReset();
  std::mt19937 rng(13);
  TPicture* a = PlainPicture::random(64, 64, rng).toTPicture();
  TPicture* b = PlainPicture::random(64, 64, rng).toTPicture();
  ASSERT_TRUE(UndoProtectTPicture(a));
  ASSERT_TRUE(UndoProtectTPicture(b));
  step(a, rng);
  ASSERT_EQ(UndoLinkUpdate(a), 1);
  step(b, rng);
  ASSERT_EQ(UndoLinkUpdate(b), 1);
  step(a, rng);
  ASSERT_EQ(UndoLinkUpdate(a), 1);
  ASSERT_EQ(tpUndoLinkFiles().size(), 3u);
  FreeTPicture(a);
  EXPECT_EQ(tpUndoLinkFiles().size(), 1u);
  EXPECT_EQ(UndoLinkToggle(b), 1);
  FreeTPicture(b);
  EXPECT_EQ(UndoLinkIsExist(), 0);
}
