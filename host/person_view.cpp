// kqhost: the person's view of a session (host/person_view.h), through two line
// streams made with fopencookie: the trace's echo, filtered, and the actions' output.
#include "host/person_view.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/dialogue/trace.h"

namespace kq::host {

namespace {

using Texts = std::map<std::pair<int32_t, int32_t>, std::string>;

// The texts of texts.cat: "block N" starts a block, NUMBER "TEXT" is a text of it.
const Texts& texts(const std::string& folder) {
  // One catalogue is kept per folder. The empty entry goes in before the file is read, so a folder
  // whose texts.cat cannot be opened stays empty and is not tried again.
  static std::map<std::string, Texts> read;
  auto [at, fresh] = read.try_emplace(folder);
  if (!fresh) return at->second;
  std::ifstream in(folder + "/texts.cat");
  std::string line;
  int32_t block = 0;
  while (std::getline(in, line)) {
    if (line.rfind("block ", 0) == 0) {
      block = std::atoi(line.c_str() + 6);
      continue;
    }
    // The text runs from the first quote to the last, so quotes inside it are kept; a line with a
    // single quote has e equal to q and is skipped.
    const size_t q = line.find('"'), e = line.rfind('"');
    if (line.empty() || line[0] < '0' || line[0] > '9' || q == std::string::npos || e <= q) continue;
    at->second[{block, std::atoi(line.c_str())}] = line.substr(q + 1, e - q - 1);
  }
  return at->second;
}

std::string text_of(const std::string& folder, int32_t block, int32_t number) {
  const Texts& t = texts(folder);
  const auto it = t.find({block, number});
  return it == t.end() ? std::string("(no text in the catalogue)") : "\"" + it->second + "\"";
}

// One line stream: the bytes written are cut into lines, each handed to the sink.
struct Stream {
  // The tail of what was written, held until its newline comes.
  std::string pending;
  FILE* full = nullptr;  // every line
  FILE* out = nullptr;   // the person's lines
  bool filter = false;   // trace lines (filtered) or the actions' own (all shown)
  std::vector<int32_t> blocks;
  std::string folder;
};

// Called by stdio with whatever its buffer holds, which need not end at a line: "ab\ncd" hands on
// "ab" and keeps "cd" for the next call.
ssize_t stream_write(void* cookie, const char* buf, size_t size) {
  auto* s = static_cast<Stream*>(cookie);
  s->pending.append(buf, size);
  for (size_t nl; (nl = s->pending.find('\n')) != std::string::npos;) {
    const std::string line = s->pending.substr(0, nl);
    s->pending.erase(0, nl + 1);
    std::fprintf(s->full, "%s\n", line.c_str());
    std::fflush(s->full);
    const std::string shown = s->filter ? person_line(line, s->blocks, s->folder) : line;
    if (!shown.empty()) std::fprintf(s->out, "%s\n", shown.c_str());
  }
  // The unfinished tail counts as written too, since stdio takes a smaller count as a write error.
  return static_cast<ssize_t>(size);
}

FILE* open_stream(Stream* s) {
  cookie_io_functions_t io{};
  io.write = stream_write;
  FILE* f = fopencookie(s, "w", io);
  // Line buffering passes each line on as it ends, so lines of the two streams reach the shared
  // file in the order they were printed.
  if (f != nullptr) std::setvbuf(f, nullptr, _IOLBF, 0);
  return f;
}

}  // namespace

std::string person_line(const std::string& line, std::vector<int32_t>& blocks, const std::string& folder) {
  int32_t block = 0, number = 0, set = 0, dflt = 0, button = 0, used = 0;
  // %n is not counted in the result and stays unset when the words after the number differ, so
  // used equals the length only if the whole line matched: 17 for "msg block 24 open".
  if (std::sscanf(line.c_str(), "msg block %d open%n", &block, &used) == 1 && used == static_cast<int32_t>(line.size())) {
    blocks.push_back(block);
    return "";
  }
  if (std::sscanf(line.c_str(), "msg block %d closed%n", &block, &used) == 1 && used == static_cast<int32_t>(line.size())) {
    // Searched from the top, so a block opened twice loses its innermost entry, and blocks closed
    // out of order leave the others in place.
    for (size_t i = blocks.size(); i-- > 0;)
      if (blocks[i] == block) {
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    return "";
  }
  const size_t bracket = line.find(" [");
  const std::string inserts = bracket == std::string::npos ? "" : line.substr(bracket);
  const std::string shown_inserts = inserts == " []" ? "" : inserts;
  // Such a line names no block: its number belongs to the block on top of the stack, and without
  // one no text can be looked up.
  if (std::sscanf(line.c_str(), "msg current/%d [", &number) == 1) {
    if (blocks.empty()) return "message " + std::to_string(number) + shown_inserts;
    return "message " + std::to_string(blocks.back()) + "/" + std::to_string(number) + ": " +
           text_of(folder, blocks.back(), number) + shown_inserts;
  }
  if (std::sscanf(line.c_str(), "msg %d/%d [", &block, &number) == 2)
    return "message " + std::to_string(block) + "/" + std::to_string(number) + ": " + text_of(folder, block, number) +
           shown_inserts;
  if (std::sscanf(line.c_str(), "dialog %d/%d set=%d default=%d -> %d", &block, &number, &set, &dflt, &button) == 5)
    return "dialog " + std::to_string(block) + "/" + std::to_string(number) + ": " + text_of(folder, block, number) +
           " -> button " + std::to_string(button);
  return "";
}

namespace {

// The view's streams, from its start to its stop.
struct View {
  // Their addresses are the cookies of the open files, so they must stay in place until those are
  // closed.
  Stream trace, own;
  FILE* full = nullptr;
  FILE* trace_file = nullptr;
  FILE* own_file = nullptr;
};

View& view() {
  static View v;
  return v;
}

}  // namespace

bool start_person_view(Context& ctx, const std::string& trace_file, FILE* out, std::string* error) {
  View& v = view();
  v.full = std::fopen(trace_file.c_str(), "w");
  if (v.full == nullptr) {
    if (error) *error = "cannot write the trace file " + trace_file + ": " + std::strerror(errno);
    return false;
  }
  v.trace = Stream{"", v.full, out, true, {}, ctx.root + "/dlg"};
  v.own = Stream{"", v.full, out, false, {}, ""};
  v.trace_file = open_stream(&v.trace);
  v.own_file = open_stream(&v.own);
  if (v.trace_file == nullptr || v.own_file == nullptr) {
    if (error) *error = "cannot start the person's view";
    // Closes whichever files did open and points ctx.out at stdout.
    stop_person_view(ctx);
    return false;
  }
  kq_trace_set_echo(v.trace_file);
  ctx.out = v.own_file;
  return true;
}

bool stop_person_view(Context& ctx) {
  View& v = view();
  kq_trace_set_echo(nullptr);
  bool good = true;
  // The full file goes last, because closing the two streams flushes their remaining lines into
  // it.
  for (FILE** f : {&v.trace_file, &v.own_file, &v.full}) {
    // fclose stands before good so that a failure does not keep the later files from being closed.
    if (*f != nullptr) good = std::fclose(*f) == 0 && good;
    *f = nullptr;
  }
  ctx.out = stdout;
  return good;
}

}  // namespace kq::host
