/*
 * g4_codec.h - the CCITT Group 4 (T.6) line codec of raster I/O, between slines and a
 * bit stream.
 *
 * G4LineDecoder  decodes one coding line against a reference line into an sline, or
 *                straight into a packed row (decodeRow), carrying its bit buffer from
 *                line to line. Used by the native Group 4 format, by CALS type 1
 *                bodies and, one 512-pixel tile at a time, by CALS type 2 bodies.
 * G4LineEncoder  codes one sline (or a packed row, encodeRow) against the previous
 *                one, carrying its 32-bit code word from line to line; finish() appends
 *                the end-of-facsimile-block and the whole last code word, so a body
 *                always ends on a multiple of 4 bytes.
 *
 * An sline is read as unsigned 16-bit column numbers (a line may be up to 65534 columns
 * wide) in pairs (start, end exclusive), ended by the pair 0xFFFF, 0xFFFF. Both coders
 * turn the lines they are given into a clean list of changing elements first (ascending,
 * inside the line, no empty or touching runs), so a damaged sline can never make them
 * read or write outside a buffer. The decoder writes its line in the same clean form:
 * runs of zero length are dropped and runs that meet are joined.
 *
 * Results are the rio codes: 0, 0x80000000 end of page (the end-of-facsimile-block or an
 * EOL), 0x80000008 input ended inside a code, 0x8000000A undecipherable data (bad code,
 * a vertical code with nothing to refer to, a line that passes the column limit or has
 * more runs than the output holds), 0x8000000B uncompressed-mode extension.
 */
#ifndef KQ2R01_RIO_G4_CODEC_H
#define KQ2R01_RIO_G4_CODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/kq2r01/rio/g4_bits.h"

namespace kqrio {

// rio result codes used by the facsimile codecs.
inline constexpr int32_t kFaxOk = 0;
inline constexpr int32_t kFaxEndOfPage = static_cast<int32_t>(0x80000000u);
inline constexpr int32_t kFaxNoMemory = static_cast<int32_t>(0x80000002u);
inline constexpr int32_t kFaxUnexpectedEof = static_cast<int32_t>(0x80000008u);
inline constexpr int32_t kFaxBadData = static_cast<int32_t>(0x8000000Au);
inline constexpr int32_t kFaxExtension = static_cast<int32_t>(0x8000000Bu);
inline constexpr int32_t kFaxColumns = static_cast<int32_t>(0x8000000Cu);

inline constexpr uint16_t kSlineEnd = 0xFFFF;

// Number of entries of an sline before its terminator, looking at no more than cap
// entries (a line without a terminator inside cap counts as cap rounded down to pairs).
size_t faxSlineLength(const uint16_t* line, size_t cap);

// Turns an sline into ascending changing elements in [0, columns] followed by three
// sentinels equal to columns; returns the number of elements before the sentinels.
// Entries beyond the column limit are cut to it, empty runs dropped, runs that touch or
// overlap joined. onWide, when given, is called with every entry (before the
// terminator) greater than columns.
size_t faxChangingElements(const uint16_t* line, size_t cap, int columns,
                           std::vector<int32_t>& out, void (*onWide)(long, long) = nullptr);

// Writes the packed row of `columns` pixels whose black runs are the n clean changing
// elements e (ascending, pairs, inside [0, columns]), every byte of the row once.
// flips is scratch of columns / 64 + 2 zero words, left zero.
void faxElementsToRow(const int32_t* e, size_t n, int columns, uint8_t* row, uint64_t* flips);
// Whether rows of many runs may use the processor's carry-less multiply (on where it has
// one; the shift steps give the same pixels). Returns the previous setting.
bool faxRowsUseMultiply(bool allowed);

// Changing elements of the packed row of `columns` pixels into out, followed by three
// sentinels equal to columns (out is resized to columns + 4 when smaller); returns the
// number before the sentinels. Bits beyond the column limit are ignored.
size_t faxRowElements(const uint8_t* row, int columns, std::vector<int32_t>& out);

class G4LineDecoder {
 public:
  FaxBitReader bits;

  // Starts a page: the next line is decoded against an all-white line.
  void startPage() { refCount_ = 0; }

  // Decodes the next line of `columns` pixels (1..65534) into out (capacity outCap
  // entries, terminator included); *count gets the entries before the terminator. The
  // reference line is the line this decoder delivered last (kept as changing elements,
  // so a caller that reworks the delivered sline does not disturb the decoding).
  int32_t decodeLine(int columns, uint16_t* out, size_t outCap, size_t* count);

  // Decodes the next line straight into the packed row `row` of `columns` pixels
  // ((columns + 7) / 8 bytes, first pixel in the top bit of the first byte, set bits
  // black). Every byte of the row is written, white included, so the row need not be
  // cleared first; on an error the row is left as it was.
  int32_t decodeRow(int columns, uint8_t* row);

 private:
  // Decodes the next line into cur_ (from index 1) as changing elements; *count gets
  // their number. The line becomes the reference only through acceptLine.
  int32_t decodeElements(int columns, size_t* count);
  void acceptLine(size_t count);
  std::vector<int32_t> ref_;
  std::vector<int32_t> cur_;
  std::vector<uint64_t> flips_;  // zero between lines (faxElementsToRow)
  size_t refCount_ = 0;
  int columns_ = 0;
};

class G4LineEncoder {
 public:
  FaxBitWriter bits;

  // Starts a page: the next line is coded against an all-white line.
  void startPage() { refCount_ = 0; }

  // Codes line (capacity cap entries) against the line coded before it. onWide as for
  // faxChangingElements (the "debug.out" diagnostic of the native writer).
  void encodeLine(const uint16_t* line, size_t cap, int columns,
                  void (*onWide)(long, long) = nullptr);
  // Codes the packed row of `columns` pixels (the form of decodeRow) against the line
  // coded before it; the runs are found 64 pixels at a time.
  void encodeRow(const uint8_t* row, int columns);
  // End-of-facsimile-block, then the code word written whole.
  void finish();

 private:
  inline void encodeRun(int run, bool black);
  void encodeElements(const int32_t* cur, const int32_t* ref, int columns);
  void codeCurrent(size_t count, int columns);
  std::vector<int32_t> cur_;
  std::vector<int32_t> ref_;
  size_t refCount_ = 0;
};

}  // namespace kqrio

#endif
