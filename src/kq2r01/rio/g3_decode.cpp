/*
 * g3_decode.cpp - the Group 3 one-dimensional line decoder (see g3_codec.h).
 *
 * Run codes are looked up in the same 12-bit white and 13-bit black tables as the
 * Group 4 decoder. An EOL is recognised before the lookup: eleven or more zero bits
 * followed by a 1 (fill zeros in front of an EOL are allowed, any number of them).
 * Changing elements are collected as in the Group 4 decoder (empty runs dropped, runs
 * that meet joined) and copied into the sline at the EOL.
 */
#include "src/kq2r01/rio/g3_codec.h"

#include "src/kq2r01/rio/g4_codec.h"
#include "src/kq2r01/rio/g4_tables.h"

namespace kqrio {

int32_t G3LineDecoder::startPage() {
  bits.reset();
  eolCount_ = 0;
  if (bits.atEnd()) return kFaxUnexpectedEof;
  for (;;) {
    bits.fill();
    if (bits.available() <= 0) return kFaxUnexpectedEof;
    const bool one = bits.peek(1) != 0;
    bits.skip(1);
    if (one) return kFaxOk;
  }
}

int32_t G3LineDecoder::nextCode(bool black, int* run, bool* makeup) {
  bits.fill();
  if (bits.available() <= 0) return kFaxUnexpectedEof;
  if (bits.peek(8) == 0) {
    // Eight zero bits start no run code: fill zeros and an EOL, or bad data.
    int zeros = 0;
    for (;;) {
      bits.fill();
      if (bits.available() <= 0) return kFaxUnexpectedEof;
      const uint32_t w = bits.peek(32);
      const int avail = bits.available() < 32 ? bits.available() : 32;
      if (w == 0 || __builtin_clz(w) >= avail) {
        zeros += avail;
        bits.skip(avail);
        continue;
      }
      const int z = __builtin_clz(w);
      zeros += z;
      bits.skip(z + 1);
      break;
    }
    if (zeros < 11) return kFaxBadData;
    return -1;
  }
  const FaxRunEntry e =
      black ? g4BlackRuns[bits.peek(kBlackWindow)] : g4WhiteRuns[bits.peek(kWhiteWindow)];
  if (e.kind >= kRunInvalid) {
    const int window = black ? kBlackWindow : kWhiteWindow;
    return bits.available() < window ? kFaxUnexpectedEof : kFaxBadData;
  }
  if (e.len > bits.available()) return kFaxUnexpectedEof;
  bits.skip(e.len);
  *run = e.run;
  *makeup = e.kind == kRunMakeup;
  return 0;
}

int32_t G3LineDecoder::decodeLine(int columns, uint16_t* out, size_t outCap, size_t* count) {
  *count = 0;
  if (outCap >= 2) out[0] = out[1] = kSlineEnd;
  if (columns < 1 || columns > 65534 || outCap < 2) return kFaxBadData;
  if (e_.size() < static_cast<size_t>(columns) + 4) e_.resize(static_cast<size_t>(columns) + 4);
  int32_t* const e = e_.data() + 1;
  e[-1] = -2;
  size_t n = 0;
  int pos = 0;
  int pending = 0;  // make-up length so far
  bool black = false;
  while (pos <= columns) {
    int run = 0;
    bool makeup = false;
    const int32_t rc = nextCode(black, &run, &makeup);
    if (rc > 0 || rc < -1) return rc;
    if (rc == -1) {  // EOL
      if (eolCount_ > 0) return kFaxEndOfPage;
      eolCount_ = 1;
      // A black run that was opened but never coded has no pixels.
      if (n & 1) --n;
      if (n + 2 > outCap) return kFaxBadData;
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint16_t>(e[i]);
      out[n] = out[n + 1] = kSlineEnd;
      *count = n;
      return kFaxOk;
    }
    if (makeup) {
      pending += run;
      if (pending > columns) return kFaxColumns;
      continue;
    }
    pos += pending + run;
    pending = 0;
    eolCount_ = 0;
    if (pos > columns) break;
    // A change of colour at pos: a white run reaching the edge opens nothing.
    if (!(pos == columns && !black)) {
      if (e[static_cast<ptrdiff_t>(n) - 1] == pos) --n;  // e[-1] is the sentinel
      else e[n++] = pos;
    }
    black = !black;
  }
  return kFaxColumns;
}

}  // namespace kqrio
