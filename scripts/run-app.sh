#!/usr/bin/env bash
# Sets up, builds Release and starts the application.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
"$ROOT/scripts/setup.sh"
JOBS="$(nproc)"
# Ninja (from setup.sh) for a new build folder; one made earlier keeps its generator.
GENERATOR=()
if [ ! -f "$ROOT/build/release/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  GENERATOR=(-G Ninja)
fi
cmake -S "$ROOT" -B "$ROOT/build/release" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DRIG_APP=ON -DRIG_TESTS=OFF
# Only what the application and its installed content need (no tests, benchmark or other tools).
cmake --build "$ROOT/build/release" -j "$JOBS" --target Rigmora_Standalone rig_gfx_archive rig_factory_content rig_resgen
# Stand-in artwork, the factory presets, cabinets and impulse responses go to the shared data folder.
SHARED="${XDG_DATA_HOME:-$HOME/.local/share}/Korvane/RigmoraData"
mkdir -p "$SHARED"
if [ -f "$ROOT/build/release/resources/newgfx.dat" ]; then
  cp "$ROOT/build/release/resources/newgfx.dat" "$SHARED/newgfx.dat"
fi
for folder in Presets Cabs IRs; do
  if [ -d "$ROOT/build/release/resources/factory/$folder" ]; then
    mkdir -p "$SHARED/$folder"
    cp -R "$ROOT/build/release/resources/factory/$folder/." "$SHARED/$folder/"
  fi
done
# The generated base pack's twenty captures go to the capture folder (same bytes on every run).
"$ROOT/build/release/tools/resgen/rig_resgen" --captures "${XDG_CONFIG_HOME:-$HOME/.config}/Korvane/Snapshots"
exec "$ROOT/build/release/app/Rigmora_artefacts/Release/Standalone/Rigmora" "$@"
