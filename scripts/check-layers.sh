#!/usr/bin/env bash
# Checks that each product folder includes only its own folder and the layers below it.
set -euo pipefail
cd "$(dirname "$0")/.."
# Lowest first: a folder may include itself and any folder before it in this list.
LAYERS=(resources base dsp toolkit gear/amps gear/effects gear/collection cabinet players core editor app)
# Every quoted include with a folder, as "file:#include "folder/name"", read in one pass.
includes="$(git ls-files "${LAYERS[@]}" | grep -E '\.(c|cpp|h)$' | xargs -r grep -HE '^[[:space:]]*#[[:space:]]*include "[^"]+/' || true)"
printf '%s\n' "$includes" |
  awk -v layers="${LAYERS[*]}" '
    BEGIN { count = split (layers, layer, " ") }
    function layerOf (path,    i) {
      for (i = 1; i <= count; ++i)
        if (index (path, layer[i] "/") == 1)
          return i
      return 0
    }
    {
      file = substr ($0, 1, index ($0, ":") - 1)
      target = $0
      sub (/^[^"]*"/, "", target)
      sub (/".*$/, "", target)
      from = layerOf (file)
      to = layerOf (target)
      if (from > 0 && to > from) {
        print "layer fault: " file " includes " target " (a layer above " layer[from] ")"
        faults = 1
      }
    }
    END {
      if (faults)
        exit 1
      print "layers: every product folder includes only itself and the layers below it"
    }'
