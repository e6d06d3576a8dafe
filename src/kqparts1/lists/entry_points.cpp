// KQPARTS1: the window entry points.
//
//   C_parts_dsptree, C_parts_unitree, C_parts_unidescd, C_parts_dspbom, C_parts_dspform,
//   C_parts_dsphdsty, C_parts_dspfile, C_parts_dsplibs, C_parts_dspdwid,
//   C_parts_dspviewl (exported); C_parts_treemdl, C_parts_treeapl, C_parts_treeglb,
//   C_parts_dspdesc, C_parts_dspdescd, C_parts_dspdraw, C_parts_dspsrch
//
// Each entry point fills a zero request, runs its window through C_parts_winadmin and
// copies the choice back. What an entry point sets up it gives back on every path:
// chain 0 is cleared after the model tree, the other drawing's work file is closed and
// removed after its tree, and the titles, attention words, hook and window-record
// switch are restored after the tree and description windows.
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_lists.h"
#include "kq/kqparts_nav.h"
#include "kq/kqparts_struct.h"
#include "kq/kqut.h"
#include "kq/kqut_cells.h"
#include "kq/kqvmi.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/parts_libraries.h"
#include "platform/os/sys.h"
#include "src/kqparts1/lists/entry_points.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/pop/pop_window.h"

using namespace kq::parts;

namespace {

// The hook of the running tree or description window. SavedWindowSettings swaps it in and puts the
// former one back, so a window opened inside another leaves the outer one's hook as it was.
PartsAttentionHook g_hook = nullptr;

// The argument is a byte offset into PARTSCOM, not a word index: com_word(84) reads bytes 84 to
// 87. Copying the bytes keeps the read independent of the block's alignment and declared type.
int32_t com_word(std::size_t byte) {
  int32_t v = 0;
  std::memcpy(&v, PARTSCOM.b + byte, 4);
  return v;
}

int32_t run(int32_t kind, int32_t p1, int32_t p2, int32_t p3, PARTS_POP_REQUEST* req) {
  return C_parts_winadmin(kind, 0, p1, p2, p3, req);
}

// The mode is added to the window kind, so mode 8 runs as 0x10008. The tree modes share the
// settings at bytes 84, 88 and 92.
int32_t run_tree(int32_t mode, PARTS_POP_REQUEST* req) {
  return run(0x10000 + mode, com_word(84), com_word(88), com_word(92), req);
}

bool os_file_mode() { return C_flut_cfgsys() != 0 && PARTSCOM.w[0] != 0; }

// A chain-0 record's part element, when it places a valid part.
bool valid_record(int32_t model, const PartsAreaRecord& r, int32_t element[2]) {
  // A chain record holds the position of a header, so the part element has to be looked up through
  // it first. The element is written even when the result is false; callers may use it only after
  // true.
  const int32_t header[2] = {model, r.pos};
  element[0] = model;
  element[1] = C_meqry_getpaptr(header);
  int32_t kind = 0;
  // The kind is asked for only when the lookup gave a position, since 0 means that there is no
  // part element.
  return element[1] != 0 && C_parts_ckpakind(element, &kind) == kOk;
}

// The global value n as read (a zero-filled buffer of its width and one more byte).
void global(int32_t n, void* buffer) { C_parts_paglval(31, n, buffer); }
// C_parts_paglval takes one buffer argument for both directions (31 reads, 21 writes), hence the
// cast for a write.
void set_global(int32_t n, const void* buffer) { C_parts_paglval(21, n, const_cast<void*>(buffer)); }

// The saved settings of the tree and description windows, put back by the destructor.
class SavedWindowSettings {
 public:
  // The hook and words 5 and 6 are saved in the initializer list, that is, before the body below
  // replaces them.
  SavedWindowSettings(std::size_t title_at, const char* title, int32_t mask, PartsAttentionHook hook)
      : title_at_(title_at), hook_(g_hook), w5_(PARTSC3.w[5]), w6_(PARTSC3.w[6]) {
    // The title is saved even when no new one is given, so that the destructor can copy it back
    // without a condition.
    std::memcpy(title_, PARTSCOM.b + title_at, sizeof title_);
    if (title != nullptr) {
      // The whole field is cleared first, so a short title leaves no tail of the former one. A
      // title of 24 bytes or more fills the field and has no closing zero.
      std::memset(PARTSCOM.b + title_at, 0, sizeof title_);
      std::memcpy(PARTSCOM.b + title_at, title, strnlen(title, sizeof title_));
    }
    PARTSC3.w[5] = mask;
    // The hook itself is kept beside the block; word 6 only says whether one is set.
    g_hook = mask == 0x240000 ? nullptr : hook;
    // This follows g_hook and not the argument: with mask 0x240000 the word is 0 even when the
    // caller passed a hook.
    PARTSC3.w[6] = g_hook != nullptr ? 1 : 0;
  }
  // Runs on whichever return the entry point takes. Nested objects are destroyed in reverse order,
  // so each puts back what it found.
  ~SavedWindowSettings() {
    std::memcpy(PARTSCOM.b + title_at_, title_, sizeof title_);
    PARTSC3.w[5] = w5_;
    PARTSC3.w[6] = w6_;
    g_hook = hook_;
  }
  // A copy would write the same saved settings back a second time, possibly over those of a later
  // window.
  SavedWindowSettings(const SavedWindowSettings&) = delete;
  SavedWindowSettings& operator=(const SavedWindowSettings&) = delete;

