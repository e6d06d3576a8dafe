// The parts commands: naming the source drawing of an import.
//
//   C_parts_keyvgud    the drawing-manager key-in vol:grp,usr/name into its fields
//   C_parts_keyhpf     the OS-file key-in "path" file into drive, volume, path, file
//   C_parts_dwgynkey   one answer to the source-drawing prompt (key-in or YES)
//   C_parts_mndwgid    the drawing-id step: the prompt loop around it
//
// The answer works on a copy of the seven source values (1-4, 17-19) and writes it
// back only after a key-in that passed every check; the volume, group and user (and
// the OS volume and path) are written at once when a wildcard name opens the list.
// Every refusal of a typed answer shows its message, keeps it, and puts the typed
// text back into the key-in line.
#include <cstring>
#include <string_view>

#include "kq/blocks.h"
#include "kq/kqidm.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_windows.h"
#include "kq/sjis.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dm/drawing_calls.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/keyin_checks.h"
#include "src/kqparts1/commands/commands.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

using namespace kq::parts;
using namespace kq::parts::cmd;

namespace {

constexpr int32_t kNoDrawing = 2061;     // the answer named no drawing: ask again
constexpr int32_t kEmptyKeyIn = 2012;    // no text, or a double quote left open
constexpr int32_t kShortLength = 2011;   // a length below 1
constexpr int32_t kDrawingIdMax = 20;    // characters of a drawing id
constexpr std::size_t kKeyInMax = 80;    // characters of a typed source drawing

constexpr uint32_t kUnusableKeyIn = line7(31);
constexpr uint32_t kBadName = line7(322);
constexpr uint32_t kBadOsName = line7(384);
constexpr uint32_t kBadVolume = line25(421);

// The source values an answer works on.
struct Source {
  unsigned char volume = 0;
  char group[5] = {};
  char user[7] = {};
  char id[kDrawingIdMax + 1] = {};
  unsigned char os_volume = 0;
  char path[256] = {};
  char file[25] = {};
};

Source read_source() {
  Source s;
  C_parts_paglval(31, 1, &s.volume);
  C_parts_paglval(31, 2, s.group);
  C_parts_paglval(31, 3, s.user);
  C_parts_paglval(31, 4, s.id);
  C_parts_paglval(31, 17, &s.os_volume);
  C_parts_paglval(31, 18, s.path);
  C_parts_paglval(31, 19, s.file);
  return s;
}

// Values 2-4 and 18-19 are fixed-width fields: written from zero-filled copies.
void write_text(int32_t n, const char* text, std::size_t width) {
  char field[256] = {};
  std::memcpy(field, text, strnlen(text, width));
  C_parts_paglval(21, n, field);
}

void write_volume_group_user(const Source& s) {
  C_parts_paglval(21, 1, const_cast<unsigned char*>(&s.volume));
  write_text(2, s.group, 4);
  write_text(3, s.user, 6);
  C_parts_paglval(21, 17, const_cast<unsigned char*>(&s.os_volume));
  write_text(18, s.path, 255);
}

void write_source(const Source& s) {
  write_volume_group_user(s);
  write_text(4, s.id, kDrawingIdMax);
  write_text(19, s.file, 24);
}

int32_t file_mode() { return source_file_mode(); }

// Upper-cases single-byte letters; a double-byte character is stepped over whole.
void upper(char* text) {
  auto* p = reinterpret_cast<unsigned char*>(text);
  const std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n;) {
    const std::size_t len = kq_sjis_char_len(p + i, n - i);
    if (len == 1 && p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<unsigned char>(p[i] - 'a' + 'A');
    i += len;
  }
}

void copy_field(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
}

// A refusal of a typed answer: the text back into the key-in line, the message kept.
int32_t refuse(int32_t status, uint32_t number, int32_t length, const char* text, uint32_t* message) {
  DLM_attn_edttxt(length, text);
  show_kept(number, message);
  return status;
}

// Reads the typed answer (at most 80 characters); false for an unusable key-in, whose
// message is then shown and kept.
bool key_in(int32_t* length, char text[kKeyInMax + 2], uint32_t* message) {
  *length = -1;
  std::memset(text, 0, kKeyInMax + 2);
  DLM_attn_keytext(static_cast<int32_t>(kKeyInMax), length, text);
  if (*length < 0) {
    show_kept(kUnusableKeyIn, message);
    return false;
  }
  *length = static_cast<int32_t>(strnlen(text, kKeyInMax));
  return true;
}

// Whether a typed name is a wildcard pattern of the volume's drawing names; when it is
// the list filter (kind-6 wildcard record) is set from it. 0, else 2046.
int32_t wildckset(int32_t volume, const char* group, int32_t length, const char* name) {
  if (length <= 0) return kWildcardRefused;
  char pattern[256] = {};
  if (C_flut_wildck(length, name, volume, group, pattern) != 0) return kWildcardRefused;
  // The fields start as the all-wildcard drawing id of the volume; the typed pattern,
  // shortened, replaces the fields it gives.
  char all[256] = {}, fields[256] = {};
  C_parts_cvtdwid(7, nullptr, all);
  if (C_parts_cvtdwid(2, all, fields) != 0) std::memset(fields, 0, sizeof fields);
  fields[40] = '\0';
  char shortened[256] = {};
  C_parts_dwgynkey_wildstrip(pattern, shortened);
  if (C_flut_pnfnlex(volume, group, fields, shortened) != 0) return kWildcardRefused;
  char joined[256] = {};
  C_parts_cvtdwid(1, fields, joined);
  C_parts_dwgynkey_wildstrip(joined, pattern);
  return C_flut_drwwld(6, pattern) != 0 ? kWildcardRefused : kOk;
}

int32_t atnkey_normal(Source* s, uint32_t* message, int32_t* given, int32_t* length, char* text) {
  if (!key_in(length, text, message)) return kBadIdText;
  int32_t flags = 0;
  char vol[2] = {}, group[5] = {}, user[7] = {}, name[28] = {};
  const int32_t r = C_parts_keyvgud(*length, text, &flags, vol, group, user, name);
  if (r != kOk) return refuse(r, kBadName, *length, text, message);
  if (flags & 1) {
    upper(vol);
    const int32_t number = IDM_idm_vvtbl_vvfind(vol);
    char information[35] = {}, path[70] = {};
    if (C_parts_dwghtvol(0x10001, number, information, path) != kOk)
      return refuse(kVolume, kBadVolume, *length, text, message);
    s->volume = static_cast<unsigned char>(number);
  }
  if (flags & 2) upper(group);
  else copy_field(group, std::string_view(s->group, strnlen(s->group, 4)));
  if (flags & 4) upper(user);
  else copy_field(user, std::string_view(s->user, strnlen(s->user, 6)));
  if (C_parts_ckdwgprv(0, s->volume, 0, 0) != kOk) return refuse(kPrivilege, line25(424), *length, text, message);
  if (C_parts_ckdwgprv(1, s->volume, 0, 0) != kOk) return refuse(kPrivilege, line7(357), *length, text, message);
  copy_field(s->group, std::string_view(group, strnlen(group, 4)));
  copy_field(s->user, std::string_view(user, strnlen(user, 6)));
  if ((flags & 8) == 0) return kOk;
  upper(name);
  const int32_t n = static_cast<int32_t>(std::strlen(name));
  if (C_parts_gtvarflg(1) == 1 && wildckset(s->volume, s->group, n, name) == kOk) {
    C_parts_msgwild(21, "");
    return kNoDrawing;
  }
  char work[25] = {};
  const int32_t c = C_flut_chkpnfn(n, name, s->volume, s->group, s->id, work);
  if (c != kOk) return refuse(c, kBadName, *length, text, message);
  // A drawing id holds 20 characters: a longer name is refused, never cut to another id.
  if (std::strlen(work) > static_cast<std::size_t>(kDrawingIdMax))
    return refuse(kFieldTooLong, kBadName, *length, text, message);
  copy_field(s->id, work);
  *given = 1;
  return kOk;
}

int32_t atnkey_os_file(Source* s, uint32_t* message, int32_t* given, int32_t* length, char* text) {
  if (!key_in(length, text, message)) return kBadIdText;
  int32_t flags = 0;
  char drive[10] = {}, path[256] = {}, file[25] = {};
  unsigned char volume = 0;
  const int32_t r = C_parts_keyhpf(*length, text, &flags, drive, &volume, path, file);
  if (r != kOk) return refuse(r, r == kSelectionRefused ? kBadOsName : kBadName, *length, text, message);
  if (flags & 1) {
    if (C_parts_ckdwgvol(0x10003, volume) != kOk) return refuse(kVolume, kBadOsName, *length, text, message);
    s->os_volume = volume;
  }
  if (flags & 4) {
    if (C_parts_ckdwgprv(0, s->os_volume, 0, 0) != kOk || C_parts_ckdwgprv(1, s->os_volume, 0, 0) != kOk)
      return refuse(kPrivilege, kBadOsName, *length, text, message);
    copy_field(s->path, std::string_view(path, strnlen(path, 255)));
  }
  if ((flags & 8) == 0) return kOk;
  upper(file);
  const int32_t n = static_cast<int32_t>(std::strlen(file));
  if (C_parts_gtvarflg(1) == 1 && std::strchr(file, '*') != nullptr) {
    C_flut_drwwld_os(6, file);
    C_parts_msgwild(21, "");
    return kNoDrawing;
  }
  char work[25] = {};
  const int32_t c = C_flut_chkpnfn(n, file, s->os_volume, "", file, work);
  if (c != kOk) return refuse(c, kBadName, *length, text, message);
  copy_field(s->file, work);
  *given = 1;
  return kOk;
}

// The list window: the chosen drawing's values are stored by the window.
int32_t atnyn(uint32_t* message) {
  DLM_msg_clrlin(2);
  const int32_t r = C_parts_dspdwid();
  switch (r) {
    case 0: case 4: case 5: case 6: return r;
    case kSystem: return C_parts_dsperror(1);
    case kWindowCancelled: return r;
    default: break;
  }
  uint32_t number = line7(30);
  switch (r) {
    case kWorkFileRead: number = line25(506); break;
    case kVolume: number = kBadVolume; break;
    case kFieldTooLong: case kNothingToShow: number = line25(430); break;
    case kPrivilege: number = line7(357); break;
    case kWildcardRefused: number = line25(474); break;
    case kCall2100: number = line25(80); break;
    default: break;
  }
  show_kept(number, message);
  return r;
}

int32_t chkdwgid(int32_t mode, const Source& s, uint32_t* message) {
  const bool os = mode == 2;
  const int32_t volume = os ? s.os_volume : s.volume;
  if (C_parts_ckdwgvol(os ? 0x10003 : 0x10001, volume) != kOk) {
    show_kept(os ? kBadOsName : kBadVolume, message);
    return kVolume;
  }
  int32_t flags = 0;
  char answer[9] = {};
  const char* group = os ? "" : s.group;
  const char* user = os ? s.path : s.user;
  const char* id = os ? s.file : s.id;
  const int32_t r = C_drm_drmchk(30, volume, group, user, id, &flags, answer);
  if (r != 0) {
    int32_t status = kCall2045;
    uint32_t number = line25(430);
    if (r == 20 || r == 65 || r == 90) status = kCall2039, number = line7(357);
    else if (r == 60) status = kPrivilege, number = line25(80);
    show_kept(number, message);
    return status;
  }
  if (flags & 0x2) {
    C_parts_msgdwg(21, id);
    char buffer[256] = {};
    const int32_t cancelled = C_flut_call_cb(2, volume, group, user, id, 0, buffer);
    C_parts_msgdwg(11, nullptr);
    if (cancelled != 0) return kWindowCancelled;
  }
  return kOk;
}

}  // namespace

