// The translator ombrel's archive reader on any bytes: it refuses or hands back
// members whose names are plain and whose data lie inside the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/kqdmn/ombrel/ustar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ombrel::UstarMember> members;
  std::string why;
  if (ombrel::ustar_read(data, size, &members, &why)) {
    size_t total = 0;
    for (const auto& m : members) {
      if (m.name.empty() || m.name.find('/') != std::string::npos || m.name.find("..") != std::string::npos) std::abort();
      total += m.data.size();
    }
    if (total > size) std::abort();
  } else if (!members.empty() || why.empty()) {
    std::abort();
  }
  return 0;
}
