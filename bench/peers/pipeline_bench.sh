#!/usr/bin/env bash
# Crop and blurred-margin batches: `tavindo-cli image convert` against the Pillow peer (pillow_peer.py) and
# against the codec floor (libvips/libjpeg-turbo decode + encode of the same files at the same settings).
# Wall time, CPU % and peak memory (max RSS) from /usr/bin/time.
# Usage: bench/peers/pipeline_bench.sh [build-dir] [photo-dir]   (photo-dir from `pillow_peer.py make`)
set -euo pipefail
BUILD=${1:-build}
IN=${2:-/tmp/imgbench/in}
HERE=$(cd "$(dirname "$0")" && pwd)
CLI="$BUILD/cli/tavindo-cli"
PEER="$HERE/pillow_peer.py"
export TAVINDO_RESOURCE_DIR="${TAVINDO_RESOURCE_DIR:-$HERE/../../resources}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FILES=("$IN"/photo*.jpg)
N=${#FILES[@]}

measure() { # label, command...
    local label=$1; shift
    rm -rf "$WORK/o"; mkdir -p "$WORK/o"
    /usr/bin/time -f "%e %P %M" -o "$WORK/t" bash -c '"$@"' _ "$@" >/dev/null 2>"$WORK/err" || { cat "$WORK/err"; exit 1; }
    read -r wall cpu rss <"$WORK/t"
    printf "%-34s %7.2f s %6s %8d MB   load %s\n" "$label" "$wall" "$cpu" "$((rss / 1024))" "$(cut -d' ' -f1-3 /proc/loadavg)"
}
floor() {
    local FILES=("$IN"/photo*.jpg)
    for f in "${FILES[@]}"; do vips copy "$f" "$WORK/o/$(basename "$f")[Q=95,optimize_coding,interlace,strip]"; done; }
floor2() { # two workers, one file at a time each
    local FILES=("$IN"/photo*.jpg)
    printf '%s\n' "${FILES[@]}" | VIPS_CONCURRENCY=1 xargs -P 2 -I{} sh -c 'vips copy "$1" "$2/$(basename "$1")[Q=95,optimize_coding,interlace,strip]"' _ {} "$WORK/o"
}
floor_frame() { # the blur's output size (4:5 frame): decode, centre on the frame, encode, two workers
    local FILES=("$IN"/photo*.jpg)
    printf '%s\n' "${FILES[@]}" | VIPS_CONCURRENCY=1 xargs -P 2 -I{} sh -c '
        w=$(vipsheader -f width "$1"); h=$(vipsheader -f height "$1")
        fw=$(( w > h * 4 / 5 ? w : h * 4 / 5 )); fh=$(( h > w * 5 / 4 ? h : w * 5 / 4 ))
        vips gravity "$1" "$2/$(basename "$1")[Q=95,optimize_coding,interlace,strip]" centre $fw $fh' _ {} "$WORK/o"
}

export -f floor floor2 floor_frame
export IN WORK CLI
echo "files: $N photo-like JPEGs of 10-15 MP, cores: $(nproc)"
printf "%-34s %9s %6s %11s\n" run wall CPU "max RSS"
measure "floor: vips copy, sequential" floor
measure "floor: vips copy, 2 workers" floor2
measure "floor: 4:5 frame, 2 workers" floor_frame
for mode in "crop 1:1" "blur 4:5"; do
    set -- $mode
    measure "ours $1: one batch" "$CLI" image convert --ratio "$2" --mode "$1" --quality 95 --out "$WORK/o" "${FILES[@]}"
    measure "pillow $1: 2-process pool" /usr/bin/python3 "$PEER" "$1" "$WORK/o" "$2" --jobs 2 "${FILES[@]}"
    measure "pillow $1: one process" /usr/bin/python3 "$PEER" "$1" "$WORK/o" "$2" "${FILES[@]}"
done
