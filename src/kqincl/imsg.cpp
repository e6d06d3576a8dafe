// KQINCL: the start-up message table IMSG.
//
// IMSG is read by the outside start-up screen: five header words (the number of
// languages, then per language the number of messages and the handle of its table of
// text handles) and, from byte 20, the two tables of 63 text handles (English, then
// Japanese). Message n is entry n - 1 of a table. The handles are the reserved ones
// of kq/handle.h; kq_incl_bind_handles (called by C_cinit) binds them to the texts
// below, which stay byte strings: the Japanese texts are Shift-JIS.
#include "kq/blocks.h"
#include "kq/handle.h"
#include "src/kqincl/block_init.h"
#include "src/kqincl/cinit.h"

using kq::incl::Init;

namespace {

// Holds two parallel arrays of start-up texts and publishes them through a block that carries only
// 32-bit handle numbers. The numbers are written at compile time, and bind_handles ties them to
// addresses at run time, so a handle read from the block resolves only after that call. imsg_text
// takes the other path: it indexes the arrays directly and needs no binding. The array length here
// sets the header counts, the start of the second handle table and the offset between the two
// languages' handles, so these move together when it changes.
constexpr int kMessages = 63;

// A row's position is its message number, so removing or inserting one renumbers all that follow.
// Too many rows stop the compile, but a missing row leaves a null pointer at the end. Unused
// numbers hold a single blank, which keeps each entry a valid string. The Japanese array must keep
// the same order.
constexpr const char* kEnglish[kMessages] = {
    /*  1 */ "System Disk  =",
    /*  2 */ "Work Disk    =",
    /*  3 */ "Model Area   =",
    /*  4 */ "Model Size(KW)",
    /*  5 */ " Header Size =",
    /*  6 */ " Data Size   =",
    /*  7 */ "Screen Size  =",
    /*  8 */ "Keyboard Type=",
    /*  9 */ "Pointing Dev.=",
    /* 10 */ "UNLIMIT",
    /* 11 */ " ",
    /* 12 */ " ",
    /* 13 */ " ",
    /* 14 */ " ",
    /* 15 */ " ",
    /* 16 */ " ",
    /* 17 */ " ",
    /* 18 */ " ",
    /* 19 */ " ",
    /* 20 */ "BANK",
    /* 21 */ "DISK",
    /* 22 */ "TABLET",
    /* 23 */ "MOUSE",
    /* 24 */ " ",
    /* 25 */ " ",
    /* 26 */ "(Tablet Disconnected)",
    /* 27 */ " ",
    /* 28 */ " ",
    /* 29 */ " ",
    /* 30 */ "Program Function Keyboard Not Connected",
    /* 31 */ "Insufficient Model Area",
    /* 32 */ "FILES (CONFIG.SYS) is needed greater than 14",
    /* 33 */ " ",
    /* 34 */ " ",
    /* 35 */ " ",
    /* 36 */ " ",
    /* 37 */ " ",
    /* 38 */ " ",
    /* 39 */ " ",
    /* 40 */ "WARM Start File Not Found...",
    /* 41 */ "WARM Start File Open Error...",
    /* 42 */ "HOT  Start File Not Found...",
    /* 43 */ "HOT  Start File Open Error...",
    /* 44 */ " ",
    /* 45 */ "Privilege File Not Found",
    /* 46 */ "Privilege File Open Error",
    /* 47 */ "Privilege File Data Format Invalid",
    /* 48 */ "Privilege File Read Error",
    /* 49 */ "System Profile Not Found",
    /* 50 */ "System Profile Open Error",
    /* 51 */ "System Profile Data Format Invalid",
    /* 52 */ "System Profile Read Error",
    /* 53 */ " ",
    /* 54 */ " ",
    /* 55 */ " ",
    /* 56 */ " ",
    /* 57 */ " ",
    /* 58 */ " ",
    /* 59 */ " ",
    /* 60 */ " ",
    /* 61 */ " ",
    /* 62 */ " ",
    /* 63 */ " ",
};

// Shift-JIS byte strings.
constexpr const char* kJapanese[kMessages] = {
    /*  1 */ "\x83""V\x83""X\x83""e\x83""\x80""\x83""f\x83""B\x83""X\x83""N =",
    /*  2 */ "\x83""\x8F""\x81""[\x83""N\x83""f\x83""B\x83""X\x83""N  =",
    /*  3 */ "\x83""\x82""\x83""f\x83""\x8B""\x83""G\x83""\x8A""\x83""A   =",
    /*  4 */ "\x83""\x82""\x83""f\x83""\x8B""\x83""T\x83""C\x83""Y(KW)",
    /*  5 */ " \x83""w\x83""b\x83""_\x83""T\x83""C\x83""Y =",
    /*  6 */ " \x83""f\x81""[\x83""^\x83""T\x83""C\x83""Y =",
    /*  7 */ "\x89""\xE6""\x96""\xCA""\x83""T\x83""C\x83""Y     =",
    /*  8 */ "\x83""L\x81""[\x83""{\x81""[\x83""h\x8E""\xED""\x95""\xCA"" =",
    /*  9 */ "\x83""|\x83""C\x83""\x93""\x83""e\x83""B\x83""\x93""\x83""O =",
    /* 10 */ "\x96""\xB3""\x90""\xA7""\x8C""\xC0""",
    /* 11 */ " ",
    /* 12 */ " ",
    /* 13 */ " ",
    /* 14 */ " ",
    /* 15 */ " ",
    /* 16 */ " ",
    /* 17 */ " ",
    /* 18 */ " ",
    /* 19 */ " ",
    /* 20 */ "\x83""o\x83""\x93""\x83""N",
    /* 21 */ "\x83""f\x83""B\x83""X\x83""N",
    /* 22 */ "\x83""^\x83""u\x83""\x8C""\x83""b\x83""g",
    /* 23 */ "\x83""}\x83""E\x83""X",
    /* 24 */ " ",
    /* 25 */ " ",
    /* 26 */ "(\x83""^\x83""u\x83""\x8C""\x83""b\x83""g\x96""\xA2""\x90""\xDA""\x91""\xB1"")",
    /* 27 */ " ",
    /* 28 */ " ",
    /* 29 */ " ",
    /* 30 */ "\x83""v\x83""\x8D""\x83""O\x83""\x89""\x83""\x80""\x83""t\x83""@\x83""\x93""\x83""N\x83""V\x83""\x87""\x83""\x93""\x83""L\x81""[\x83""{\x81""[\x83""h\x82""\xAA""\x90""\xDA""\x91""\xB1""\x82""\xB3""\x82""\xEA""\x82""\xC4""\x82""\xA2""\x82""\xDC""\x82""\xB9""\x82""\xF1""",
    /* 31 */ "\x83""\x82""\x83""f\x83""\x8B""\x83""G\x83""\x8A""\x83""A\x82""\xAA""\x95""s\x91""\xAB""\x82""\xB5""\x82""\xC4""\x82""\xA2""\x82""\xDC""\x82""\xB7""",
    /* 32 */ "CONFIG.SYS \x82""\xCC"" FILES \x82""\xCD"" 14 \x82""\xE6""\x82""\xE8""\x91""\xE5""\x82""\xAB""\x82""\xAD""\x82""\xB5""\x82""\xC4""\x82""\xAD""\x82""\xBE""\x82""\xB3""\x82""\xA2""",
    /* 33 */ " ",
    /* 34 */ " ",
    /* 35 */ " ",
    /* 36 */ " ",
    /* 37 */ " ",
    /* 38 */ " ",
    /* 39 */ " ",
    /* 40 */ "WARM \x83""X\x83""^\x81""[\x83""g\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xAA""\x82""\xA0""\x82""\xE8""\x82""\xDC""\x82""\xB9""\x82""\xF1""",
    /* 41 */ "WARM \x83""X\x83""^\x81""[\x83""g\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x83""I\x81""[\x83""v\x83""\x93""\x83""G\x83""\x89""\x81""[",
    /* 42 */ "HOT \x83""X\x83""^\x81""[\x83""g\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xAA""\x82""\xA0""\x82""\xE8""\x82""\xDC""\x82""\xB9""\x82""\xF1""",
    /* 43 */ "HOT \x83""X\x83""^\x81""[\x83""g\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x83""I\x81""[\x83""v\x83""\x93""\x83""G\x83""\x89""\x81""[",
    /* 44 */ " ",
    /* 45 */ "\x93""\xC1""\x8C""\xA0""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xAA""\x82""\xA0""\x82""\xE8""\x82""\xDC""\x82""\xB9""\x82""\xF1""",
    /* 46 */ "\x93""\xC1""\x8C""\xA0""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x83""I\x81""[\x83""v\x83""\x93""\x83""G\x83""\x89""\x81""[",
    /* 47 */ "\x93""\xC1""\x8C""\xA0""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x83""f\x81""[\x83""^\x8C""`\x8E""\xAE""\x82""\xAA""\x95""s\x90""\xB3""\x82""\xC5""\x82""\xB7""",
    /* 48 */ "\x93""\xC1""\x8C""\xA0""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x93""\xC7""\x82""\xDD""\x8D""\x9E""\x82""\xDD""\x83""G\x83""\x89""\x81""[",
    /* 49 */ "\x83""V\x83""X\x83""e\x83""\x80""\x83""v\x83""\x8D""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xAA""\x82""\xA0""\x82""\xE8""\x82""\xDC""\x82""\xB9""\x82""\xF1""",
    /* 50 */ "\x83""V\x83""X\x83""e\x83""\x80""\x83""v\x83""\x8D""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x83""I\x81""[\x83""v\x83""\x93""\x83""G\x83""\x89""\x81""[",
    /* 51 */ "\x83""V\x83""X\x83""e\x83""\x80""\x83""v\x83""\x8D""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x83""f\x81""[\x83""^\x8C""`\x8E""\xAE""\x82""\xAA""\x95""s\x90""\xB3""\x82""\xC5""\x82""\xB7""",
    /* 52 */ "\x83""V\x83""X\x83""e\x83""\x80""\x83""v\x83""\x8D""\x83""t\x83""@\x83""C\x83""\x8B""\x82""\xCC""\x93""\xC7""\x82""\xDD""\x8D""\x9E""\x82""\xDD""\x83""G\x83""\x89""\x81""[",
    /* 53 */ " ",
    /* 54 */ " ",
    /* 55 */ " ",
    /* 56 */ " ",
    /* 57 */ " ",
    /* 58 */ " ",
    /* 59 */ " ",
    /* 60 */ " ",
    /* 61 */ " ",
    /* 62 */ " ",
    /* 63 */ " ",
};

// Builds the block from numbers alone, because a constant expression cannot turn a pointer into an
// integer. The texts and tables therefore appear as reserved handle values, to be bound later.
constexpr kq_blk_IMSG make_imsg() {
  Init<kq_blk_IMSG> in;
  // Words 1 and 2 describe English, words 3 and 4 Japanese, each as a count followed by a table
  // handle. The second table's handle must directly follow the first, as bind_handles relies on
  // the same step.
  in.w(0, 2).w(1, kMessages).w(2, KQ_HANDLE_IMSG_TABLE).w(3, kMessages).w(4, KQ_HANDLE_IMSG_TABLE + 1);
  // One run fills both tables, as they lie back to back: words 5 to 67 are English, 68 to 130
  // Japanese. Message 10, for example, has i = 9 in English (word 14) and i = 72 in Japanese (word
  // 77).
  for (int i = 0; i < 2 * kMessages; ++i) in.w(5 + static_cast<std::size_t>(i), KQ_HANDLE_IMSG_TEXT + i);
  return in.blk;
}

}  // namespace

