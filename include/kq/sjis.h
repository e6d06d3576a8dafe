/*
 * sjis.h - the one rule for Shift-JIS double-byte characters.
 *
 * Texts are bytes, and Japanese texts are Shift-JIS: a double-byte character is a lead
 * byte 0x81-0x9F or 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC. Code that
 * cuts, compares or upper-cases text steps over such a character whole, using these.
 */
#ifndef KQ_SJIS_H
#define KQ_SJIS_H

#include <stddef.h>

static inline int kq_sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

static inline int kq_sjis_trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

/* Length of the character at p (1 or 2) with left bytes available: 2 only for a lead
 * byte followed by a real trail byte. */
static inline size_t kq_sjis_char_len(const unsigned char* p, size_t left) {
  return (left >= 2 && kq_sjis_lead(p[0]) && kq_sjis_trail(p[1])) ? 2 : 1;
}

/* The longest prefix of the first len bytes of p that holds at most max bytes and
 * ends on a whole character. */
static inline size_t kq_sjis_cut_len(const unsigned char* p, size_t len, size_t max) {
  size_t at = 0;
  while (at < len) {
    size_t n = kq_sjis_char_len(p + at, len - at);
    if (at + n > max) break;
    at += n;
  }
  return at;
}

/* The first n bytes of p without a lead byte left alone at their end (its trail byte
 * was cut off). */
static inline size_t kq_sjis_whole_len(const unsigned char* p, size_t n) {
  size_t at = 0;
  while (at < n) {
    if (kq_sjis_lead(p[at]) && at + 1 == n) break;
    at += kq_sjis_char_len(p + at, n - at);
  }
  return at;
}

#endif
