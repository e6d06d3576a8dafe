// Fuzz target of the source-drawing key-in parsers (C_parts_keyvgud, C_parts_keyhpf).
// The input is a typed answer of up to 80 bytes. Every output must end within its
// width, the field flags may hold only the four field bits, a drawing name only comes
// with result 0, and a refused answer leaves every output empty except the fields given
// before the refusal.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/sys.h"
#include "src/kqparts1/commands/commands.h"

using namespace kq::parts::cmd;

namespace {

void setup() {
  static bool done = false;
  if (done) return;
  done = true;
  char t[] = "/tmp/kq_fuzz_keyin_XXXXXX";
  const char* root = ::mkdtemp(t);
  if (root == nullptr) std::abort();
  kq_os_set_root(root);
}

void check_text(const char* text, std::size_t size) {
  if (strnlen(text, size) >= size) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup();
  if (size > 80) size = 80;
  std::string text(reinterpret_cast<const char*>(data), size);
  const int32_t length = static_cast<int32_t>(strnlen(text.c_str(), size));

  int32_t flags = 0;
  char volume[2], group[5], user[7], drawing[28];
  const int32_t r = C_parts_keyvgud(length, text.c_str(), &flags, volume, group, user, drawing);
  check_text(volume, sizeof volume);
  check_text(group, sizeof group);
  check_text(user, sizeof user);
  check_text(drawing, sizeof drawing);
  if ((flags & ~15) != 0) std::abort();
  if (r != 0 && drawing[0] != '\0') std::abort();
  if (((flags & 8) != 0) != (drawing[0] != '\0')) std::abort();

  flags = 0;
  char drive[10], path[256], file[25];
  unsigned char vol = 0;
  const int32_t h = C_parts_keyhpf(length, text.c_str(), &flags, drive, &vol, path, file);
  check_text(drive, sizeof drive);
  check_text(path, sizeof path);
  check_text(file, sizeof file);
  if ((flags & ~15) != 0) std::abort();
  if (h == 2017 && (path[0] != '\0' || drive[0] != '\0' || vol != 0)) std::abort();
  if (std::strstr(path, "..") != nullptr && h == 0) {
    // ".." may only appear inside a longer name, never as a name of its own.
    std::string p = std::string("\\") + path + "\\";
    for (char& c : p)
      if (c == '/') c = '\\';
    if (p.find("\\..\\") != std::string::npos) std::abort();
  }
  return 0;
}
