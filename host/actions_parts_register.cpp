// kqhost actions of the registration into a parts library: one step of the staged
// filing at a time, on the library of record 1 (PARTSLIB) and its volume.
//
//   filepa STEP MODEL MODE [ID [FILING]]
//                                 runs filing step STEP on MODEL (0: the chosen parts
//                                 of the temporary sub-group; "current": the current
//                                 model) in registration mode MODE (1 add, 2 replace)
//                                 for the library drawing ID (20 characters at most; an
//                                 id pair OLD NEW for step 51 is "OLD/NEW"), step 0
//                                 filing in mode FILING (1: a library drawing already
//                                 there is filed over; 0 the default, kept); prints the
//                                 status, the raw result, the count and the part in
//                                 question
//   filepa-entries                the catalogue entries of the library of record 1: the
//                                 part id and the drawing id, or "pending" for an entry
//                                 a registration still holds
//   library-check ID              calls the library drawing ID of the library of record
//                                 1 and compares the library's global parts it holds
//                                 with the committed entries of ID: "same" when they
//                                 name the same part ids, else the two lists
//
// Each prints the filing's status; only a malformed line fails the session.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqmlt.h"
#include "kq/kqparts_core.h"
#include "kq/kqparts_struct.h"
#include "kq/kqvmi.h"
#include "src/kqparts1/parts/catalogue_passes.h"

KQ_HOST_ACTION(filepa, "filepa STEP MODEL MODE [ID [FILING]]", "runs one step of the staged filing into a parts library") {
  long long step = 0, mode = 0, model = 0, filing = 0;
  if (args.size() < 3 || args.size() > 5) return ctx.fail("need STEP MODEL MODE [ID [FILING]]");
  if (!kq::host::parse_int(args[0], step) || !kq::host::parse_int(args[2], mode)) return ctx.fail("bad number");
  if (args.size() == 5 && (!kq::host::parse_int(args[4], filing) || filing < 0 || filing > 4))
    return ctx.fail("bad FILING");
  if (args[1] == "current")
    model = MD.current;
  else if (!kq::host::parse_int(args[1], model))
    return ctx.fail("bad MODEL");
  char id[41] = {};
  if (args.size() >= 4) {
    const std::string& text = args[3];
    const std::size_t slash = text.find('/');
    const std::string first = text.substr(0, slash);
    const std::string second = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    if (first.size() > 20 || second.size() > 20) return ctx.fail("a drawing id has 20 characters at most");
    std::memcpy(id, first.data(), first.size());
    std::memcpy(id + 20, second.data(), second.size());
  }
  PartsLibrary library{};
  std::memcpy(&library, PARTSLIB.b + kq::parts::kPartsLibRecord1, sizeof library);
  int32_t volume = 0;
  std::memcpy(&volume, PARTSLIB.b + kq::parts::kPartsLibVolume, 4);
  int32_t raw = 0, count = 0, e1[2] = {0, 0}, e2[2] = {0, 0};
  PartsPartId pid{};
  const int32_t rc = C_parts_filepa(static_cast<int32_t>(step), static_cast<int32_t>(model), volume, &library,
                                    static_cast<int32_t>(mode), static_cast<int32_t>(filing), id, &raw, &pid, &count, e1, e2);
  const std::size_t nl = pid.number_length > 0 && pid.number_length <= 16 ? static_cast<std::size_t>(pid.number_length) : 0;
  const std::size_t sl = pid.sub_length > 0 && pid.sub_length <= 4 ? static_cast<std::size_t>(pid.sub_length) : 0;
  ctx.say("filepa %lld -> %d (raw %d, count %d, part '%s' '%s' at %d)", step, rc, raw, count,
          std::string(pid.number, nl).c_str(), std::string(pid.sub, sl).c_str(), e1[1]);
  return 0;
}