void kq::parts::cmd::C_parts_dwgynkey_wildstrip(const char* pattern, char* out) {
  if (out == nullptr) return;
  std::size_t o = 0;
  bool dropping = false;
  if (pattern != nullptr)
    for (const char* p = pattern; *p != '\0' && o < 255; ++p) {
      if (*p == ',') {
        dropping = false;
        out[o++] = ',';
      } else if (!dropping) {
        out[o++] = *p;
        dropping = *p == '*';
      }
    }
  out[o] = '\0';
}

int32_t kq::parts::cmd::C_parts_keyvgud(int32_t length, const char* text, int32_t* field_flags, char volume[2],
                                  char group[5], char user[7], char drawing[28]) {
  if (field_flags == nullptr || volume == nullptr || group == nullptr || user == nullptr || drawing == nullptr)
    return kBadArgument;
  if (*field_flags & ~15) return kBadArgument;
  volume[0] = group[0] = user[0] = drawing[0] = '\0';
  *field_flags = 0;
  if (text == nullptr || text[0] == '\0') return kEmptyKeyIn;
  if (length < 1) return kShortLength;
  const std::string_view s(text, strnlen(text, static_cast<std::size_t>(length)));
  struct Field {
    int32_t bit;
    std::size_t width;
    char* out;
  };
  const Field vol{1, 1, volume}, grp{2, 4, group}, usr{4, 6, user};
  int32_t given = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = start;
    const Field* field = nullptr;
    for (; at < s.size(); ++at) {
      const char c = s[at];
      if (c == ':' && !(given & 1)) field = &vol;
      else if (c == ',' && !(given & 2)) field = &grp;
      else if (c == '/' && !(given & 4)) field = &usr;
      if (field != nullptr) break;
    }
    if (field == nullptr) {
      // The rest, without a delimiter: the field after the last one given.
      field = (given & 4) ? nullptr : (given & 2) ? &usr : (given & 1) ? &grp : nullptr;
      at = s.size();
    } else if (field == &grp && !(given & 1)) {
      field = nullptr;  // a "," before any volume: the whole rest is the drawing name
    }
    if (field != nullptr && at - start <= field->width) {
      copy_field(field->out, s.substr(start, at - start));
      given |= field->bit;
      if (at >= s.size()) break;
      start = at + 1;
      continue;
    }
    // The drawing name: everything from the start to the end; it ends the parse.
    const std::string_view name = s.substr(start);
    if (name.empty() || name.size() > 27) {
      *field_flags = given;
      if (volume[0] == '\0') *field_flags &= ~1;
      if (group[0] == '\0') *field_flags &= ~2;
      if (user[0] == '\0') *field_flags &= ~4;
      return kFieldTooLong;
    }
    copy_field(drawing, name);
    given |= 8;
    break;
  }
  if (volume[0] == '\0') given &= ~1;
  if (group[0] == '\0') given &= ~2;
  if (user[0] == '\0') given &= ~4;
  *field_flags = given;
  return kOk;
}

