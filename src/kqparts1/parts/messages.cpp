// KQPARTS1: the parts message, text and dialog functions.
//
//   message lines  C_parts_dspmsg, clrmsg, dspmsgi, dspmsgd, dspmsgc, dspmsga
//   pop-up texts   C_parts_dsptxt, dsptxti, dsptxtd, dsptxtc, dsptxta, clrtxt,
//                  gttxtatr (where a text goes), sttxtmsg (puts it there)
//   dialogs        C_parts_dspdlg, C_parts_dsperror (exported)
//   abort box      C_parts_dspabort
//
// Every user-visible output of the parts function passes here. Message lines and the
// abort box are suppressed while the second parts library runs in batch mode; the
// abort box also while the run is unattended (IUEKQ word 0 non-zero: any non-zero
// value marks an unattended run). Pop-up texts go into a label of the running parts
// window (PARTSC3 word 0) and are shown in batch mode too.
//
// Inserts reach the dialogue layer as (type, value) pairs ended by 0: 1 a text (its
// address in two words), 2 an int32, 3 a double in two words. Each text insert is
// first copied into a zero-filled 513-byte buffer of its own, so that a fixed field
// without terminator arrives terminated; a cut never leaves half a double-byte
// character behind.
#include <array>
#include <cstring>
#include <vector>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqut.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/parts/messages.h"

