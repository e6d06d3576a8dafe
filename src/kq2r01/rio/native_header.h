/*
 * native_header.h - the native raster header shared by format types 3, 4 and 5.
 *
 * The header is 90 fixed big-endian bytes followed by the extra header data; byte 4 says
 * how the body is coded (0 run records, 1 Group 3, 2 Group 4). The Group 3 and Group 4
 * modules open with rio_open_rnl and use rio_readHeader_rnl / rio_writeHeader_rnl
 * unchanged; their decoder and encoder fields hang on the native states below through
 * the codec pointer, which the state's release frees with codec_release.
 *
 * Resolutions travel exchanged: the writer puts the vertical resolution first and the
 * reader takes the first as horizontal. The system's work files are written and read by
 * this same pair, so it is kept.
 */
#ifndef KQ2R01_RIO_NATIVE_HEADER_H
#define KQ2R01_RIO_NATIVE_HEADER_H

#include <cstdint>

#include "src/kq2r01/rio/rcb.h"

constexpr int32_t kRnlFixedHeader = 90;
constexpr int32_t kRnlMaxColumns = 65534;

// Byte offsets of the native header.
enum RnlHeaderOffset : int32_t {
  kRnlOffCompany = 0, kRnlOffCoding = 4, kRnlOffRunFlag = 5, kRnlOffCode = 6,
  kRnlOffMajor = 7, kRnlOffMinor = 8, kRnlOffHeaderLength = 10, kRnlOffBodyLength = 14,
  kRnlOffRes1 = 18, kRnlOffRes2 = 22, kRnlOffRows = 26, kRnlOffColumns = 30,
  kRnlOffSourceId = 41, kRnlOffXExtent = 42, kRnlOffYExtent = 46, kRnlOffCodingParam = 50,
  kRnlOffCodecFlag = 53, kRnlOffBitOrder = 54,
};

struct RnlReadState {
  int32_t eopseen;        // the end-of-page record was read
  int32_t codingparam;    // header bytes 50-51
  int32_t codecflag;      // header byte 53 == 1
  int32_t bitorder;       // header byte 54 == 1: body bytes store their first bit lowest
  void* codec;            // decoder fields of the Group 3 / Group 4 modules
  void (*codec_release)(void* codec);
};

struct RnlWriteState {
  int32_t held;           // a record of the last line is held back
  uint8_t heldrecord[4];
  int32_t codingparam;
  int32_t codecflag;      // written to header byte 53
  int32_t bitorder;       // written to header byte 54
  void* codec;            // encoder fields of the Group 4 module
  void (*codec_release)(void* codec);
};

inline RnlReadState* rnl_read_state(RCB* rcb) { return static_cast<RnlReadState*>(rcb->readstate); }
inline RnlWriteState* rnl_write_state(RCB* rcb) { return static_cast<RnlWriteState*>(rcb->writestate); }

extern "C" {
int32_t rio_open_rnl(RCB* rcb);
int32_t rio_readHeader_rnl(RCB* rcb);
int32_t rio_writeHeader_rnl(RCB* rcb);
int32_t rio_allocSlines_rnl(RCB* rcb);
int32_t rio_readSline_rnl(RCB* rcb);
int32_t rio_writeSline_rnl(RCB* rcb);
int32_t rio_readEOP_rnl(RCB* rcb);
int32_t rio_writeEOP_rnl(RCB* rcb);
int32_t rio_close_rnl(RCB* rcb);
}

#endif