 private:
  // Kept because the two windows have their titles at different places: 96 for the tree and 140
  // for the description.
  std::size_t title_at_;
  unsigned char title_[24];
  PartsAttentionHook hook_;
  int32_t w5_, w6_;
};

}  // namespace

PartsAttentionHook kq_parts_attention_hook() { return g_hook; }

// Builds chain 0 from the start's model, counts its valid parts, runs the tree and walks the chain
// again to turn the chosen line into an element. The caller's element and id stay untouched when
// nothing can be shown or the window ends with a result other than kOk or kWindowSpecial.
int32_t C_parts_treemdl(int32_t mode, const int32_t* start, int32_t* element, PartsPartId* id) {
  if (start == nullptr || element == nullptr || id == nullptr) return kBadLayerArgument;
  PARTS_POP_REQUEST req{};
  // Word 35 is the number of lines and word 34 the deepest level. Both start at 0, so an early
  // return leaves no figures from an earlier tree.
  PARTSC3.w[34] = PARTSC3.w[35] = 0;
  if (mode == 1) C_parts_gtactpa(&req.w[1]);
  // Every mode's tree lists the start's model unless a part is being edited.
  if (C_parts_ckpartmd(1, MD.active) == 0) req.w[1] = start[0];
  if (int32_t r = C_parts_gtnestpa(4, 0, start, com_word(24))) return r;
  const PartsAreaRecord* head = kq_parts_rec(C_parts_gethead(0));
  if (head == nullptr || head->pos == 0) return kNothingToShow;
  C_parts_chgorder(0);
  kq_parts_lists_forget();  // a new chain: no page of an earlier one is reused
  // An upper bound on the steps, so that a chain linked back to itself cannot hold the loop for
  // ever.
  int32_t guard = 1 << 30;
  for (int32_t h = C_parts_gethead(0); h != 0 && guard-- > 0;) {
    const PartsAreaRecord* r = kq_parts_rec(h);
    if (r == nullptr || r->pos == 0) break;
    int32_t e[2];
    // Invalid records take no line. A valid record of level 1, an invalid one of level 3 and a
    // valid one of level 2 give two lines and a deepest level of 2.
    if (valid_record(start[0], *r, e)) {
      ++PARTSC3.w[35];
      PARTSC3.w[34] = std::max(PARTSC3.w[34], r->level);
    }
    h = r->next;
  }
  // A chain may hold records and still no valid part. It is cleared here because this return skips
  // the clearing at the end.
  if (PARTSC3.w[35] == 0) {
    C_parts_clrarea(1);
    return kNothingToShow;
  }
  PARTSC3.w[34] = std::clamp<int32_t>(PARTSC3.w[34], 0, 100);
  int32_t result = run_tree(mode, &req);
  if (result == kOk) {
    // Cleared before the search, so a line number below 1 or past the last valid record gives
    // element 0, 0 and an empty id.
    element[0] = element[1] = 0;
    std::memset(id, 0, sizeof *id);
    // Line n is the n-th valid record, as the tree provider numbers its lines.
    int32_t n = req.w[3];
    guard = 1 << 30;
    for (int32_t h = C_parts_gethead(0); n >= 1 && h != 0 && guard-- > 0;) {
      const PartsAreaRecord* r = kq_parts_rec(h);
      if (r == nullptr || r->pos == 0) break;
      int32_t e[2];
      if (valid_record(start[0], *r, e) && --n == 0) {
        element[0] = e[0];
        element[1] = e[1];
        std::memcpy(id, req.b + 16, sizeof *id);
      }
      h = r->next;
    }
  } else if (result == kWindowSpecial) {
    // Here the window hands back the element itself in words 1 and 2, so no line is looked up and
    // the id is read from the element. The caller sees an ordinary kOk.
    result = kOk;
    element[0] = req.w[1];
    element[1] = req.w[2];
    C_parts_gtpartid(3, element, id);
  }
  // The chain may go only now, because the search above still reads its records. The saved page
  // was made from that chain and is forgotten with it.
  C_parts_clrarea(1);
  kq_parts_lists_forget();
  return result;
}

