// kqhost actions of the registration into a parts library: one step of the staged
// filing at a time, on the library of record 1 (PARTSLIB) and its volume.
//
//   filepa STEP MODEL MODE [ID]   runs filing step STEP on MODEL (0: the chosen parts
//                                 of the temporary sub-group; "current": the current
//                                 model) in registration mode MODE (1 add, 2 replace)
//                                 for the library drawing ID (20 characters at most; an
//                                 id pair OLD NEW for step 51 is "OLD/NEW"); prints the
//                                 status, the raw result, the count and the part in
//                                 question
//   filepa-entries                the catalogue entries of the library of record 1: the
//                                 part id and the drawing id, or "pending" for an entry
//                                 a registration still holds
//
// Each prints the filing's status; only a malformed line fails the session.
#include <cstring>
#include <vector>
#include <string>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqparts_core.h"
#include "src/kqparts1/parts/catalogue_passes.h"

KQ_HOST_ACTION(filepa, "filepa STEP MODEL MODE [ID]", "runs one step of the staged filing into a parts library") {
  long long step = 0, mode = 0, model = 0;
  if (args.size() < 3 || args.size() > 4) return ctx.fail("need STEP MODEL MODE [ID]");
  if (!kq::host::parse_int(args[0], step) || !kq::host::parse_int(args[2], mode)) return ctx.fail("bad number");
  if (args[1] == "current")
    model = MD.current;
  else if (!kq::host::parse_int(args[1], model))
    return ctx.fail("bad MODEL");
  char id[41] = {};
  if (args.size() == 4) {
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
                                    static_cast<int32_t>(mode), 0, id, &raw, &pid, &count, e1, e2);
  const std::size_t nl = pid.number_length > 0 && pid.number_length <= 16 ? static_cast<std::size_t>(pid.number_length) : 0;
  const std::size_t sl = pid.sub_length > 0 && pid.sub_length <= 4 ? static_cast<std::size_t>(pid.sub_length) : 0;
  ctx.say("filepa %lld -> %d (raw %d, count %d, part '%s' '%s' at %d)", step, rc, raw, count,
          std::string(pid.number, nl).c_str(), std::string(pid.sub, sl).c_str(), e1[1]);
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