namespace {

constexpr int32_t kMessageBlock = 7;
constexpr int32_t kTextBlock = 8;
constexpr int32_t kNoWindow = 300;
constexpr int32_t kFailure = 3003;
constexpr int32_t kStopAsked = 3002;

// An insert list under construction, with its own text buffers.
class Inserts {
 public:
  void text(const char* p, std::size_t max) {
    auto& buf = texts_.emplace_back();
    buf.fill(0);
    std::size_t n = strnlen(p, max);
    n = kq_sjis_whole_len(reinterpret_cast<const unsigned char*>(p), n);
    std::memcpy(buf.data(), p, n);
    pairs_.push_back({1, 0, 0});
  }
  void integer(int32_t v) { pairs_.push_back({2, v, 0}); }
  void real(double v) {
    Pair p{3, 0, 0};
    std::memcpy(&p.a, &v, sizeof v);
    pairs_.push_back(p);
  }
  // The list as the dialogue layer takes it.
  const int32_t* list() {
    words_.clear();
    std::size_t t = 0;
    for (const Pair& p : pairs_) {
      words_.push_back(p.type);
      if (p.type == 1) {
        const char* at = texts_[t++].data();
        int32_t w[2];
        std::memcpy(w, &at, sizeof at);
        words_.push_back(w[0]);
        words_.push_back(w[1]);
      } else if (p.type == 2) {
        words_.push_back(p.a);
      } else {
        words_.push_back(p.a);
        words_.push_back(p.b);
      }
    }
    words_.push_back(0);
    return words_.data();
  }
 private:
  struct Pair {
    int32_t type, a, b;
  };
  std::vector<Pair> pairs_;
  std::vector<std::array<char, 513>> texts_;
  std::vector<int32_t> words_;
};

int32_t clamp_count(int32_t count) { return count > 10 ? 10 : count; }

Inserts of(const PartsIntInserts& in) {
  Inserts l;
  for (int32_t i = 0; i < clamp_count(in.count); ++i) l.integer(in.value[i]);
  return l;
}
Inserts of(const PartsRealInserts& in) {
  Inserts l;
  for (int32_t i = 0; i < clamp_count(in.count); ++i) l.real(in.value[i]);
  return l;
}
Inserts of(const PartsTextInserts& in) {
  Inserts l;
  for (int32_t i = 0; i < clamp_count(in.count); ++i) {
    l.text(in.text[i], sizeof in.text[i]);
  }
  return l;
}
Inserts of(const PartsOneText& in) {
  Inserts l;
  l.text(in.text, static_cast<std::size_t>(in.length > 80 ? 80 : in.length));
  return l;
}
int32_t count_of(const PartsIntInserts& in) { return in.count; }
int32_t count_of(const PartsRealInserts& in) { return in.count; }
int32_t count_of(const PartsTextInserts& in) { return in.count; }
int32_t count_of(const PartsOneText& in) { return in.length; }

// A message-line message with inserts; nothing in batch mode or for number 0.
int32_t show_line(uint32_t number, const int32_t* inserts) {
  if (C_parts_gtmodbat() != 0) return 0;
  int32_t num = 0;
  int32_t block = C_parts_gtmsgno(number, &num);
  if (num == 0) return 0;
  if (block < 1) block = kMessageBlock;
  return DLM_msg_pcmsgxb(block, num, inserts, 0);
}

template <typename Record>
int32_t show_line_with(uint32_t number, const Record& in) {
  if (count_of(in) < 1) return 0;
  Inserts l = of(in);
  return show_line(number, l.list());
}

// A pop-up text into its place in the running window; inserts null for a plain text.
int32_t show_text(uint32_t number, Inserts* inserts) {
  int32_t num = 0;
  int32_t block = C_parts_gttxtno(number, &num);
  if (num == 0) return 0;
  if (block < 1) block = kTextBlock;
  int32_t place[5];
  if (C_parts_gttxtatr(number, place) != 0) return kNoWindow;
  std::array<char, 513> buf{};
  const bool open = block != kTextBlock;
  if (open) DLM_text_setblock(block);
  if (inserts == nullptr) DLM_text_gettext(num, 512, buf.data());
  else DLM_text_gettextx(num, 512, buf.data(), inserts->list(), 0);
  if (open) DLM_text_endblock(block);
  return C_parts_sttxtmsg(place[3], place[4], buf.data());
}

template <typename Record>
int32_t show_text_with(uint32_t number, const Record& in) {
  if (count_of(in) < 1) return 0;
  Inserts l = of(in);
  return show_text(number, &l);
}

// Where a pop-up text of block 8 goes in its window.
int32_t text_object(uint32_t number) {
  if ((number & 0xFFFFF000u) != 0x32000000u) return 0;
  const uint32_t n = number & 0xFFFu;
  if ((n >= 301 && n <= 331) || n == 333 || (n >= 338 && n <= 340)) return 0;
  if (n == 332 || n == 336 || n == 337) return 2;
  if (n == 334) return 16;
  if (n == 335) return 1;
  if ((n >= 401 && n <= 416) || n == 418 || n == 419) return 1;
  if (n == 417) return 24;
  if (n == 420) return 3;
  if (n == 421) return 5;
  return 0;
}

// Button number (1-6) to the dialogue layer's bit, and set code to the value passed.
constexpr int32_t kButtonBit[7] = {0, 4, 16, 1, 2, 8, 32};
constexpr int32_t kSetValue[7] = {0, 4, 20, 3, 19, 24, 56};

bool unattended() { return IUEKQ.unattended != 0; }

}  // namespace

// ---- message lines ----

int32_t C_parts_dspmsg(uint32_t number) {
  const int32_t none = 0;
  return show_line(number, &none);
}

int32_t C_parts_clrmsg(uint32_t number) {
  if (C_parts_gtmodbat() != 0) return 0;
  int32_t num = 0;
  int32_t block = C_parts_gtmsgno(number, &num);
  if (num == 0) return 0;
  return DLM_msg_clrfldb(block < 1 ? kMessageBlock : block, num);
}

int32_t C_parts_dspmsgi(uint32_t number, PartsIntInserts inserts) { return show_line_with(number, inserts); }
int32_t C_parts_dspmsgd(uint32_t number, PartsRealInserts inserts) { return show_line_with(number, inserts); }
int32_t C_parts_dspmsgc(uint32_t number, PartsTextInserts inserts) { return show_line_with(number, inserts); }
int32_t C_parts_dspmsga(uint32_t number, PartsOneText insert) { return show_line_with(number, insert); }

