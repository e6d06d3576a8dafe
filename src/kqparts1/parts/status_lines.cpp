// KQPARTS1: the parts status lines: the active part's id, the part id of a command,
// the source drawing's place, a drawing name and a wildcard name. Operation 21 shows,
// 11 clears; any other operation does nothing. And the first message line.
//
//   C_parts_msgactid, C_parts_msgid, C_parts_msgid3, C_parts_msgvolgu, C_parts_msgdwg,
//   C_parts_msgwild, C_parts_msg1stln
#include <algorithm>
#include <cstring>

#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_core.h"
#include "kq/kqut.h"
#include "kq/kqvmi.h"
#include "kq/sjis.h"
#include "platform/dm/drawing_utils.h"
#include "platform/dm/parts2.h"
#include "src/kqparts1/parts/messages.h"
#include "src/kqparts1/parts/status_lines.h"

using namespace kq::parts;

namespace {

// Shared last step of the single-text lines. The text is cut to at most 79 bytes by the Shift-JIS
// helper, so a long text is shortened rather than overrunning the message. The copy adds no
// terminator; the length field carries the size.
int32_t show_text(uint32_t number, const char* text, std::size_t n) {
  PartsOneText one{};
  n = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(text), n, 79);
  std::memcpy(one.text, text, n);
  one.length = static_cast<int32_t>(n);
  return C_parts_dspmsga(number, one);
}

// The clear is handled before the element is read, so operation 11 needs no valid element.
int32_t part_id_line(uint32_t number, int32_t operation, const int32_t* element) {
  if (operation == 11) return C_parts_clrmsg(number);
  if (operation != 21) return 0;
  PartsPartId id;
  // When no id can be read, the fields are filled with blanks at full width, 16 and 4, so the line
  // is still shown, with a blank id instead of uninitialised bytes.
  if (C_parts_gtpartid(3, element, &id) != kOk) {
    std::memset(id.number, ' ', 16);
    std::memset(id.sub, ' ', 4);
    id.number_length = 16;
    id.sub_length = 4;
  }
  char text[64];
  const int32_t n = C_parts_flatid(3, id, text);
  return show_text(number, text, static_cast<std::size_t>(n));
}

bool os_file_mode() { return C_flut_cfgsys() != 0 && PARTSCOM.w[0] != 0; }

}  // namespace

int32_t C_parts_msgactid(int32_t operation, const int32_t* element) {
  // Only showing depends on the part check. A clear goes through regardless, so a line shown
  // earlier can still be removed after the active model changes.
  if (operation == 21 && C_parts_ckpartmd(1, MD.active) == 0) return 0;
  return part_id_line(0x11C0000Bu, operation, element);
}

int32_t C_parts_msgid(int32_t operation, const int32_t* element) {
  return part_id_line(0x11C00061u, operation, element);
}

int32_t C_parts_msgid3(int32_t operation, const int32_t* element) {
  return part_id_line(0x11C0000Cu, operation, element);
}

int32_t C_parts_msgvolgu(int32_t operation) {
  const bool os = os_file_mode();
  // The two modes use different message numbers, so a clear reaches the shown line only while the
  // mode is the same as when it was shown.
  const uint32_t number = os ? 0x11C00182u : 0x164001A9u;
  if (operation == 11) return C_parts_clrmsg(number);
  if (operation != 21) return 0;
  char buf[256];
  if (!os) {
    PartsTextInserts ins{};
    ins.count = 3;
    for (int32_t i = 0; i < 3; ++i) {
      C_parts_gtdspmsg(i + 1, buf);
      // Each insert takes at most 20 bytes; the zeroed struct leaves the rest of a shorter one as
      // NULs.
      std::memcpy(ins.text[i], buf, std::min<std::size_t>(20, std::strlen(buf)));
    }
    return C_parts_dspmsgc(number, ins);
  }
  unsigned char volume = 0;
  C_parts_paglval(31, 17, &volume);
  char information[35] = {}, path[70] = {}, host[64] = {};
  // If the volume lookup fails, host stays empty and the line starts with the colon.
  if (C_parts_dwghtvol(0x10003, volume, information, path) == kOk) C_osut_clnhost(information, host);
  char dir[256] = {};
  C_parts_paglval(31, 18, dir);
  char text[128];
  std::size_t n = strnlen(host, 63);
  std::memcpy(text, host, n);
  text[n++] = ':';
  char shown[64] = {};
  // Host, colon and directory share 33 bytes: an 8-byte host makes n 9 and leaves 24 for the
  // directory. A host of 33 bytes or more would give a negative room, hence the floor of 0.
  const int32_t room = std::max<int32_t>(0, 33 - static_cast<int32_t>(n));
  C_osut_cvtdir(dir, room, shown);
  const std::size_t s = strnlen(shown, 63);
  std::memcpy(text + n, shown, s);
  n += s;
  // At most 63 + 1 + 63 = 127 bytes were written, which fits the 128-byte buffer. It is not
  // terminated, so the length must be passed along.
  return show_text(number, text, std::min<std::size_t>(n, 79));
}

