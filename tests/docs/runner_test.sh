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
cd "$(bash scripts/scratch)"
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
cd "$(bash scripts/scratch)" && build/bin/kqhost --version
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
# A guide starts in a scratch folder of its own and leaves nothing set in the shell.
printf '# No scratch\n```sh\nbuild/bin/kqhost --version\n```\n' > "$t/no-scratch.md"
out=$(python3 "$check" --build "$build_dir" "$t/no-scratch.md"); rc=$?
[ "$rc" = 1 ] && grep -q "no-scratch.md:3: the first block does not start with" <<<"$out" || fail "a guide without its scratch folder passed: $out"
printf '# Export\n```sh\ncd "$(bash scripts/scratch)"\nexport KQ_ROOT=$PWD/share\n```\n' > "$t/export.md"
out=$(python3 "$check" --build "$build_dir" "$t/export.md"); rc=$?
[ "$rc" = 1 ] && grep -q "export.md:4: 'export'" <<<"$out" || fail "a guide that exports passed: $out"

# A guide that writes into the clone fails, and what it wrote is named.
stray="docs-check-stray-$$"
printf '# Stray\n```sh\ncd "$(bash scripts/scratch)"\ntouch "$(realpath docs)/../%s"\n```\n' "$stray" > "$t/stray.md"
out=$(python3 "$check" --build "$build_dir" "$t/stray.md"); rc=$?
rm -f "$source_dir/$stray"
[ "$rc" = 1 ] && grep -q "wrote into the clone: ?? $stray" <<<"$out" || fail "a guide writing into the clone passed: $out"

# Two pictures of different steps with the same bytes fail unless the guide says so.
svg='<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="white"/></svg>'
printf '# Twins\n```sh\ncd "$(bash scripts/scratch)"\necho %s > one.svg\ncp one.svg two.svg\n```\n' "'$svg'" > "$t/twins.md"
out=$(python3 "$check" --build "$build_dir" "$t/twins.md"); rc=$?
[ "$rc" = 1 ] && grep -q "one.svg and two.svg are the same picture" <<<"$out" || fail "identical pictures passed: $out"
printf '\none.svg and two.svg are the same picture.\n' >> "$t/twins.md"
out=$(python3 "$check" --build "$build_dir" "$t/twins.md") || fail "pictures the guide calls the same failed: $out"
# A picture no viewer can render fails.
printf '# Broken picture\n```sh\ncd "$(bash scripts/scratch)"\necho "<svg" > bad.svg\n```\n' > "$t/bad-picture.md"
out=$(python3 "$check" --build "$build_dir" "$t/bad-picture.md"); rc=$?
[ "$rc" = 1 ] && grep -q "cannot render bad.svg" <<<"$out" || fail "an unrenderable picture passed: $out"
# A link into the glossary must name a word it explains.
printf '# Words\nA [model](glossary.md#model) and a [frob](glossary.md#frob).\n' > "$t/words.md"
out=$(python3 "$check" --build "$build_dir" "$t/words.md"); rc=$?
[ "$rc" = 1 ] && grep -q "words.md:2: the glossary explains no word 'frob'" <<<"$out" || fail "a link to no glossary word passed: $out"
echo "runner test passed"
