// The parts commands: choosing a view of another drawing for an import.
//
//   C_parts_mnlocal_atnkey     the view name keyed in (one or two single-byte characters)
//   C_parts_mnlocal_srchvwid   a view of the current model found by its name
//   C_parts_mnview             the view list of the called drawing, with its checks
//
// View names are two characters, blank-padded and upper-cased (global value 6).
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_windows.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/os/sys.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"

using namespace kq::parts;
using namespace kq::parts::cmd;

namespace {

constexpr uint32_t kUnusableKeyIn = line7(31);

// Whether the byte is a single-byte character by itself (a lead byte never is).
bool single_byte(char c) {
  // The byte goes in as a string of its own with a closing zero, so the check never sees the
  // character that follows it in the key-in.
  const unsigned char one[2] = {static_cast<unsigned char>(c), 0};
  return NLS_code_sbcschk(0, one) != 0;
}

}  // namespace

// On success the name holds two characters and a closing zero: "a" gives "A " and "ab" gives "AB".
// When the key-in is refused the name stays all zeros, a message is shown and kBadIdText comes
// back.
int32_t kq::parts::cmd::C_parts_mnlocal_atnkey(uint32_t* message, char view_name[3]) {
  std::memset(view_name, 0, 3);
  char text[64] = {};
  int32_t length = -1;
  DLM_attn_keytext(42, &length, text);
  if (length >= 0) {
    // Trailing blanks are dropped before the length test, so "A" followed by several blanks still
    // counts as one character. A key-in of blanks alone ends with n = 0 and is refused.
    std::size_t n = strnlen(text, 42);
    while (n > 0 && text[n - 1] == ' ') --n;
    bool ok = n >= 1 && n <= 2;
    for (std::size_t i = 0; ok && i < n; ++i) ok = single_byte(text[i]);
    if (ok) {
      // Both places are blanked first, so a one-character name comes out padded and can be
      // compared as two bytes in C_parts_mnlocal_srchvwid.
      view_name[0] = view_name[1] = ' ';
      for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        view_name[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      }
      return kOk;
    }
  }
  show_kept(kUnusableKeyIn, message);
  return kBadIdText;
}

// Searches whichever model MD.current names, which is why C_parts_mnlocal_import switches to the
// called drawing first. The name must already be padded and upper-cased. Without a hit view[1]
// stays 0 and kNoHit is returned.
int32_t kq::parts::cmd::C_parts_mnlocal_srchvwid(const char view_name[2], int32_t* view) {
  view[0] = MD.current;
  view[1] = 0;
  int32_t count = 0;
  if (C_cel_gtavcnt(&count) != 0) return kNoHit;
  for (int32_t n = 1; n <= count; ++n) {
    int32_t record[8] = {}, status = 0;
    // A failed read of the view record ends the whole search, whereas a view whose name cannot be
    // read is merely skipped.
    if (C_cel_gtavinf(0, n, record, &status) != 0) return kNoHit;
    const int32_t candidate[2] = {MD.current, record[0]};
    char name[9] = {};
    int32_t length = 0;
    if (C_meqry_vuid(2, candidate, name, &length) != 0) continue;
    char padded[2] = {' ', ' '};
    for (int32_t i = 0; i < 2 && i < length; ++i) padded[i] = name[i];
    // The length test guards against false hits: a view named "AB1" would be cut to "AB" by the
    // padding loop and match a key-in of "AB".
    if (length >= 1 && length <= 2 && std::memcmp(padded, view_name, 2) == 0) {
      view[1] = record[0];
      return kOk;
    }
  }
  return kNoHit;
}

// Runs the volume and privilege checks before the list, so a refused source never reaches it. Each
// failure is returned to the caller after its message.
int32_t kq::parts::cmd::C_parts_mnview(uint32_t* message, int32_t* view) {
  char saved[3] = {};
  // The view name in global value 6 is kept here so that a list left without a choice can put it
  // back.
  C_parts_paglval(31, 6, saved);
  unsigned char volume = 0;
  C_parts_paglval(31, 1, &volume);
  if (C_parts_ckdwgvol(0x10001, volume) != kOk) {
    show_kept(line25(421), message);
    return kVolume;
  }
  if (C_parts_ckdwgprv(1, volume, 0, 0) != kOk) {
    show_kept(line7(357), message);
    return kPrivilege;
  }
  DLM_msg_clrlin(2);
  const int32_t r = C_parts_dspviewl(view);
  if (r == kOk || r == kOtherMenu || r == kEnd) return r;
  // The restore stands before the tests for kSystem and kWindowCancelled because those outcomes
  // need the old name back too. A choice, a menu pick and kEnd return above and leave value 6 as
  // the list left it.
  C_parts_paglval(21, 6, saved);
  if (r == kSystem) return C_parts_dsperror(1);
  if (r == kWindowCancelled) return r;
  // This number serves the statuses that the switch does not name.
  uint32_t number = line25(430);
  switch (r) {
    case kPrivilege: number = line7(357); break;
    case kVolume: number = line25(421); break;
    case kWildcardRefused: number = line25(474); break;
    case kWorkFileRead: number = line25(506); break;
    case kCall2100: number = line25(80); break;
    case kWindowFailed: number = line7(30); break;
    default: break;
  }
  show_kept(number, message);
  return r;
}

// Asks for the source through C_parts_mndwgid, then copies the stored global value into the
// caller's memory: value 19 in file mode 2, value 4 otherwise. If the prompt fails, the flag and
// both texts keep their former contents.
int32_t kq::parts::cmd::C_parts_mnlocal_model(int32_t file_mode, uint32_t* message, int32_t* named,
                                              char saved_id[21], char saved_file[25]) {
  const int32_t r = C_parts_mndwgid(message);
  if (r != kOk) return r;
  *named = 1;
  if (file_mode == 2) {
    std::memset(saved_file, 0, 25);
    C_parts_paglval(31, 19, saved_file);
  } else {
    std::memset(saved_id, 0, 21);
    C_parts_paglval(31, 4, saved_id);
  }
  return kOk;
}

// Lets the user choose a part from the tree of the saved container. The element and the id are
// handed on to C_parts_dsptree, and the element is zeroed beforehand so no earlier choice survives
// a failure.
int32_t kq::parts::cmd::C_parts_mnlclist(uint32_t* message, int32_t* element, PartsPartId* id) {
  DLM_msg_clrlin(2);
  element[0] = element[1] = 0;
  int32_t container[2] = {0, 0};
  saved_container(container);
  const int32_t r = C_parts_dsptree(2, container, element, id);
  // These outcomes need no message. A cancelled window is passed up as it is, and
  // C_parts_mnlocal_import turns it into its own status for nothing chosen.
  if (r == kOk || r == kOtherMenu || r == kEnd || r == kWindowCancelled) return r;
  if (r == kSystem) return C_parts_dsperror(1);
  uint32_t number = line7(30);
  switch (r) {
    case kCall261: number = line25(475); break;
    case kWorkFileRead: number = line25(506); break;
    case kCall2100: number = line25(80); break;
    case kNothingToShow: number = line7(26); break;
    default: break;
  }
  show_kept(number, message);
  return r;
}
