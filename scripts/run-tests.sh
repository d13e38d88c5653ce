#!/usr/bin/env bash
# Sets up, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer, and runs them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
JOBS="$(nproc)"
BUILD="$ROOT/build/test"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DRIG_SANITIZE=ON -DRIG_TESTS=ON -DRIG_APP=ON
cmake --build "$BUILD" -j "$JOBS"
# Tests never touch the real home.
TMPHOME="$(mktemp -d)"
trap 'rm -rf "$TMPHOME"' EXIT
export XDG_CONFIG_HOME="$TMPHOME/config" XDG_DATA_HOME="$TMPHOME/data"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
xvfb-run -a -s "-screen 0 1280x800x24" ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" || status=$?
if [ -x "$ROOT/tests/fuzz/run.sh" ]; then
  "$ROOT/tests/fuzz/run.sh" || status=$?
fi
exit $status