int32_t C_parts_msgdwg(int32_t operation, const char* drawing) {
  const uint32_t number = 0x11C0000Du;
  if (operation == 11) return C_parts_clrmsg(number);
  if (operation != 21) return 0;
  char field[41] = {};
  char text[300] = {};
  const bool given = drawing != nullptr && drawing[0] != '\0';
  // In this mode the name is shown unconverted and limited to 20 bytes; otherwise up to 40 bytes
  // go through C_parts_cvtdwid first.
  if (os_file_mode()) {
    if (given)
      std::memcpy(field, drawing, strnlen(drawing, 20));
    else
      C_parts_paglval(31, 19, field);
    return show_text(number, field, strnlen(field, 20));
  }
  if (given)
    std::memcpy(field, drawing, strnlen(drawing, 40));
  else
    C_parts_paglval(31, 4, field);
  C_parts_cvtdwid(1, field, text);
  return show_text(number, text, std::strlen(text));
}

int32_t C_parts_msgwild(int32_t operation, const char* drawing) {
  const uint32_t number = 0x164001D7u;
  if (operation == 11) return C_parts_clrmsg(number);
  if (operation != 21) return 0;
  char text[300] = {};
  const bool given = drawing != nullptr && drawing[0] != '\0';
  if (os_file_mode()) {
    if (given)
      std::memcpy(text, drawing, strnlen(drawing, 255));
    else
      C_parts_cvtdwid(8, nullptr, text);
  } else if (given) {
    // One byte more than the copy limit, zeroed, so a 40-byte name still ends in a NUL.
    char field[41] = {};
    std::memcpy(field, drawing, strnlen(drawing, 40));
    C_parts_cvtdwid(1, field, text);
  } else {
    C_parts_cvtdwid(7, nullptr, text);
  }
  return show_text(number, text, std::strlen(text));
}

int32_t C_parts_msg1stln(void) {
  int32_t container[12] = {}, axis_element[12] = {};
  C_meoper_ptrax(14, container);
  C_meoper_ptrax(11, axis_element);
  double axis[5] = {};
  int32_t status = 0;
  C_meqry_getax(&status, axis);
  int32_t type = 0, context[2] = {0, 0}, a = 0, b = 0;
  C_meqry_getvdp(&type, context, &a, &b);
  const int32_t kind = context_kind(type);
  if (kind == kContextView) {
    char name[8];
    int32_t length = 0;
    C_meqry_vuid(2, context, name, &length);
    PartsTextInserts id{};
    id.count = 1;
    // The length is clamped to 0..8 before the cast, since a negative value would turn into a huge
    // size and read past name. The cut then keeps at most 2 bytes.
    const std::size_t n = kq_sjis_cut_len(reinterpret_cast<const unsigned char*>(name),
                                          static_cast<std::size_t>(std::clamp(length, 0, 8)), 2);
    std::memcpy(id.text[0], name, n);
    C_parts_dspmsgc(0x16400002u, id);
    PartsRealInserts value{};
    value.count = 1;
    value.value[0] = axis[4];  // byte 32 of the axis values
    // Both words must match; a difference in either one selects the other message.
    const bool same = container[0] == axis_element[0] && container[1] == axis_element[1];
    C_parts_dspmsgd(same ? 0x16400003u : 0x1640000Bu, value);
  } else if (kind == kContextDetail) {
    PartsIntInserts number{};
    number.count = 1;
    number.value[0] = DTCOM.w[3];
    C_parts_dspmsgi(0x16400009u, number);
  }
  // Reached for every context kind, including those that show nothing above. Its result is the one
  // returned; those of the display calls are dropped.
  return C_parts_modmsg();
}