// Has the other drawing's parts written to a work file and runs the tree over it; PARTSC3 word 33
// holds the file's handle for as long as the tree runs. Element and id are optional and are set
// only when a line was chosen.
int32_t C_parts_treeapl(int32_t mode, int32_t* element, PartsPartId* id) {
  PARTS_POP_REQUEST req{};
  PARTSC3.w[34] = PARTSC3.w[35] = 0;
  C_parts_stwinrec(0);
  const bool os = os_file_mode();
  unsigned char volume[4] = {};
  char a[256] = {}, b[256] = {};
  char group[5] = {};
  // In this mode the drawing is named by values 17 to 19 and the group stays empty; otherwise
  // values 1 to 4 name it.
  if (os) {
    global(17, volume);
    global(18, a);
    global(19, b);
  } else {
    global(1, volume);
    global(2, group);
    global(3, a);
    global(4, b);
  }
  char info[35] = {}, path[70] = {};
  if (int32_t r = C_parts_dwghtvol(PARTSCOM.w[0] != 0 ? 0x10003 : 0x10001, volume[0], info, path)) return r;
  // Another drawing's parts are read only with the right to read its drawings.
  if (C_parts_ckdwgprv(0, volume[0], 0, 0) != kOk) return kPrivilege;
  char name[260] = {};
  int32_t count = 0;
  const int32_t r = C_parts_aplgtdat(0, info, group, a, b, &PARTSC3.w[33], name, &count);
  if (r != 0) {
    // No handle may stay in the shared block after a failure. kCall261 is passed on as it is;
    // other failures become kNothingFromDrawing.
    PARTSC3.w[33] = 0;
    return r == kCall261 ? kCall261 : kNothingFromDrawing;
  }
  PARTSC3.w[35] = count;
  // This stays the result when the file was written but holds no parts; the file is still closed
  // and removed below.
  int32_t result = kNothingFromDrawing;
  if (count > 0) {
    // The levels are not measured here. 100 is the same ceiling that C_parts_treemdl clamps to.
    PARTSC3.w[34] = 100;
    result = run_tree(mode, &req);
    if (result == kOk && req.w[3] >= 1) {
      if (element != nullptr) element[0] = req.w[1], element[1] = req.w[2];
      if (id != nullptr) std::memcpy(id, req.b + 16, sizeof *id);
    }
  }
  // Closed before it is deleted, and reached after a cancelled window as well as after a choice.
  SYS_file_close(PARTSC3.w[33]);
  SYS_file_delete(name, 0);
  PARTSC3.w[33] = 0;
  return result;
}

