#!/usr/bin/env bash
# Times tavindo-cli pdf against poppler's pdftoppm and MuPDF's mutool draw (rendering) and qpdf (merging) on the
# same generated inputs, takes the best of several runs of each (the machine is shared), and prints the ratios.
# Usage: bench/peers/pdf_peers.sh [path/to/tavindo-cli] [runs]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
CLI="$(realpath "${1:-$ROOT/build/cli/tavindo-cli}")"
RUNS="${2:-3}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# 100 text pages (the ten-page fixture ten times) and 100 picture pages (A4 at 150 dpi, one JPEG each).
"$CLI" pdf merge $(for i in $(seq 10); do echo "$ROOT/tests/data/pdf/ten.pdf"; done) -o text100.pdf >/dev/null
"$CLI" pdf to-images text100.pdf --out seed --pages 1-10 --dpi 150 --format jpg >/dev/null
"$CLI" pdf from-images $(for i in $(seq 10); do ls seed/*.jpg; done) -o scan100.pdf --margin 0 >/dev/null

best() { # command… -> best wall seconds of $RUNS runs, each into an empty folder "out"
  local best="" start end took
  for _ in $(seq "$RUNS"); do
    rm -rf out && mkdir out
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}

row() { # label ours peer
  printf '%-52s %8.2f s %8.2f s   %5.2f×\n' "$1" "$2" "$3" "$(echo "$3 / $2" | bc -l)"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); best of $RUNS; ratio = peer / ours (above 1: we are faster)"
printf '%-52s %10s %10s %8s\n' "" "tavindo" "peer" "ratio"
for doc in text100 scan100; do
  ours=$(best "$CLI" pdf to-images $doc.pdf --out out --dpi 150 --format png)
  row "render $doc at 150 dpi, PNG (pdftoppm -r 150 -png)" "$ours" "$(best pdftoppm -r 150 -png $doc.pdf out/p)"
  row "render $doc at 150 dpi, PNG (mutool draw -r 150)" "$ours" "$(best mutool draw -q -r 150 -o out/p%d.png $doc.pdf)"
done
ours=$(best "$CLI" pdf to-images scan100.pdf --out out --dpi 150 --format jpg)
row "render scan100 at 150 dpi, JPEG (pdftoppm -jpeg)" "$ours" "$(best pdftoppm -r 150 -jpeg scan100.pdf out/p)"
ours=$(best "$CLI" pdf merge text100.pdf scan100.pdf -o out/merged.pdf)
row "merge text100 + scan100 (qpdf --empty --pages)" "$ours" "$(best qpdf --empty --pages text100.pdf scan100.pdf -- out/q.pdf)"
