// kqhost: the core actions of a session: the environment of the run, the blocks,
// the system-file lookups, attentions and dialog answers (echo, fail, trace-mark and
// expect-trace are the session runner's own: host/actions_session.cpp).
//
//   cwd DRIVE-PATH                       sets the current directory ("C:\WORK")
//   env NAME [VALUE]                     sets (or, without a value, unsets) a variable
//   reset                                resets the shared blocks (C_cinit)
//   block NAME OFFSET TYPE [COUNT]       prints a block field (types below)
//   set NAME OFFSET TYPE VALUE [COUNT]   writes a block field (a text with its
//                                        terminator, or in a field of COUNT bytes)
//   expect NAME OFFSET TYPE VALUE        fails unless the field holds the value
//   lookup FILE KEY [WIDTH]              system-file lookup: main, main2, file, hc, dfx
//   expect-lookup FILE KEY WIDTH VALUE   fails unless the lookup delivers the value
//   crtpath VOLUME NAME                  product path of a file on a volume (number)
//   sysvol                               the system drive (C_init4_gtsysvol)
//   attn KIND [ARGS]                     queues an attention: pick [MODEL ELEMENT],
//                                        point X Y, key TEXT, yes, menu N, fkey [N],
//                                        popup WINDOW OBJECT DETAIL [LINE|TEXT]
//   answer BUTTON                        the next dialog answers BUTTON (1 to 6)
//   errors                               lists the start-up error list
//
// Field types: w int32, h int16, b byte, d double, t text (COUNT bytes at most, to
// the first NUL), x COUNT bytes in hexadecimal. Offsets are bytes; a field that would
// lie past the block's end is refused, and so is a value its field cannot hold.
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/session.h"
#include "kq/kqin.h"
#include "kq/kqincl.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/trace.h"
#include "platform/os/fail.h"
#include "platform/os/kqsys.h"
#include "platform/os/sys.h"