// Counts the parts of the library in record 1 of PARTSLIB and shows them as a tree. There is no
// element to hand back, just the part id.
int32_t C_parts_treeglb(int32_t mode, PartsPartId* id) {
  PARTS_POP_REQUEST req{};
  PARTSC3.w[34] = PARTSC3.w[35] = 0;
  const int32_t volume = PARTSLIB.b[kPartsLibVolume];
  char info[35] = {}, path[70] = {};
  if (int32_t r = C_parts_dwghtvol(0x10001, volume, info, path)) return r;
  if (C_parts_ckdwgprv(0, volume, 0, 0) != kOk) return kPrivilege;
  const auto* lib = reinterpret_cast<const PartsLibrary*>(PARTSLIB.b + kPartsLibRecord1);
  int32_t n = 0;
  const int32_t r = C_par_gqrypcnt(info, lib->name, "", lib->group, lib->user, &n);
  // An unreachable library keeps its own result, so the caller can tell it from one that is empty
  // or could not be counted.
  if (r == KQ_PAR_UNREACHABLE) return kCall2100;
  if (r != 0 || n < 1) return kNothingFromLibrary;
  // The library's parts form a flat list: n lines, all on level 1.
  PARTSC3.w[35] = n;
  PARTSC3.w[34] = 1;
  kq_parts_lists_forget();
  const int32_t result = run_tree(mode, &req);
  if (result == kOk && req.w[3] >= 1) {
    if (id != nullptr) std::memcpy(id, req.b + 16, sizeof *id);
    // The choice also replaces global value 4, which C_parts_dspdwid reads as its starting drawing
    // id.
    set_global(4, req.b + 44);
  }
  return result;
}

// Sends the mode to the tree of the model (1, 8, 16, 32), of another drawing (2) or of the library
// (4), and turns the empty results of the last two into kNothingToShow. Another mode shows
// nothing, leaves the outputs alone and returns kOk.
KQ_EXPORT int32_t C_parts_dsptree(int32_t mode, const int32_t* start, int32_t* element, PartsPartId* id) {
  switch (mode) {
    case 1: case 8: case 16: case 32: return C_parts_treemdl(mode, start, element, id);
    case 2: {
      const int32_t r = C_parts_treeapl(mode, element, id);
      return r == kNothingFromDrawing ? kNothingToShow : r;
    }
    case 4: {
      const int32_t r = C_parts_treeglb(mode, id);
      return r == kNothingFromLibrary ? kNothingToShow : r;
    }
    default: return kOk;
  }
}

KQ_EXPORT int32_t C_parts_unitree(const char* title, int32_t mask, PartsAttentionHook hook, int32_t* element) {
  if (element == nullptr) return kBadLayerArgument;
  // A named object, so that the settings last until the function returns and not just to the end
  // of this statement.
  SavedWindowSettings saved(96, title, mask, hook);
  int32_t view[2] = {0, 0}, part[2] = {0, 0};
  C_parts_getvdp(view, part);
  // Cleared first, so a cancelled tree gives the caller 0, 0.
  element[0] = element[1] = 0;
  PartsPartId id{};
  return C_parts_dsptree(1, view, element, &id);
}

int32_t C_parts_dspdesc(const int32_t* element) {
  PARTS_POP_REQUEST req{};
  // Without an element words 1 and 2 stay 0 from the zero request.
  if (element != nullptr) req.w[1] = element[0], req.w[2] = element[1];
  return run(0x80001, com_word(128), 0, 0, &req);
}

