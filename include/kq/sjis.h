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

#endif
