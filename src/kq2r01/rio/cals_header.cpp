/*
 * cals_header.cpp - the 2048-byte text header of CALS raster files (format type 6).
 *
 *   rio_readHeader_cg4   records 1-11 by keyword, 12-16 skipped; type 2 opens the tiles
 *   rio_writeHeader_cg4  16 records of exactly 128 bytes
 *   decode_cals_arg      one record's value into the RCB
 *
 * Records 1 to 11 begin with fixed keywords in a fixed order ("srcdocid: " ... "notes: ");
 * the value runs from behind the keyword to the end of the record, blank-padded.
 * rtype, rorient, rpelcnt and rdensty hold numbers; the others are texts kept in the
 * RCB's CALS text fields. Sizes are checked before they become limits: pixels per line
 * must be 1 up to the column limit (the open cuts that to 65534, the widest line an
 * sline of the Group 4 body holds) and the line count 0 up to the rows limit; numbers
 * are read digit by digit with a bound, so no value can overflow.
 */
#include <cstdio>
#include <cstring>

#include "src/kq2r01/rio/cals.h"
#include "src/kq2r01/rio/rio_module.h"

namespace {

constexpr int kRecord = 128;
constexpr const char* kKeywords[11] = {"srcdocid", "dstdocid", "txtfilid", "figid",
                                       "srcgph",   "doccls",   "rtype",    "rorient",
                                       "rpelcnt",  "rdensty",  "notes"};

struct TextField {
  size_t offset;
  size_t size;  // characters, without the NUL
};
// Records 1-6 and 11: the RCB's text fields.
const TextField kTextFields[11] = {
    {offsetof(RCB, srcdocid), 118}, {offsetof(RCB, dstdocid), 118}, {offsetof(RCB, txtfilid), 118},
    {offsetof(RCB, figid), 121},    {offsetof(RCB, srcgph), 120},   {offsetof(RCB, doccls), 120},
    {0, 0},                         {0, 0},                         {0, 0},
    {0, 0},                         {offsetof(RCB, notes), 121},
};

char* text_field(RCB* rcb, int record) {
  return reinterpret_cast<char*>(rcb) + kTextFields[record - 1].offset;
}

// Reads a decimal number (optional sign, at most 9 digits) at *p, skipping blanks
// before it; false when there is none.
bool number(const char*& p, long* v) {
  while (*p == ' ') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  long n = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > 9) return false;
    n = n * 10 + (*p++ - '0');
  }
  *v = neg ? -n : n;
  return true;
}

bool two_numbers(const char* value, long* a, long* b) {
  const char* p = value;
  if (!number(p, a)) return false;
  while (*p == ' ') ++p;
  if (*p++ != ',') return false;
  return number(p, b);
}

bool write_record(RCB* rcb, const char* rec) {
  return rio_put_bytes(rcb->outstream, rec, kRecord);
}

}  // namespace

