// kqhost actions of global parts:
//
//   parts-refresh MODE SCOPE [HEADER]   refreshes global parts from their library
//                                       drawings (scope 1 the active model; 2, 3 the
//                                       part header at position HEADER of it)
//   catalogue LIBRARY                   the library's catalogue entries in order: kind,
//                                       level, key (bytes outside the printable row as
//                                       \xHH, trailing zero bytes left out), number, sub
//
// Each prints its result; only a malformed line fails the session.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqparts_commands.h"
#include "platform/dm/parts_libraries.h"

namespace {

int32_t be_word(const unsigned char* p) {
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | p[3]);
}

std::string shown(const unsigned char* p, std::size_t n, bool trim_zeros) {
  while (trim_zeros && n > 0 && p[n - 1] == 0) --n;
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= 0x20 && p[i] < 0x7f && p[i] != '\\') {
      out += static_cast<char>(p[i]);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
      out += hex;
    }
  }
  return out;
}

std::string trimmed(const unsigned char* p, std::size_t n) {
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
  return shown(p, n, false);
}

}  // namespace

KQ_HOST_ACTION(parts_refresh, "parts-refresh MODE SCOPE [HEADER]", "refreshes global parts from their libraries") {
  long long mode = 0, scope = 0, header = 0;
  if (args.size() < 2 || args.size() > 3 || !kq::host::parse_int(args[0], mode) ||
      !kq::host::parse_int(args[1], scope) || (args.size() == 3 && !kq::host::parse_int(args[2], header)) ||
      header < 0 || header > INT32_MAX || mode < INT32_MIN || mode > INT32_MAX || scope < INT32_MIN ||
      scope > INT32_MAX)
    return ctx.fail("need MODE SCOPE [HEADER]");
  const int32_t h[2] = {MD.w[2], static_cast<int32_t>(header)};
  const int32_t rc = C_parts_initpart(static_cast<int32_t>(mode), static_cast<int32_t>(scope), MD.w[2],
                                      args.size() == 3 ? h : nullptr, PartsRefIndex{});
  ctx.say("parts-refresh -> %d", rc);
  return 0;
}

KQ_HOST_ACTION(catalogue, "catalogue LIBRARY", "lists a library's catalogue entries") {
  if (args.size() != 1 || args[0].empty() || args[0].size() > 8) return ctx.fail("need LIBRARY");
  const char blanks[21] = "                    ";
  int32_t count = 0;
  for (int32_t from = 1;; from += KQ_PAR_BATCH) {
    std::vector<unsigned char> page(static_cast<std::size_t>(KQ_PAR_CATALOGUE) * KQ_PAR_BATCH);
    int32_t n = 0;
    const int32_t rc = C_par_gfndpid("", args[0].c_str(), "", "", "", from, from + KQ_PAR_BATCH - 1, ' ', blanks, &n,
                                     page.data());
    if (rc != 0) {
      ctx.say("catalogue %s -> %d", args[0].c_str(), rc);
      return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* r = page.data() + static_cast<std::size_t>(KQ_PAR_CATALOGUE) * static_cast<std::size_t>(i);
      ctx.say("  %d %d key \"%s\" %s.%s", be_word(r), be_word(r + 8), shown(r + 12, 40, true).c_str(),
              trimmed(r + 52, 16).c_str(), trimmed(r + 68, 4).c_str());
    }
    count += n;
    if (n < KQ_PAR_BATCH) break;
  }
  ctx.say("catalogue %s -> 0 count %d", args[0].c_str(), count);
  return 0;
}
