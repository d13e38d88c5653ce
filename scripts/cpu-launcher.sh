#!/usr/bin/env bash
# Compiler launcher that logs the CPU seconds (user+sys) of every compile and link:
#   cmake -DCMAKE_CXX_COMPILER_LAUNCHER=.../cpu-launcher.sh ... ; RIG_CPU_LOG=file (default /tmp/rig-cpu.log)
# Each line: seconds<TAB>working folder<TAB>output file. scripts/cpu-summary.sh sums them by target.
log="${RIG_CPU_LOG:-/tmp/rig-cpu.log}"
out=""
prev=""
for a in "$@"; do
  [ "$prev" = "-o" ] && out="$a"
  prev="$a"
done
tf="$(mktemp)"
/usr/bin/time -o "$tf" -f "%U %S" "$@"
rc=$?
read -r u s < <(tail -n 1 "$tf")
rm -f "$tf"
printf '%s\t%s\t%s\n' "$(echo "$u + $s" | bc)" "$PWD" "$out" >> "$log"
exit $rc
