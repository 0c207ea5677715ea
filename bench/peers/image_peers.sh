#!/usr/bin/env bash
# Times `tavindo-cli image` against the vips command line, ImageMagick and Pillow on the same large JPEGs,
# for two everyday jobs: shrink to fit 1920×1920 (JPEG quality 85) and JPEG → WebP (quality 90).
# Usage: bench/peers/image_peers.sh [build-dir] [count]   (needs libvips-tools, imagemagick, python3-pil)
set -euo pipefail
BUILD=${1:-build}
COUNT=${2:-4}
CLI="$BUILD/cli/tavindo-cli"
export TAVINDO_RESOURCE_DIR="${TAVINDO_RESOURCE_DIR:-$(dirname "$0")/../../resources}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/in"

# Photo-sized inputs (4000×3000, noisy colour so the codecs have real work).
/usr/bin/python3 - "$WORK/in" "$COUNT" <<'PY'
import sys
from PIL import Image
out, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    r = Image.effect_noise((4000, 3000), 30 + i)
    g = Image.linear_gradient("L").resize((4000, 3000))
    b = Image.effect_noise((4000, 3000), 50).point(lambda v: 255 - v)
    Image.merge("RGB", (r, g, b)).save(f"{out}/photo{i}.jpg", quality=92)
PY
FILES=("$WORK"/in/*.jpg)

now() { date +%s.%N; }
declare -A T
run() { # name, command...
    local name=$1; shift
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    T[$name]=$(echo "$end - $start" | bc)
}

resize_ours() { "$CLI" image resize --rule max --width 1920 --height 1920 --format JPG --quality 85 --out "$WORK/o1" "${FILES[@]}"; }
resize_vips() { mkdir -p "$WORK/o2"; for f in "${FILES[@]}"; do vips thumbnail "$f" "$WORK/o2/$(basename "$f")[Q=85,strip]" 1920 --height 1920; done; }
resize_magick() { mkdir -p "$WORK/o3"; for f in "${FILES[@]}"; do convert "$f" -resize 1920x1920 -quality 85 -strip "$WORK/o3/$(basename "$f")"; done; }
resize_pillow() { mkdir -p "$WORK/o4"; /usr/bin/python3 -c '
import sys, os
from PIL import Image, ImageOps
out = sys.argv[1]
for f in sys.argv[2:]:
    im = ImageOps.exif_transpose(Image.open(f)); im.thumbnail((1920, 1920), Image.LANCZOS)
    im.save(os.path.join(out, os.path.basename(f)), quality=85)' "$WORK/o4" "${FILES[@]}"; }

webp_ours() { "$CLI" image format --to WEBP --quality 90 --out "$WORK/w1" "${FILES[@]}"; }
webp_vips() { mkdir -p "$WORK/w2"; for f in "${FILES[@]}"; do vips copy "$f" "$WORK/w2/$(basename "$f" .jpg).webp[Q=90,effort=5,strip]"; done; }
webp_magick() { mkdir -p "$WORK/w3"; for f in "${FILES[@]}"; do convert "$f" -quality 90 -define webp:method=5 -strip "$WORK/w3/$(basename "$f" .jpg).webp"; done; }
webp_pillow() { mkdir -p "$WORK/w4"; /usr/bin/python3 -c '
import sys, os
from PIL import Image, ImageOps
out = sys.argv[1]
for f in sys.argv[2:]:
    ImageOps.exif_transpose(Image.open(f)).save(os.path.join(out, os.path.basename(f)[:-4] + ".webp"), quality=90, method=5)' "$WORK/w4" "${FILES[@]}"; }

for job in resize webp; do
    for tool in ours vips magick pillow; do
        run "$job/$tool" "${job}_$tool"
    done
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc), files: $COUNT × 4000×3000 JPEG"
printf "%-8s %10s %10s %10s %10s\n" job tavindo vips magick pillow
for job in resize webp; do
    o=${T[$job/ours]}
    printf "%-8s %9.2fs %9.2fs %9.2fs %9.2fs\n" "$job" "$o" "${T[$job/vips]}" "${T[$job/magick]}" "${T[$job/pillow]}"
    printf "%-8s %10s %9.2fx %9.2fx %9.2fx\n" "ratio" "1.00x" "$(echo "${T[$job/vips]} / $o" | bc -l)" \
        "$(echo "${T[$job/magick]} / $o" | bc -l)" "$(echo "${T[$job/pillow]} / $o" | bc -l)"
done