int32_t C_parts_dspdescd(const int32_t* element) {
  PARTS_POP_REQUEST req{};
  if (element != nullptr) req.w[1] = element[0], req.w[2] = element[1];
  C_parts_stwinrec(1);
  // The result is held so that the window-record switch can be turned off again before returning,
  // whatever the window answered.
  const int32_t r = run(0x80004, com_word(128), 0, 0, &req);
  C_parts_stwinrec(0);
  return r;
}

KQ_EXPORT int32_t C_parts_unidescd(const char* title, const int32_t* element, int32_t mask,
                                   PartsAttentionHook hook) {
  SavedWindowSettings saved(140, title, mask, hook);
  return C_parts_dspdescd(element);
}

// Shows the library list and copies the chosen library's record into PARTSLIB: record 1 for mode
// 1, record 2 for mode 4. Another mode does nothing and returns kOk.
KQ_EXPORT int32_t C_parts_dsplibs(int32_t mode) {
  if (mode != 1 && mode != 4) return kOk;
  PARTS_POP_REQUEST req{};
  // The second setting is raised to at least 52: a stored 40 becomes 52, while 60 is kept.
  const int32_t result = run(0x100000 + mode, PARTSLIB.w[3], std::max(PARTSLIB.w[4], 52), PARTSLIB.w[5], &req);
  if (result != kOk) return result;
  unsigned char record[784];
  int32_t count = 0;
  // Word 3 is the library's registration number, already mapped back from the displayed line.
  // Passing it as first and last reads that one record, which is why 784 bytes are enough.
  const int32_t r = C_parts_gtlibdt(req.w[3], req.w[3], &count, record);
  if (r != 0) return r;
  if (count >= 1) std::memcpy(PARTSLIB.b + (mode == 1 ? kPartsLibRecord1 : kPartsLibRecord2), record, 784);
  return kOk;
}

// Reads both sets of drawing values, lets the user choose in the set that the mode selects and
// writes both back. The set not in use returns to the globals as it was read.
KQ_EXPORT int32_t C_parts_dspdwid() {
  const bool os = os_file_mode();
  unsigned char volume[4] = {}, os_volume[4] = {};
  char group[5] = {}, user[7] = {}, id[21] = {}, os_path[256] = {}, os_name[25] = {};
  global(1, volume);
  global(2, group);
  global(3, user);
  global(4, id);
  global(17, os_volume);
  global(18, os_path);
  global(19, os_name);
  int32_t r = 0, chosen_volume = 0;
  if (!os) {
    if ((r = C_parts_ckdwgvol(0x10001, volume[0])) != kOk) return r;
    if ((r = C_parts_ckdwgprv(0, volume[0], 0, 0)) != kOk) return r;
    chosen_volume = volume[0];
    r = C_flut_mkqdmdl(6, &chosen_volume, group, user, id);
    // The selection works on a full integer, but the global value is one byte, so the answer is
    // narrowed back into its buffer.
    volume[0] = static_cast<unsigned char>(chosen_volume);
  } else {
    if ((r = C_parts_ckdwgvol(0x10003, os_volume[0])) != kOk) return r;
    if ((r = C_parts_ckdwgprv(0, os_volume[0], 0, 0)) != kOk) return r;
    chosen_volume = os_volume[0];
    char empty[1] = {0};
    r = C_flut_mkqdmdl(6, &chosen_volume, empty, os_path, os_name);
    os_volume[0] = static_cast<unsigned char>(chosen_volume);
  }
  // 1 is a choice and 0 a cancel. Both store the volume, group, user and path, so the place the
  // user moved to is remembered; the drawing id and name are stored only after a choice.
  if (r == 1 || r == 0) {
    set_global(1, volume);
    set_global(2, group);
    set_global(3, user);
    set_global(17, os_volume);
    set_global(18, os_path);
    if (r == 0) return kWindowCancelled;
    set_global(4, id);
    set_global(19, os_name);
    return kOk;
  }
  return r == kSystem ? kSystem : kWindowFailed;
}

