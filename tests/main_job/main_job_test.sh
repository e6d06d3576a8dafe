#!/usr/bin/env bash
# The main job as the README's first command runs it: examples/main.kqs on a fresh copy
# of the product folder. Its pictures are kept in the build's test-output/main-job/
# folder (CI keeps them); each must be a valid image that is not blank, and each SVG
# picture is rendered to PNG by rsvg-convert beside it, as a person's viewer shows it.
set -u
src=$1 build=$2
out="$build/test-output/main-job"
fail() { echo "FAIL: $*"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cp -r "$src/share/." "$root/"
rm -rf "$out" && mkdir -p "$out" && cd "$out" || fail "cannot make $out"
"$build/bin/kqhost" "$src/examples/main.kqs" "$root" > main-job.log 2>&1 || { tail -40 main-job.log; fail "the main job ended with a failure"; }
for p in plan.svg room.svg section.svg part.svg imported.svg raster_sheet.png; do [ -s "$p" ] || fail "the main job wrote no $p"; done
count=0
for p in *.svg; do
  rsvg-convert -o "${p%.svg}.svg.png" "$p" 2>/dev/null || fail "rsvg-convert cannot render $p"
done
for p in *.svg *.png; do
  case "$p" in *.svg.png) continue ;; esac
  convert "$p" -background white -flatten png:- > /tmp/main-job-$$.png 2>/dev/null || fail "$p is no valid image"
  case "$p" in
    # A picture of the model draws elements on its background.
    *.svg) [ "$(grep -c -E '<(line|path|circle|ellipse|polyline|polygon|text)[ >]' "$p")" -gt 0 ] || fail "$p draws nothing" ;;
    # A bitmap is not one colour.
    *.png) spread=$(convert /tmp/main-job-$$.png -colorspace Gray -format '%[fx:standard_deviation]' info:)
           awk -v s="$spread" 'BEGIN { exit !(s > 0.01) }' || fail "$p is blank (grey spread $spread)" ;;
  esac
  count=$((count + 1))
done
rm -f /tmp/main-job-$$.png
# The section note lies under the plan; the plan's column, made a part with its base point
# at its centre (75, 20), is imported at (20, 20) and (60, 20): drawn there through its
# part element's placement (the members keep the library drawing's frame).
grep -q '>AREA' section.svg || fail "section.svg shows no section note"
grep -q 'class="part level1"><title>COL.01</title>' part.svg || fail "part.svg shows no part COL.01"
grep -q 'class="part level1" transform="matrix(1 -0 0 1 -55 -0)"' imported.svg || fail "imported.svg has no column at 20 20"
grep -q 'class="part level1" transform="matrix(1 -0 0 1 -15 -0)"' imported.svg || fail "imported.svg has no column at 60 20"
# What scripts/run shows: the same session with --trace prints no raw trace line (call,
# dwg, menu, gdi), and its trace file holds every line of the plain run.
root2=$(mktemp -d)
trap 'rm -rf "$root" "$root2"' EXIT
cp -r "$src/share/." "$root2/"
mkdir -p person && (cd person && "$build/bin/kqhost" --trace trace.log "$src/examples/main.kqs" "$root2" > person.log 2>&1) ||
  { tail -40 person/person.log; fail "the main job with --trace ended with a failure"; }
grep -n -E '^(call|dwg|menu|gdi) ' person/person.log | head -3 | grep . && fail "the person's view holds raw trace lines"
grep -q '^== 1\. ' person/person.log || fail "the person's view lost the step headings"
grep -q '^drew .* into section.svg' person/person.log || fail "the person's view does not name the pictures written"
grep -q '^message 7/' person/person.log || fail "the person's view shows no message of the parts function"
calls=$(grep -c '^call ' main-job.log)
[ "$calls" -gt 0 ] && [ "$(grep -c '^call ' person/trace.log)" = "$calls" ] || fail "trace.log does not hold the $calls call lines of the plain run"
cmp -s <(grep -E '^(call|dwg|menu|gdi) ' main-job.log) <(grep -E '^(call|dwg|menu|gdi) ' person/trace.log) ||
  fail "trace.log's trace lines differ from the plain run's"
echo "main job: $count pictures in $out, each a valid image that is not blank"
