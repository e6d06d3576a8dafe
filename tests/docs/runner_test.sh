#!/usr/bin/env bash
# The guides' runner itself: a guide whose commands work passes, one whose command has
# been broken fails and names the guide and the line of its block, an unclosed block
# fails, and a guide's commands change only the runner's copy of the product folder.
set -u
source_dir=$1 build_dir=$2
check="$source_dir/scripts/docs-check"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat > "$t/good.md" <<'GUIDE'
# A guide
```sh
build/bin/kqhost --version
echo scratch > share/written-by-a-guide
```
A block that only shows text is not run:
```text
false
```
```sh
test -f share/written-by-a-guide
```
GUIDE
out=$(python3 "$check" --build "$build_dir" "$t/good.md") || fail "a working guide failed: $out"
[ -e "$source_dir/share/written-by-a-guide" ] && fail "a guide wrote into the bundled product folder"

cat > "$t/broken.md" <<'GUIDE'
# A guide with a broken command
```sh
build/bin/kqhost --version
```

```sh
build/bin/kqhost examples/no-such-session.kqs share
```
GUIDE
out=$(python3 "$check" --build "$build_dir" "$t/broken.md"); rc=$?
[ "$rc" = 1 ] || fail "a broken guide gave status $rc: $out"
grep -q "broken.md:7: the block ended with status" <<<"$out" || fail "the failing block is not named: $out"

printf '# Unclosed\n```sh\ntrue\n' > "$t/unclosed.md"
out=$(python3 "$check" --build "$build_dir" "$t/unclosed.md"); rc=$?
[ "$rc" = 1 ] || fail "an unclosed block gave status $rc: $out"
echo "runner test passed"