// Kind 0 opens no window and only passes the element's model to C_mltmi_miattr. Other kinds run
// the drawing window with the element, the drawing's name and the part id in the request; element
// and model are replaced only on kOk.
int32_t C_parts_dspdraw(int32_t kind, int32_t volume, const char* group, const char* user, const char* id,
                        PartsPartId part_id, int32_t previewed, int32_t* element, int32_t* model) {
  if (element == nullptr) return kBadLayerArgument;
  if (kind == 0) {
    C_mltmi_miattr(element[0], 3, 0);
    return kOk;
  }
  // Starts at 1 so that only an explicit 0 from the check lets the queries below touch the
  // element.
  int32_t st = 1;
  C_mgqry_ptrchk(element, &st);
  const int32_t sgt = st == 0 ? C_mgqry_getsgt(element) : 0;
  const bool parametric = st == 0 && C_mgqry_getgt(element) == kPartElementType &&
                          (sgt == kLocalParametric || sgt == kGlobalParametric) && C_mgqry_gethlw(element) == 0 &&
                          C_meqry_getnbxb(element) == 0 && C_mgrpl_elmsho(element) != 0;
  PARTS_POP_REQUEST req{};
  req.w[1] = element[0];
  req.w[2] = element[1];
  // The fields lie end to end: group at 18 (4 bytes), user at 22 (6), id at 28 (40), number at 68
  // (16) and sub at 84 (4). Word 22 begins at byte 88, right behind them. A field filled to its
  // width has no closing zero.
  req.b[16] = static_cast<unsigned char>(volume);
  if (group != nullptr) std::memcpy(req.b + 18, group, strnlen(group, 4));
  if (user != nullptr) std::memcpy(req.b + 22, user, strnlen(user, 6));
  if (id != nullptr) std::memcpy(req.b + 28, id, strnlen(id, 40));
  std::memcpy(req.b + 68, part_id.number, 16);
  std::memcpy(req.b + 84, part_id.sub, 4);
  req.w[22] = previewed;
  req.w[23] = model != nullptr ? *model : 0;
  const int32_t result = run(kind + (parametric ? 0x800000 : 0x40000), com_word(216), com_word(220), com_word(224),
                             &req);
  if (result == kOk) {
    element[0] = req.w[1];
    element[1] = req.w[2];
    if (model != nullptr) *model = req.w[3];
  }
  return result;
}

int32_t C_parts_dspsrch(int32_t mode, int32_t* element, PartsPartId* out) {
  PARTS_POP_REQUEST req{};
  // 21 blanks cover bytes 16 to 36: the number (16), the separator at 32 and the sub (4).
  std::memset(req.b + 16, ' ', 21);
  constexpr uint32_t kPrompt = 0x11c00015;
  if (mode != 4) {
    PartsOneText insert{};
    char text[81] = {};
    C_parts_gtdspmsg(9, text);
    // The length is kept from 1 to 80, so an empty message text still gives an insert of one byte.
    insert.length = std::clamp<int32_t>(static_cast<int32_t>(strnlen(text, 80)), 1, 80);
    std::memcpy(insert.text, text, static_cast<std::size_t>(insert.length));
    C_parts_dspmsga(kPrompt, insert);
  }
  const bool with_element = element != nullptr && mode == 1;
  if (with_element) {
    req.w[1] = element[0];
    req.w[2] = element[1];
    PartsPartId id{};
    // If the id cannot be read the search field stays blank, and the window opens all the same.
    if (C_parts_gtpartid(3, element, &id) == kOk) {
      std::memcpy(req.b + 16, id.number, 16);
      req.b[32] = PARTSCOM.b[kPartsComSeparator];
      std::memcpy(req.b + 33, id.sub, 4);
    }
    if (C_parts_chkshopa(element)) C_parts_brtparts(2, element);
  }
  const int32_t result = run(0x200000 + mode, com_word(172), 0, 0, &req);
  // In these modes the element is copied back whatever the result was, so the result has to be
  // tested before the element is used.
  if (mode == 1 || mode == 8 || mode == 16 || mode == 32) {
    if (element != nullptr) {
      element[0] = req.w[1];
      element[1] = req.w[2];
      if (req.w[1] != 0 && C_parts_chkshopa(element)) C_parts_brtparts(1, element);
    }
    C_parts_clrmsg(kPrompt);
  } else if (mode == 2) {
    if (element != nullptr) element[0] = req.w[1], element[1] = req.w[2];
    if (out != nullptr) std::memcpy(out, req.b + 16, sizeof *out);
    C_parts_clrmsg(kPrompt);
  } else if (mode == 4) {
    if (out != nullptr) std::memcpy(out, req.b + 16, sizeof *out);
  }
  return result;
}

