// kqhost actions of the parts windows' entry points, their pages and what they read.
//
//   parts-tree MODE [START]              C_parts_dsptree (START a container position of
//                                        the active model; 0 the model's top)
//   parts-libs MODE                      the library list (1 record 1, 4 record 2)
//   parts-views                          the view list
//   parts-dwid                           the drawing-id selection
//   parts-bom / parts-form FLAG VALUE    the BOM window / the format list
//   parts-file PATH                      the file selection
//   parts-nest START                     builds chain 0, the nest list in tree order the
//                                        model tree pages through (kept until the next)
//   parts-page KIND FIRST LAST           one provider page by window kind word
//   parts-info OPERATION SOURCE [FIRST LAST]   the catalogue reader (source 2 the
//                                        drawing of global value 4, 3 library record 1)
//   select drawing RESULT [VOL GROUP USER ID] | select file RESULT [PATH]
//                                        the answer of the next selection
//   parts-library NAME [TEXT]            registers a parts library (group LG, user LU;
//                                        a row of the store while one is open, like
//                                        catalogue-part and bom-format)
//   catalogue-part LIBRARY NUMBER [KIND [DRAWING [SUB [KEY]]]]   a part of a library's
//                                        catalogue ("-" leaves a word out; KEY the 40
//                                        key bytes in hex, a tagged entry)
//   other-drawing GROUP USER ID NUMBER[:LEVEL[:KIND]]...   another drawing's parts
//   active-view POS                      an active view of the active model
//   bom-format NAME CODE...              a table format with columns of item codes
//   bom-rows ID QTY ...                  the table's rows
//   attn run ACTION [ARGS...]            queues an action that runs inside the wait
//                                        reaching it (so open windows can be dumped)
//
// Each entry-point action holds text block 8 open as the parts entry does and prints
// its result and what it handed back.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/part_action_args.h"
#include "host/session.h"
#include "kq/blocks.h"
#include "kq/kqparts1.h"
#include "kq/kqparts_lists.h"
#include "kq/kqparts_struct.h"
#include "kq/kqparts_windows.h"
#include "kq/kqut.h"
#include "platform/dialogue/dialogue.h"
#include "platform/dialogue/popup.h"
#include "platform/dm/parts_bom.h"
#include "platform/dm/parts_libraries.h"

using namespace kq::host::part_args;

