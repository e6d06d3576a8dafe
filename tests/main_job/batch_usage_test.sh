#!/usr/bin/env bash
# The batch programs answer a call without keyword words with their usage list and
# status 104 whether a store is set up or not: without KQ_ROOT, in an empty folder, the
# list is the one a set-up product folder gives, and no store file is made.
set -u
build=$1
fail() { echo "FAIL: $*"; exit 1; }
empty=$(mktemp -d) root=$(mktemp -d)
trap 'rm -rf "$empty" "$root"' EXIT
for p in dwgflag dwgpurge dwgretitle; do
  out=$(cd "$empty" && env -u KQ_ROOT -u KQ_DM_DATABASE "$build/bin/$p"); rc=$?
  [ "$rc" = 104 ] || fail "$p without a store ended with $rc: $out"
  grep -q 'FROM(F)=' <<<"$out" || fail "$p without a store printed no usage list: $out"
  with=$(cd "$empty" && KQ_ROOT="$root" "$build/bin/$p")
  [ "$out" = "$with" ] || fail "$p's usage list differs without a store"
done
made=$(find "$empty" "$root" -mindepth 1)
[ -z "$made" ] || fail "asking for the usage list made files: $made"
echo "the batch programs' usage lists need no store"
