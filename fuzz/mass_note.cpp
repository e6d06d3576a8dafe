// Fuzz target for the readers of mass notes: the input is a text as a picked note would
// give it, read by the data-line reader (exactly its length, from a buffer of exactly
// that size, so a read past the text is caught) and matched as a placeholder text; a
// text taken as a data line must hold 14 finite values with an ID from 1 to 99, and every
// fill of a placeholder must have exactly the placeholder's length.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "src/kqfk2/fkan1/mass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::unique_ptr<char[]> text(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(text.get(), data, size);
  const int32_t n = static_cast<int32_t>(size);
  double values[14];
  if (kq_mass_read_line(text.get(), n, values)) {
    for (double v : values)
      if (!std::isfinite(v)) std::abort();
    if (!(values[0] >= 1 && values[0] <= 99)) std::abort();
  }
  double some[14];
  const int32_t count = kq_mass_scan(text.get(), n, some);
  if (count < 0 || count > 14) std::abort();
  const int32_t index = kq_mass_placeholder(text.get(), n);
  if (index >= 14 || (index >= 0 && (n < 8 || n > 12))) std::abort();
  for (int32_t i = 0; i < count; ++i)
    for (int32_t length = 8; length <= 12; ++length)
      if (kq_mass_fill(i, some[i], length).size() != static_cast<size_t>(length)) std::abort();
  return 0;
}
