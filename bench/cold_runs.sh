#!/usr/bin/env bash
# Times two corvane-scan builds in turn on a cold cache: before each run the page cache, dentries
# and inodes are dropped (needs root, and slows everything else on the machine meanwhile).
#
#   bench/cold_runs.sh BUILD_A BUILD_B RUNS ROOT [corvane-scan options...]
#
# Prints one line per run, "A seconds" or "B seconds", then the median of each and B/A.
set -euo pipefail
[ "$#" -ge 4 ] || { sed -n 2,7p "$0" >&2; exit 2; }
build_a=$1 build_b=$2 runs=$3 root=$4
shift 4
[ "$(id -u)" -eq 0 ] || { echo "cold_runs.sh: dropping the caches needs root" >&2; exit 2; }

declare -a times_a times_b
run_cold() {
  local build=$1
  shift
  sync
  echo 3 >/proc/sys/vm/drop_caches
  local start end
  start=$(date +%s.%N)
  "$build" "$@" "$root" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
for _ in $(seq "$runs"); do
  a=$(run_cold "$build_a" "$@"); echo "A $a"; times_a+=("$a")
  b=$(run_cold "$build_b" "$@"); echo "B $b"; times_b+=("$b")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ma=$(median "${times_a[@]}")
mb=$(median "${times_b[@]}")
echo "median A $ma s, median B $mb s, B/A $(echo "scale=3; $mb / $ma" | bc)"
