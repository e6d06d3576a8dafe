/*
 * scale.cpp - bilevel resampling of a window row by row, and display.
 *
 *   ScaleTPictureWindow, ScaleTPictureWindowForDisplay a window resampled to an output
 *                                                     size, row by row to a callback
 *   ScaleTPictureSetDisplayInterrupt                  the poll that can end a display
 *   DisplayTPicture, display_runs                     drawing runs through a callback
 *
 * Reducing ORs source pixels together, so thin black lines survive any reduction;
 * enlarging repeats pixels. Rows are merged as bitmap strings (a word-wide OR over the
 * tile rows, white slots skipped) and shrunk in width through the byte scale tables;
 * enlarging works on runs. The display variant samples a group of more than 32 source
 * rows by its first row, which keeps a whole-sheet display to one pass over a few
 * thousand rows, and polls the interrupt function once per row. DisplayTPicture keeps the
 * runs of its last displays and draws an unchanged picture at an unchanged view from
 * them (see "what the display drew" below).
 *
 * Window geometry: the window [x0, x1) x [y0, y1) in source pixels; first column
 * trunc(x0), last column trunc(x1) (minus 1 when x1 is whole), rows trunc(y0) up to
 * trunc(y1) (plus 1 when y1 has a fraction). colf and rowf are source pixels per output
 * pixel. The window's first column always lands on output column 0.
 *
 * The work buffers (scale_internal.h) are defined here and shared with the scaling of
 * whole pictures (scale_picture.cpp); a failure releases them.
 */
#include "src/kq2r01/picture/scale.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "src/kq2r01/picture/bitmap_string.h"
#include "src/kq2r01/picture/scale_internal.h"
#include "src/kq2r01/rast/raster_error.h"

namespace tpscale {

Work<uint32_t> Image_bitmap_string;
Work<int16_t> Data_present;
Work<uint32_t> Canvas_bitmap_string;
Work<sline> Image_sline;
Work<sline> Canvas_sline;
Work<int32_t> Tile_columns;
Work<int32_t> Tile_row_start;
Work<uint32_t> Canvas_numbers;
Work<int32_t> Written_words;
Work<int32_t> Row_span;
Work<uint32_t> Column_words;
Work<uint32_t> Band_numbers;
Work<uint32_t> Group_strings;
Work<int16_t> Group_index;

void releaseWork() {
  Image_bitmap_string.release();
  Data_present.release();
  Canvas_bitmap_string.release();
  Image_sline.release();
  Canvas_sline.release();
  Tile_columns.release();
  Tile_row_start.release();
  Canvas_numbers.release();
  Written_words.release();
  Row_span.release();
  Column_words.release();
  Band_numbers.release();
  Group_strings.release();
  Group_index.release();
}

}  // namespace tpscale

using namespace tpscale;