int32_t kq::parts::cmd::C_parts_keyhpf(int32_t length, const char* text, int32_t* field_flags, char drive[10],
                                 unsigned char* volume, char path[256], char file[25]) {
  if (field_flags == nullptr || drive == nullptr || volume == nullptr || path == nullptr || file == nullptr)
    return kBadArgument;
  if (*field_flags & ~15) return kBadArgument;
  const int32_t wanted = *field_flags == 0 ? 15 : *field_flags;
  *field_flags = 0;
  std::memset(drive, 0, 10);
  *volume = 0;
  std::memset(path, 0, 256);
  std::memset(file, 0, 25);
  if (text == nullptr || text[0] == '\0') return kEmptyKeyIn;
  if (length < 1) return kShortLength;
  const std::string_view s(text, strnlen(text, static_cast<std::size_t>(length)));
  bool quoted = false, has_drive = false;
  std::size_t split = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    else if (s[i] == ':') has_drive = true;
    else if (s[i] == ' ' && !quoted && split == std::string_view::npos) split = i;
  }
  if (quoted) return kEmptyKeyIn;
  std::string_view path_part, file_part;
  if (split != std::string_view::npos) {
    path_part = s.substr(0, split);
    std::size_t from = split;
    while (from < s.size() && s[from] == ' ') ++from;
    file_part = s.substr(from);
  } else if (has_drive) {
    path_part = s;
  } else {
    file_part = s;
  }
  if (!path_part.empty() && (wanted & (2 | 4))) {
    *field_flags |= 2 | 4;
    char part[kKeyInMax + 1] = {};
    if (path_part.size() > kKeyInMax) return kSelectionRefused;
    copy_field(part, path_part);
    const int32_t v = C_flut_pathck_os(part, drive, path) == 0 ? C_osut_getdrv(drive) : 0;
    if (v <= 0 || v > 255) {
      std::memset(drive, 0, 10);
      std::memset(path, 0, 256);
      return kSelectionRefused;
    }
    *volume = static_cast<unsigned char>(v);
    *field_flags |= 1;
  }
  if (!file_part.empty() && (wanted & 8)) {
    // Quotes around a name with blanks are not part of it.
    char name[kKeyInMax + 1] = {};
    std::size_t n = 0;
    for (char c : file_part)
      if (c != '"' && n < kKeyInMax) name[n++] = c;
    // The file name is kept in 24 characters: a longer one is refused before any copy.
    if (n > 24) return kFieldTooLong;
    if (n > 0) {
      std::memcpy(file, name, n);
      *field_flags |= 8;
    }
  }
  return kOk;
}

