// The editing interface's shared state: image slots and work buffers, creation and
// release (also under memory failure), options, panic, the GC, line styles, single- and
// multi-step undo with undo files, and the mode flags.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "src/kq2r01/picture/draw_shapes.h"
#include "src/kq2r01/picture/undo_link_internal.h"
#include "src/kq2r01/rast/rast.h"
#include "src/kq2r01/rast/raster_error.h"
#include "support/plain_picture.h"

namespace fs = std::filesystem;

namespace {

// Filled by recordColour, which SetUp hands to RasterInit as a callback. A plain function pointer
// cannot carry state, so the log lives at file scope. Nothing empties it between tests, so a test
// clears it just before the call it wants to observe.
std::vector<int> colours;
void recordColour(int type) { colours.push_back(type); }

class RasterCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("kq_rastcore_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Panic and the undo mode are process-wide and may be left on by an earlier test. In panic
    // RasterCreate answers 36, so both are put back before anything else is set up.
    RasterPanicClear();
    RSetMultiStepUndo(0);
    ASSERT_EQ(RasterInit(1, 1, (dir_.string() + "/").c_str(), recordColour, nullptr, nullptr), 0);
  }
  void TearDown() override {
    RasterInitialImage();
    // Undo files lie in a folder under dir_, so the library removes its own before the whole
    // directory goes.
    RasterRemoveUndoTmporary();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TPicture* selection() {
  TPicture *m, *s, *t1, *t2;
  // The return value is ignored on purpose: for an empty slot RGetAllImage answers 41 but still
  // fills the outputs.
  RGetAllImage(&m, &s, &t1, &t2);
  return s;
}

bool buffersNull() {
  TPicture *m, *s, *t1, *t2;
  RGetAllImage(&m, &s, &t1, &t2);
  // The main image is left out because panic drops the three buffers while the main image stays.
  return !s && !t1 && !t2;
}

// One editing step on the main image: a black box merged in while recording.
void editStep(int x0, int y0, int x1, int y1) {
  TPicture* m = RGetMainImage();
  TPicture* box = rastAllocRegisterImage(m);
  // Both corners are included: 10,10 to 60,40 blackens 51 x 31 pixels. The ASSERTs leave only this
  // helper, so the calling test carries on after a failure here.
  ASSERT_TRUE(FillRectangleTPicture(box, x0, y0, x1, y1, 1));
  // Closes whatever was recorded before, and the next line starts recording again, so that the
  // merge below becomes a step of its own. The step stays open until the next close, which is why
  // tests that look at undo files call this once more after their last edit.
  ASSERT_EQ(RasterUndoDisableLink(m), 1);
  ASSERT_EQ(rastUndoEnableImage(m), 1);
  ASSERT_EQ(rastOrImage(m, box, 1), 1);
  FreeTPicture(box);
}

}  // namespace

TEST_F(RasterCore, CreateFillsTheSlotAndTheBuffers) {
  const GeomPoint insert{12.5, -3};
  colours.clear();
  ASSERT_EQ(RasterCreate(300, 200, &insert, 400, 400, 0), 0);
  // The array starts at -1 so that an output RGetRasterStatus never wrote cannot pass for the
  // expected 0.
  double w, h, rd, cd, b[4] = {-1, -1, -1, -1};
  GeomPoint ip{0, 0};
  RGetRasterStatus(&w, &h, &rd, &cd, &ip, b);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(rd, 400);
  EXPECT_EQ(cd, 400);
  EXPECT_EQ(b[2], 0);
  RGetInsertPoint(&ip);
  EXPECT_EQ(ip.x, 12.5);
  EXPECT_EQ(colours, std::vector<int>{1}) << "creation selects the foreground";
  TPicture *m, *s, *t1, *t2;
  ASSERT_EQ(RGetAllImage(&m, &s, &t1, &t2), 0);
  for (TPicture* p : {m, s, t1, t2}) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->columns, 300u);
    EXPECT_EQ(p->rows, 200u);
    EXPECT_TRUE(rastImageIsAllWhite(p));
  }
  // Creation prepares the undo data of the main image but leaves recording off; editStep has to
  // switch it on.
  EXPECT_NE(m->undolist, nullptr);
  EXPECT_EQ(m->undoon, 0);
  EXPECT_NE(s->undolist, nullptr);
  EXPECT_EQ(t1->undolist, nullptr);
  EXPECT_NE(RGetGC(), nullptr);

  // A size the engine cannot hold is refused before anything is released.
  RasterErrorStatus = 0;
  EXPECT_EQ(RasterCreate(32768, 10, &insert, 400, 400, 0), 1);
  EXPECT_EQ(RasterErrorStatus, 9);
  EXPECT_EQ(RGetMainImage(), m);
  EXPECT_EQ(RasterCreate(0.5, 10, &insert, 400, 400, 0), 1);
  EXPECT_EQ(RGetMainImage(), m);
  // The widest size accepted here, one below the 32768 refused above. This creation succeeds and
  // takes the place of the old image, so m is not read again until RGetAllImage refills it.
  EXPECT_EQ(RasterCreate(32767, 9, &insert, 400, 400, 0), 0);
  EXPECT_EQ(RGetMainImage()->columns, 32767u);

  // An empty slot: zero sizes and the slot's insert point.
  ASSERT_EQ(RSetMainImagePointer(2), 0);
  GeomPoint ip2{5, 5};
  RSetInsertPoint(&ip2);
  RGetRasterStatus(&w, &h, &rd, &cd, &ip, b);
  EXPECT_EQ(w + h + rd + cd, 0);
  EXPECT_EQ(ip.x, 5);
  double rows = -1, cols = -1;
  RasterErrorStatus = 0;
  RGetDrawingSize(&rows, &cols);
  EXPECT_EQ(RasterErrorStatus, 7);
  EXPECT_EQ(RGetAllImage(&m, &s, &t1, &t2), 41);
  EXPECT_NE(s, nullptr) << "the outputs are filled even for an empty slot";
}