namespace {

std::size_t type_size(char t) {
  switch (t) {
    case 'w': return 4;
    case 'h': return 2;
    case 'b': return 1;
    case 'd': return 8;
    default: return 0;
  }
}

struct FieldRef {
  unsigned char* at = nullptr;
  std::size_t size = 0;
  char type = 0;
};

// Resolves NAME OFFSET TYPE [COUNT] to a field inside its block.
bool field(kq::host::Context& ctx, const kq::host::Args& args, std::size_t count_arg, FieldRef& f) {
  if (args.size() < 3 || args[2].size() != 1) return ctx.fail("need NAME OFFSET TYPE") == 0;
  const kq::host::BlockRef* b = kq::host::find_block(args[0]);
  if (b == nullptr) return ctx.fail("no block %s", args[0].c_str()) == 0;
  long long off = 0;
  if (!kq::host::parse_int(args[1], off) || off < 0) return ctx.fail("bad offset %s", args[1].c_str()) == 0;
  f.type = args[2][0];
  f.size = type_size(f.type);
  if (f.size == 0 && f.type != 't' && f.type != 'x') return ctx.fail("bad type %s", args[2].c_str()) == 0;
  // Offset and length are checked apart, so no sum can wrap past the block's end (a
  // text without a count reaches to the end, at least one byte).
  const auto block_size = static_cast<unsigned long long>(b->size);
  const auto offset = static_cast<unsigned long long>(off);
  const unsigned long long room = offset < block_size ? block_size - offset : 0;
  if (f.type == 't' || f.type == 'x') {
    long long n = f.type == 't' ? static_cast<long long>(room > 0 ? room : 1) : 16;
    if (count_arg < args.size() && (!kq::host::parse_int(args[count_arg], n) || n <= 0))
      return ctx.fail("bad count") == 0;
    f.size = static_cast<std::size_t>(n);
  }
  if (f.size > room)
    return ctx.fail("%s byte %lld (%zu bytes) lies past the block's end (%zu bytes)", b->name, off, f.size,
                    b->size) == 0;
  f.at = static_cast<unsigned char*>(b->address) + off;
  return true;
}

std::string show(const FieldRef& f) {
  char buf[64];
  switch (f.type) {
    case 'w': { int32_t v; std::memcpy(&v, f.at, 4); return std::to_string(v); }
    case 'h': { int16_t v; std::memcpy(&v, f.at, 2); return std::to_string(v); }
    case 'b': return std::to_string(f.at[0]);
    case 'd': { double v; std::memcpy(&v, f.at, 8); std::snprintf(buf, sizeof buf, "%.17g", v); return buf; }
    case 't': return std::string(reinterpret_cast<const char*>(f.at), strnlen(reinterpret_cast<const char*>(f.at), f.size));
    default: {
      std::string out;
      for (std::size_t i = 0; i < f.size; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", f.at[i]);
        out += buf;
      }
      return out;
    }
  }
}

// A whole number fits a field of n bytes when it is in its signed or its unsigned range
// (so 0xFFFFFFFF and -1 both fill a word); anything else is refused, never cut.
bool whole_fits(const std::string& text, std::size_t n, long long& i) {
  if (!kq::host::parse_int(text, i)) return false;
  const long long low = -(1LL << (8 * n - 1)), high = (1LL << (8 * n)) - 1;
  return i >= low && i <= high;
}

bool store(const FieldRef& f, const std::string& text) {
  long long i = 0;
  double d = 0;
  switch (f.type) {
    case 'w': { if (!whole_fits(text, 4, i)) return false; uint32_t v = static_cast<uint32_t>(i); std::memcpy(f.at, &v, 4); return true; }
    case 'h': { if (!whole_fits(text, 2, i)) return false; uint16_t v = static_cast<uint16_t>(i); std::memcpy(f.at, &v, 2); return true; }
    case 'b': if (!whole_fits(text, 1, i)) return false; f.at[0] = static_cast<unsigned char>(i); return true;
    case 'd': if (!kq::host::parse_double(text, d)) return false; std::memcpy(f.at, &d, 8); return true;
    case 't':
      if (text.size() >= f.size) return false;  // room for the terminator
      std::memset(f.at, 0, f.size);
      std::memcpy(f.at, text.data(), text.size());
      return true;
    default: return false;
  }
}

using Lookup = char* (*)(const char*, int32_t*, char*);

Lookup lookup_fn(const std::string& file) {
  if (file == "main") return C_gtmsys;
  if (file == "main2") return C_gtmsys2;
  if (file == "file") return C_gtfsys;
  if (file == "hc") return C_gthsys;
  if (file == "dfx") return C_gtgsys;
  return nullptr;
}

}  // namespace

KQ_HOST_ACTION(cwd, "cwd DRIVE-PATH", "sets the current directory") {
  if (args.size() != 1) return 1;
  if (kq_os_set_cwd(args[0].c_str()) != 0) return ctx.fail("not a drive path: %s", args[0].c_str());
  return 0;
}

KQ_HOST_ACTION(env, "env NAME [VALUE]", "sets or unsets an environment variable") {
  if (args.empty() || args.size() > 2) return 1;
  if (args.size() == 2) setenv(args[0].c_str(), args[1].c_str(), 1);
  else unsetenv(args[0].c_str());
  return 0;
}

KQ_HOST_ACTION(reset, "reset", "resets the shared blocks (C_cinit)") {
  if (!args.empty()) return 1;
  C_cinit();
  return 0;
}

KQ_HOST_ACTION(block, "block NAME OFFSET TYPE [COUNT]", "prints a field of a shared block") {
  FieldRef f;
  if (!field(ctx, args, 3, f)) return 1;
  ctx.say("%s %s %s = %s", args[0].c_str(), args[1].c_str(), args[2].c_str(), show(f).c_str());
  return 0;
}

KQ_HOST_ACTION(set, "set NAME OFFSET TYPE VALUE [COUNT]", "writes a field of a shared block") {
  if (args.size() != 4 && args.size() != 5) return 1;
  // A text is written with its terminator, or into a zero-filled field of COUNT bytes.
  kq::host::Args where = {args[0], args[1], args[2]};
  if (args[2] == "t") where.push_back(args.size() == 5 ? args[4] : std::to_string(args[3].size() + 1));
  FieldRef f;
  if (!field(ctx, where, 3, f)) return 1;
  if (!store(f, args[3])) return ctx.fail("value %s does not fit the field", args[3].c_str());
  return 0;
}

