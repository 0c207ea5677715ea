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
mkdir -p seed
"$CLI" pdf to-images text100.pdf --out seed --pages 1-10 --dpi 150 --format jpg >/dev/null
"$CLI" pdf from-images $(for i in $(seq 10); do ls seed/*.jpg; done) -o scan100.pdf --margin 0 >/dev/null

best() { # command… -> "wall cpu max_rss_kb out_kb" of the run with the best wall time of $RUNS, each into an empty "out"
  local best="" line
  for _ in $(seq "$RUNS"); do
    rm -rf out && mkdir out
    line=$(/usr/bin/time -f '%e %U %S %M' "$@" 2>&1 >/dev/null | tail -n 1)
    line=$(echo "$line" | awk '{ printf "%s %.2f %s", $1, $2 + $3, $4 }')
    line="$line $(find out -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", s / 1024 }')"
    if [ -z "$best" ] || [ "$(echo "${line%% *} < ${best%% *}" | bc -l)" = 1 ]; then best=$line; fi
  done
  echo "$best"
}

row() { # label "ours" "peer": wall, CPU, memory and output size side by side, ratios peer / ours
  read -r ow oc om os <<<"$2"
  read -r pw pc pm ps <<<"$3"
  printf '%-50s %6.2f s %6.2f s %5d MB %6d KB | %6.2f s %6.2f s %5d MB %6d KB | %5.2f× %5.2f× %5.2f×\n' "$1" \
    "$ow" "$oc" $((om / 1024)) "$os" "$pw" "$pc" $((pm / 1024)) "$ps" \
    "$(echo "$pw / $ow" | bc -l)" "$(echo "$pc / $oc" | bc -l)" "$(echo "$os / $ps" | bc -l)"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); best wall time of $RUNS runs; CPU = user + system"
printf '%-50s %-38s | %-38s | %s\n' "" "tavindo: wall, CPU, peak memory, output" "peer: the same" \
  "wall, CPU (peer / ours), size (ours / peer)"
for doc in text100 scan100; do
  ours=$(best "$CLI" pdf to-images $doc.pdf --out out --dpi 150 --format png)
  row "$doc at 150 dpi, PNG — pdftoppm -png" "$ours" "$(best pdftoppm -r 150 -png $doc.pdf out/p)"
  if command -v mutool >/dev/null; then
    row "$doc at 150 dpi, PNG — mutool draw" "$ours" "$(best mutool draw -q -r 150 -o out/p%d.png $doc.pdf)"
  fi
  # JPEG at the same quality on both sides (ours: optimised Huffman tables, 4:2:0; pdftoppm: libjpeg's defaults).
  ours=$(best "$CLI" pdf to-images $doc.pdf --out out --dpi 150 --format jpg --quality 92)
  row "$doc at 150 dpi, JPEG q92 — pdftoppm -jpeg" "$ours" \
    "$(best pdftoppm -r 150 -jpeg -jpegopt quality=92 $doc.pdf out/p)"
done
ours=$(best "$CLI" pdf merge text100.pdf scan100.pdf -o out/merged.pdf)
row "merge text100 + scan100 — qpdf --empty --pages" "$ours" \
  "$(best qpdf --empty --pages text100.pdf scan100.pdf -- out/q.pdf)"