TEST_F(RasterCore, CreationUnderMemoryFailureReleasesTheSlot) {
  const GeomPoint insert{0, 0};
  bool created = false;
  // Each round moves the failure point on by one until a creation gets through, so the cleanup is
  // tried after every stage that can fail. The bound of 10 only ends the loop if that never
  // happens, and the check after the loop reports it.
  for (long k = 0; k < 10 && !created; ++k) {
    tpPictureFailAfter(k);
    const int r = RasterCreate(90, 70, &insert, 200, 200, 0);
    // Disarmed before any check, so that the injected failure hits nothing but the creation.
    tpPictureFailAfter(-1);
    if (r == 0) {
      created = true;
      break;
    }
    EXPECT_EQ(r, 1) << k;
    EXPECT_EQ(RGetMainImage(), nullptr) << k;
    EXPECT_TRUE(buffersNull()) << k;
    EXPECT_EQ(RGetGC(), nullptr) << k;
  }
  EXPECT_TRUE(created);
}

TEST_F(RasterCore, SlotsBuffersAndTheGCLiveWithTheLastImage) {
  const GeomPoint insert{0, 0};
  ASSERT_EQ(RasterCreate(50, 40, &insert, 400, 400, 0), 0);
  int slot = -1;
  ASSERT_EQ(RSetMainImagePointer(2), 0);
  ASSERT_EQ(RasterCreate(50, 40, &insert, 400, 400, 1), 0);
  // Slots 0 and 2 are taken, so the lowest free one, 1, is found and also becomes the current
  // slot. The refused slot 4 below leaves 1 current. Once 1 and 3 are filled too, the same call
  // answers 40 and the current slot stays 3.
  ASSERT_EQ(RasterAddMainImagePointer(&slot), 0);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(RSetMainImagePointer(4), 40);
  EXPECT_EQ(RGetMainImagePointer(), 1);
  ASSERT_EQ(RasterCreate(10, 10, &insert, 400, 400, 1), 0);
  ASSERT_EQ(RSetMainImagePointer(3), 0);
  ASSERT_EQ(RasterCreate(10, 10, &insert, 400, 400, 1), 0);
  EXPECT_EQ(RasterAddMainImagePointer(&slot), 40);
  EXPECT_EQ(RGetMainImagePointer(), 3);
  for (int s : {3, 2, 1}) {
    ASSERT_EQ(RSetMainImagePointer(s), 0);
    EXPECT_EQ(RasterDestory(), 0);
    EXPECT_NE(selection(), nullptr) << "slot 0 still holds an image";
    EXPECT_NE(RGetGC(), nullptr);
  }
  ASSERT_EQ(RSetMainImagePointer(0), 0);
  EXPECT_EQ(RasterDestory(), 0);
  EXPECT_TRUE(buffersNull());
  EXPECT_EQ(RGetGC(), nullptr);
}