KQ_EXPORT int32_t C_parts_dspviewl(int32_t* view) {
  int32_t n = 0;
  if (C_cel_gtavcnt(&n) != 0 || n < 1) {
    PARTSC3.w[35] = 0;
    if (view != nullptr) view[0] = view[1] = 0;
    return kNothingToShow;
  }
  PARTSC3.w[35] = n;
  PARTS_POP_REQUEST req{};
  const int32_t result = run(0x400000, com_word(260), com_word(264), com_word(268), &req);
  if (view != nullptr) {
    if (result == kOk) {
      // Only the second word is replaced by the choice; view[0] keeps the value the caller gave
      // it.
      view[1] = req.w[2];
      char name[2] = {' ', ' '};
      // The name is cut at two characters and padded with a blank: "A" is stored as "A ".
      for (int i = 0; i < 2 && req.b[16 + i] != 0; ++i) name[i] = static_cast<char>(req.b[16 + i]);
      set_global(6, name);
    } else {
      view[0] = view[1] = 0;
    }
  }
  return result;
}

KQ_EXPORT int32_t C_parts_dspbom(int32_t* value) {
  PARTS_POP_REQUEST req{};
  int32_t p[3];
  std::memcpy(p, TABLE.b + 448, sizeof p);
  const int32_t result = run(0x2000001, p[0], p[1], p[2], &req);
  if (result == kOk && value != nullptr) *value = req.w[3];
  return result;
}

KQ_EXPORT int32_t C_parts_dspform(int32_t flag, int32_t value) {
  PARTS_POP_REQUEST req{};
  // Any flag other than 0 reaches the window as 1.
  req.w[0] = flag != 0 ? 1 : 0;
  req.w[3] = value;
  int32_t p[3];
  std::memcpy(p, TABLE.b + 492, sizeof p);
  return run(0x2000002, p[0], p[1], p[2], &req);
}

KQ_EXPORT int32_t C_parts_dsphdsty() {
  PARTS_POP_REQUEST req{};
  int32_t p[3];
  std::memcpy(p, HIDDEN.b + 20, sizeof p);
  return run(0x4000001, p[0], p[1], p[2], &req);
}

// The caller's buffer must hold 260 bytes, since up to 259 characters and a closing zero are
// written back.
KQ_EXPORT int32_t C_parts_dspfile(char* path) {
  if (path == nullptr) return kWindowFailed;
  constexpr std::size_t kMax = 259;
  // The selection works on a copy, so a cancelled or refused one leaves the caller's path
  // unchanged.
  char copy[260] = {}, second[260] = {};
  std::memcpy(copy, path, strnlen(path, kMax));
  const int32_t r = C_flut_selfile(0, 1, copy, second);
  switch (r) {
    case 0: {
      const std::size_t n = strnlen(copy, kMax);
      std::memcpy(path, copy, n);
      path[n] = '\0';
      return kOk;
    }
    case 1: case 3: return kWindowCancelled;
    case 2: return kSelectionRefused;
    default: return kWindowFailed;
  }
}