extern "C" {

int32_t decode_cals_arg(RCB* rcb, int32_t record, const char* value) {
  switch (record) {
    case 7: {  // rtype
      const char* p = value;
      long t = 0;
      if (!number(p, &t) || (t != 1 && t != 2)) return rio_store_error(rcb, kRioBadType);
      rcb->rtype = static_cast<int32_t>(t);
      return 0;
    }
    case 8: {  // rorient
      long c = 0, r = 0;
      if (!two_numbers(value, &c, &r)) return rio_store_error(rcb, kRioBadHeader);
      if ((c != 0 && c != 90 && c != 180 && c != 270) || (r != 90 && r != 270))
        rio_store_warning(rcb, kRioBadHeader);
      rcb->orientcols = static_cast<int32_t>(c);
      rcb->orientrows = static_cast<int32_t>(r);
      return 0;
    }
    case 9: {  // rpelcnt
      long ppl = 0, lines = 0;
      if (!two_numbers(value, &ppl, &lines)) return rio_store_error(rcb, kRioBadHeader);
      if (ppl % 8 != 0) rio_store_warning(rcb, kRioBadColumns);
      if (ppl <= 0 || ppl > rcb->columns) return rio_store_error(rcb, kRioBadColumns);
      if (lines < 0 || lines > rcb->rows) return rio_store_error(rcb, kRioBadRows);
      rcb->columns = static_cast<int32_t>(ppl);
      rcb->rows = static_cast<int32_t>(lines);
      return 0;
    }
    case 10: {  // rdensty
      const char* p = value;
      long d = 0;
      if (!number(p, &d)) return rio_store_error(rcb, kRioBadHeader);
      if (d != 200 && d != 240 && d != 300 && d != 400 && d != 600 && d != 1200)
        rio_store_warning(rcb, kRioBadHeader);
      rcb->xres = rcb->yres = static_cast<double>(d);
      return 0;
    }
    default:
      if (record < 1 || record > 11) return rio_store_error(rcb, kRioBadParam);
      {
        char* field = text_field(rcb, record);
        const size_t size = kTextFields[record - 1].size;
        size_t n = std::strlen(value);
        if (n > size) n = size;
        std::memcpy(field, value, n);
        field[n] = 0;
      }
      return 0;
  }
}

int32_t rio_readHeader_cg4(RCB* rcb) {
  char rec[kRecord + 1];
  for (int i = 1; i <= 16; ++i) {
    if (rio_read_input(rcb, rec, kRecord) != kRecord) return rio_store_error(rcb, kRioStreamIO);
    if (i > 11) continue;
    rec[kRecord] = 0;
    const char* key = kKeywords[i - 1];
    const size_t klen = std::strlen(key);
    if (std::memcmp(rec, key, klen) != 0 || rec[klen] != ':' || rec[klen + 1] != ' ')
      return rio_store_error(rcb, kRioBadHeader);
    // The value: behind ": " to the end of the record, without its padding.
    char* value = rec + klen + 2;
    for (char* p = value; p < rec + kRecord; ++p)
      if (*p == 0) *p = ' ';
    size_t n = static_cast<size_t>(rec + kRecord - value);
    while (n > 0 && (value[n - 1] == ' ' || value[n - 1] == '\r' || value[n - 1] == '\n')) --n;
    value[n] = 0;
    if (int32_t r = decode_cals_arg(rcb, i, value)) return r;
  }
  if (rcb->rtype == 2) {
    if (int32_t r = cals2_attach(rcb)) return r;
  }
  return 0;
}

int32_t rio_writeHeader_cg4(RCB* rcb) {
  // Every value is cut or bounded so each record is exactly 128 characters; the buffer
  // has room to spare.
  char rec[2 * kRecord];
  bool ok = true;
  for (int i = 1; i <= 16; ++i) {
    if (i <= 6 || i == 11) {
      char* field = text_field(rcb, i);
      if (field[0] == 0) std::strcpy(field, "NONE");
      const char* key = kKeywords[i - 1];
      const int width = 126 - static_cast<int>(std::strlen(key));
      std::snprintf(rec, sizeof rec, "%s: %-*.*s", key, width, width, field);
    } else if (i == 7) {
      std::snprintf(rec, sizeof rec, "%-128.128s", "rtype: 1");
    } else if (i == 8) {
      if (rcb->orientrows == 0) {
        rcb->orientrows = 270;
        rio_store_warning(rcb, kRioBadHeader);
      }
      const int c = rcb->orientcols < 0 || rcb->orientcols > 999 ? 0 : rcb->orientcols;
      const int r = rcb->orientrows < 0 || rcb->orientrows > 999 ? 270 : rcb->orientrows;
      std::snprintf(rec, sizeof rec, "rorient: %3.3d,%3.3d %-111.111s", c, r, "");
    } else if (i == 9) {
      const long c = rcb->columns < 0 || rcb->columns > 999999 ? 0 : rcb->columns;
      const long r = rcb->rows < 0 || rcb->rows > 999999 ? 0 : rcb->rows;
      std::snprintf(rec, sizeof rec, "rpelcnt: %6.6ld,%6.6ld %-105.105s", c, r, "");
    } else if (i == 10) {
      if (!(rcb->xres >= 0.1)) {
        rcb->xres = 400;
        rio_store_warning(rcb, kRioBadHeader);
      }
      const int d = rcb->xres > 9999 ? 9999 : static_cast<int>(rcb->xres);
      std::snprintf(rec, sizeof rec, "rdensty: %4.4d %-114.114s", d, "");
    } else {
      std::memset(rec, ' ', kRecord);
      rec[kRecord] = 0;
    }
    ok = ok && write_record(rcb, rec);
  }
  return ok ? 0 : rio_store_error(rcb, kRioStreamIO);
}

}  // extern "C"