TEST_F(RasterCore, OptionsAndTheTemporaryAreaPath) {
  EXPECT_EQ(RGetOriginOption(), 1);
  EXPECT_EQ(RGetAngleOption(), 1);
  const std::string good = dir_.string() + "/";
  EXPECT_EQ(std::string(RGetTmpAreaPath()), good);
  EXPECT_EQ(RSetTmpAreaPath(std::string(256, 'a').c_str()), 8) << "too long: refused, not cut";
  EXPECT_EQ(std::string(RGetTmpAreaPath()), good);
  // 255 characters is the longest path accepted; 256 was refused above with the previous path
  // kept.
  EXPECT_EQ(RSetTmpAreaPath(std::string(255, 'b').c_str()), 0);
  EXPECT_EQ(std::string(RGetTmpAreaPath()).size(), 255u);
  EXPECT_EQ(RSetTmpAreaPath(nullptr), 0);
  EXPECT_EQ(std::string(RGetTmpAreaPath()), "");
  double r = 0, c = 0;
  RGetDefaultDPI(&r, &c);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(c, 200);
  RSetAngle(1.25);
  double a = 0;
  RGetAngle(&a);
  EXPECT_EQ(a, 1.25);
  ASSERT_EQ(RSetMainImagePointer(1), 0);
  RGetAngle(&a);
  EXPECT_EQ(a, 0) << "the angle belongs to the slot";
  // One redraw pass, then the counter is back at 0; the dummy never draws.
  EXPECT_EQ(RGetNextDisplayFunction(), InitNextDisplayView);
  // The answers alternate between 1 and 0, and a redraw loop runs while the answer is 1. The calls
  // are made as a pair so that the counter is not left half way for a later redraw.
  EXPECT_EQ(InitNextDisplayView(), 1);
  EXPECT_EQ(InitNextDisplayView(), 0);
  EXPECT_EQ(Dummy(), 0);
}

TEST_F(RasterCore, PanicKeepsTheImageAndRefusesCreation) {
  const GeomPoint insert{0, 0};
  ASSERT_EQ(RasterCreate(80, 60, &insert, 400, 400, 0), 0);
  // Kept to show that panic leaves the very same picture in the slot and not a replacement.
  TPicture* m = RGetMainImage();
  EXPECT_EQ(RasterMemoryCheck(), 0);
  EXPECT_EQ(RasterPanic(), 1);
  EXPECT_EQ(RGetMainImage(), m);
  EXPECT_TRUE(buffersNull());
  EXPECT_EQ(m->undolist, nullptr) << "the undo data is abandoned";
  EXPECT_EQ(RGetPanicMode(), 1);
  EXPECT_EQ(RasterMemoryCheck(), 1);
  EXPECT_EQ(RasterCreate(10, 10, &insert, 400, 400, 0), 36);
  EXPECT_EQ(RasterUndo(), 0) << "undo still runs";
  RasterPanicClear();
  EXPECT_EQ(RasterCreate(10, 10, &insert, 400, 400, 0), 0);
}

TEST_F(RasterCore, GraphicsContext) {
  const GeomPoint insert{0, 0};
  EXPECT_EQ(RGetGC(), nullptr);
  // The status is cleared before each call whose code is checked, since a value left by an earlier
  // failure could otherwise satisfy the check. The GC setters answer 1 for success and 0 for
  // failure, the reverse of RasterCreate.
  RasterErrorStatus = 0;
  EXPECT_EQ(RSetGCColor(1), 0);
  EXPECT_EQ(RasterErrorStatus, 5);
  ASSERT_EQ(RasterCreate(10, 10, &insert, 400, 400, 0), 0);
  RasterGC* gc = RGetGC();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(RasterAllocGC(), gc);
  EXPECT_EQ(RSetGCColor(0), 1);
  RasterErrorStatus = 0;
  EXPECT_EQ(RSetGCColor(2), 0);
  EXPECT_EQ(RasterErrorStatus, 8);
  EXPECT_EQ(gc->colour, 0);
  // Width 0 is accepted but stored as 1.
  EXPECT_EQ(RSetGCLineWidth(0), 1);
  EXPECT_EQ(gc->width, 1);
  EXPECT_EQ(RSetGCLineWidth(7), 1);
  EXPECT_EQ(gc->width, 7);
  RasterErrorStatus = 0;
  EXPECT_EQ(rastFreeGC(nullptr), 0);
  EXPECT_EQ(RasterErrorStatus, 5);
  EXPECT_EQ(rastSetGCLineWidth(nullptr, 3), 0);
}

