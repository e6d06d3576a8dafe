/*
 * kqut_text.h - the one layout of text elements (platform/util/text_layout.cpp).
 *
 * A text element (type 1000) holds in its data words 0-15 the text's record: words 3-6
 * its position (two doubles), the other words its sizes and packed parameters (words 0-1
 * and 7-8 doubles, words 2 and 9 packed, words 10-15 the parameter record: four floats
 * at bytes 0, 4, 8 and 12 (the character width, the character direction's two
 * components, the offset of the first character along the line), at byte 20 the angle
 * in tenths of a degree, 0 to 3599). Its characters follow from data word 16;
 * the room after them up to the end of the block is zero bytes, so the character count
 * is the bytes from word 16 before the zero bytes that end the block (a text never ends
 * in a zero byte: mode 10 puts its zero bytes before the characters). The element's sub type is the text's code:
 * the text mode it was made in (KANJI word 8; 10 or more is double-byte text).
 */
#ifndef KQ_KQUT_TEXT_H
#define KQ_KQUT_TEXT_H

#include <stdint.h>

#include "kq/export.h"

#define KQ_TEXT_CHARS_WORD 16

/* The characters of a text element: out gets at most capacity bytes (out may be null),
 * *length the whole count. 0, or 1 for an element that is not a live text element with
 * at least sixteen data words (length 0). */
KQ_EXPORT int32_t kq_text_chars(const int32_t* e, char* out, int32_t capacity, int32_t* length);
/* Rewrites the characters of a text element within the room its block has (the rest
 * of the room zeroed). 0, or 1 for no text element or a text that does not fit
 * (nothing written). */
KQ_EXPORT int32_t kq_text_rewrite(const int32_t* e, const char* text, int32_t length);

/* The parameter record of a text element (six words, data words 10-15) into record, or
 * written back from it: 0, or 1 for no text element (record zeroed when read). */
KQ_EXPORT int32_t kq_text_params(const int32_t* e, int32_t* record);
KQ_EXPORT int32_t kq_text_set_params(const int32_t* e, const int32_t* record);

#endif
