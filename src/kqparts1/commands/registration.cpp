// KQPARTS1: registration of the drawing's parts into a parts library
// (C_parts_regparts and its steps). The staged filing (C_parts_filepa) does the
// catalogue and model work one step at a time; this file owns the order of the steps,
// the user's confirmations between them, the messages and the reaction to each result.
// Nothing is committed to the library before the drawing is filed; every exit after the
// first catalogue write runs the filing's cancel step.
//
// Beyond the bare step order:
// - The commit after the filing is the staged filing's kq_parts_filepa_commit (the steps
//   51, 41, 73, 75, 64, 72, 66, 67 and 91 in that order): a catalogue call of it that
//   fails hands the rest to the journal, or keeps it for this process's next
//   registration; the command then reports a failed registration (message 7/91, 5003)
//   instead of the success message, and no entry of the filed drawing is lost.
// - The overwrite question of the filing is asked of the file utilities about the
//   library drawing being filed (its volume, group, user and id, kept while the
//   filer runs): a drawing to be brought in first is filed over once it is, any other
//   after the notice when the duplicate-save check allows it; else it is kept.
// - The drawing-id key-in refuses (2005, message 25/430) an id whose first byte cannot
//   start a committed catalogue key (kq_parts_dwgid_registrable: empty, control bytes,
//   127-160 and 224-255, the Shift-JIS lead bytes among them), keyed or seeded, before
//   the drawing is filed: the parts would be global in a drawing no entry names.
// - The drawing is filed through a filer that tests and the host may replace; the
//   default files the active model by the library drawing's name (C_parts_dwgfilen).
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "kq/blocks.h"
#include "kq/kqgroup.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_windows.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/keyin_checks.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/catalogue_passes.h"
#include "src/kqparts1/parts/messages.h"