TEST_F(RasterCore, LineStyles) {
  std::vector<int> ids;
  for (RasterLineStyleNode* n = RGetLineStyle(); n; n = n->next) ids.push_back(n->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  RasterLineStyleNode* head = RGetLineStyle();
  EXPECT_EQ(head->count, 2);
  EXPECT_EQ(head->pattern[0], int16_t(kRasterDash | 50));
  EXPECT_EQ(head->pattern[1], 13);

  // The layout is id, number of entries, then the entries: id 3 with two of them. The node keeps a
  // pointer to the entries instead of a copy, so the array must outlive the list, hence static.
  // Redefining an id moves its node to the end.
  static const int16_t again[] = {3, 2, int16_t(kRasterDash | 7), 3};
  ASSERT_EQ(RasterLineStyleDefine(again), 0);
  ids.clear();
  RasterLineStyleNode* last = nullptr;
  for (RasterLineStyleNode* n = RGetLineStyle(); n; n = n->next) {
    ids.push_back(n->id);
    // Checks the back links along with the forward walk; last starts as null, so the head must
    // have no predecessor.
    EXPECT_EQ(n->previous, last);
    last = n;
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 3}));
  EXPECT_EQ(last->pattern, again + 2) << "the node refers to the caller's entries";
  static const int16_t first[] = {1, 1, int16_t(kRasterDash | 9)};
  ASSERT_EQ(RasterLineStyleDefine(first), 0);
  EXPECT_EQ(RGetLineStyle()->id, 2) << "redefining the head makes its successor the head";
  EXPECT_EQ(RGetLineStyle()->previous, nullptr);

  // Styles that could never advance along a line are refused and change nothing.
  static const int16_t none[] = {9, 0};
  static const int16_t zero[] = {10, 2, int16_t(kRasterDash | 0), 0};
  // A count of -1 with no entries behind it, so it has to be refused on the count alone, before
  // any entry is read.
  static const int16_t negative[] = {11, -1};
  for (const int16_t* bad : {none, zero, negative}) EXPECT_EQ(RasterLineStyleDefine(bad), 1);
  EXPECT_EQ(RasterLineStyleDefine(nullptr), 1);
  int count = 0;
  for (RasterLineStyleNode* n = RGetLineStyle(); n; n = n->next) ++count;
  EXPECT_EQ(count, 8);
}

TEST_F(RasterCore, SingleStepUndoAlternatesUndoAndRedo) {
  const GeomPoint insert{0, 0};
  ASSERT_EQ(RasterCreate(100, 70, &insert, 400, 400, 0), 0);
  editStep(10, 10, 60, 40);
  TPicture* m = RGetMainImage();
  // A copy of the pixels, because the undo calls below change what the main image shows.
  const PlainPicture edited = PlainPicture::fromTPicture(m);
  EXPECT_EQ(edited.blackCount(), 51L * 31);
  TPicture *s0, *t10, *t20, *mm;
  RGetAllImage(&mm, &s0, &t10, &t20);
  EXPECT_EQ(RasterUndo(), 0);
  EXPECT_TRUE(rastImageIsAllWhite(RGetMainImage()));
  TPicture *s1, *t11, *t21;
  // Fetched again because undo exchanges the two work buffers; pointers taken before it now name
  // the other one.
  RGetAllImage(&mm, &s1, &t11, &t21);
  EXPECT_EQ(t11, t20) << "the work buffers change places";
  EXPECT_EQ(t21, t10);
  EXPECT_EQ(RasterUndo(), 0);
  EXPECT_EQ(PlainPicture::fromTPicture(RGetMainImage()), edited);
  RasterErrorStatus = 0;
  EXPECT_EQ(RasterUndoDisableLink(nullptr), 0);
  EXPECT_EQ(RasterErrorStatus, 7);
  ASSERT_EQ(RSetMainImagePointer(1), 0);
  EXPECT_EQ(RasterUndo(), 0) << "an empty slot: nothing happens";
}

