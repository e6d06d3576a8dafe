/*
 * recognition.cpp - telling a raster file's format from its first bytes; code texts.
 *
 *   rio_auto_format    4 bytes (5 for a native header) decide the type
 *   rio_strerror       text of a rio code or a C library errno
 *   rio_perror         prints nothing
 *
 * The bytes read stay in the RCB as the peek buffer, also on failure, so the recognised
 * format's header reader starts from the first byte of the file (rio_read_input).
 * Signatures, tested in this order: "srcd" CALS; "MM" or "II" TIFF; "GIF" GIF;
 * FF D8 FF JPEG; "VRQ " or "HBW " (also with a NUL fourth byte) a native header whose
 * fifth byte, the coding, picks type 3, 4 or 5. Run pairs and RLC carry no signature and
 * are read only by naming their type.
 */
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/rio/rio_module.h"

namespace {

bool is_native_id(const uint8_t* p) {
  const bool vrq = std::memcmp(p, "VRQ", 3) == 0;
  const bool hbw = std::memcmp(p, "HBW", 3) == 0;
  return (vrq || hbw) && (p[3] == ' ' || p[3] == 0);
}

int32_t fail(int32_t* error, int32_t code) {
  if (error != nullptr) *error = code;
  return 0;
}

}  // namespace

extern "C" {

int32_t rio_auto_format(RCB* rcb, int32_t* error) {
  if (error != nullptr) *error = 0;
  rio_drop_peek(rcb);
  rcb->peek = static_cast<uint8_t*>(std::malloc(4));
  if (rcb->peek == nullptr) return fail(error, kRioNoMemory);
  rcb->peekcount = stream_read(rcb->peek, 4, rcb->instream);
  if (rcb->peekcount < 4) return fail(error, kRioStreamIO);
  const uint8_t* p = rcb->peek;
  if (std::memcmp(p, "srcd", 4) == 0) return kRioTypeCALS;
  if (std::memcmp(p, "MM", 2) == 0 || std::memcmp(p, "II", 2) == 0) return kRioTypeTIFF;
  if (std::memcmp(p, "GIF", 3) == 0) return kRioTypeGIF;
  if (p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return kRioTypeJPEG;
  if (!is_native_id(p)) return fail(error, kRioBadHeader);
  uint8_t* grown = static_cast<uint8_t*>(std::realloc(rcb->peek, 5));
  if (grown == nullptr) return fail(error, kRioNoMemory);
  rcb->peek = grown;
  if (stream_read(rcb->peek + 4, 1, rcb->instream) != 1) return fail(error, kRioStreamIO);
  rcb->peekcount = 5;
  switch (rcb->peek[4]) {
    case 0: return kRioTypeRNL;
    case 1: return kRioTypeG3;
    case 2: return kRioTypeG4;
    default: return fail(error, kRioBadHeader);
  }
}

const char* rio_strerror(int32_t code) {
  if (code > 0) return std::strerror(code);
  if (code == 0) return kRioSuccessText;
  const uint32_t u = static_cast<uint32_t>(code);
  if (u >= 0x80000000u && u <= 0x8000000Fu) return kRioCodeTexts[u - 0x80000000u];
  return kRioUnknownText;
}

void rio_perror(const char* /*text*/) {}

}  // extern "C"
