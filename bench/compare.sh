#!/usr/bin/env bash
# usage: bench/compare.sh <old rig_bench> <new rig_bench> <rounds> <seconds> <filter>...
# Runs both binaries alternately, <rounds> times, each filter for <seconds> per case, pinned to
# one core (RIG_BENCH_CORE, default 7), and prints every case's lowest `cpu %` at 128-sample
# blocks for each binary, with the runs it came from.
set -euo pipefail
OLD=$(realpath "$1"); NEW=$(realpath "$2"); ROUNDS=$3; SECS=$4; shift 4
CORE=${RIG_BENCH_CORE:-7}
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T"
for r in $(seq 1 "$ROUNDS"); do
  for v in old new; do
    bin=$OLD; [ "$v" = new ] && bin=$NEW
    for f in "$@"; do taskset -c "$CORE" "$bin" "$f" "$SECS" >> "$T/$v-$r.txt" 2>&1; done
  done
done
python3 - "$T" "$ROUNDS" <<'EOF'
import collections, re, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
runs = {v: collections.defaultdict(list) for v in ("old", "new")}
row = re.compile(r"\w+\s+(.+?)\s+128\s+[\d.]+\s+[\d.]+%\s+([\d.]+)%")
for v in runs:
    for r in range(1, rounds + 1):
        for line in open(f"{folder}/{v}-{r}.txt"):
            if m := row.match(line):
                runs[v][m.group(1)].append(float(m.group(2)))
print(f"{'case':40s} {'old':>7s} {'new':>7s}   runs old / new")
for case, old in runs["old"].items():
    new = runs["new"].get(case, [float("nan")])
    print(f"{case:40s} {min(old):6.2f}% {min(new):6.2f}%   {old} / {new}")
EOF