// The budget is fixed at the first close of a step in either mode: a first creation in
// multi-step mode keeps its steps in memory within the budget set before it.
TEST_F(RasterCore, FirstCreationInMultiStepModeFixesTheUndoBudget) {
  // The budget is fixed once per process, so without this reset the value from an earlier test
  // would still apply.
  tpUndoLinkTestReset();
  ASSERT_EQ(RSetTmpAreaPath((dir_.string() + "/").c_str()), 0);
  ASSERT_EQ(RSetUndoMemorySize("2048"), 1);
  RSetMultiStepUndo(1);
  const GeomPoint insert{0, 0};
  ASSERT_EQ(RasterCreate(250, 150, &insert, 400, 400, 0), 0);
  // 2048 gives 16 tiles, that is 128 for each tile. The 4096 set later would give 32 but comes too
  // late.
  EXPECT_EQ(tpUndoMaxTiles(), 16);
  editStep(0, 0, 20, 20);
  ASSERT_EQ(RasterUndoDisableLink(RGetMainImage()), 1);
  for (const std::string& f : tpUndoLinkFiles()) EXPECT_TRUE(f.empty()) << "a step within the budget stays in memory";
  ASSERT_EQ(RSetUndoMemorySize("4096"), 1);
  ASSERT_EQ(RasterRemoveUndoTmporary(), 1);
  EXPECT_EQ(tpUndoMaxTiles(), 16) << "fixed once";
  RSetMultiStepUndo(0);
}

TEST_F(RasterCore, MultiStepUndoSpillsToFilesAndUndoesEverythingAtOnce) {
  tpUndoLinkTestReset();
  ASSERT_EQ(RSetTmpAreaPath((dir_.string() + "/").c_str()), 0);
  ASSERT_EQ(RSetUndoMemorySize("1024"), 1);  // 8 tiles, fixed at the first reset
  // This reset fixes the budget while single-step mode is still on, the other order from the test
  // above.
  ASSERT_EQ(RasterRemoveUndoTmporary(), 1);
  RSetMultiStepUndo(1);
  const GeomPoint insert{0, 0};
  ASSERT_EQ(RasterCreate(250, 150, &insert, 400, 400, 0), 0);
  EXPECT_EQ(tpUndoMaxTiles(), 8);
  // Five steps of three tiles each.
  for (int i = 0; i < 5; ++i) editStep(i * 40, 0, i * 40 + 20, 90);
  const long black = PlainPicture::fromTPicture(RGetMainImage()).blackCount();
  EXPECT_EQ(black, 5L * 21 * 91);
  ASSERT_EQ(RasterUndoDisableLink(RGetMainImage()), 1);
  std::vector<std::string> files;
  for (const std::string& f : tpUndoLinkFiles())
    if (!f.empty()) files.push_back(f);
  ASSERT_FALSE(files.empty()) << "steps beyond the budget go to undo files";
  const std::string folder = tpUndoFolder();
  EXPECT_EQ(folder.rfind(dir_.string(), 0), 0u) << folder << " lies under the temporary area";
  for (const std::string& f : files) EXPECT_TRUE(fs::exists(fs::path(folder) / f) || fs::exists(f)) << f;

  EXPECT_EQ(RasterUndo(), 0);
  EXPECT_TRUE(rastImageIsAllWhite(RGetMainImage())) << "one undo takes back every step";
  TPicture *m, *s, *t1, *t2;
  ASSERT_EQ(RGetAllImage(&m, &s, &t1, &t2), 0);
  ASSERT_TRUE(s && t1 && t2);
  EXPECT_EQ(s->columns, 250u);
  // Undo leaves recording off, so a further edit must enable it again to be undoable.
  EXPECT_EQ(m->undoon, 0);
  EXPECT_EQ(RasterUndo(), 0);
  EXPECT_EQ(PlainPicture::fromTPicture(RGetMainImage()).blackCount(), black) << "and one redoes them";

  EXPECT_EQ(RasterRemoveUndoTmporary(), 1);
  EXPECT_TRUE(tpUndoLinkFiles().empty());
  // Uses the names copied earlier, since the library's own list is empty after the removal.
  for (const std::string& f : files) EXPECT_FALSE(fs::exists(fs::path(folder) / f)) << f;
  if (fs::exists(folder)) {
    EXPECT_TRUE(fs::is_empty(folder)) << "no undo file is left";
  }
}

