#!/usr/bin/env bash
# Checks that each product folder includes only its own folder and the layers below it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Lowest first: a folder may include itself and any folder before it in this list.
LAYERS=(resources base dsp toolkit gear/amps gear/effects gear/collection cabinet players core editor app)
layerOf() {
  local i
  for i in "${!LAYERS[@]}"; do
    [[ "$1" == "${LAYERS[$i]}"/* ]] && { echo "$i"; return; }
  done
  echo -1
}
status=0
while IFS= read -r line; do
  file="${line%%:*}"
  target="$(sed -E 's/.*#[[:space:]]*include "([^"]+)".*/\1/' <<<"$line")"
  from="$(layerOf "$file")"
  to="$(layerOf "$target")"
  if [ "$from" -ge 0 ] && [ "$to" -gt "$from" ]; then
    echo "layer fault: $file includes $target (a layer above ${LAYERS[$from]})"
    status=1
  fi
done < <(git ls-files "${LAYERS[@]}" | grep -E '\.(c|cpp|h)$' | xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include "[^"]+/' || true)
[ $status -ne 0 ] || echo "layers: every product folder includes only itself and the layers below it"
exit $status