extern "C" {
// constinit makes the compiler reject any initialiser that would need code at load time, yet
// leaves the block writable.
KQ_VISIBLE constinit kq_blk_IMSG IMSG = make_imsg();
}

namespace kq::incl {

// Gives null for a number outside 1 to 63 or an unknown language, so callers must check the
// result. The pointer refers to static text and must not be freed or written to.
const char* imsg_text(int language, int n) {
  if (n < 1 || n > kMessages) return nullptr;
  if (language == 1) return kEnglish[n - 1];
  // The Japanese literals are split after each hex escape because an escape takes in every hex
  // digit that follows: joined to a letter such as C, it would become one value too large for a
  // char.
  if (language == 2) return kJapanese[n - 1];
  return nullptr;
}

void bind_handles() {
  // Static storage keeps these addresses valid after the return and identical on each call, so
  // binding again yields the same pairs.
  static char debug_file[] = "debug.dat";
  static char debug_opt[] = "a+";
  kq_handle_bind(KQ_HANDLE_DEBUG_FILE, debug_file);
  kq_handle_bind(KQ_HANDLE_DEBUG_OPT, debug_opt);
  kq_handle_bind(KQ_HANDLE_IMSG_TABLE, &IMSG.w[5]);
  // Word 68, just past the 63 English handles, is where the Japanese table starts.
  kq_handle_bind(KQ_HANDLE_IMSG_TABLE + 1, &IMSG.w[5 + kMessages]);
  for (int i = 0; i < kMessages; ++i) {
    // The cast only drops const to suit the call; the texts are literals, and writing through the
    // handle would be undefined behaviour.
    kq_handle_bind(KQ_HANDLE_IMSG_TEXT + i, const_cast<char*>(kEnglish[i]));
    // The offset of 63 must match the order in which make_imsg numbered the handles, otherwise
    // Japanese entries would resolve to the wrong texts.
    kq_handle_bind(KQ_HANDLE_IMSG_TEXT + kMessages + i, const_cast<char*>(kJapanese[i]));
  }
}

}  // namespace kq::incl