namespace kq::parts::cmd {
namespace {

constexpr uint32_t msg7(uint32_t n) { return 0x11C00000u | n; }
constexpr uint32_t msg25(uint32_t n) { return 0x16400000u | n; }
constexpr uint32_t dlg7(uint32_t n) { return 0x21C44000u | n; }
constexpr uint32_t txt8(uint32_t n) { return 0x32000000u | n; }

enum : int32_t { kClash = 2032, kLibClash = 57, kDeleteFailed = 600, kBadDrawingId = 2005 };

RegistrationHooks g_hooks;

// The library drawing the filer is filing, for the overwrite question.
struct Target {
  int32_t volume = 0;
  char group[5] = {}, user[7] = {}, id[21] = {};
} g_target;

// Keeps the target for the time of one filing.
struct TargetScope {
  TargetScope(int32_t volume, const char* group, const char* user, const char* id20) {
    g_target = Target{};
    g_target.volume = volume;
    std::memcpy(g_target.group, group, strnlen(group, 4));
    std::memcpy(g_target.user, user, strnlen(user, 6));
    std::memcpy(g_target.id, id20, strnlen(id20, 20));
  }
  ~TargetScope() { g_target = Target{}; }
};

struct Step {
  int32_t model = 0, volume = 0;
  const PartsLibrary* library = nullptr;
  PartsPartId pid{};
  int32_t e1[2] = {0, 0}, e2[2] = {0, 0};
  int32_t raw = 0, count = 0;
  int32_t run(int32_t step, const char* id, int32_t mode = 1) {
    raw = count = 0;
    pid = PartsPartId{};
    e1[0] = e1[1] = e2[0] = e2[1] = 0;
    return C_parts_filepa(step, model, volume, library, mode, 0, id, &raw, &pid, &count, e1, e2);
  }
};

void show_count(uint32_t number, int32_t count) {
  PartsIntInserts in{};
  in.count = 1;
  in.value[0] = count;
  C_parts_dspmsgi(number, in);
}

// 7/12 with the part id, then where the parts in question lie.
void clash_report(Step& s) {
  char text[64] = {};
  C_parts_flatid(3, s.pid, text);
  show_text(msg7(12), text);
  C_parts_regparts_dspmsg(s.e1, s.e2);
}

void drawing_text(const char* id20, char* text) {
  char rec[21] = {};
  std::memcpy(rec, id20, 20);
  C_parts_cvtdwid(1, rec, text);
}

// The library drawing filed by its name, the overwrite question to the callback.
int32_t default_filer(int32_t volume, const char* group, const char* user, const char* id20, PartsDwgCallback cb,
                      int32_t* raw) {
  return C_parts_dwgfilen(4, volume, group, user, id20, cb, raw, nullptr);
}

// The message and dialog of a failed add or replace pass.
void pass_failure(int32_t rc, uint32_t system_message, uint32_t* kept) {
  switch (rc) {
    case 2001: show_kept(msg25(421), kept); break;
    case 2004: show_kept(msg25(424), kept); break;
    case 2038: show_kept(msg7(357), kept); break;
    case 212: show_kept(system_message, kept); C_parts_dsperror(1); break;
    case 100: show_kept(system_message, kept); C_parts_dsperror(2); break;
    default: show_kept(msg7(90), kept); break;
  }
}

}  // namespace

void kq_parts_regparts_hooks(const RegistrationHooks* hooks) { g_hooks = hooks != nullptr ? *hooks : RegistrationHooks{}; }

int32_t C_parts_regparts_cnterr(uint32_t* message) {
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  for (;;) {
    C_parts_dspmsg(msg7(78));
    show_kept(msg7(347), message);
    const int32_t kind = wait(0x8, message);
    C_parts_clrmsg(msg7(78));
    if (kind == KQ_ATTN_FKEY || kind == KQ_ATTN_MENU) return kind;
    if (kind == KQ_ATTN_YES) return 0;
  }
}

int32_t C_parts_regparts_chksbtmp(uint32_t* message, int32_t* confirmed) {
  int32_t prev[2] = {0, 0}, next[2] = {0, 0};
  for (;;) {
    C_group_sbnxttmp(prev, next);
    if (next[1] == 0) break;
    const int32_t t = C_mgqry_getgt(next);
    int32_t st = 0;
    if (t == 2003) {
      st = C_mgqry_getsgt(next);
      if (st == 10 || st == 20) return 0;
    }
    prev[0] = next[0];
    prev[1] = next[1];
  }
  const int32_t r = C_parts_regparts_cnterr(message);
  if (r == 0) *confirmed = 1;
  return r;
}

void C_parts_regparts_dspmsg(const int32_t* location1, const int32_t* location2) {
  PartsTextInserts in{};
  std::memset(in.text, 0, sizeof in.text);
  const int32_t* locs[2] = {location1, location2};
  bool found[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    if (locs[i] == nullptr) continue;
    int32_t at[2] = {locs[i][0], locs[i][1]};
    int32_t bad = 0;
    C_mgqry_ptrchk(at, &bad);
    if (bad != 0 || at[1] == 0) continue;
    for (int depth = 0; depth < 64 && !found[i]; ++depth) {
      const int32_t holder[2] = {at[0], C_mgqry_getvwptr(at)};
      if (holder[1] == 0) break;
      const int32_t t = C_mgqry_getgt(holder);
      char text[513] = {};
      if (t == 3005) {
        C_parts_gttxtdat(txt8(102), text);
        char name[9] = {};
        int32_t length = 0;
        C_meqry_vuid(2, holder, name, &length);
        std::snprintf(in.text[i], 20, "%.16s %.2s", text, name);
        found[i] = true;
      } else if (t == 3007) {
        C_parts_gttxtdat(txt8(103), text);
        int32_t rec[64] = {}, value = 0;
        C_cel_gtdtinf(1, holder[1], rec, &value);
        std::snprintf(in.text[i], 20, "%.8s %d", text, value);
        found[i] = true;
      } else {
        const int32_t pa = C_meqry_getpaptr(holder);
        if (pa == 0) break;
        at[1] = pa;
      }
    }
    if (found[i]) ++in.count;
  }
  if (!found[0] && found[1]) std::memcpy(in.text[0], in.text[1], 20);
  if (in.count <= 1 || std::memcmp(in.text[0], in.text[1], 20) == 0) {
    in.count = 1;
    C_parts_dspmsgc(msg7(355), in);
  } else {
    C_parts_dspmsgc(msg7(356), in);
  }
}

int32_t C_parts_regparts_dwgkeyin(uint32_t* message, int32_t volume, const char* group, const char* user,
                                  char* dwgid) {
  (void)volume;
  (void)group;
  (void)user;
  char text[81] = {};
  drawing_text(dwgid, text);
  int32_t result = 0;
  for (;;) {
    DLM_attn_edttxt(static_cast<int32_t>(std::strlen(text)), text);
    C_parts_dspmsg(msg7(381));
    const int32_t kind = wait(0xC, message);
    if (kind == KQ_ATTN_YES) {
      // The id as it stands (seeded or keyed) must be one its entries can be committed
      // under.
      if (result == 0 && !kq_parts_dwgid_registrable(dwgid)) {
        show_kept(msg25(430), message);
        return kBadDrawingId;
      }
      return result;
    }
    if (kind != KQ_ATTN_KEYIN) return kind;
    char typed[81] = {};
    int32_t length = 0;
    DLM_attn_keytext(80, &length, typed);
    if (length < 0) {
      result = 2;
      show_kept(msg7(31), message);
      continue;
    }
    if (length > 80) length = 80;
    typed[length] = '\0';
    for (int32_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(typed[i]);
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
        ++i;  // a double-byte pair stays whole
        continue;
      }
      if (c >= 'a' && c <= 'z') typed[i] = static_cast<char>(c - 'a' + 'A');
    }
    if (length == 0) continue;
    char id[21] = {};
    int32_t rc = C_parts_cvtdwid(2, typed, id);
    if (rc == 0 && !kq_parts_dwgid_registrable(id)) {
      rc = kBadDrawingId;
      show_kept(msg25(430), message);
    }
    if (rc == 0) {
      std::memcpy(dwgid, id, 20);
      dwgid[20] = '\0';
      return 0;
    }
    result = rc;
    std::memcpy(text, typed, static_cast<std::size_t>(length) + 1);
  }
}

