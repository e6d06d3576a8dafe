/*
 * trace.h - the trace: one ordered log of what the stand-ins were asked to show or do
 * outside the model.
 *
 * Each entry is one line "<source> <what>", for example
 *   "call C_sgldbl_chgmdtyp(3)"        an outside call that only changes state elsewhere
 *   "msg 7/12 [ABC|5]"                 a message line, block/number and its inserts
 *   "dialog 7/3 set=2 default=1 -> 1"  a dialog and the button answered
 *   "menu 57 check=1"                  a menu item lit, greyed or checked
 *   "attn 6 (queue empty)"             an attention delivered
 *   "debug 128 KQUSRID path<-1>"       a debug line at its level
 * Tests assert on the lines; kqhost prints them as they come (kq_trace_set_echo).
 */
#ifndef KQ_PLATFORM_OS_TRACE_H
#define KQ_PLATFORM_OS_TRACE_H

#include <stdint.h>
#include <stdio.h>

#include "kq/export.h"

/* Appends one line, printf-style, prefixed by source and a blank. */
KQ_EXPORT void kq_trace(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));
/* Appends the line "<source> <text>" of the first length bytes of text (which holds no
   zero byte), as kq_trace does, for callers that make the text themselves. */
KQ_EXPORT void kq_trace_text(const char* source, const char* text, int32_t length);
/* Appends the line "<source> <format with its %d filled by values>", as kq_trace would,
   of count (0 to 3) whole numbers; the text is made only when the lines are read.
   source and format must stay as they are for the rest of the program (literals);
   format's only conversions are "%d" and "%%". */
KQ_EXPORT void kq_trace_ints(const char* source, const char* format, int32_t count, const int32_t* values);
KQ_EXPORT int32_t kq_trace_count(void);
/* Line i (0-based), or null. */
KQ_EXPORT const char* kq_trace_line(int32_t i);
/* Index of the first line at or after from that contains text, or -1. */
KQ_EXPORT int32_t kq_trace_find(const char* text, int32_t from);
KQ_EXPORT void kq_trace_clear(void);
/* Every new line is also written to out (null: stop). */
KQ_EXPORT void kq_trace_set_echo(FILE* out);

#ifdef __cplusplus
#include <string>
#include <vector>
namespace kq::trace {
// The lines since the last clear, in order.
std::vector<std::string> lines();
// The lines that begin with prefix, in order.
std::vector<std::string> lines_with_prefix(const std::string& prefix);
}  // namespace kq::trace
#endif

#endif