namespace {

bool mergeGroupsTogether = true;
TPictureInterruptFunction displayInterrupt = nullptr;
sline* Display_sline = nullptr;
int Current_display_sline_width = -1;
TPictureDrawFunction Draw_run_function = nullptr;

// ---- what the display drew, kept between displays ---------------------------------
//
// A display of a whole sheet reads every tile of it (31 MB for a dense A0 drawing) to
// draw a few hundred kilobytes of runs. DisplayTPicture keeps what each of its last
// displays handed the draw function (the reduced sheet as runs, row by row, and the
// places where it polled the interrupt), keyed by the picture's address and change
// stamp (tpPictureChanged), the window, the grid and the offsets. A display with the
// same key draws the same runs again and polls at the same places, without reading
// the picture; any change of the picture, the window, the scale or the offsets misses.
// Only a display that ran to its end is kept.

struct DrawnKey {
  const TPicture* picture;
  uint64_t changes;
  int rowOffset, columnOffset, outRows, outColumns;
  double y0, x0, y1, x1;
  bool operator==(const DrawnKey&) const = default;
};

// One step of a display: a row of runs (runs[from] .. runs[to - 1] as start, end pairs)
// or, with row kPollHere, a poll of the interrupt.
constexpr int32_t kPollHere = INT32_MIN;
struct DrawnStep {
  int32_t row;
  uint32_t to;
};

struct DrawnSheet {
  bool kept = false;
  DrawnKey key{};
  uint64_t used = 0;  // when it was last drawn (for the replacement)
  std::vector<DrawnStep> steps;
  std::vector<int16_t> runs;
};

constexpr int kDrawnSheets = 4;  // the image, the selection and the two work pictures
DrawnSheet drawnSheets[kDrawnSheets];
uint64_t drawnUse = 0;
bool keepDrawnSheets = true;
DrawnSheet* recording = nullptr;  // the sheet the display in progress is filling
bool recordingFailed = false;     // memory ran out or the display was interrupted

// Called where the display polls the interrupt: notes the place when recording; true
// when the interrupt asks to stop (the recording is then incomplete).
bool pollDisplay() {
  if (recording) {
    try {
      recording->steps.push_back({kPollHere, uint32_t(recording->runs.size())});
    } catch (const std::bad_alloc&) {
      recordingFailed = true;
      recording = nullptr;
    }
  }
  if (displayInterrupt && displayInterrupt()) {
    recordingFailed = true;
    return true;
  }
  return false;
}

// The display's row callback while recording: notes the row's runs, then draws them.
sline* recordRuns(sline* runs, int row);

// ---- windows -----------------------------------------------------------------------

struct Window {
  TPicture* p;
  sline* runs;
  TPictureSlineCallback slineCallback;
  uint32_t* bits;
  TPictureBitStringCallback bitsCallback;
  int bitsWords, rowOffset, columnOffset, outRows, outColumns;
  double y0, x0, y1, x1;
};

// True when the index list has more than n entries.
inline bool listsMoreThan(const int16_t* index, int n) {
  for (int i = 0; i <= n; ++i)
    if (index[i] < 0) return false;
  return true;
}

int scaleWindow(Window w, bool display) {
  TPicture* p = w.p;
  if (w.outRows <= 0 || w.outColumns <= 0 || p->rows == 0 || p->columns == 0) return 1;
  const double colf = (w.x1 - w.x0) / w.outColumns, rowf = (w.y1 - w.y0) / w.outRows;
  const int sx0 = static_cast<int>(w.x0);
  const int sx1 = static_cast<int>(w.x1) - (w.x1 == std::floor(w.x1) ? 1 : 0);
  const int sy0 = static_cast<int>(w.y0);
  const int sy1 = static_cast<int>(w.y1) + (w.y1 != std::floor(w.y1) ? 1 : 0);
  if (sx1 < sx0 || sx0 < 0) return 1;
  const bool bitMode = (colf >= 1 && w.bitsCallback) || (colf < 1 && !w.slineCallback);
  const int cols = static_cast<int>(p->columns), rows = static_cast<int>(p->rows);
  const int windowWords = sx1 / 32 - sx0 / 32 + 1;
  const int outWords = std::max({CalcBitmapStringSize(w.outColumns), w.bitsWords, windowWords});
  const int lastrel = sx1 - sx0;
  const int lastout = colf > 1 ? std::min(static_cast<int>((sx1 - sx0 + 1) / colf), w.outColumns) - 1 : lastrel;
  const size_t srcWords = size_t(std::max(CalcBitmapStringSize(cols), windowWords)) + 2;
  if (!Image_bitmap_string.ensure(srcWords) || !Canvas_bitmap_string.ensure(size_t(outWords) + 2) ||
      !Image_sline.ensure(size_t(std::max(w.outColumns, lastrel + 1)) + 4) ||
      !Canvas_sline.ensure(size_t(std::max(w.outColumns, lastrel + 1)) + 4)) {
    rastLogerr(kRasterErrMemory, "AllocBitmapString");
    releaseWork();
    return 0;
  }
  if (!Data_present.ensure(srcWords * 2 + 2)) {
    rastLogerr(kRasterErrMemory, "ScaleTPictureWindow");
    releaseWork();
    return 0;
  }
  if (colf > 1 || rowf > 1)
    SetUpBitmapScaling(0, static_cast<int16_t>(cols - 1), 0, static_cast<int16_t>(std::trunc((cols - 1) / colf)));
  const double cscale = 1 / colf;
  uint32_t* src = Image_bitmap_string.data;
  int16_t* index = Data_present.data;
  uint32_t* out = Canvas_bitmap_string.data;  // the row in bit form
  sline* runs = w.runs ? w.runs : Canvas_sline.data;
  sline* image = Image_sline.data;
  const size_t outAll = size_t(outWords) + 1;
  const int16_t wordShift = static_cast<int16_t>(sx0 % 32);
  const int16_t scaledShift = static_cast<int16_t>(std::trunc((sx0 % 32) / colf));
  uint32_t* bits = w.bits;
  const int copyWords = std::max(w.bitsWords, CalcBitmapStringSize(w.outColumns));

  auto emit = [&](int n) -> bool {
    if (bitMode) {
      if (!bits) return false;
      std::memcpy(bits, out, size_t(copyWords) * 4);
      bits = w.bitsCallback ? w.bitsCallback() : nullptr;
      return bits != nullptr;
    }
    runs = w.slineCallback(runs, n + w.rowOffset);
    return runs != nullptr;
  };
  auto fail = [&] {
    releaseWork();
    return 0;
  };
  auto finishRuns = [&] {
    if (!bitMode && w.columnOffset) translate_sline(runs, w.columnOffset);
  };

  if (rowf <= 1) {
    double acc = w.y0 - sy0;
    int n = 0;
    for (int sy = sy0; sy < sy1 && n < w.outRows; ++sy) {
      if (colf == 1) {
        if (bitMode) {
          zero(out, outAll);
          ReadTPictureBitmapString(p, sy, sx0, sx1, nullptr, out);
          ShiftBitmapString(out, static_cast<int>(outAll), wordShift);
        } else {
          ReadTPictureColorReversalTable(p, sy, runs, sx0, sx1, nullptr);
          translate_sline(runs, -sx0);
        }
      } else if (colf > 1) {
        zero(src, srcWords);
        ReadTPictureBitmapString(p, sy, sx0, sx1, index, src);
        zero(out, outAll);
        ScaleBitmapString(src, index, out);
        ShiftBitmapString(out, static_cast<int>(outAll), scaledShift);
        if (!bitMode) ReadBitmapString(out, runs, 0, lastout);
      } else {
        ReadTPictureColorReversalTable(p, sy, image, sx0, sx1, nullptr);
        scale_and_clip_sline(image, runs, cscale, w.x0 * cscale, static_cast<int16_t>(w.outColumns));
        if (bitMode) {
          zero(out, outAll);
          WriteBitmapString(out, runs, 1);
        }
      }
      finishRuns();
      if (rowf == 1) {
        if (!emit(n++)) return fail();
      } else {
        while (acc < 1 && n < w.outRows) {
          if (!emit(n++)) return fail();
          acc = acc + rowf;
        }
        acc = acc - 1;
      }
      if (display && pollDisplay()) return 1;
    }
    return 1;
  }

  double y1 = w.y1;
  if (static_cast<int>(y1) >= rows) y1 = rows - 1;
  // Batches of output rows are merged together, so that each tile is read once for all
  // of them rather than once per output row.
  constexpr int kGroups = 32;
  const size_t indexStride = srcWords + 2;
  const bool together = colf > 1 && mergeGroupsTogether;
  const bool oneBit = together && tpScaleIsOneBitPerByte();
  if (together && (!Group_strings.ensure(srcWords * kGroups) || !Group_index.ensure(indexStride * kGroups))) {
    rastLogerr(kRasterErrMemory, "ScaleTPictureWindow");
    releaseWork();
    return 0;
  }
  int groupFirst[kGroups], groupLast[kGroups], groups = 0, nextGroup = 0;
  auto groupLastRow = [&](int first, double next) {
    int last = std::min(static_cast<int>(next), rows - 1);
    if (display && last - first + 1 > 32) last = first;  // sampled by its first row
    return last;
  };
  double y = w.y0;
  for (int n = 0; y <= y1 && n < w.outRows;) {
    const int first = static_cast<int>(y);
    y = y + rowf;
    const int last = std::min(static_cast<int>(y), rows - 1);
    if (together && (nextGroup == groups || groupFirst[nextGroup] != first)) {
      // This row and up to kGroups - 1 after it, the positions stepped exactly as the
      // loop steps them. The merge passes each tile row once for all the groups of the
      // batch that cover it, so a tile row shared by two groups (a group ending in the
      // tile row where the next one starts) is read once, not once per batch.
      groups = 0;
      nextGroup = 0;
      groupFirst[groups] = first;
      groupLast[groups++] = groupLastRow(first, y);
      double ahead = y;
      for (int m = n + 1; groups < kGroups && ahead <= y1 && m < w.outRows; ++m) {
        const int f = static_cast<int>(ahead);
        ahead = ahead + rowf;
        groupFirst[groups] = f;
        groupLast[groups++] = groupLastRow(f, ahead);
      }
      zero(Group_strings.data, srcWords * size_t(groups));
      tpMergeTPictureBitmapStrings(p, groups, groupFirst, groupLast, sx0, sx1, Group_index.data, indexStride,
                                   Group_strings.data, srcWords);
    }
    if (colf == 1) {
      zero(out, outAll);
      MergeTPictureBitmapString(p, first, last, sx0, sx1, nullptr, out);
      ShiftBitmapString(out, static_cast<int>(outAll), wordShift);
      if (!bitMode) ReadBitmapString(out, runs, 0, lastrel);
    } else if (together) {
      zero(out, outAll);
      const uint32_t* merged = Group_strings.data + size_t(nextGroup) * srcWords;
      const int16_t* listed = Group_index.data + indexStride * nextGroup;
      // A busy row beyond an 8-fold reduction goes 64 bytes at a time (the string is
      // white beyond its listed words).
      if (oneBit && listsMoreThan(listed, windowWords / 8))
        tpScaleBitmapStringOneBit(merged, windowWords, out);
      else
        ScaleBitmapString(merged, listed, out);
      ++nextGroup;
      ShiftBitmapString(out, static_cast<int>(outAll), scaledShift);
      if (!bitMode) ReadBitmapString(out, runs, 0, lastout);
    } else if (colf > 1) {
      zero(src, srcWords);
      if (display)
        MergeTPictureBitmapStringForDisplay(p, first, last, sx0, sx1, index, src);
      else
        MergeTPictureBitmapString(p, first, last, sx0, sx1, index, src);
      zero(out, outAll);
      ScaleBitmapString(src, index, out);
      ShiftBitmapString(out, static_cast<int>(outAll), scaledShift);
      if (!bitMode) ReadBitmapString(out, runs, 0, lastout);
    } else {
      zero(src, srcWords);
      MergeTPictureBitmapString(p, first, last, sx0, sx1, nullptr, src);
      ShiftBitmapString(src, static_cast<int>(srcWords), wordShift);
      ReadBitmapString(src, image, 0, lastrel);
      scale_and_clip_sline(image, runs, cscale, 0, static_cast<int16_t>(w.outColumns));
      if (bitMode) {
        zero(out, outAll);
        WriteBitmapString(out, runs, 1);
      }
    }
    finishRuns();
    if (!emit(n++)) return fail();
    if (display && pollDisplay()) return 1;
  }
  return 1;
}

}  // namespace

