#!/usr/bin/env bash
# Sums the CPU seconds logged by scripts/cpu-launcher.sh by target (compile and link apart).
#   scripts/cpu-summary.sh [log]   (default $RIG_CPU_LOG or /tmp/rig-cpu.log)
log="${1:-${RIG_CPU_LOG:-/tmp/rig-cpu.log}}"
awk -F'\t' '
{
  out = $3; t = ""
  if (match(out, /CMakeFiles\/[^\/]+\.dir\//)) { t = substr(out, RSTART + 11, RLENGTH - 16); kind = "compile" }
  else { n = split(out, p, "/"); t = p[n]; sub(/^lib/, "", t); sub(/\.(so|a)(\..*)?$/, "", t); kind = "link" }
  cpu[t] += $1; if (kind == "link") lnk[t] += $1; else { cmp[t] += $1; units[t]++ }
  total += $1; if (kind == "link") ltotal += $1
}
END {
  printf "%-32s %6s %9s %9s %9s\n", "target", "units", "compile_s", "link_s", "total_s"
  for (t in cpu) printf "%-32s %6d %9.1f %9.1f %9.1f\n", t, units[t], cmp[t], lnk[t], cpu[t] | "sort -k5 -nr"
  close("sort -k5 -nr")
  printf "%-32s %6s %9.1f %9.1f %9.1f\n", "ALL", "", total - ltotal, ltotal, total
}' "$log"
