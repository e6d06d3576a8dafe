/*
 * module_support.cpp - bookkeeping shared by the format modules (see rio_module.h).
 *
 *   rio_store_error, rio_store_warning, rio_not_implemented   first error / warning
 *   rio_read_input, rio_drop_peek                              input after recognition
 *   rio_get_u8 ... rio_put_text                                integers byte by byte
 *
 * File integers are assembled and taken apart here byte by byte, most significant byte
 * first, never by laying a struct over file bytes.
 */
#include <cstdlib>
#include <cstring>

#include "src/kq2r01/rio/rio_module.h"

// Gives the format modules a shared way to record failures and to move bytes. The first error
// stored in an RCB stays, while the caller gets back the code it passed in, so a module can store
// and return in one statement. Input taken through the RCB uses up its peeked bytes before the
// stream; the integer readers work on the stream alone and do not see those bytes.
int32_t rio_store_error(RCB* rcb, int32_t code) {
  if (rcb != nullptr && code != 0 && rcb->error == 0) rcb->error = code;
  return code;
}

int32_t rio_store_warning(RCB* rcb, int32_t code) {
  if (rcb != nullptr && code != 0 && rcb->warning == 0) rcb->warning = code;
  return code;
}

int32_t rio_not_implemented(RCB* rcb) { return rio_store_error(rcb, kRioNotImplemented); }

// The bytes are discarded, not put back into the stream. Clearing the pointer lets a second call
// do no harm.
void rio_drop_peek(RCB* rcb) {
  std::free(rcb->peek);
  rcb->peek = nullptr;
  rcb->peekcount = 0;
}

// May return fewer bytes than asked. With 4 bytes peeked, a request for 10 takes those 4 and asks
// the stream for 6; a request for 3 leaves 1 peeked byte for the next call.
int32_t rio_read_input(RCB* rcb, void* destination, int32_t size) {
  if (rcb == nullptr || destination == nullptr || size <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(destination);
  int32_t done = 0;
  if (rcb->peek != nullptr && rcb->peekcount > 0) {
    const int32_t n = size < rcb->peekcount ? size : rcb->peekcount;
    std::memcpy(out, rcb->peek, static_cast<size_t>(n));
    // The ranges can overlap, which memmove allows and memcpy does not.
    std::memmove(rcb->peek, rcb->peek + n, static_cast<size_t>(rcb->peekcount - n));
    rcb->peekcount -= n;
    done = n;
  }
  if (rcb->peek != nullptr && rcb->peekcount == 0) rio_drop_peek(rcb);
  if (done < size) done += stream_read(out + done, size - done, rcb->instream);
  return done;
}

bool rio_get_u8(Stream* s, uint32_t* v) {
  uint8_t b;
  if (stream_read(&b, 1, s) != 1) return false;
  *v = b;
  return true;
}

// Bytes 01 02 give 258. On a short read *v is left unchanged.
bool rio_get_be16(Stream* s, uint32_t* v) {
  uint8_t b[2];
  if (stream_read(b, 2, s) != 2) return false;
  *v = (static_cast<uint32_t>(b[0]) << 8) | b[1];
  return true;
}

// Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more does not run
// into the sign bit of an int.
bool rio_get_be32(Stream* s, uint32_t* v) {
  uint8_t b[4];
  if (stream_read(b, 4, s) != 4) return false;
  *v = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
       (static_cast<uint32_t>(b[2]) << 8) | b[3];
  return true;
}

// A count of 0 or less succeeds without touching the stream, so an empty text counts as written.
bool rio_put_bytes(Stream* s, const void* bytes, int32_t n) {
  return n <= 0 || stream_write(bytes, n, s) == n;
}

// Only the low 8 bits are written: 0x1FF goes out as FF.
bool rio_put_u8(Stream* s, uint32_t v) {
  const uint8_t b = static_cast<uint8_t>(v);
  return rio_put_bytes(s, &b, 1);
}

bool rio_put_be16(Stream* s, uint32_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  return rio_put_bytes(s, b, 2);
}

bool rio_put_be32(Stream* s, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  return rio_put_bytes(s, b, 4);
}

// The terminating zero is not written, and text must not be null.
bool rio_put_text(Stream* s, const char* text) {
  return rio_put_bytes(s, text, static_cast<int32_t>(std::strlen(text)));
}
