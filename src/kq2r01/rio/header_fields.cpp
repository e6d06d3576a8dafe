/*
 * header_fields.cpp - header fields of an RCB and the process-wide native header ids.
 *
 *   rio_get/set_company, rio_set_third_party_data, resolutions, source id, extents,
 *   rio_set_reverse_bit_order, the CALS texts, rtype, orientations    RCB fields
 *   rioSet/GetCompanyID, rioSet/Get...Version/ID, rioInitHBWHeader     process-wide ids
 *
 * A format's header reader fills the RCB fields; a caller sets them between the open and
 * the first written line, when the header writer takes them. The process-wide ids go
 * into every native header written after they are set, by any RCB; they start unset
 * (company id first byte 0xFF, numbers -1) and nothing resets them but the test hook.
 * Setters answer 0 or 0x80000007 for a null RCB; getters answer 0 for one.
 */
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/rio/native_header.h"
#include "src/kq2r01/rio/rio_module.h"

namespace {

// Keeps two sets of values apart: those of a single RCB, read and written in place, and one
// process-wide set held in g_ids. Macros stamp out the plain integer and text accessors, and small
// helpers keep the length limits and the unset marks in one place. The two families answer
// differently: the RCB setters give 0 for success and an error code otherwise, while the rioSet
// and rioGet calls give 1 for success and 0 for failure.
struct HeaderIds {
  char company[8];
  int16_t major, minor, system, platform, module, modmajor, modminor;
};
// The getters take the 0xFF byte and -1 as marks of an unset id, so setting a number to -1 makes
// it read as unset again.
constexpr HeaderIds kUnsetIds = {{'\xFF', 0, 0, 0, 0, 0, 0, 0}, -1, -1, -1, -1, -1, -1, -1};
HeaderIds g_ids = kUnsetIds;

char g_company_text[5];  // rio_get_company's answer, overwritten by the next call

// Unless the answer is "NONE", it points into the RCB itself, so a later set changes the text the
// caller holds.
const char* text_or_none(RCB* rcb, const char* field) {
  return (rcb == nullptr || field[0] == 0) ? "NONE" : field;
}

// Copies at most max characters and then a terminator, so the field needs max + 1 bytes: with max
// 118, a text of 130 characters keeps 118 and the zero lands at index 118. A null or empty text
// clears the field.
int32_t set_text(RCB* rcb, char* field, size_t max, const char* text) {
  if (rcb == nullptr) return kRioBadRCB;
  size_t n = 0;
  if (text != nullptr)
    while (n < max && text[n] != 0) ++n;
  if (n > 0) std::memcpy(field, text, n);
  field[n] = 0;
  return 0;
}

int32_t set_id(int16_t& slot, int16_t n) {
  slot = n;
  return 1;
}

int32_t get_id(int16_t slot, int16_t* n) {
  // On failure *n keeps whatever the caller had in it.
  if (n == nullptr || slot == -1) return 0;
  *n = slot;
  return 1;
}

}  // namespace

void rio_reset_header_ids() { g_ids = kUnsetIds; }

