// Batch library: small text helpers over the drawing manager's string module.
// Upper-casing keeps Shift-JIS double-byte characters whole; the code conversions
// report input that is not valid EUC-JP or Shift-JIS instead of passing it on.
#include <cstring>
#include <vector>

#include "src/batch/lib/batch_internal.h"

namespace dmnbat1 {

std::string upper(std::string_view s) {
  std::string t(s);
  IDM_idm1_idmstr_strupr(t.data());
  return t;
}

std::string euc_to_sjis(std::string_view s, bool* ok) {
  std::string in(s);
  std::vector<char> out(in.size() + 1);
  *ok = IDM_idm1_idmstr_euctosj(in.c_str(), out.data()) >= 0;
  return *ok ? std::string(out.data()) : std::string();
}

std::string sjis_to_euc(std::string_view s, bool* ok) {
  std::string in(s);
  std::vector<char> out(2 * in.size() + 1);
  *ok = IDM_idm1_idmstr_sjtoeuc(in.c_str(), out.data()) >= 0;
  return *ok ? std::string(out.data()) : std::string();
}

}  // namespace dmnbat1
