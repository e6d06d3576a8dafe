/*
 * g4_tables.h - code tables of the CCITT facsimile codecs (Group 3 reading, Group 4
 * reading and writing) of raster I/O.
 *
 * The tables are the white and black run codes of ITU-T T.4 (terminating codes 0-63,
 * make-up codes 64-1728, the extended make-up codes 1792-2560 shared by both colours)
 * and the two-dimensional mode codes of T.6. Everything the decoders look up is built
 * from these few lists at compile time:
 *
 *   g4ModeTable   8-bit window -> mode and code length (the mode values of the native
 *                 Group 4 reader: 1 pass, 2 horizontal, 3 V0, 4-6 VR1-VR3, 7-9 VL1-VL3,
 *                 10 uncompressed extension, 11 other extension, 12 seven zero bits)
 *   g4WhiteRuns   12-bit window -> white run code (run, length, kind)
 *   g4BlackRuns   13-bit window -> black run code
 *
 * A window is the next bits of the body, most significant first; the longest white code
 * is 12 bits and the longest black code 13, so one lookup decodes any run code. The
 * encoder tables give code and length per run (terminating 0-63, make-up n x 64 for n
 * from 1 to 40).
 */
#ifndef KQ2R01_RIO_G4_TABLES_H
#define KQ2R01_RIO_G4_TABLES_H

#include <array>
#include <cstdint>

namespace kqrio {

struct FaxCode {
  uint16_t code;  // the code's bits, right-aligned
  uint8_t len;    // number of bits
};

// Modes of the two-dimensional coding, as the Group 4 reader numbers them.
enum G4Mode : uint8_t {
  kG4ModeMore = 0,  // needs more bits than the window holds (not produced by the tables)
  kG4Pass = 1,
  kG4Horizontal = 2,
  kG4V0 = 3,
  kG4VR1 = 4,
  kG4VR2 = 5,
  kG4VR3 = 6,
  kG4VL1 = 7,
  kG4VL2 = 8,
  kG4VL3 = 9,
  kG4Uncompressed = 10,  // extension 0000001111
  kG4Extension = 11,     // any other extension 0000001xxx
  kG4Eol = 12,           // seven zero bits: start of EOL or end-of-facsimile-block
};

// ITU-T T.4 terminating codes, run lengths 0 to 63.
inline constexpr FaxCode kWhiteTermin[64] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},
};

inline constexpr FaxCode kBlackTermin[64] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},
    {0x03, 5},  {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},
    {0x07, 8},  {0x18, 9},  {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11},
    {0x6C, 11}, {0x37, 11}, {0x28, 11}, {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12},
    {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12}, {0x6A, 12}, {0x6B, 12}, {0xD2, 12},
    {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12}, {0x6C, 12}, {0x6D, 12},
    {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12}, {0x64, 12},
    {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12},
    {0x67, 12},
};

// Make-up codes: index n is the run n x 64 (index 0 unused); 28 to 40 are the extended
// make-up codes 1792 to 2560, the same for both colours.
inline constexpr FaxCode kWhiteMakeup[41] = {
    {0, 0},      {0x1B, 5},   {0x12, 5},   {0x17, 6},   {0x37, 7},   {0x36, 8},
    {0x37, 8},   {0x64, 8},   {0x65, 8},   {0x68, 8},   {0x67, 8},   {0xCC, 9},
    {0xCD, 9},   {0xD2, 9},   {0xD3, 9},   {0xD4, 9},   {0xD5, 9},   {0xD6, 9},
    {0xD7, 9},   {0xD8, 9},   {0xD9, 9},   {0xDA, 9},   {0xDB, 9},   {0x98, 9},
    {0x99, 9},   {0x9A, 9},   {0x18, 6},   {0x9B, 9},   {0x08, 11},  {0x0C, 11},
    {0x0D, 11},  {0x12, 12},  {0x13, 12},  {0x14, 12},  {0x15, 12},  {0x16, 12},
    {0x17, 12},  {0x1C, 12},  {0x1D, 12},  {0x1E, 12},  {0x1F, 12},
};

inline constexpr FaxCode kBlackMakeup[41] = {
    {0, 0},      {0x0F, 10},  {0xC8, 12},  {0xC9, 12},  {0x5B, 12},  {0x33, 12},
    {0x34, 12},  {0x35, 12},  {0x6C, 13},  {0x6D, 13},  {0x4A, 13},  {0x4B, 13},
    {0x4C, 13},  {0x4D, 13},  {0x72, 13},  {0x73, 13},  {0x74, 13},  {0x75, 13},
    {0x76, 13},  {0x77, 13},  {0x52, 13},  {0x53, 13},  {0x54, 13},  {0x55, 13},
    {0x5A, 13},  {0x5B, 13},  {0x64, 13},  {0x65, 13},  {0x08, 11},  {0x0C, 11},
    {0x0D, 11},  {0x12, 12},  {0x13, 12},  {0x14, 12},  {0x15, 12},  {0x16, 12},
    {0x17, 12},  {0x1C, 12},  {0x1D, 12},  {0x1E, 12},  {0x1F, 12},
};

