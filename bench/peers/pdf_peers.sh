#!/usr/bin/env bash
# Times tavindo-cli pdf against poppler's pdftoppm (rendering) and qpdf (merging) on the same generated inputs,
# in one run, and prints the ratios. Usage: bench/peers/pdf_peers.sh [path/to/tavindo-cli]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
CLI="${1:-$ROOT/build/cli/tavindo-cli}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

# 100 text pages (the ten-page fixture ten times) and 100 picture pages (A4 at 150 dpi, one JPEG each).
"$CLI" pdf merge $(for i in $(seq 10); do echo "$ROOT/tests/data/pdf/ten.pdf"; done) -o text100.pdf >/dev/null
"$CLI" pdf to-images text100.pdf --out seed --pages 1-10 --dpi 150 --format jpg >/dev/null
"$CLI" pdf from-images $(for i in $(seq 10); do ls seed/*.jpg; done) -o scan100.pdf --margin 0 >/dev/null

seconds() { # command… -> wall seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

row() { # label ours peer
  printf '%-44s %8.2f s %8.2f s   %5.2f×\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)"
}

printf '%-44s %10s %10s %8s\n' "" "tavindo" "peer" "ratio"
for doc in text100 scan100; do
  ours=$(seconds "$CLI" pdf to-images $doc.pdf --out ours-$doc --dpi 150 --format png)
  peer=$(seconds pdftoppm -r 150 -png $doc.pdf peer-$doc)
  row "render $doc at 150 dpi, PNG (pdftoppm)" "$ours" "$peer"
done
ours=$(seconds "$CLI" pdf to-images scan100.pdf --out ours-jpg --dpi 150 --format jpg)
peer=$(seconds pdftoppm -r 150 -jpeg scan100.pdf peer-jpg)
row "render scan100 at 150 dpi, JPEG (pdftoppm)" "$ours" "$peer"
ours=$(seconds "$CLI" pdf merge text100.pdf scan100.pdf -o merged.pdf)
peer=$(seconds qpdf --empty --pages text100.pdf scan100.pdf -- merged-qpdf.pdf)
row "merge text100 + scan100 (qpdf)" "$ours" "$peer"