extern "C" {

const char* rio_get_company(RCB* rcb) {
  if (rcb == nullptr) std::memcpy(g_company_text, "    ", 4);
  else std::memcpy(g_company_text, rcb->company, 4);
  // Four bytes are copied whether or not they contain a zero, so the fifth byte guarantees an end
  // to the text.
  g_company_text[4] = 0;
  return g_company_text;
}

int32_t rio_set_company(RCB* rcb, const char* text) {
  if (rcb == nullptr) return kRioBadRCB;
  // Clearing first pads a short text: "AB" is stored as A, B, 0, 0. A longer text is cut after
  // four characters.
  std::memset(rcb->company, 0, 4);
  for (int i = 0; text != nullptr && i < 4 && text[i] != 0; ++i) rcb->company[i] = text[i];
  return 0;
}

int32_t rio_set_third_party_data(RCB* rcb, int32_t length, const void* bytes) {
  if (rcb == nullptr) return kRioBadRCB;
  if (length < 0 || (length > 0 && bytes == nullptr)) return kRioBadParam;
  // A length of 0 still asks for one byte, since malloc(0) may return null and would then pass for
  // a lack of memory.
  uint8_t* copy = static_cast<uint8_t*>(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
  if (copy == nullptr) return kRioNoMemory;
  if (length > 0) std::memcpy(copy, bytes, static_cast<size_t>(length));
  // The old block is freed only once the new copy is complete, so a failed allocation leaves the
  // old data in place, and bytes may even point into the old block.
  std::free(rcb->extradata);
  rcb->extradata = copy;
  rcb->extradatalen = length;
  return 0;
}

double rio_get_xres(RCB* rcb) { return rcb ? rcb->xres : 0.0; }
double rio_get_yres(RCB* rcb) { return rcb ? rcb->yres : 0.0; }

int32_t rio_set_xres(RCB* rcb, double dpi) {
  if (rcb == nullptr) return kRioBadRCB;
  rcb->xres = dpi;
  return 0;
}

int32_t rio_set_yres(RCB* rcb, double dpi) {
  if (rcb == nullptr) return kRioBadRCB;
  rcb->yres = dpi;
  return 0;
}

// The getter's 0 for a null RCB looks the same as a stored 0; the setter stores v without a range
// check.
#define RIO_INT_FIELD(getter, setter, field)           \
  int32_t getter(RCB* rcb) { return rcb ? rcb->field : 0; } \
  int32_t setter(RCB* rcb, int32_t v) {                \
    if (rcb == nullptr) return kRioBadRCB;             \
    rcb->field = v;                                    \
    return 0;                                          \
  }

RIO_INT_FIELD(rio_get_source_id, rio_set_source_id, sourceid)
RIO_INT_FIELD(rio_get_xextent, rio_set_xextent, xextent)
RIO_INT_FIELD(rio_get_yextent, rio_set_yextent, yextent)
RIO_INT_FIELD(rio_get_rtype, rio_set_rtype, rtype)
RIO_INT_FIELD(rio_get_orient_cols, rio_set_orient_cols, orientcols)
RIO_INT_FIELD(rio_get_orient_rows, rio_set_orient_rows, orientrows)
RIO_INT_FIELD(rio_get_orientation, rio_set_orientation, orientation)
#undef RIO_INT_FIELD

int32_t rio_set_reverse_bit_order(RCB* rcb) {
  if (rcb == nullptr) return kRioBadRCB;
  RnlWriteState* ws = rnl_write_state(rcb);
  // The flag is kept in the write state, so the call is refused while that state does not exist.
  if (!rcb->writing || ws == nullptr) return kRioWrongMode;
  ws->bitorder = 1;
  return 0;
}

// The tests on rcb come before the field is touched, because the helpers receive the field's
// address already worked out.
#define RIO_TEXT_FIELD(getter, setter, field, max)                                   \
  const char* getter(RCB* rcb) { return text_or_none(rcb, rcb ? rcb->field : ""); } \
  int32_t setter(RCB* rcb, const char* text) {                                       \
    return rcb ? set_text(rcb, rcb->field, max, text) : kRioBadRCB;                 \
  }

RIO_TEXT_FIELD(rio_get_srcdocid, rio_set_srcdocid, srcdocid, 118)
RIO_TEXT_FIELD(rio_get_dstdocid, rio_set_dstdocid, dstdocid, 118)
RIO_TEXT_FIELD(rio_get_txtfilid, rio_set_txtfilid, txtfilid, 118)
RIO_TEXT_FIELD(rio_get_figid, rio_set_figid, figid, 121)
RIO_TEXT_FIELD(rio_get_srcgph, rio_set_srcgph, srcgph, 120)
RIO_TEXT_FIELD(rio_get_doccls, rio_set_doccls, doccls, 120)
RIO_TEXT_FIELD(rio_get_notes, rio_set_notes, notes, 121)
#undef RIO_TEXT_FIELD

int32_t rioSetCompanyID(const char* text) {
  if (text == nullptr) return 0;
  // Clearing all eight bytes and copying at most seven keeps the id terminated.
  std::memset(g_ids.company, 0, sizeof g_ids.company);
  for (int i = 0; i < 7 && text[i] != 0; ++i) g_ids.company[i] = text[i];
  return 1;
}

int32_t rioGetCompanyID(char* buffer) {
  // The cast matters where char is signed: the mark is then held as -1 and would not compare equal
  // to 0xFF.
  if (buffer == nullptr || static_cast<uint8_t>(g_ids.company[0]) == 0xFF) return 0;
  // All eight bytes are copied however short the id is, so the buffer must have room for eight.
  std::memcpy(buffer, g_ids.company, sizeof g_ids.company);
  return 1;
}

int32_t rioSetHeaderMajorVersion(int16_t n) { return set_id(g_ids.major, n); }
int32_t rioSetHeaderMinorVersion(int16_t n) { return set_id(g_ids.minor, n); }
int32_t rioSetSystemID(int16_t n) { return set_id(g_ids.system, n); }
int32_t rioSetPlatformID(int16_t n) { return set_id(g_ids.platform, n); }
int32_t rioSetModuleID(int16_t n) { return set_id(g_ids.module, n); }
int32_t rioSetModuleMajorVersion(int16_t n) { return set_id(g_ids.modmajor, n); }
int32_t rioSetModuleMinorVersion(int16_t n) { return set_id(g_ids.modminor, n); }
int32_t rioGetHeaderMajorVersion(int16_t* n) { return get_id(g_ids.major, n); }
int32_t rioGetHeaderMinorVersion(int16_t* n) { return get_id(g_ids.minor, n); }
int32_t rioGetSystemID(int16_t* n) { return get_id(g_ids.system, n); }
int32_t rioGetPlatformID(int16_t* n) { return get_id(g_ids.platform, n); }
int32_t rioGetModuleID(int16_t* n) { return get_id(g_ids.module, n); }
int32_t rioGetModuleMajorVersion(int16_t* n) { return get_id(g_ids.modmajor, n); }
int32_t rioGetModuleMinorVersion(int16_t* n) { return get_id(g_ids.modminor, n); }

int32_t rioInitHBWHeader(int16_t system_id, int16_t module_id) {
  // Each setter answers 1 here, so the chain runs to its end. The platform id and the module
  // version numbers keep their earlier values.
  return rioSetCompanyID("HBW ") && rioSetHeaderMajorVersion(2) && rioSetHeaderMinorVersion(1) &&
                 rioSetSystemID(system_id) && rioSetModuleID(module_id)
             ? 1
             : 0;
}

}  // extern "C"
