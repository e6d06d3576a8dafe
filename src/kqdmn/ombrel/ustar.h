// The translator ombrel's archive: POSIX ustar, written and read here, whole, in memory.
//
// The reader takes only what the writer makes: regular members with a plain name (no
// "/", no "..", no prefix), sizes inside the archive, each name once, the checksum
// right, and at most kUstarMaxMembers members of at most kUstarMaxSize bytes.
#ifndef KQ_SRC_KQDMN_OMBREL_USTAR_H
#define KQ_SRC_KQDMN_OMBREL_USTAR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrel {

constexpr std::size_t kUstarBlock = 512;
constexpr std::size_t kUstarMaxMembers = 10000;
constexpr std::uint64_t kUstarMaxSize = 256ull << 20;

struct UstarMember {
  std::string name;
  std::string data;
};

// Appends one regular member (mode 0644, the given time); false when the name cannot be
// a member's (empty, over 99 bytes, "/" or "..") or the size is over the bound.
bool ustar_append(std::string* archive, const std::string& name, const std::string& data, std::int64_t mtime);
// Ends the archive: two zero blocks.
void ustar_finish(std::string* archive);
// Reads a whole archive; false with the reason in why at the first thing refused.
bool ustar_read(const unsigned char* bytes, std::size_t size, std::vector<UstarMember>* out, std::string* why);

}  // namespace ombrel

#endif