bool tpScaleMergeRowGroupsTogether(bool allowed) {
  const bool was = mergeGroupsTogether;
  mergeGroupsTogether = allowed;
  return was;
}

bool tpDisplayKeepDrawnSheets(bool allowed) {
  const bool was = keepDrawnSheets;
  keepDrawnSheets = allowed;
  tpDisplayForgetDrawnSheets();
  return was;
}

void tpDisplayForgetDrawnSheets() {
  for (DrawnSheet& d : drawnSheets) d = DrawnSheet{};
}

namespace {

sline* recordRuns(sline* runs, int row) {
  if (recording) {
    try {
      for (const sline* r = runs; r[0] != -1; r += 2) {
        recording->runs.push_back(r[0]);
        recording->runs.push_back(r[1]);
      }
      recording->steps.push_back({row, uint32_t(recording->runs.size())});
    } catch (const std::bad_alloc&) {
      recordingFailed = true;
      recording = nullptr;
    }
  }
  return display_runs(runs, row);
}

// Draws a kept sheet: the same calls of the draw function, and the same polls of the
// interrupt, as the display that made it.
void redrawSheet(const DrawnSheet& sheet) {
  const int16_t* runs = sheet.runs.data();
  uint32_t from = 0;
  for (const DrawnStep& step : sheet.steps) {
    if (step.row == kPollHere) {
      if (displayInterrupt && displayInterrupt()) return;
      continue;
    }
    if (Draw_run_function)
      for (uint32_t i = from; i < step.to; i += 2) Draw_run_function(runs[i], runs[i + 1] - 1, step.row);
    from = step.to;
  }
}

}  // namespace