namespace {

std::string trimmed_field(const char* text, std::size_t n) {
  std::string t(text, strnlen(text, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// The library of record 1's name, without trailing blanks.
std::string library_name() {
  return trimmed_field(reinterpret_cast<const char*>(PARTSLIB.b + kq::parts::kPartsLibRecord1), 8);
}

// "NUMBER.SUB" of a catalogue record.
std::string record_id(const unsigned char* r) {
  return trimmed_field(reinterpret_cast<const char*>(r) + 52, 16) + "." +
         trimmed_field(reinterpret_cast<const char*>(r) + 68, 4);
}

std::string joined(const std::set<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += " " + id;
  return out.empty() ? " (none)" : out;
}

}  // namespace

KQ_HOST_ACTION(library_check, "library-check ID", "compares a library drawing's global parts with its entries") {
  if (args.size() != 1 || args[0].empty() || args[0].size() > 20) return ctx.fail("need ID (20 characters at most)");
  const std::string name = library_name();
  PartsLibrary library{};
  std::memcpy(&library, PARTSLIB.b + kq::parts::kPartsLibRecord1, sizeof library);
  int32_t volume = 0;
  std::memcpy(&volume, PARTSLIB.b + kq::parts::kPartsLibVolume, 4);
  char id20[21] = {};
  std::memcpy(id20, args[0].data(), args[0].size());
  // The committed entries of the drawing.
  std::set<std::string> entries;
  const char blanks[21] = "                    ";
  for (int32_t from = 1;; from += 10) {
    std::vector<unsigned char> page(static_cast<std::size_t>(KQ_PAR_CATALOGUE) * 10);
    int32_t n = 0;
    const int32_t rc = C_par_gfndpid("", name.c_str(), "", "", "", from, from + 9, ' ', blanks, &n, page.data());
    if (rc != 0) {
      ctx.say("library-check %s -> %d (catalogue)", id20, rc);
      return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* r = page.data() + static_cast<std::size_t>(KQ_PAR_CATALOGUE) * i;
      if (r[12] < 0xE0 && std::memcmp(r + 12, id20, 20) == 0) entries.insert(record_id(r));
    }
    if (n < 10) break;
  }
  // The global parts of this library that the drawing holds.
  const int32_t active = MD.active, current = MD.current;
  int32_t model = 0;
  const int32_t called = C_parts_dwgcalln(volume, library.group, library.user, id20, nullptr, &model);
  if (called != 0 || model == 0) {
    ctx.say("library-check %s -> %d (not called), entries%s", id20, called, joined(entries).c_str());
    return 0;
  }
  std::set<std::string> held;
  if (C_parts_gtnestp2(4, model, 0) == 0) {
    for (int32_t h = C_parts_gethead(0); h != 0; h = kq_parts_rec(h)->next) {
      const PartsAreaRecord& w = *kq_parts_rec(h);
      if (w.pos == 0) break;
      const int32_t header[2] = {model, w.pos};
      const int32_t e[2] = {model, C_meqry_getpaptr(header)};
      int32_t kind = 0;
      char lib[9] = {};
      PartsPartId pid{};
      if (e[1] == 0 || C_parts_ckpakind(e, &kind) != 0 || (kind != 11 && kind != 21)) continue;
      if (C_parts_gtlibnam(e, lib) != 0 || trimmed_field(lib, 8) != name) continue;
      if (C_parts_gtpartid(3, e, &pid) != 0) continue;
      held.insert(trimmed_field(pid.number, static_cast<std::size_t>(std::clamp(pid.number_length, 0, 16))) + "." +
                  trimmed_field(pid.sub, static_cast<std::size_t>(std::clamp(pid.sub_length, 0, 4))));
    }
  }
  C_parts_clrarea(1);
  C_parts_dwgclose(model);
  C_mltmi_miactv(active);
  C_mltmi_micrnt(current);
  if (held == entries)
    ctx.say("library-check %s -> same:%s", id20, joined(held).c_str());
  else
    ctx.say("library-check %s -> differs: holds%s, entries%s", id20, joined(held).c_str(), joined(entries).c_str());
  return 0;
}

KQ_HOST_ACTION(filepa_entries, "filepa-entries", "lists the catalogue entries of the library of record 1") {
  if (!args.empty()) return ctx.fail("no arguments");
  char name[9] = {};
  std::memcpy(name, PARTSLIB.b + kq::parts::kPartsLibRecord1, 8);
  for (char* c = name + 7; c >= name && (*c == ' ' || *c == '\0'); --c) *c = '\0';
  const char blanks[21] = "                    ";
  int32_t shown = 0;
  for (int32_t from = 1;; from += 10) {
    std::vector<unsigned char> page(static_cast<std::size_t>(KQ_PAR_CATALOGUE) * 10);
    int32_t n = 0;
    const int32_t rc = C_par_gfndpid("", name, "", "", "", from, from + 9, ' ', blanks, &n, page.data());
    if (rc != 0) {
      ctx.say("filepa-entries -> %d", rc);
      return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* r = page.data() + static_cast<std::size_t>(KQ_PAR_CATALOGUE) * i;
      const std::string number(reinterpret_cast<const char*>(r) + 52, 16), sub(reinterpret_cast<const char*>(r) + 68, 4);
      const std::string dwg = r[12] >= 0xE0 ? std::string("pending")
                                            : std::string(reinterpret_cast<const char*>(r) + 12,
                                                          strnlen(reinterpret_cast<const char*>(r) + 12, 20));
      ctx.say("  entry %s.%s %s", number.substr(0, number.find_last_not_of(' ') + 1).c_str(),
              sub.substr(0, sub.find_last_not_of(' ') + 1).c_str(), dwg.c_str());
      ++shown;
    }
    if (n < 10) break;
  }
  ctx.say("filepa-entries -> 0 count %d", shown);
  return 0;
}
