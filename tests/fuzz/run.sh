#!/usr/bin/env bash
# Configures, builds and runs every fuzz target briefly, each from freshly generated seeds.
#   FUZZ_SECONDS   time per target (default 15)
#   FUZZ_BUILD_DIR build folder (default <repo>/build/fuzz)
#   FUZZ_JOBS      parallel build jobs, and targets fuzzed at once (default: number of processors)
# Exits non-zero when a target finds a crash, a leak, a timeout or an oversized allocation;
# the reproducer is left in the build folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build/fuzz}"
seconds="${FUZZ_SECONDS:-15}"
jobs="${FUZZ_JOBS:-$(nproc)}"

cc="$(command -v clang || command -v clang-14)"
cxx="$(command -v clang++ || command -v clang++-14)"

cmake -S "$here" -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j "$jobs"

seeds="$build/seeds"
rm -rf "$seeds"
(cd "$build" && ./fuzz_seeds seeds)
# The neural model loader starts from the small test models.
mkdir -p "$seeds/fuzz_nam_loader"
cp "$root"/tests/nam/data/*.nam "$seeds/fuzz_nam_loader/"
# The capture reader starts from the generated default capture.
mkdir -p "$seeds/fuzz_capture_reader"
cp "$root/resources/captures/DefaultCapture.KVSnapshot" "$seeds/fuzz_capture_reader/"
# Inputs that once failed stay among the seeds: every run tries them first.
for found in "$here"/regressions/*/; do
    target="$(basename "$found")"
    mkdir -p "$seeds/$target"
    cp "$found"* "$seeds/$target/"
done

targets=(fuzz_icon_cache fuzz_cab_pack_index fuzz_graphics_store fuzz_legacy_import fuzz_nam_loader
         fuzz_cab_container fuzz_cab_zip_pack fuzz_cab_new fuzz_cab_pack_new fuzz_audio_decode fuzz_capture_reader
         fuzz_capture_pack fuzz_saved_capture
         fuzz_cab_convert fuzz_response_export fuzz_user_folder_list)

# One target per processor at a time; each keeps its full time. Results print in list order.
fuzz_one() {
    local target="$1" corpus="$build/corpus/$1"
    mkdir -p "$corpus" "$seeds/$target"
    rm -f "$build/$target.status"
    if (cd "$build" && "./$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
            -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
            -artifact_prefix="$build/$target-" "$corpus" "$seeds/$target" 2>"$build/$target.log"); then
        echo ok >"$build/$target.status"
    else
        echo failed >"$build/$target.status"
    fi
}

running=0
for target in "${targets[@]}"; do
    [[ -x "$build/$target" ]] || continue
    fuzz_one "$target" &
    running=$((running + 1))
    if (( running >= jobs )); then
        wait -n || true
        running=$((running - 1))
    fi
done
wait

failed=0
for target in "${targets[@]}"; do
    if [[ ! -x "$build/$target" ]]; then
        echo "== $target: not built (its reader is missing)"
        continue
    fi
    echo "== $target: ${seconds}s"
    if [[ "$(cat "$build/$target.status" 2>/dev/null)" != ok ]]; then
        echo "== $target FAILED; see $build/$target.log"
        tail -n 40 "$build/$target.log"
        failed=1
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" || true
    fi
done
exit "$failed"
