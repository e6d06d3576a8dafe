#!/usr/bin/env bash
# The design-note check on a tree made for it: a note naming a file that exists passes; a
# note naming a moved file fails, naming the note, its line and the file.
set -u
src=$1
fail() { echo "FAIL: $*"; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/store" "$tree/include/kq" "$tree/docs"
touch "$tree/platform/store/store_transform.cpp" "$tree/include/kq/kqvmi.h"
printf '# Store\nCopies in `store_transform.cpp` (platform/store/store_transform.{cpp}), declared in kq/kqvmi.h.\n' \
  > "$tree/platform/store/DESIGN.md"
printf '# Guide\n```sh\nls share/made-by-the-command.png\n```\n' > "$tree/docs/guide.md"
out=$(python3 "$src/scripts/design-paths-check" "$tree" 2>&1) || fail "a note naming existing files fails: $out"
printf 'Walks in `store_walk.cpp` and src/kqty2/abf/gone.h.\n' >> "$tree/platform/store/DESIGN.md"
out=$(python3 "$src/scripts/design-paths-check" "$tree" 2>&1) && fail "a note naming moved files passes: $out"
grep -q 'platform/store/DESIGN.md:3: src/kqty2/abf/gone.h does not exist' <<<"$out" || fail "the missing path is not named: $out"
grep -q 'platform/store/DESIGN.md:3: no file store_walk.cpp in the tree' <<<"$out" || fail "the missing file is not named: $out"
echo "design-paths-check: passes a sound note, names both names of a stale one"