int32_t C_parts_regparts_callback(int32_t kind, int32_t value2, int32_t, int32_t, int32_t, int32_t, int32_t flags) {
  if (kind != 0) return 0;
  // The library drawing exists. One the file utilities must bring in first is filed
  // over when they have; any other after the notice, when the duplicate-save check
  // lets this filing replace it. Otherwise the drawing there is kept.
  const Target& t = g_target;
  if ((flags & 0x02) != 0) {
    char out[256] = {};
    return C_flut_call_cb(2, t.volume, t.group, t.user, t.id, 0, out) == 0 ? 2 : 1;
  }
  if ((flags & 0x08) != 0)
    C_parts_dspdlg(dlg7(3101));
  else if ((flags & 0x10) != 0)
    C_parts_dspdlg(dlg7(3102));
  return C_flut_dupsave(value2, t.volume, t.group, t.user, t.id) == 0 ? 2 : 1;
}

int32_t C_parts_regparts_proc(int32_t model, int32_t volume, const PartsLibrary* library, int32_t mode,
                              int32_t selected, const char* dwgid, uint32_t* message, int32_t* count) {
  Step s;
  s.model = model;
  s.volume = volume;
  s.library = library;
  int32_t rc = s.run(21, dwgid, mode);
  *count += s.count;
  if (rc == 0) return 0;
  if (rc == 5001) {
    auto mode_of = [&mode](int32_t item) {
      if (item == 1 || item == 2) mode = item;
    };
    DLM_menu_enabled(1, -1, 4, -2);
    mode_of(DLM_menu_query(4));
    clash_report(s);
    C_parts_dspmsg(msg7(78));
    show_kept(msg7(88), message);
    for (;;) {
      const int32_t kind = wait(0x8, message);
      if (kind == KQ_ATTN_MENU) {
        int32_t field = 0, item = 0;
        DLM_attn_mnuslt(&field, &item);
        if (field == 4) {
          mode_of(item);
          continue;
        }
      }
      if (kind == KQ_ATTN_YES) break;
      if (kind == KQ_ATTN_MENU || kind == KQ_ATTN_FKEY) {
        show_kept(msg7(91), message);
        s.run(92, dwgid);
        return kind;
      }
    }
    rc = s.run(22, dwgid, mode);
    if (rc == 0) {
      *count += s.count;
      return 0;
    }
    pass_failure(rc, msg7(90), message);
    s.run(92, dwgid);
    return rc == 212 || rc == 100 ? 6 : rc;
  }
  pass_failure(rc, msg7(91), message);
  if (selected != 0) C_parts_clrtmppa();
  s.run(92, dwgid);
  return rc == 212 || rc == 100 ? 6 : rc;
}

