// kqhost: text element characters from Shift-JIS into UTF-8 (iconv of the C library).
#include "host/text_utf8.h"

#include <iconv.h>

#include <vector>

namespace kq::host {

std::string text_utf8(const char* bytes, int32_t n, int32_t code) {
  std::string sjis;
  for (int32_t i = 0; i < n; ++i) {
    // Text mode 10 stores each single-byte character after a zero byte.
    if (code >= 10 && bytes[i] == '\0') continue;
    sjis.push_back(bytes[i]);
  }
  iconv_t cd = iconv_open("UTF-8", "SHIFT_JIS");
  if (cd == reinterpret_cast<iconv_t>(-1)) return sjis;
  std::string out;
  std::vector<char> buf(4 * sjis.size() + 8);
  char* in = sjis.data();
  size_t left = sjis.size();
  while (left > 0) {
    char* o = buf.data();
    size_t room = buf.size();
    const size_t r = iconv(cd, &in, &left, &o, &room);
    out.append(buf.data(), static_cast<size_t>(o - buf.data()));
    if (r == static_cast<size_t>(-1)) {
      out.push_back('?');  // a byte that is no Shift-JIS character
      ++in;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace kq::host