namespace {

bool num(const std::string& s, int32_t& out) {
  long long v = 0;
  if (!number(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

template <typename F>
int32_t in_parts(F f) {
  DLM_text_setblock(8);
  const int32_t r = f();
  DLM_text_endblock(8);
  return r;
}

std::string field(const char* p, std::size_t n) {
  std::string s(p, strnlen(p, n));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string global(int32_t n, std::size_t width) {
  char buf[260] = {};
  C_parts_paglval(31, n, buf);
  return field(buf, width);
}

// The session an "attn run" line was queued by, and the runner the wait calls. An action
// run inside a wait may start a command that waits and runs the next one, and so on:
// past kMaxRunDepth the session fails and the queue is emptied, so every waiting
// command ends (the empty queue answers the end key) instead of the stack overflowing.
constexpr int kMaxRunDepth = 64;
kq::host::Context* g_run_ctx = nullptr;
int g_run_depth = 0;
void run_queued(const char* line) {
  if (g_run_ctx == nullptr) return;
  if (g_run_depth >= kMaxRunDepth) {
    if (!g_run_ctx->failed_inside) g_run_ctx->fail("attn run: actions nested deeper than %d", kMaxRunDepth);
    g_run_ctx->failed_inside = true;
    kq_attn_clear();
    return;
  }
  struct Depth {
    Depth() { ++g_run_depth; }
    ~Depth() { --g_run_depth; }
  } depth;
  kq::host::Args words;
  if (!kq::host::split_line(line, words) || words.empty()) return;
  const kq::host::ActionInfo* a = kq::host::find_action(words[0]);
  if (a == nullptr) {
    g_run_ctx->say("attn run: no action %s", words[0].c_str());
    return;
  }
  words.erase(words.begin());
  if (a->fn(*g_run_ctx, words) != 0) g_run_ctx->say("attn run: %s failed", a->name);
}

}  // namespace

int kq::host::queue_action_run(Context& ctx, const Args& args) {
  std::string line;
  for (std::size_t i = 1; i < args.size(); ++i) line += (i > 1 ? " \"" : "\"") + args[i] + "\"";
  if (args.size() < 2 || line.size() > KQ_ATTN_TEXT_MAX) return ctx.fail("attn run needs an action of at most 256 characters");
  g_run_ctx = &ctx;
  kq_attn_set_runner(run_queued);
  kq_attention a{};
  a.kind = KQ_ATTN_RUN;
  std::memcpy(a.text, line.c_str(), line.size() + 1);
  kq_attn_push(&a);
  return 0;
}

KQ_HOST_ACTION(parts_tree, "parts-tree MODE [START]", "runs the tree entry point") {
  int32_t mode = 0, start[2] = {MD.active, 0};
  if (args.empty() || args.size() > 2 || !num(args[0], mode) || (args.size() == 2 && !position(args[1], start)))
    return 1;
  int32_t element[2] = {0, 0};
  PartsPartId id{};
  const int32_t r = in_parts([&] { return C_parts_dsptree(mode, start, element, &id); });
  ctx.say("parts-tree %d -> %d element %d/%d id \"%s\"", mode, r, element[0], element[1], field(id.number, 16).c_str());
  return 0;
}

KQ_HOST_ACTION(parts_libs, "parts-libs 1|4", "runs the library list; the chosen library becomes record 1 or 2") {
  int32_t mode = 0;
  if (args.size() != 1 || !num(args[0], mode)) return 1;
  const int32_t r = in_parts([&] { return C_parts_dsplibs(mode); });
  const std::size_t at = mode == 4 ? kq::parts::kPartsLibRecord2 : kq::parts::kPartsLibRecord1;
  ctx.say("parts-libs %d -> %d library \"%s\"", mode, r, field(reinterpret_cast<const char*>(PARTSLIB.b + at), 8).c_str());
  return 0;
}

KQ_HOST_ACTION(parts_views, "parts-views", "runs the view list") {
  if (!args.empty()) return 1;
  int32_t view[2] = {MD.active, 0};
  const int32_t r = in_parts([&] { return C_parts_dspviewl(view); });
  ctx.say("parts-views -> %d view %d name \"%s\" listed %d", r, view[1], global(6, 2).c_str(), PARTSC3.w[35]);
  return 0;
}

KQ_HOST_ACTION(parts_dwid, "parts-dwid", "the drawing-id selection of the source drawing") {
  if (!args.empty()) return 1;
  const int32_t r = in_parts([] { return C_parts_dspdwid(); });
  char volume[4] = {};
  C_parts_paglval(31, 1, volume);
  ctx.say("parts-dwid -> %d drawing %d %s,%s,%s", r, static_cast<unsigned char>(volume[0]), global(2, 4).c_str(),
          global(3, 6).c_str(), global(4, 20).c_str());
  return 0;
}

KQ_HOST_ACTION(parts_bom, "parts-bom", "runs the bill-of-materials window") {
  if (!args.empty()) return 1;
  int32_t value = 0;
  const int32_t r = in_parts([&] { return C_parts_dspbom(&value); });
  ctx.say("parts-bom -> %d value %d", r, value);
  return 0;
}

KQ_HOST_ACTION(parts_form, "parts-form FLAG VALUE", "runs the table-format list") {
  int32_t flag = 0, value = 0;
  if (args.size() != 2 || !num(args[0], flag) || !num(args[1], value)) return 1;
  const int32_t r = in_parts([&] { return C_parts_dspform(flag, value); });
  ctx.say("parts-form -> %d format %d", r, kq_parts2_bom_format());
  return 0;
}

KQ_HOST_ACTION(parts_file, "parts-file PATH", "the file selection") {
  if (args.size() != 1) return 1;
  char path[400] = {};
  std::snprintf(path, sizeof path, "%s", args[0].c_str());
  const int32_t r = C_parts_dspfile(path);
  ctx.say("parts-file -> %d \"%s\"", r, path);
  return 0;
}

KQ_HOST_ACTION(parts_page, "parts-page KIND FIRST LAST", "prints one provider page by window kind word") {
  int32_t kind = 0, first = 0, last = 0;
  if (args.size() != 3 || !num(args[0], kind) || !num(args[1], first) || !num(args[2], last)) return 1;
  char volume[4] = {};
  C_parts_paglval(31, 1, volume);
  PartsLibrary lib{};
  std::memcpy(&lib, PARTSLIB.b + kq::parts::kPartsLibRecord1, sizeof lib);
  int32_t count = 0;
  const int32_t r = C_parts_getitems(kind, MD.active, PARTSC3.w[33], static_cast<unsigned char>(volume[0]),
                                     global(2, 4).c_str(), global(3, 6).c_str(), lib, first, last, &count);
  ctx.say("parts-page 0x%X %d-%d -> %d count %d", static_cast<unsigned>(kind), first, last, r, count);
  for (int32_t i = 1; i < kq::parts::kPageLines && kq_parts_page_line(i)[0] != '\0'; ++i)
    ctx.say("  %2d |%s|", i, kq_parts_page_line(i));
  return 0;
}

KQ_HOST_ACTION(parts_nest, "parts-nest START", "builds chain 0 below a container for the model tree's pages") {
  int32_t start[2] = {0, 0};
  if (args.size() != 1 || !position(args[0], start)) return 1;
  if (!active_current(ctx)) return 1;
  C_parts_clrarea(1);
  const int32_t r = C_parts_gtnestpa(4, 0, start, 100);
  if (r == 0) C_parts_chgorder(0);
  int32_t n = 0;
  for (int32_t h = C_parts_gethead(0); h != 0 && kq_parts_rec(h) != nullptr && kq_parts_rec(h)->pos != 0;
       h = kq_parts_rec(h)->next)
    ++n;
  ctx.say("parts-nest %d -> %d records %d", start[1], r, n);
  return 0;
}

KQ_HOST_ACTION(parts_info, "parts-info OPERATION SOURCE [FIRST LAST]", "the catalogue reader") {
  int32_t op = 0, source = 0, first = 1, last = 1;
  if ((args.size() != 2 && args.size() != 4) || !num(args[0], op) || !num(args[1], source) ||
      (args.size() == 4 && (!num(args[2], first) || !num(args[3], last))))
    return 1;
  // The page's lines counted in 64 bits: any two numbers are taken in, and a first line
  // far below the last (INT_MIN) is a page too long, not an overflow.
  const int64_t lines = static_cast<int64_t>(last) - first + 2;
  if (lines > kq::parts::kPageLines) return ctx.fail("a page holds at most 28 lines");
  PartsLibrary lib{};
  std::memcpy(&lib, PARTSLIB.b + kq::parts::kPartsLibRecord1, sizeof lib);
  int32_t count = 0, positions[kq::parts::kPageLines] = {};
  PartsCatalogue recs[kq::parts::kPageLines];
  const std::string drawing = global(4, 20);
  const int32_t r = C_parts_getinfpa(op, source, PARTSLIB.b[kq::parts::kPartsLibVolume], lib, drawing.c_str(), first,
                                     last, &count, positions, recs);
  ctx.say("parts-info %d %d -> %d count %d", op, source, r, count);
  // A served last page (count -N) holds the lines up to the first empty record.
  for (int32_t i = 0; op == 2 && r == 0 && i < (count < 0 ? lines : count) && recs[i].kind != 0; ++i)
    ctx.say("  %2d kind %d level %d \"%s\" position %d", i + 1, recs[i].kind, recs[i].level,
            field(recs[i].number, 16).c_str(), positions[i]);
  return 0;
}

KQ_HOST_ACTION(select, "select drawing RESULT [VOL GROUP USER ID] | select file RESULT [PATH]",
               "the answer of the next drawing or file selection") {
  int32_t result = 0, volume = 0;
  if (args.size() >= 2 && args[0] == "drawing" && num(args[1], result)) {
    if (args.size() == 2) kq_flut_answer_drawing(result, 0, nullptr, nullptr, nullptr);
    else if (args.size() == 6 && num(args[2], volume))
      kq_flut_answer_drawing(result, volume, args[3].c_str(), args[4].c_str(), args[5].c_str());
    else return 1;
    return 0;
  }
  if (args.size() >= 2 && args.size() <= 3 && args[0] == "file" && num(args[1], result)) {
    kq_flut_answer_file(result, args.size() == 3 ? args[2].c_str() : nullptr);
    return 0;
  }
  return 1;
}

KQ_HOST_ACTION(parts_library, "parts-library NAME [TEXT]", "registers a parts library") {
  if (args.empty() || args.size() > 2 || args[0].size() > 8) return 1;
  PartsLibrary lib{};
  std::memset(lib.name, ' ', 8);
  std::memcpy(lib.name, args[0].data(), args[0].size());
  char* text = reinterpret_cast<char*>(&lib) + 8;
  std::memset(text, ' ', 40);
  if (args.size() == 2) std::memcpy(text, args[1].data(), std::min<std::size_t>(args[1].size(), 40));
  std::memcpy(lib.group, "LG  ", 4);
  std::memcpy(lib.user, "LU    ", 6);
  ctx.say("library %d %s", kq_parts2_add_library(reinterpret_cast<const unsigned char*>(&lib)), args[0].c_str());
  return 0;
}

namespace {
// KEY: the whole 40-byte key as hex digits (a tagged entry), in place of DRAWING.
bool hex_key(const std::string& hex, unsigned char key[40]) {
  if (hex.size() % 2 != 0 || hex.size() > 80) return false;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    if (std::sscanf(hex.substr(i, 2).c_str(), "%2x", &v) != 1 || !std::isxdigit(static_cast<unsigned char>(hex[i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      return false;
    key[i / 2] = static_cast<unsigned char>(v);
  }
  return true;
}
}  // namespace

KQ_HOST_ACTION(catalogue_part, "catalogue-part LIBRARY NUMBER [KIND [DRAWING [SUB [KEY]]]]",
               "adds a part to a library's catalogue") {
  int32_t kind = 11;
  if (args.size() < 2 || args.size() > 6 || args[1].size() > 16 || (args.size() >= 3 && !num(args[2], kind)) ||
      (args.size() >= 5 && args[4].size() > 4))
    return 1;
  PartsCatalogue c{};
  c.kind = kind;
  c.level = 1;
  std::memset(c.number, ' ', 16);
  std::memcpy(c.number, args[1].data(), args[1].size());
  std::memset(c.sub, ' ', 4);
  if (args.size() >= 4 && args[3] != "-") std::memcpy(c.key, args[3].data(), std::min<std::size_t>(args[3].size(), 40));
  if (args.size() >= 5 && args[4] != "-") std::memcpy(c.sub, args[4].data(), args[4].size());
  if (args.size() == 6 && !hex_key(args[5], c.key)) return 1;
  char name[8];
  std::memset(name, ' ', 8);
  std::memcpy(name, args[0].data(), std::min<std::size_t>(args[0].size(), 8));
  ctx.say("catalogue %s part %d", args[0].c_str(), kq_par_add_part(name, reinterpret_cast<const unsigned char*>(&c)));
  return 0;
}

KQ_HOST_ACTION(other_drawing, "other-drawing GROUP USER ID NUMBER[:LEVEL[:KIND]]...", "sets another drawing's parts") {
  if (args.size() < 3) return 1;
  std::vector<PartsItem> items;
  for (std::size_t i = 3; i < args.size(); ++i) {
    PartsItem it{};
    it.level = 1;
    it.kind = 10;
    it.position = static_cast<int32_t>(i - 2);
    std::string number = args[i];
    const std::size_t c1 = number.find(':');
    if (c1 != std::string::npos) {
      const std::string rest = number.substr(c1 + 1);
      number.resize(c1);
      const std::size_t c2 = rest.find(':');
      if (!num(rest.substr(0, c2), it.level) || (c2 != std::string::npos && !num(rest.substr(c2 + 1), it.kind)))
        return 1;
    }
    if (number.size() > 16) return 1;
    std::memset(it.id.number, ' ', 16);
    std::memcpy(it.id.number, number.data(), number.size());
    std::memset(it.id.sub, ' ', 4);
    it.id.number_length = static_cast<int32_t>(number.size());
    items.push_back(it);
  }
  std::vector<unsigned char> recs(KQ_PARTS2_ITEM * items.size());
  for (std::size_t i = 0; i < items.size(); ++i) std::memcpy(recs.data() + KQ_PARTS2_ITEM * i, &items[i], KQ_PARTS2_ITEM);
  kq_parts2_set_drawing(args[0].c_str(), args[1].c_str(), args[2].c_str(), recs.empty() ? nullptr : recs.data(),
                        static_cast<int32_t>(items.size()));
  ctx.say("drawing %s,%s,%s holds %zu parts", args[0].c_str(), args[1].c_str(), args[2].c_str(), items.size());
  return 0;
}

KQ_HOST_ACTION(active_view, "active-view POS", "records an active view of the active model") {
  int32_t v[2] = {0, 0};
  if (args.size() != 1 || !position(args[0], v)) return 1;
  kq_cel_add(MD.active, 0, v[1]);
  ctx.say("active view %d", v[1]);
  return 0;
}

KQ_HOST_ACTION(bom_format, "bom-format NAME CODE...", "adds a table format with columns of item codes") {
  if (args.size() < 2 || args[0].size() > 22 || args.size() - 1 > 58) return 1;
  std::vector<unsigned char> f(KQ_BOM_FORMAT, 0);
  auto put = [&](std::size_t at, const char* s) { std::memcpy(f.data() + at, s, std::strlen(s)); };
  put(0, "No.");
  put(50, "Part id");
  put(100, "Quantity");
  put(150, args[0].c_str());
  for (int i = 0; i < 20; ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "Field %d", i + 1);
    put(212 + 50 * static_cast<std::size_t>(i), t);
  }
  const int32_t n = static_cast<int32_t>(args.size() - 1);
  std::memcpy(f.data() + 2216, &n, 4);
  for (int32_t i = 0; i < n; ++i) {
    int32_t code = 0;
    if (!num(args[static_cast<std::size_t>(i) + 1], code)) return 1;
    const double width = 10;
    const int32_t align = 1;
    std::memcpy(f.data() + 2224 + 24 * static_cast<std::size_t>(i), &code, 4);
    std::memcpy(f.data() + 2224 + 24 * static_cast<std::size_t>(i) + 8, &width, 8);
    std::memcpy(f.data() + 2224 + 24 * static_cast<std::size_t>(i) + 16, &align, 4);
  }
  ctx.say("format %d %s", kq_parts2_add_bomformat(f.data()), args[0].c_str());
  return 0;
}

KQ_HOST_ACTION(bom_rows, "bom-rows ID QTY ...", "sets the table's rows") {
  if (args.size() % 2 != 0) return 1;
  std::vector<const char*> ids;
  std::vector<int32_t> qty;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    int32_t q = 0;
    if (!num(args[i + 1], q)) return 1;
    ids.push_back(args[i].c_str());
    qty.push_back(q);
  }
  kq_parts2_set_bom_rows(ids.data(), qty.data(), static_cast<int32_t>(ids.size()));
  return 0;
}
