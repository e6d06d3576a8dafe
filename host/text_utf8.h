// kqhost: a text element's characters as UTF-8, for printing and pictures.
#ifndef KQ_HOST_TEXT_UTF8_H
#define KQ_HOST_TEXT_UTF8_H

#include <cstdint>
#include <string>

namespace kq::host {

// The n bytes of a text of the given code (10 and above: double-byte units, a zero byte
// before each single-byte character) from Shift-JIS into UTF-8; bytes that do not
// convert come out as '?'.
std::string text_utf8(const char* bytes, int32_t n, int32_t code);

}  // namespace kq::host

#endif