int32_t kq::parts::cmd::C_parts_dwgynkey(int32_t kind, uint32_t* message) {
  if (kind != KQ_ATTN_KEYIN && kind != KQ_ATTN_YES) return kSystem;
  const int32_t mode = file_mode();
  Source s = read_source();
  int32_t given = 0, length = 0;
  char text[kKeyInMax + 2] = {};
  bool keyed = false;
  if (kind == KQ_ATTN_KEYIN) {
    keyed = true;
    const int32_t r = mode == 2 ? atnkey_os_file(&s, message, &given, &length, text)
                                : atnkey_normal(&s, message, &given, &length, text);
    if (r == kNoDrawing) {
      write_volume_group_user(s);
      keyed = false;
    } else if (r != kOk) {
      return r;
    }
  }
  if (!keyed) {
    C_parts_msgvolgu(11);
    C_parts_msgwild(11, "");
    const int32_t r = atnyn(message);
    if (r != kOk) return r;
    C_parts_msgvolgu(21);
    given = 1;
    s = read_source();
  }
  if (given) {
    const int32_t r = chkdwgid(mode, s, message);
    if (r != kOk) {
      if (keyed) {
        DLM_attn_edttxt(length, text);
        C_parts_msgdwg(21, mode == 2 ? s.file : s.id);
      }
      return r;
    }
  }
  if (keyed) write_source(s);
  return given ? kOk : kNoDrawing;
}

