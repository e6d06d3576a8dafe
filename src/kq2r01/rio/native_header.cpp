/*
 * native_header.cpp - the native raster header (see native_header.h for the layout).
 *
 *   rio_open_rnl          states for reading and writing; column limit at most 65534
 *   rio_readHeader_rnl    company, coding and version checks; limits; extra data
 *   rio_writeHeader_rnl   the 90 fixed bytes, then the extra data
 *
 * Sizes from a file are checked before use: negative rows and negative or zero columns
 * are refused, and the extra data is read in pieces that grow only as far as the file
 * really holds bytes, so a header claiming gigabytes of extra data costs no more memory
 * than the file's length before it fails as a short read.
 *
 * When the process-wide company id is "HBW " and the extra data holds at least 38
 * bytes, its bytes 0-3 are zeroed and bytes 35-37 carry the system, platform and module
 * ids (two half-bytes each; byte 37 the module minor version as two decimal digits).
 */
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/rio/native_header.h"
#include "src/kq2r01/rio/rio_module.h"

namespace {

constexpr int32_t kExtraChunk = 65536;

void release_read_state(void* p) {
  RnlReadState* st = static_cast<RnlReadState*>(p);
  if (st->codec != nullptr && st->codec_release != nullptr) st->codec_release(st->codec);
  std::free(st);
}

void release_write_state(void* p) {
  RnlWriteState* st = static_cast<RnlWriteState*>(p);
  if (st->codec != nullptr && st->codec_release != nullptr) st->codec_release(st->codec);
  std::free(st);
}

int32_t be32(const uint8_t* p) {
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

int32_t coding_of(int32_t type) {
  switch (type) {
    case kRioTypeRNL: return 0;
    case kRioTypeG3: return 1;
    case kRioTypeG4: return 2;
    default: return -1;
  }
}

int32_t resolution_x10(double dpi) {
  const double v = std::round(dpi * 10.0);
  if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Extra header data of length bytes into rcb->extradata.
int32_t read_extra(RCB* rcb, int64_t length) {
  uint8_t* data = nullptr;
  int64_t have = 0;
  while (have < length) {
    const int64_t piece = length - have < kExtraChunk ? length - have : kExtraChunk;
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(have + piece)));
    if (grown == nullptr) {
      std::free(data);
      return kRioNoMemory;
    }
    data = grown;
    const int32_t got = stream_read(data + have, static_cast<int32_t>(piece), rcb->instream);
    have += got;
    if (got < piece) {
      std::free(data);
      return kRioStreamIO;
    }
  }
  std::free(rcb->extradata);
  rcb->extradata = data;
  rcb->extradatalen = static_cast<int32_t>(length);
  return 0;
}

}  // namespace

