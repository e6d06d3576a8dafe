// The one layout of text elements (kq/kqut_text.h): the characters from data word 16,
// their count the bytes before the zero bytes that end the block.
//
//   kq_text_chars, kq_text_rewrite
#include <cstring>
#include <vector>

#include "kq/kqut_text.h"
#include "kq/kqvmi.h"

namespace {

constexpr int32_t kGtText = 1000;
constexpr int32_t kFirst = KQ_TEXT_CHARS_WORD;

// The data words of a live text element from word 16; false when it is not one.
bool char_words(const int32_t* e, std::vector<int32_t>* words) {
  int32_t st = 1;
  if (e == nullptr) return false;
  C_mgqry_ptrchk(e, &st);
  if (st != 0 || C_mgqry_getgt(e) != kGtText) return false;
  const int32_t len = C_mgqry_getdleng(e);
  if (len < kFirst) return false;
  words->assign(static_cast<size_t>(len - kFirst), 0);
  return len == kFirst || C_mgqry_retrve_l(e, len - kFirst, kFirst, words->data()) == 0;
}

}  // namespace

KQ_EXPORT int32_t kq_text_chars(const int32_t* e, char* out, int32_t capacity, int32_t* length) {
  if (length) *length = 0;
  std::vector<int32_t> words;
  if (!char_words(e, &words)) return 1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(words.data());
  size_t n = words.size() * 4;
  // Trailing zero bytes are room, never text: a text of mode 10 stores its zero byte
  // before each single-byte character, and the second byte of a double-byte character
  // is never zero.
  while (n > 0 && bytes[n - 1] == 0) --n;
  if (out != nullptr && capacity > 0) std::memcpy(out, bytes, n < static_cast<size_t>(capacity) ? n : static_cast<size_t>(capacity));
  if (length) *length = static_cast<int32_t>(n);
  return 0;
}

KQ_EXPORT int32_t kq_text_rewrite(const int32_t* e, const char* text, int32_t length) {
  std::vector<int32_t> words;
  if (!char_words(e, &words) || length < 0 || (length > 0 && text == nullptr) ||
      static_cast<size_t>(length) > words.size() * 4)
    return 1;
  std::fill(words.begin(), words.end(), 0);
  if (length > 0) std::memcpy(words.data(), text, static_cast<size_t>(length));
  if (words.empty()) return 0;
  return C_mgrpl_replce_l(e, static_cast<int32_t>(words.size()), kFirst, words.data()) == 0 ? 0 : 1;
}
