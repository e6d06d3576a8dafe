// KQMLT transfer buffer: what the element reader's files share (not exported): the
// state of one cell read, the data-stream and follow-up record helpers
// (transfer_reader_records.cpp), one element's creation and the curve re-link
// (transfer_reader_element.cpp), used by the cell loop (transfer_reader.cpp) and the
// compound reader (transfer_reader_compound.cpp).
#ifndef KQ_SRC_KQMLT_TRANS_TRANSFER_READER_H
#define KQ_SRC_KQMLT_TRANS_TRANSFER_READER_H

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "src/kqmlt/trans/transfer_block.h"
#include "src/kqmlt/trans/transfer_writer.h"

// The lazy-file engine's container and compound calls, when linked.
extern "C" void C_trans_bfcpyd(int32_t op, const int32_t* container, int32_t zero,
                               int32_t* status) __attribute__((weak));
extern "C" void C_trans_bfcpyc(int32_t op, const int32_t* compound, int32_t* header_pos,
                               int32_t* data_pos, int32_t* creation_header, int32_t* length,
                               int32_t* scratch, int32_t* status) __attribute__((weak));

namespace kq::trans::reader {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFull = 100;
inline constexpr int32_t kOutsideFailed = 150;
inline constexpr int32_t kFileError = 205;
inline constexpr int32_t kNoMemory = 212;
inline constexpr int32_t kBadArgument = 300;

inline constexpr uint32_t kAttributeBit = 0x80000000u;
inline constexpr uint32_t kSetBit = 0x40000000u;
inline constexpr uint32_t kExtraBit = 0x20000000u;
inline constexpr int32_t kSizeMask = 0x1FFFFFFF;
inline constexpr int32_t kLargestRecord = 1 << 26;  // words; anything larger is a damaged stream
inline constexpr int32_t kStatusDropped = 0x3FFC;   // status bits 2 to 13 are not carried

inline constexpr int32_t kGtDetail = 3007;
inline constexpr int32_t kGtView = 3005;
inline constexpr int32_t kGtPartHeader = 3410;

inline int32_t noset() { return iobf2_word(kNoset); }

// Types the reader reads as compounds (C_trans_mbxgetcm).
inline bool is_compound(int32_t gt, int32_t sgt) {
  if (gt == 3011) return sgt == 2;
  if (gt >= 9000 && gt <= 9500) return true;
  switch (gt) {
    case 3014: case 3015: case 3016: case 3018: case 3019: case 3020: case 3021: return true;
    default: return false;
  }
}

// State of one cell read.
struct Cell {
  int32_t mode = 1;
  Variant v;
  int32_t container[2] = {0, 0};
  int32_t cgt = 0;
  int32_t end_page = 0, end_word = 0;   // the cell's data end
  // Source position p (1, 13, 25, ...) -> new position; absent = not made. A map, so
  // that a cell costs what it holds, not the size of the source model.
  std::unordered_map<int32_t, int32_t> made;
  void remember(int32_t old_pos, int32_t new_pos) {
    if (old_pos < 1 || (old_pos - 1) % 12 != 0) return;
    try {
      made[old_pos] = new_pos;
    } catch (...) {
      return;  // not remembered: its set links are dropped
    }
  }
  int32_t made_from(int32_t old_pos) const {
    if (old_pos < 1 || (old_pos - 1) % 12 != 0) return 0;
    auto it = made.find(old_pos);
    return it != made.end() ? it->second : 0;
  }
  int32_t source_of(int32_t new_pos) const {
    int32_t lowest = 0;
    for (const auto& [from, to] : made)
      if (to == new_pos && new_pos != 0 && (lowest == 0 || from < lowest)) lowest = from;
    return lowest;
  }
  int32_t result[2] = {0, 0};           // the element named by IUETRN word 4
  int32_t set_count = 0;                // member count in the last set's own set record
  // Named sets read in the cell with the source positions of their member lists: the
  // sets nested in them are linked once the cell is read (a nested set may come later).
  struct Holder {
    int32_t set[2];
    std::vector<int32_t> entries;
  };
  std::vector<Holder> holders;
  int32_t wanted = 0;
};

extern Cell* g_cell;  // the cell being read (for the exported per-element calls)

// ---- the data stream (transfer_reader_records.cpp)
// The cell's data end is behind the data position.
bool past_data_end(const Cell& c);
// The word at the data position (the next data page loaded when needed); false when
// there is no further stored page.
bool peek_data(int32_t* w);
// The record at the data position, whole; its size is the first word's bits 0-28.
int32_t take_record(std::vector<int32_t>* out);
// Whether the reader applies inherited setting `which` (copy mode always does).
bool gate(const Cell& c, int32_t which);
int32_t container_word(const Cell& c, int32_t word);
void set_container_word(const Cell& c, int32_t word, int32_t value);
void set_data_word(const int32_t* e, int32_t word, int32_t value);
void erase(const int32_t* e);

// ---- follow-up records and symbols (transfer_reader_records.cpp)
int32_t apply_attribute(Cell& c, const int32_t* e, const std::vector<int32_t>& r);
int32_t apply_set_record(Cell& c, const int32_t* e, const std::vector<int32_t>& r);
// The named sets nested in the cell's named sets, linked once the cell is read.
int32_t link_nested_sets(const Cell& c);
int32_t apply_extra(Cell& c, const int32_t* e);
// A symbol pointed at the target's symbol-table entry of its sheet pair.
int32_t reindex_symbol(Cell& c, const int32_t* e);

// ---- one element (transfer_reader_element.cpp)
// Creates the element of the header record at the positions from its data record and
// applies its follow-up records; *old_pos its source position.
int32_t get_element(Cell& c, int32_t mode, int32_t* nw, int32_t* hdr, int32_t* length,
                    const int32_t* owner, int32_t* old_pos);
// get_element, the new element remembered under its source position.
int32_t make_element(Cell& c, int32_t mode, int32_t* nw, int32_t* hdr, int32_t* length,
                     const int32_t* owner, int32_t* old_pos);
// A cell for a per-element call made outside a cell read.
void start_local_cell(Cell* local);
// Offset curves: parents go into the pointer map, offset curves are re-linked to them.
void relink_curve(Cell& c, const int32_t* nw, int32_t sgt, int32_t old_pos);
// The lazy engine reading a view under the transfer options into a turned axis: an
// element made in the cell moved from the transfer frame into that axis, with what it
// owns when with_owned (a compound and its components, nested ones too).
void follow_target_frame(const Cell& c, const int32_t* e, bool with_owned);

}  // namespace kq::trans::reader

#endif