extern "C" {

int32_t rio_open_rnl(RCB* rcb) {
  if (rcb->columns > kRnlMaxColumns) rcb->columns = kRnlMaxColumns;
  if (rcb->reading && rcb->readstate == nullptr) {
    rcb->readstate = std::calloc(1, sizeof(RnlReadState));
    if (rcb->readstate == nullptr) return rio_store_error(rcb, kRioNoMemory);
    rcb->readstate_release = release_read_state;
  }
  if (rcb->writing && rcb->writestate == nullptr) {
    rcb->writestate = std::calloc(1, sizeof(RnlWriteState));
    if (rcb->writestate == nullptr) return rio_store_error(rcb, kRioNoMemory);
    rcb->writestate_release = release_write_state;
  }
  return 0;
}

int32_t rio_readHeader_rnl(RCB* rcb) {
  RnlReadState* st = rnl_read_state(rcb);
  if (st == nullptr) return rio_store_error(rcb, kRioBadRCB);
  uint8_t h[kRnlFixedHeader] = {};
  if (rio_read_input(rcb, h, 4) != 4) return rio_store_error(rcb, kRioStreamIO);
  std::memcpy(rcb->company, h, 4);
  if ((h[3] == ' ' || h[3] == 0) && std::memcmp(h, "VRQ", 3) != 0 && std::memcmp(h, "HBW", 3) != 0)
    rio_store_warning(rcb, kRioBadHeader);
  if (rio_read_input(rcb, h + 4, 1) != 1) return rio_store_error(rcb, kRioStreamIO);
  rio_drop_peek(rcb);
  if (h[kRnlOffCoding] != coding_of(rcb->intype)) return rio_store_error(rcb, kRioBadHeader);

  // The remaining fixed fields, checked in file order; a field past the bytes the file
  // holds is a short read.
  const int32_t got = 5 + stream_read(h + 5, kRnlFixedHeader - 5, rcb->instream);
  auto have = [&](int32_t off, int32_t width) { return off + width <= got; };
  if (!have(kRnlOffRunFlag, 1)) return rio_store_error(rcb, kRioStreamIO);
  if (rcb->intype == kRioTypeRNL && h[kRnlOffRunFlag] != 1) return rio_store_error(rcb, kRioBadHeader);
  if (!have(kRnlOffCode, 1)) return rio_store_error(rcb, kRioStreamIO);
  if (rcb->intype != kRioTypeRNL && h[kRnlOffCode] != 2 && h[kRnlOffCode] != 3)
    rio_store_warning(rcb, kRioBadHeader);
  if (!have(kRnlOffMajor, 1)) return rio_store_error(rcb, kRioStreamIO);
  if (h[kRnlOffMajor] != 2) return rio_store_error(rcb, kRioBadHeader);
  if (!have(kRnlOffHeaderLength, 4)) return rio_store_error(rcb, kRioStreamIO);
  const int32_t hdrlen = be32(h + kRnlOffHeaderLength);
  if (!have(kRnlOffRes2, 4)) return rio_store_error(rcb, kRioStreamIO);
  rcb->xres = be32(h + kRnlOffRes1) / 10.0;
  rcb->yres = be32(h + kRnlOffRes2) / 10.0;
  if (!have(kRnlOffRows, 4)) return rio_store_error(rcb, kRioStreamIO);
  const int32_t rows = be32(h + kRnlOffRows);
  if (rows < 0) return rio_store_error(rcb, kRioBadRows);
  if (rows < rcb->rows) rcb->rows = rows;
  if (!have(kRnlOffColumns, 4)) return rio_store_error(rcb, kRioStreamIO);
  const int32_t columns = be32(h + kRnlOffColumns);
  if (columns <= 0) return rio_store_error(rcb, kRioBadColumns);
  if (columns < rcb->columns) rcb->columns = columns;
  if (got < kRnlFixedHeader) return rio_store_error(rcb, kRioStreamIO);
  rcb->sourceid = h[kRnlOffSourceId];
  rcb->xextent = be32(h + kRnlOffXExtent);
  rcb->yextent = be32(h + kRnlOffYExtent);
  st->codingparam = h[kRnlOffCodingParam] * 256 + h[kRnlOffCodingParam + 1];
  st->codecflag = h[kRnlOffCodecFlag] == 1 ? 1 : 0;
  st->bitorder = h[kRnlOffBitOrder] == 1 ? 1 : 0;

  const int64_t extra = static_cast<int64_t>(hdrlen) - kRnlFixedHeader;
  if (extra > 0) {
    if (int32_t r = read_extra(rcb, extra)) return rio_store_error(rcb, r);
  }
  return 0;
}

int32_t rio_writeHeader_rnl(RCB* rcb) {
  RnlWriteState* ws = rnl_write_state(rcb);
  if (ws == nullptr) return rio_store_error(rcb, kRioBadRCB);
  uint8_t h[kRnlFixedHeader] = {};
  char id[8];
  const bool have_id = rioGetCompanyID(id) != 0;
  std::memcpy(h, have_id ? id : "VRQ ", 4);
  const bool hbw = have_id && std::memcmp(id, "HBW ", 4) == 0;
  const int32_t coding = coding_of(rcb->outtype);
  h[kRnlOffCoding] = static_cast<uint8_t>(coding < 0 ? 0 : coding);
  h[kRnlOffRunFlag] = rcb->outtype == kRioTypeRNL ? 1 : 0;
  h[kRnlOffCode] = 2;
  int16_t major = 0, minor = 0;
  const bool versions = rioGetHeaderMajorVersion(&major) && rioGetHeaderMinorVersion(&minor);
  h[kRnlOffMajor] = static_cast<uint8_t>(versions ? major : 2);
  h[kRnlOffMinor] = static_cast<uint8_t>(versions ? minor : 0);
  put32(h + kRnlOffHeaderLength, static_cast<uint32_t>(kRnlFixedHeader + rcb->extradatalen));
  if (rcb->xres == 0.0) rcb->xres = 200.0;
  if (rcb->yres == 0.0) rcb->yres = 200.0;
  put32(h + kRnlOffRes1, static_cast<uint32_t>(resolution_x10(rcb->yres)));
  put32(h + kRnlOffRes2, static_cast<uint32_t>(resolution_x10(rcb->xres)));
  put32(h + kRnlOffRows, static_cast<uint32_t>(rcb->rows));
  put32(h + kRnlOffColumns, static_cast<uint32_t>(rcb->columns));
  h[37] = 1;  // the reserved 16-bit word at 36 holds 1
  h[kRnlOffSourceId] = static_cast<uint8_t>(rcb->sourceid);
  put32(h + kRnlOffXExtent, static_cast<uint32_t>(rcb->xextent));
  put32(h + kRnlOffYExtent, static_cast<uint32_t>(rcb->yextent));
  const bool runs = rcb->outtype == kRioTypeRNL;
  h[kRnlOffCodecFlag] = static_cast<uint8_t>(runs ? 0 : ws->codecflag);
  h[kRnlOffBitOrder] = static_cast<uint8_t>(runs ? 0 : ws->bitorder);

  if (hbw && rcb->extradata != nullptr && rcb->extradatalen >= 38) {
    int16_t sys = -1, plat = -1, mod = -1, modmaj = -1, modmin = -1;
    rioGetSystemID(&sys);
    rioGetPlatformID(&plat);
    rioGetModuleID(&mod);
    rioGetModuleMajorVersion(&modmaj);
    rioGetModuleMinorVersion(&modmin);
    uint8_t* x = rcb->extradata;
    std::memset(x, 0, 4);
    x[35] = static_cast<uint8_t>(((sys & 15) << 4) | (plat & 15));
    x[36] = static_cast<uint8_t>(((mod & 15) << 4) | (modmaj & 15));
    const int32_t m = modmin < 0 ? 0 : modmin % 100;
    x[37] = static_cast<uint8_t>(((m / 10) << 4) | (m % 10));
  }
  if (!rio_put_bytes(rcb->outstream, h, kRnlFixedHeader)) return rio_store_error(rcb, kRioStreamIO);
  if (rcb->extradatalen > 0 && !rio_put_bytes(rcb->outstream, rcb->extradata, rcb->extradatalen))
    return rio_store_error(rcb, kRioStreamIO);
  return 0;
}

}  // extern "C"