// Two-dimensional mode codes.
inline constexpr FaxCode kCodePass = {0x1, 4};        // 0001
inline constexpr FaxCode kCodeHorizontal = {0x1, 3};  // 001
inline constexpr FaxCode kCodeV0 = {0x1, 1};          // 1
inline constexpr FaxCode kCodeVR[4] = {{0x1, 1}, {0x3, 3}, {0x03, 6}, {0x03, 7}};
inline constexpr FaxCode kCodeVL[4] = {{0x1, 1}, {0x2, 3}, {0x02, 6}, {0x02, 7}};
inline constexpr FaxCode kCodeEol = {0x001, 12};      // 000000000001

// A decoded run code: run length, code length and kind.
enum FaxRunKind : uint8_t {
  kRunTermin = 0,   // terminating code: the run ends here
  kRunMakeup = 1,   // make-up code: a further code of the same colour follows
  kRunInvalid = 2,  // no code of this colour starts with these bits
  kRunEol = 3,      // EOL, 000000000001
};

struct FaxRunEntry {
  uint16_t run;
  uint8_t len;
  uint8_t kind;
};

struct G4ModeEntry {
  uint8_t mode;
  uint8_t len;
};

inline constexpr int kWhiteWindow = 12;  // bits looked at by one white run lookup
inline constexpr int kBlackWindow = 13;  // bits looked at by one black run lookup

namespace detail {

template <int W>
constexpr void fillCode(std::array<FaxRunEntry, (1u << W)>& t, FaxCode c, uint16_t run,
                        uint8_t kind) {
  const unsigned shift = static_cast<unsigned>(W - c.len);
  const unsigned first = static_cast<unsigned>(c.code) << shift;
  for (unsigned i = 0; i < (1u << shift); ++i) t[first + i] = FaxRunEntry{run, c.len, kind};
}

template <int W>
constexpr std::array<FaxRunEntry, (1u << W)> buildRunTable(const FaxCode (&termin)[64],
                                                           const FaxCode (&makeup)[41]) {
  std::array<FaxRunEntry, (1u << W)> t{};
  for (auto& e : t) e = FaxRunEntry{0, 0, kRunInvalid};
  for (int r = 0; r < 64; ++r) fillCode<W>(t, termin[r], static_cast<uint16_t>(r), kRunTermin);
  for (int n = 1; n <= 40; ++n) fillCode<W>(t, makeup[n], static_cast<uint16_t>(n * 64), kRunMakeup);
  fillCode<W>(t, kCodeEol, 0, kRunEol);
  return t;
}

constexpr std::array<G4ModeEntry, 256> buildModeTable() {
  std::array<G4ModeEntry, 256> t{};
  for (unsigned b = 0; b < 256; ++b) {
    G4ModeEntry e{kG4Eol, 7};
    if (b & 0x80) e = {kG4V0, 1};
    else if ((b >> 5) == 3) e = {kG4VR1, 3};
    else if ((b >> 5) == 2) e = {kG4VL1, 3};
    else if ((b >> 5) == 1) e = {kG4Horizontal, 3};
    else if ((b >> 4) == 1) e = {kG4Pass, 4};
    else if ((b >> 2) == 3) e = {kG4VR2, 6};
    else if ((b >> 2) == 2) e = {kG4VL2, 6};
    else if ((b >> 1) == 3) e = {kG4VR3, 7};
    else if ((b >> 1) == 2) e = {kG4VL3, 7};
    else if ((b >> 1) == 1) e = {kG4Extension, 7};  // 0000001: three more bits decide
    t[b] = e;
  }
  return t;
}

}  // namespace detail

inline constexpr std::array<FaxRunEntry, (1u << kWhiteWindow)> g4WhiteRuns =
    detail::buildRunTable<kWhiteWindow>(kWhiteTermin, kWhiteMakeup);
inline constexpr std::array<FaxRunEntry, (1u << kBlackWindow)> g4BlackRuns =
    detail::buildRunTable<kBlackWindow>(kBlackTermin, kBlackMakeup);
inline constexpr std::array<G4ModeEntry, 256> g4ModeTable = detail::buildModeTable();

}  // namespace kqrio

#endif
