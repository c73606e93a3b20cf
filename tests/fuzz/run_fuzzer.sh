#!/usr/bin/env bash
# Runs one libFuzzer harness on a corpus of its own and prints its figures:
#
#   run_fuzzer.sh [--seconds N] [--runs N] FUZZER WORK_DIR [SEEDS...]
#
# It stops after N seconds or N executions, whichever comes first.
# SEEDS are folders of inputs, or single files copied into the corpus. The
# corpus and anything found are kept in WORK_DIR (WORK_DIR/findings holds the
# inputs that crashed, leaked or hung, with this run's log beside them). One
# line of figures on standard output; the exit status is non-zero when the
# harness found anything.
set -euo pipefail

limit=()
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) limit+=(-max_total_time="$2") ;;
    --runs) limit+=(-runs="$2") ;;
    *) break ;;
    esac
    shift 2
done
if [ ${#limit[@]} -eq 0 ] || [ $# -lt 2 ]; then
    echo "usage: $0 [--seconds N] [--runs N] FUZZER WORK_DIR [SEEDS...]" >&2
    exit 2
fi
fuzzer=$1
work=$2
shift 2
name=$(basename "$fuzzer")
corpus=$work/corpus
findings=$work/findings
mkdir -p "$corpus"
rm -rf "$findings"
mkdir -p "$findings"
seeds=()
for seed in "$@"; do
    if [ -d "$seed" ]; then
        seeds+=("$seed")
    elif [ -f "$seed" ]; then
        cp "$seed" "$corpus/"
    fi
done

# No allocation stacks and a small quarantine: twice the executions for the
# same CPU time. Run a finding again without them for the whole report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=16}
log=$findings/$name.log
status=0
TIMEFORMAT='%3U %3S'
{ time "$fuzzer" "${limit[@]}" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1; } 2>"$work/cpu" ||
    status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
found=$(find "$findings" -type f ! -name '*.log' | wc -l)
read -r user sys <"$work/cpu"
cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }')
rate=$(awk -v n="${executions:-0}" -v c="$cpu" 'BEGIN { printf "%.0f", (c > 0 ? n / c : 0) }')
printf '%s: %s executions, %s findings, %s s CPU (user+sys), %s executions per CPU second\n' \
    "$name" "${executions:-0}" "$found" "$cpu" "$rate"
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    echo "$name failed (status $status); the end of its log ($log):" >&2
    tail -40 "$log" >&2
    exit 1
fi
if [ "$found" -eq 0 ]; then
    rm -f "$log"
fi
