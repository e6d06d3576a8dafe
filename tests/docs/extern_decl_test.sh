#!/usr/bin/env bash
# The declarations check on a tree made for it: a caller that includes the defining
# layer's header, an export file that wraps its definitions in extern "C", a test's own
# seam and a header's declarations pass; a source file declaring a system function in an
# extern "C" block of its own (or after a single extern "C") fails, naming file and line.
set -u
src=$1
fail() { echo "FAIL: $*"; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/lib" "$tree/include/kq" "$tree/tests/lib"
cat > "$tree/include/kq/lib.h" <<'H'
extern "C" {
int C_lib_count(const int* e);
}
H
cat > "$tree/src/lib/exports.cpp" <<'C'
#include "kq/lib.h"
// A comment naming extern "C" { int C_lib_gone(void); } is no declaration.
static const char* kText = "extern \"C\" int DMN_in_a_string(void);";
extern "C" {
int C_lib_count(const int* e) { return e != nullptr ? e[0] : 0; }
struct Local { int C_member(int); };
}
extern "C" int C_lib_twice(int k) { return 2 * k; }
C
cat > "$tree/tests/lib/seam_test.cpp" <<'C'
extern "C" int C_lib_seam(int k);
C
out=$(python3 "$src/scripts/extern-decl-check" "$tree" 2>&1) || fail "a sound tree fails: $out"
cat > "$tree/src/lib/caller.cpp" <<'C'
#include <cstdint>

extern "C" {
int32_t C_lib_count(const int32_t* e);
void DLM_attn_beep(void) __attribute__((weak));
static int helper(int k) { return k; }
}

extern "C" int32_t IDM_idm_vvtbl_vvname(int32_t vol,
                                        int32_t form) __attribute__((weak));
extern "C" int32_t kq_not_a_system_name(int32_t k);
C
out=$(python3 "$src/scripts/extern-decl-check" "$tree" 2>&1) && fail "a tree with own declarations passes: $out"
for want in 'src/lib/caller.cpp:4: C_lib_count' 'src/lib/caller.cpp:5: DLM_attn_beep' \
            'src/lib/caller.cpp:9: IDM_idm_vvtbl_vvname'; do
  grep -q "$want declared in an extern \"C\" block of its own" <<<"$out" || fail "not named: $want in: $out"
done
grep -q 'helper\|kq_not_a_system_name' <<<"$out" && fail "a definition or another name is named: $out"
[ "$(grep -c 'declared in an extern' <<<"$out")" = 3 ] || fail "not exactly the three declarations: $out"
echo "extern-decl-check: passes a sound tree, names each own declaration of a bad one"