// ---- pop-up texts ----

int32_t C_parts_dsptxt(uint32_t number) { return show_text(number, nullptr); }
int32_t C_parts_dsptxti(uint32_t number, PartsIntInserts inserts) { return show_text_with(number, inserts); }
int32_t C_parts_dsptxtd(uint32_t number, PartsRealInserts inserts) { return show_text_with(number, inserts); }
int32_t C_parts_dsptxtc(uint32_t number, PartsTextInserts inserts) { return show_text_with(number, inserts); }
int32_t C_parts_dsptxta(uint32_t number, PartsOneText insert) { return show_text_with(number, insert); }

int32_t C_parts_clrtxt(uint32_t number) {
  int32_t num = 0;
  C_parts_gttxtno(number, &num);
  if (num == 0) return 0;
  int32_t place[5];
  if (C_parts_gttxtatr(number, place) != 0) return kNoWindow;
  return C_parts_sttxtmsg(place[3], place[4], "");
}

int32_t C_parts_gttxtatr(uint32_t number, int32_t* place) {
  place[0] = place[1] = place[2] = 0;
  place[3] = PARTSC3.w[0];
  place[4] = text_object(number);
  return place[3] < 1 ? kNoWindow : 0;
}

int32_t C_parts_sttxtmsg(int32_t window, int32_t object, const char* text) {
  return DLM_pop_SetLabel(window, object, text) == 0 ? 0 : kFailure;
}

// ---- dialogs ----

int32_t C_parts_dspdlg(uint32_t number) {
  int32_t block = 0, button = 0, set = 0, num = 0;
  C_parts_gtmsginf(number, &block, &button, &set, &num);
  if (num == 0) return 0;
  if (block < 1) block = kMessageBlock;
  const int32_t set_code = set >> 14, button_code = button >> 18;
  const int32_t set_value = set_code >= 1 && set_code <= 6 ? kSetValue[set_code] : 0;
  const int32_t default_value = button_code >= 1 && button_code <= 6 ? kButtonBit[button_code] : 0;
  const int32_t answer = DLM_msg_msgboxxb(block, num, set_value, default_value, 0);
  if (answer != 0) {
    for (int32_t b = 1; b <= 6; ++b)
      if (kButtonBit[b] == answer) return b;
    return 0;
  }
  // No box could be shown: ask on the message line for any attention.
  const int32_t none = 0;
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  DLM_msg_pcmsgxb(kMessageBlock, 30, &none, 0);
  int32_t record[4] = {};
  DLM_attn_attn(0x200000, record);
  DLM_msg_clrfldb(kMessageBlock, 30);
  return record[0];
}

KQ_EXPORT int32_t C_parts_dsperror(int32_t kind) {
  try {
    DLM_msg_clrlin(2);
    DLM_msg_clrlin(3);
    const uint32_t number = kind == 1 ? 0x21C44BBAu : kind == 2 ? 0x21C44BB9u : 0u;
    C_parts_dspdlg(number);
    if (kind == 1) C_subcore_msgflg(9);
    if (kind == 2) C_subcore_msgflg(8);
  } catch (...) {
  }
  return 6;
}

// ---- the abort box ----

int32_t C_parts_dspabort(int32_t operation, uint32_t number) {
  if (C_parts_gtmodbat() != 0 || unattended()) return 0;
  switch (operation) {
    case 21: {
      int32_t num = 0;
      C_parts_gtmsgno(number, &num);
      return C_subcore_abort(0, num) == 0 ? 0 : kFailure;
    }
    case 31: return C_subcore_abort(1, 0) == 2 ? kStopAsked : 0;
    case 11: return C_subcore_abort(2, 0) == 0 ? 0 : kFailure;
    default: return kNoWindow;
  }
}