extern "C" {

/* ScaleTPictureWindow: resamples the window to outRows x outColumns and hands each
 * output row to the sline callback (runs from output column 0, plus the column offset;
 * row number plus the row offset) or to the bit-string callback. 1, or 0 when a buffer
 * cannot be had or a callback returns null. */
int ScaleTPictureWindow(TPicture* picture, sline* runs, TPictureSlineCallback slineCallback,
                        uint32_t* bits, TPictureBitStringCallback bitsCallback, int bitsWords,
                        int rowOffset, int columnOffset, int outRows, int outColumns, double y0,
                        double x0, double y1, double x1) {
  return scaleWindow({picture, runs, slineCallback, bits, bitsCallback, bitsWords, rowOffset,
                      columnOffset, outRows, outColumns, y0, x0, y1, x1},
                     false);
}

/* ScaleTPictureWindowForDisplay: the same, sampling groups of more than 32 rows by their
 * first row and polling the display interrupt after each row (an interrupt ends the
 * display with 1). */
int ScaleTPictureWindowForDisplay(TPicture* picture, sline* runs,
                                  TPictureSlineCallback slineCallback, uint32_t* bits,
                                  TPictureBitStringCallback bitsCallback, int bitsWords,
                                  int rowOffset, int columnOffset, int outRows, int outColumns,
                                  double y0, double x0, double y1, double x1) {
  return scaleWindow({picture, runs, slineCallback, bits, bitsCallback, bitsWords, rowOffset,
                      columnOffset, outRows, outColumns, y0, x0, y1, x1},
                     true);
}

int ScaleTPictureSetDisplayInterrupt(TPictureInterruptFunction interrupt) {
  displayInterrupt = interrupt;
  return 1;
}

/* display_runs: calls the draw function for every run of the row (inclusive ends). */
sline* display_runs(sline* runs, int row) {
  for (const sline* r = runs; r[0] != -1; r += 2)
    if (Draw_run_function) Draw_run_function(r[0], r[1] - 1, row);
  return Display_sline;
}

/* DisplayTPicture: draws the window scaled to outRows x outColumns through draw(first +
 * column offset, last + column offset, row + row offset) for every black run. 1 when
 * done (also when interrupted), 0 when the run buffer cannot be had. */
int DisplayTPicture(TPicture* picture, TPictureDrawFunction draw, int rowOffset, int columnOffset,
                    int outRows, int outColumns, double y0, double x0, double y1, double x1) {
  const int need = std::max(outColumns, static_cast<int>(x1 - x0) + 2);
  if (!Display_sline || Current_display_sline_width < need) {
    sline* s = alloc_sline(std::min(need, kSlineMaxEntries));
    if (!s) return 0;
    free_sline(Display_sline);
    Display_sline = s;
    Current_display_sline_width = need;
  }
  Draw_run_function = draw;
  if (!picture || !keepDrawnSheets)
    return ScaleTPictureWindowForDisplay(picture, Display_sline, display_runs, nullptr, nullptr, 0,
                                         rowOffset, columnOffset, outRows, outColumns, y0, x0, y1, x1);
  const DrawnKey key{picture, picture->changes, rowOffset, columnOffset, outRows, outColumns, y0, x0, y1, x1};
  DrawnSheet* sheet = nullptr;
  for (DrawnSheet& d : drawnSheets)
    if (d.kept && d.key == key) sheet = &d;
  if (sheet) {
    sheet->used = ++drawnUse;
    redrawSheet(*sheet);
    return 1;
  }
  // The least recently drawn sheet makes room for this display.
  sheet = &drawnSheets[0];
  for (DrawnSheet& d : drawnSheets)
    if (!d.kept || d.used < sheet->used) sheet = &d;
  sheet->kept = false;
  sheet->key = key;
  sheet->steps.clear();
  sheet->runs.clear();
  recording = sheet;
  recordingFailed = false;
  const int result = ScaleTPictureWindowForDisplay(picture, Display_sline, recordRuns, nullptr, nullptr, 0,
                                                   rowOffset, columnOffset, outRows, outColumns, y0, x0, y1, x1);
  sheet->kept = result == 1 && recording == sheet && !recordingFailed;
  sheet->used = ++drawnUse;
  recording = nullptr;
  if (!sheet->kept) {
    sheet->steps = {};
    sheet->runs = {};
  }
  return result;
}

}  // extern "C"