int32_t C_parts_regparts(int32_t selected, uint32_t* message) {
  unsigned char saved1[4] = {}, saved2[4] = {}, saved3[6] = {};
  char dwgid[21] = {};
  C_parts_paglval(31, 1, saved1);
  C_parts_paglval(31, 2, saved2);
  C_parts_paglval(31, 3, saved3);
  C_parts_paglval(31, 4, dwgid);
  dwgid[20] = '\0';
  auto restore = [&](int32_t result) {
    C_parts_paglval(21, 1, saved1);
    C_parts_paglval(21, 2, saved2);
    C_parts_paglval(21, 3, saved3);
    return result;
  };
  int32_t volume = 0;
  std::memcpy(&volume, PARTSLIB.b + kPartsLibVolume, 4);
  const unsigned char vol_byte = static_cast<unsigned char>(volume & 0xFF);
  C_parts_paglval(21, 1, const_cast<unsigned char*>(&vol_byte));
  int32_t confirmed = 0;
  int32_t model = 0;
  if (selected != 0) {
    const int32_t r = C_parts_regparts_chksbtmp(message, &confirmed);
    if (r != 0) return restore(r);
  } else {
    model = MD.current;
  }
  PartsLibrary library{};
  Step s;
  s.model = model;
  s.volume = volume;
  s.library = &library;
  std::memcpy(&library, PARTSLIB.b + kPartsLibRecord1, sizeof library);
  if (s.run(11, dwgid) != 0) {
    clash_report(s);
    show_kept(msg7(89), message);
    return restore(kClash);
  }
  const int32_t listed = g_hooks.libraries != nullptr ? g_hooks.libraries() : C_parts_dsplibs(1);
  switch (listed) {
    case 0: break;
    case 5:
    case 6: return restore(listed);
    case 205: C_parts_dspmsg(msg25(506)); return restore(listed);
    case 2100: C_parts_dspmsg(msg25(80)); return restore(listed);
    case 3001: return restore(0);
    case 3003: C_parts_dspmsg(msg7(30)); return restore(listed);
    default: return restore(C_parts_dsperror(1));
  }
  std::memcpy(&library, PARTSLIB.b + kPartsLibRecord1, sizeof library);
  char group[5], user[7];
  std::memset(group, ' ', 4);
  std::memset(user, ' ', 6);
  std::memcpy(group, library.group, strnlen(library.group, 4));
  std::memcpy(user, library.user, strnlen(library.user, 6));
  group[4] = user[6] = '\0';
  C_parts_paglval(21, 2, group);
  C_parts_paglval(21, 3, user);
  char name[9] = {};
  std::memcpy(name, library.name, 8);
  show_text(msg7(21), name);
  DLM_msg_mmdisp();
  if (s.run(15, dwgid) != 0) {
    clash_report(s);
    show_kept(msg7(354), message);
    return restore(kLibClash);
  }
  if (s.run(12, dwgid) != 0 || s.run(13, dwgid) != 0) {
    clash_report(s);
    show_kept(msg7(89), message);
    return restore(kClash);
  }
  if (s.run(14, dwgid) != 0) {
    clash_report(s);
    C_parts_dspmsg(msg7(78));
    show_kept(msg7(87), message);
    const int32_t kind = wait(0x8, message);
    if (kind != KQ_ATTN_YES) return restore(kind);
  }
  int32_t count = 0;
  const int32_t pr = C_parts_regparts_proc(model, volume, &library, 1, selected, dwgid, message, &count);
  if (pr != 0) return restore(pr);
  if (s.run(23, dwgid) != 0) {
    s.run(92, dwgid);
    show_kept(msg7(91), message);
    C_parts_dspmsg(msg25(454));
    s.run(81, dwgid);
    return restore(kDeleteFailed);
  }
  if (count == 0 && confirmed == 0) {
    const int32_t r = C_parts_regparts_cnterr(message);
    if (r != 0) {
      s.run(92, dwgid);
      show_kept(msg7(91), message);
      s.run(81, dwgid);
      return restore(r);
    }
  }
  DLM_msg_clrlin(2);
  DLM_msg_clrlin(3);
  show_text(msg7(21), name);
  show_count(msg7(23), count);
  DLM_msg_mmdisp();
  if (selected != 0) C_group_sbclrtmp();
  char before[21];
  std::memcpy(before, dwgid, 21);
  int32_t status = C_parts_regparts_dwgkeyin(message, volume, group, user, dwgid);
  if (status == 0) {
    int32_t raw = 0;
    auto filer = g_hooks.file != nullptr ? g_hooks.file : default_filer;
    const TargetScope target(volume, group, user, dwgid);
    status = filer(volume, group, user, dwgid, C_parts_regparts_callback, &raw);
  }
  char text[81] = {};
  drawing_text(dwgid, text);
  show_text(msg7(14), text);
  DLM_msg_mmdisp();
  char pair[41] = {};
  std::memcpy(pair, before, 20);
  std::memcpy(pair + 20, dwgid, 20);
  s.run(24, pair);
  if (status != 0) {
    s.run(92, pair);
    show_kept(msg7(91), message);
  } else {
    // The commit of steps 51 (filed under another id), 41, 73, 75, 64, 72, 66, 67 and
    // 91, finished now or kept for later by the staged filing, never given up.
    const int32_t failed = kq_parts_filepa_commit(volume, &library, pair);
    if (failed != 0) {
      show_kept(msg7(91), message);
      status = failed;
    } else {
      show_kept(msg7(342), message);
      show_text(msg7(13), text);
      show_count(msg7(23), count);
    }
  }
  s.run(81, dwgid);
  return restore(status);
}

}  // namespace kq::parts::cmd