KQ_HOST_ACTION(expect, "expect NAME OFFSET TYPE VALUE", "checks a field of a shared block") {
  if (args.size() != 4) return 1;
  FieldRef f;
  if (!field(ctx, args, 99, f)) return 1;
  std::string got = show(f);
  if (got != args[3]) return ctx.fail("%s byte %s holds \"%s\", not \"%s\"", args[0].c_str(), args[1].c_str(), got.c_str(), args[3].c_str());
  ctx.say("ok %s %s = %s", args[0].c_str(), args[1].c_str(), got.c_str());
  return 0;
}

KQ_HOST_ACTION(lookup, "lookup main|main2|file|hc|dfx KEY [WIDTH]", "looks a key up in a system file") {
  if (args.size() < 2 || args.size() > 3) return 1;
  Lookup fn = lookup_fn(args[0]);
  if (fn == nullptr) return ctx.fail("no system file %s", args[0].c_str());
  long long w = 0;
  if (args.size() == 3 && !kq::host::parse_int(args[2], w)) return ctx.fail("bad width");
  int32_t width = static_cast<int32_t>(w);
  char value[128] = {0};
  fn(args[1].c_str(), &width, value);
  if (width < 0) ctx.say("lookup %s %s: not found", args[0].c_str(), args[1].c_str());
  else ctx.say("lookup %s %s = \"%s\" (%d)", args[0].c_str(), args[1].c_str(), value, width);
  return 0;
}

KQ_HOST_ACTION(expect_lookup, "expect-lookup FILE KEY WIDTH VALUE|-", "checks a system-file lookup (- = not found)") {
  if (args.size() != 4) return 1;
  Lookup fn = lookup_fn(args[0]);
  long long w = 0;
  if (fn == nullptr || !kq::host::parse_int(args[2], w)) return 1;
  int32_t width = static_cast<int32_t>(w);
  char value[128] = {0};
  fn(args[1].c_str(), &width, value);
  std::string got = width < 0 ? "-" : value;
  if (got != args[3]) return ctx.fail("lookup %s %s gave \"%s\", not \"%s\"", args[0].c_str(), args[1].c_str(), got.c_str(), args[3].c_str());
  ctx.say("ok lookup %s %s = %s", args[0].c_str(), args[1].c_str(), got.c_str());
  return 0;
}

KQ_HOST_ACTION(crtpath, "crtpath VOLUME NAME", "product path of a file on a volume (a number or one character)") {
  if (args.size() != 2 || args[0].empty()) return 1;
  long long vol = 0;
  if (!kq::host::parse_int(args[0], vol)) {
    if (args[0].size() != 1) return ctx.fail("a volume is a number or one character");
    vol = static_cast<unsigned char>(args[0][0]);
  }
  char out[260];
  int32_t n = C_crtpath(static_cast<int32_t>(vol), args[1].c_str(), out);
  ctx.say("crtpath %s %s = \"%s\" (%d)", args[0].c_str(), args[1].c_str(), out, n);
  return 0;
}

KQ_HOST_ACTION(sysvol, "sysvol", "the system drive and whether its product folder exists") {
  char drive[2];
  int32_t rc = C_init4_gtsysvol(drive);
  ctx.say("sysvol \"%s\" %s", drive, rc == 0 ? "has the product folder" : "has no product folder");
  return 0;
}

