// The translator ombrel's ustar writer and reader (see ustar.h).
#include "src/kqdmn/ombrel/ustar.h"

#include <cstring>
#include <set>

namespace ombrel {

namespace {

// Writer and reader share this test, so both agree on which names are allowed. At most 99 bytes
// leaves a NUL in the 100-byte field, and an embedded NUL is refused because the reader, measuring
// with strnlen, would cut the name there. ".." is refused anywhere, even in "a..b".
bool plain_name(const std::string& n) {
  return !n.empty() && n.size() < 100 && n.find('/') == std::string::npos && n.find("..") == std::string::npos &&
         n.find('\0') == std::string::npos;
}

// width - 1 octal digits and a NUL; v fits (the sizes are bounded).
void octal(char* field, std::size_t width, std::uint64_t v) {
  // Fills from the right, three bits a digit, with leading zeros: 0644 in width 8 becomes
  // "0000644" and the NUL.
  for (std::size_t i = width - 1; i-- > 0; v >>= 3) field[i] = static_cast<char>('0' + (v & 7));
  field[width - 1] = '\0';
}

unsigned checksum(const unsigned char* h) {
  unsigned sum = 0;
  // The checksum's own field counts as eight spaces, so the sum is the same before and after it is
  // filled in.
  for (std::size_t i = 0; i < kUstarBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : h[i];
  return sum;
}

// An octal field: digits after optional spaces, ended by NUL or space; false otherwise.
bool read_octal(const unsigned char* f, std::size_t width, std::uint64_t* v) {
  std::size_t i = 0;
  while (i < width && f[i] == ' ') ++i;
  std::uint64_t r = 0;
  std::size_t digits = 0;
  for (; i < width && f[i] >= '0' && f[i] <= '7'; ++i, ++digits) {
    if (r > (UINT64_MAX >> 3)) return false;
    r = r * 8 + (f[i] - '0');
  }
  // A field of blanks or NULs alone is refused, not read as zero.
  if (digits == 0) return false;
  for (; i < width; ++i)
    if (f[i] != ' ' && f[i] != '\0') return false;
  *v = r;
  return true;
}

bool zero_block(const unsigned char* b) {
  for (std::size_t i = 0; i < kUstarBlock; ++i)
    if (b[i]) return false;
  return true;
}

}  // namespace

bool ustar_append(std::string* archive, const std::string& name, const std::string& data, std::int64_t mtime) {
  // Tested before anything is appended, so a refused member leaves the archive as it was.
  if (!plain_name(name) || data.size() > kUstarMaxSize) return false;
  char h[kUstarBlock] = {};
  std::memcpy(h, name.data(), name.size());
  octal(h + 100, 8, 0644);
  octal(h + 108, 8, 0);
  octal(h + 116, 8, 0);
  octal(h + 124, 12, data.size());
  octal(h + 136, 12, static_cast<std::uint64_t>(mtime < 0 ? 0 : mtime));
  h[156] = '0';
  std::memcpy(h + 257, "ustar", 6);
  std::memcpy(h + 263, "00", 2);
  // Comes after every other field, since the sum covers them. Six digits and a NUL fill bytes 148
  // to 154; the space below completes the field.
  octal(h + 148, 7, checksum(reinterpret_cast<unsigned char*>(h)));
  h[155] = ' ';
  archive->append(h, kUstarBlock);
  archive->append(data);
  // The outer remainder keeps full blocks unpadded: 700 bytes get 324 zeros, 1024 get none.
  archive->append((kUstarBlock - data.size() % kUstarBlock) % kUstarBlock, '\0');
  return true;
}

void ustar_finish(std::string* archive) { archive->append(2 * kUstarBlock, '\0'); }

bool ustar_read(const unsigned char* bytes, std::size_t size, std::vector<UstarMember>* out, std::string* why) {
  out->clear();
  std::set<std::string> seen;
  std::size_t at = 0;
  auto refuse = [&](const std::string& r) {
    out->clear();
    *why = r;
    return false;
  };
  for (;;) {
    if (size - at < kUstarBlock) return refuse("the archive ends inside a header");
    const unsigned char* h = bytes + at;
    // The first zero block ends the reading; bytes after it are not examined.
    if (zero_block(h)) break;
    std::uint64_t stored = 0, length = 0;
    if (!read_octal(h + 148, 8, &stored) || stored != checksum(h)) return refuse("a header's checksum is wrong");
    if (std::memcmp(h + 257, "ustar", 5) != 0) return refuse("a header is not ustar");
    const std::string name(reinterpret_cast<const char*>(h), strnlen(reinterpret_cast<const char*>(h), 100));
    const std::size_t prefix = strnlen(reinterpret_cast<const char*>(h + 345), 155);
    if (prefix != 0 || !plain_name(name)) return refuse("a member's name is not plain: " + name.substr(0, 99));
    if (h[156] != '0' && h[156] != '\0') return refuse("a member is not a regular file: " + name);
    if (!read_octal(h + 124, 12, &length) || length > kUstarMaxSize) return refuse("a member's size is not valid: " + name);
    at += kUstarBlock;
    // Compared with what remains, because at never exceeds size and the subtraction cannot wrap.
    if (length > size - at) return refuse("a member's size runs past the end: " + name);
    if (!seen.insert(name).second) return refuse("a member comes twice: " + name);
    if (out->size() >= kUstarMaxMembers) return refuse("the archive holds too many members");
    out->push_back({name, std::string(reinterpret_cast<const char*>(bytes + at), length)});
    const std::uint64_t padded = (length + kUstarBlock - 1) / kUstarBlock * kUstarBlock;
    // Padding cut off at the end moves at to size, and the next pass then refuses the archive for
    // lack of a header.
    at += padded <= size - at ? padded : size - at;
  }
  return true;
}

}  // namespace ombrel
