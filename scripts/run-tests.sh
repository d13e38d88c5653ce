#!/usr/bin/env bash
# Sets up, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer, and runs them.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# Wall time of each phase, printed at the end.
PHASES=()
phase_start=$SECONDS
phase_done() { PHASES+=("$(printf '%-10s %5d s' "$1" $((SECONDS - phase_start)))"); phase_start=$SECONDS; }
report_phases() { printf '%s\n' "${PHASES[@]}"; }
TMPHOME=""
trap '[ -z "$TMPHOME" ] || rm -rf "$TMPHOME"; report_phases' EXIT
"$ROOT/scripts/setup.sh"
phase_done setup
# Every tracked C/C++ file is formatted as .clang-format says: a misformatted file fails at once.
git -C "$ROOT" ls-files -z '*.cpp' '*.h' '*.c' | (cd "$ROOT" && xargs -0 -P 2 -n 64 clang-format --dry-run --Werror)
# No product folder includes a layer above it.
"$ROOT/scripts/check-layers.sh"
phase_done format
JOBS="$(nproc)"
# The product's code compiles with clang too (GCC builds everything below): every unit of the
# libraries, tools and application, warnings as errors, compiled to objects without debug
# information; nothing is linked but the character table generator the libraries need. Tests,
# the benchmark and JUCE's own units are left out.
CLANG_BUILD="$ROOT/build/clang-check"
cmake -S "$ROOT" -B "$CLANG_BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g0 -DCMAKE_CXX_FLAGS_DEBUG=-g0 \
  -DRIG_SANITIZE=OFF -DRIG_TESTS=OFF -DRIG_APP=ON -DRIG_WERROR=ON >/dev/null
ninja -C "$CLANG_BUILD" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' \
  | grep -v -e /rig_juce.dir/ -e /usr/share/juce/ -e /BinaryData -e _data.dir/ -e /generated/ -e ^bench/ \
  | xargs -r ninja -C "$CLANG_BUILD" -j "$JOBS" -k 0
phase_done clang
BUILD="$ROOT/build/test"
# Warnings are errors in CI's build.
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DRIG_SANITIZE=ON -DRIG_TESTS=ON -DRIG_APP=ON -DRIG_WERROR=ON
phase_done configure
cmake --build "$BUILD" -j "$JOBS"
phase_done build
# Tests never touch the real home.
TMPHOME="$(mktemp -d)"
export XDG_CONFIG_HOME="$TMPHOME/config" XDG_DATA_HOME="$TMPHOME/data"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
xvfb-run -a -s "-screen 0 1280x800x24" ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" || status=$?
phase_done tests
if [ -x "$ROOT/tests/fuzz/run.sh" ]; then
  "$ROOT/tests/fuzz/run.sh" || status=$?
  phase_done fuzz
fi
exit $status