int32_t kq::parts::cmd::source_file_mode() { return C_flut_cfgsys() != 0 && PARTSCOM.w[0] != 0 ? 2 : 0; }

int32_t kq::parts::cmd::C_parts_mndwgid(uint32_t* message) {
  char id[kDrawingIdMax + 1] = {}, file[25] = {};
  C_parts_paglval(31, 4, id);
  C_parts_paglval(31, 19, file);
  const int32_t mode = file_mode();
  const bool wild = C_parts_gtvarflg(1) == 1;
  DLM_msg_clrlin(2);
  int32_t result = 0;
  for (;;) {
    const uint32_t prompt = mode == 2 ? (wild ? line7(383) : line7(382)) : (wild ? line7(321) : line7(76));
    C_parts_dspmsg(prompt);
    C_parts_msgvolgu(21);
    C_parts_msgwild(21, "");
    const int32_t kind = wait(12, message);
    if (kind != KQ_ATTN_KEYIN && kind != KQ_ATTN_YES) {
      result = kind;
      break;
    }
    result = C_parts_dwgynkey(kind, message);
    if (result == kOk || result == kOtherMenu || result == kEnd) break;
  }
  C_parts_msgwild(11, "");
  if (result != kOk) {
    write_text(4, id, kDrawingIdMax);
    write_text(19, file, 24);
  }
  return level_result("drawing id", result);
}
