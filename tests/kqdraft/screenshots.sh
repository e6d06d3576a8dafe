#!/usr/bin/env bash
# tests/kqdraft/screenshots.sh TEST_PROGRAM OUT_DIR: runs kqdraft's screenshot test on a
# virtual X display (xvfb-run), writing its PNG files into OUT_DIR. Without xvfb-run the
# test is skipped (status 77, with the reason); scripts/setup installs xvfb and xauth so
# that CI never skips it.
set -euo pipefail
program=${1:?TEST_PROGRAM}
out=${2:?OUT_DIR}
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (scripts/setup installs xvfb and xauth)"
  exit 77
fi
mkdir -p "$out"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
QT_QPA_PLATFORM=xcb KQ_SCREENSHOTS_DIR="$out" xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$program" --gtest_filter='KqdraftScreenshots.*' >"$log" 2>&1 || status=$?
grep -v -E '^(call|gdi|redraw|dwg|menu|msg|text|pop|attn|debug) ' "$log" || true
if [ "$status" -ne 0 ]; then exit "$status"; fi
# The test skips itself off an X display: here that is a failure, not a skip.
if grep -q '\[  SKIPPED \]' "$log" || ! grep -q '\[  PASSED  \] [1-9]' "$log"; then
  echo "the screenshot test did not run on the X display"
  exit 1
fi
ls "$out"/window-*.png
