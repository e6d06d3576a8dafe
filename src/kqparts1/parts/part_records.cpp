// KQPARTS1: the attribute records of part headers (part id 5040, Z value 5041,
// reference index 5044, library name 5045) read and written through the part element.
//
// Getters preset their output, check the part element (its codes 1 and 21 pass
// unchanged) and answer the record's missing code when the record is not there; a
// reference part carries no part id or Z value and gets 41 and 32 without a read,
// every other kind gets 45 from the reference index reader. Setters work only on a
// part of the active model (MD word 3): elsewhere 1 and nothing written; a failed
// store write is 100.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts_core.h"
#include "kq/kqvmi.h"

using namespace kq::parts;

namespace {

// The header of a part element and its kind.
int32_t header_of(const int32_t* element, int32_t header[2], int32_t* kind) {
  const int32_t rc = C_parts_ckpaptr(element, header);
  if (rc != kOk) return rc;
  return C_parts_ckpakind(element, kind);
}

int32_t read_record(const int32_t header[2], int32_t code, int32_t words, int32_t* out) {
  int32_t length = 0;
  return C_mgqry_retadta(header, words, 1, code, &length, out) == 0 ? 0 : 1;
}

// The setters' common start: the part must be in the active model.
int32_t writable(const int32_t* element, int32_t header[2], int32_t* kind) {
  if (element == nullptr || element[0] != MD.active || MD.active == 0) return kBadPointer;
  return header_of(element, header, kind);
}

int32_t write_record(const int32_t header[2], int32_t code, int32_t words, const int32_t* data) {
  return C_mgrpl_repadta(header, 1, code, words, data) == 0 ? kOk : kModelFull;
}

int32_t leading_chars(const char* p, int32_t max) {
  int32_t n = 0;
  while (n < max && p[n] != '\0') ++n;
  return n;
}

}  // namespace

int32_t kq_parts_desc_words(const PartsDescription& d) {
  return 66 + 2 * std::clamp<int32_t>(d.count, 0, 20);
}

KQ_EXPORT int32_t C_parts_gtpartid(int32_t mask, const int32_t* element, PartsPartId* out) {
  if (out == nullptr) return kBadArgument;
  std::memset(out->number, ' ', 16);
  std::memset(out->sub, ' ', 4);
  out->number_length = 16;
  out->sub_length = 4;
  if ((mask & 3) == 0) return kBadArgument;
  int32_t header[2], kind = 0;
  if (const int32_t rc = header_of(element, header, &kind); rc != kOk) return rc;
  if (kind == kReference) return kNoPartId;
  int32_t words[5];
  if (read_record(header, kRecPartId, 5, words) != 0) return kNoPartId;
  const char* text = reinterpret_cast<const char*>(words);
  if (mask & 1) std::memcpy(out->number, text, 16);
  if (mask & 2) std::memcpy(out->sub, text + 16, 4);
  return kOk;
}

KQ_EXPORT int32_t C_parts_gtzvalue(const int32_t* element, double* out) {
  if (out != nullptr) *out = 0.0;
  int32_t header[2], kind = 0;
  if (const int32_t rc = header_of(element, header, &kind); rc != kOk) return rc;
  if (kind == kReference) return kNoZValue;
  int32_t words[2];
  if (read_record(header, kRecZ, 2, words) != 0) return kNoZValue;
  if (out != nullptr) std::memcpy(out, words, sizeof(double));
  return kOk;
}

KQ_EXPORT int32_t C_parts_stzvalue(const int32_t* element, double z) {
  int32_t header[2], kind = 0;
  if (const int32_t rc = writable(element, header, &kind); rc != kOk) return rc;
  int32_t words[2];
  std::memcpy(words, &z, sizeof z);
  return write_record(header, kRecZ, 2, words);
}

KQ_EXPORT int32_t C_parts_gtrefidx(const int32_t* element, PartsRefIndex* out) {
  if (out != nullptr) std::memset(out, 0, sizeof *out);
  int32_t header[2], kind = 0;
  if (const int32_t rc = header_of(element, header, &kind); rc != kOk) return rc;
  if (kind != kReference) return kNoReferenceIndex;
  int32_t words[13];
  if (read_record(header, kRecReferenceIndex, 13, words) != 0) return kNoReferenceIndex;
  if (out == nullptr) return kOk;
  const char* rec = reinterpret_cast<const char*>(words);
  std::memcpy(out->group, rec, 4);
  std::memcpy(out->user, rec + 4, 6);
  std::memcpy(out->drawing, rec + 12, 40);
  out->group_length = leading_chars(out->group, 4);
  out->user_length = leading_chars(out->user, 6);
  return kOk;
}

int32_t C_parts_strefidx(const int32_t* element, PartsRefIndex ref) {
  int32_t header[2], kind = 0;
  if (const int32_t rc = writable(element, header, &kind); rc != kOk) return rc;
  int32_t words[13] = {};
  char* rec = reinterpret_cast<char*>(words);
  std::memcpy(rec, ref.group, static_cast<std::size_t>(std::clamp<int32_t>(ref.group_length, 0, 4)));
  std::memcpy(rec + 4, ref.user, static_cast<std::size_t>(std::clamp<int32_t>(ref.user_length, 0, 6)));
  std::memcpy(rec + 12, ref.drawing, 40);
  return write_record(header, kRecReferenceIndex, 13, words);
}

KQ_EXPORT int32_t C_parts_gtlibnam(const int32_t* element, char out[8]) {
  if (out != nullptr) std::memset(out, 0, 8);
  int32_t header[2], kind = 0;
  if (const int32_t rc = header_of(element, header, &kind); rc != kOk) return rc;
  int32_t words[2];
  if (read_record(header, kRecLibraryName, 2, words) != 0) return kNoLibraryName;
  if (out != nullptr) std::memcpy(out, words, 8);
  return kOk;
}

KQ_EXPORT int32_t C_parts_stlibnam(const int32_t* element, const char name[8]) {
  int32_t header[2], kind = 0;
  if (const int32_t rc = writable(element, header, &kind); rc != kOk) return rc;
  int32_t words[2] = {};
  if (name != nullptr) std::memcpy(words, name, 8);
  return write_record(header, kRecLibraryName, 2, words);
}