KQ_HOST_ACTION(attn, "attn pick|point|key|yes|menu|fkey|popup|run [ARGS]",
               "queues an attention (pick MODEL POS [X Y [COMPONENT]]; menu ITEM [FIELD]; popup WINDOW OBJECT DETAIL [LINE|TEXT])") {
  if (args.empty()) return 1;
  if (args[0] == "run") return kq::host::queue_action_run(ctx, args);
  kq_attention a{};
  const std::string& k = args[0];
  long long n[3] = {0, 0, 0};
  double x = 0, y = 0;
  auto ints = [&](std::size_t count) {
    for (std::size_t i = 0; i < count && i + 1 < args.size(); ++i)
      if (!kq::host::parse_int(args[i + 1], n[i])) return false;
    return args.size() <= count + 1;
  };
  if (k == "pick") {
    a.kind = KQ_ATTN_PICK;
    // The pick point follows the element when given, then the component under the
    // cursor (its position in the element's model).
    bool with_point = args.size() == 5 || args.size() == 6;
    if (with_point && (!kq::host::parse_double(args[3], a.x) || !kq::host::parse_double(args[4], a.y)))
      return 1;
    if (!with_point && !ints(2)) return 1;
    if (with_point && (!kq::host::parse_int(args[1], n[0]) || !kq::host::parse_int(args[2], n[1]))) return 1;
    if (args.size() == 6 && (!kq::host::parse_int(args[5], n[2]) || n[2] < 0 || n[2] > INT32_MAX)) return 1;
    a.model = static_cast<int32_t>(n[0]);
    a.element = static_cast<int32_t>(n[1]);
    a.component = static_cast<int32_t>(n[2]);
  } else if (k == "point") {
    if (args.size() != 3 || !kq::host::parse_double(args[1], x) || !kq::host::parse_double(args[2], y)) return 1;
    a.kind = KQ_ATTN_POINT;
    a.x = x;
    a.y = y;
  } else if (k == "key") {
    if (args.size() != 2 || args[1].size() > KQ_ATTN_TEXT_MAX) return ctx.fail("attn key needs one text of at most 512 characters");
    a.kind = KQ_ATTN_KEYIN;
    std::memcpy(a.text, args[1].c_str(), args[1].size() + 1);
  } else if (k == "yes") {
    a.kind = KQ_ATTN_YES;
  } else if (k == "menu" || k == "fkey") {
    a.kind = k == "menu" ? KQ_ATTN_MENU : KQ_ATTN_FKEY;
    // menu ITEM [FIELD [MENU]]: the field of a menu pick rides in the object word; a
    // menu other than the current one is chosen in when given.
    if (!ints(k == "menu" ? 3 : 1)) return 1;
    a.number = static_cast<int32_t>(n[0]);
    a.object = static_cast<int32_t>(n[1]);
    a.menu = static_cast<int32_t>(n[2]);
  } else if (k == "popup") {
    // popup WINDOW OBJECT DETAIL [LINE|TEXT]: a whole number is the list line chosen,
    // anything else the text a key-in field completes with.
    a.kind = KQ_ATTN_POPUP;
    std::string payload;
    kq::host::Args head = args;
    if (head.size() == 5) {
      payload = head.back();
      head.pop_back();
    }
    for (std::size_t i = 0; i < 3 && i + 1 < head.size(); ++i)
      if (!kq::host::parse_int(head[i + 1], n[i])) return ctx.fail("attn popup needs WINDOW OBJECT DETAIL [LINE|TEXT]");
    if (head.size() != 4) return ctx.fail("attn popup needs WINDOW OBJECT DETAIL [LINE|TEXT]");
    a.number = static_cast<int32_t>(n[0]);
    a.object = static_cast<int32_t>(n[1]);
    a.detail = static_cast<int32_t>(n[2]);
    long long line = 0;
    if (!payload.empty() && kq::host::parse_int(payload, line)) {
      a.line = static_cast<int32_t>(line);
    } else if (!payload.empty()) {
      if (payload.size() > KQ_ATTN_TEXT_MAX) return ctx.fail("attn popup text longer than 512 characters");
      std::memcpy(a.text, payload.c_str(), payload.size() + 1);
    }
  } else {
    return ctx.fail("no attention kind %s", k.c_str());
  }
  return kq_attn_push(&a);
}

KQ_HOST_ACTION(answer, "answer BUTTON", "the next dialog answers BUTTON (1 to 6)") {
  long long b = 0;
  if (args.size() != 1 || !kq::host::parse_int(args[0], b) || b < 1 || b > 6) return 1;
  kq_dialog_answer(static_cast<int32_t>(b));
  return 0;
}

KQ_HOST_ACTION(errors, "errors", "lists the start-up error list") {
  const int32_t n = kq_sys_error_count();
  ctx.say("start-up errors: %d", n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = 0, number = 0;
    char text[128];
    kq_sys_error(i, &kind, &number, text);
    ctx.say("  error %d kind %d %s", number, kind, text);
  }
  return 0;
}