namespace {

struct Flag {
  const char* name;
  void (*set)(int);
  int (*get)(void);
};
// This table drives the start value check, the set and get test and the clean-up in TearDown, so a
// flag added here is covered by all three.
const Flag kFlags[] = {{"EverythingPicked", RSetEverythingPicked, RGetEverythingPicked},
                       {"PickMode", RSetPickMode, RGetPickMode},
                       {"CutMode", RSetCutMode, RGetCutMode},
                       {"PickingRaster", RSetPickingRaster, RGetPickingRaster},
                       {"UnPicked", RSetUnPicked, RGetUnPicked},
                       {"LastPickMode", RSetLastPickMode, RGetLastPickMode},
                       {"LastPickCommand", RSetLastPickCommand, RGetLastPickCommand},
                       {"Plotting", RSetPlotting, RGetPlotting},
                       {"PlotRotate", RSetPlotRotate, RGetPlotRotate},
                       {"PlotNrows", RSetPlotNrows, RGetPlotNrows},
                       {"PlotNcols", RSetPlotNcols, RGetPlotNcols},
                       {"PickingSpeckles", RSetPickingSpeckles, RGetPickingSpeckles},
                       {"SpeckleRemoving", RSetSpeckleRemoving, RGetSpeckleRemoving}};

// The number of mode fields that are not 0 (null), each named on stderr.
int modeFieldsNotZero() {
  // The count becomes the exit code of a child process, where 0 means that every field was clear.
  // With 13 flags and 8 further checks it reaches at most 21, well within the range of an exit
  // code. The names go to stderr because the parent sees only the child's output and exit code.
  int n = 0;
  auto check = [&n](const char* name, bool zero) {
    if (zero) return;
    std::fprintf(stderr, "%s is not 0\n", name);
    ++n;
  };
  for (const Flag& f : kFlags) check(f.name, f.get() == 0);
  check("RasterPickCount", RGetPickCount() == 0);
  check("PlotScale", RGetPlotScale() == 0);
  check("PlotAngle", RGetPlotAngle() == 0);
  double window[4] = {-1, -1, -1, -1};
  RGetPlotWindow(window);
  check("PlotWindow", window[0] == 0 && window[1] == 0 && window[2] == 0 && window[3] == 0);
  check("SpeckleHeight", RGetSpeckleHeight() == 0);
  check("SpeckleWidth", RGetSpeckleWidth() == 0);
  check("RasterizeImage", RGetRasterizeImage() == nullptr);
  check("UnpickBuffer", RGetUnpickBuffer() == nullptr);
  return n;
}

// The fields are process-wide and kept from one operation to the next; what this test
// sets is taken back so that later tests see the fields as the operations leave them.
class RasterModes : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const Flag& f : kFlags) f.set(0);
    RasterClearPickCount();
    RSetPlotScale(0);
    RSetPlotAngle(0);
    const double zero[4] = {0, 0, 0, 0};
    RSetPlotWindow(zero);
    RSetSpeckleHeight(0);
    RSetSpeckleWidth(0);
  }
};

}  // namespace

TEST_F(RasterModes, AccessorsHoldWhatWasSet) {
  // The fields as the library loads them are seen only in a process that has run no
  // other operation: a fresh one, started for this check.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // In this style the child starts the test program afresh and runs this test up to the
  // EXPECT_EXIT, instead of inheriting the parent's memory. Anything that sets a mode field must
  // therefore stay below that statement. The style is a global flag and is put back afterwards.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(modeFieldsNotZero()), ::testing::ExitedWithCode(0), "") << "every field starts at 0";
  GTEST_FLAG_SET(death_test_style, style);

  RasterClearPickCount();
  RasterAddPickCount();
  RasterAddPickCount();
  EXPECT_EQ(RGetPickCount(), 2);
  RasterClearPickCount();
  EXPECT_EQ(RGetPickCount(), 0);
  int v = 11;
  for (const Flag& f : kFlags) {
    f.set(v);
    EXPECT_EQ(f.get(), v) << f.name;
    ++v;
  }
  v = 11;
  // A second pass after all flags are set: they hold 11 to 23, so two accessors sharing one field
  // would show the later value under the earlier name.
  for (const Flag& f : kFlags) EXPECT_EQ(f.get(), v++) << f.name << " keeps its own value";
  const double window[4] = {1.5, 2.5, 3.5, 4.5};
  RSetPlotWindow(window);
  double out[4] = {};
  EXPECT_EQ(RGetPlotWindow(out), out);
  EXPECT_EQ(out[3], 4.5);
  RSetSpeckleHeight(300);
  EXPECT_EQ(RGetSpeckleHeight(), 300);
}
