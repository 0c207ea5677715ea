#!/usr/bin/env bash
# Times process_text (default options, in process: text_bench) against the same pipeline written plainly in
# Python (bench/peers/text_reference.py) on one generated mixed corpus, CPU seconds of the cleaning alone (no
# start-up), and prints the ratio.
# Usage: bench/peers/text_peers.sh [build dir] [corpus MB] [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(realpath "${1:-$ROOT/build}")"
MB="${2:-1.9}"
RUNS="${3:-5}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
python3 "$ROOT/bench/peers/text_reference.py" make "$WORK/corpus.txt" "$MB"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); corpus $(stat -c %s "$WORK/corpus.txt") bytes; best of $RUNS"
python_s=$("${PYTHON:-python3}" "$ROOT/bench/peers/text_reference.py" time "$WORK/corpus.txt" "$RUNS")
ours_ms=$(TAVINDO_TEXT_CORPUS="$WORK/corpus.txt" "$BUILD/bench/text_bench" --benchmark_filter='BM_ProcessTextCorpus$' \
  --benchmark_repetitions="$RUNS" --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_ProcessTextCorpus"?,/ && !/_(mean|median|stddev|cv)/ { if (best == "" || $4 < best) best = $4 } END { print best }')
printf 'python reference: %.1f ms CPU\ntavindo process_text: %.2f ms CPU\nratio: %.1f×\n' \
  "$(echo "$python_s * 1000" | bc -l)" "$ours_ms" "$(echo "$python_s * 1000 / $ours_ms" | bc -l)"
