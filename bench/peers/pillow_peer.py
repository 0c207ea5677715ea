#!/usr/bin/python3
"""An independent Pillow implementation of the picture steps `tavindo-cli image` runs, for checking our
geometry and for timing against a well-known peer. Not part of the program; needs python3-pil only.

  pillow_peer.py make OUT_DIR                      photo-like test pictures (10–15 MP) and the 8 EXIF orientations
  pillow_peer.py crop OUT_DIR W:H [--jobs N] FILE…  centred crop to the ratio, JPEG quality 95
  pillow_peer.py blur OUT_DIR W:H [--blur P] [--jobs N] FILE…   blurred margins to the ratio, JPEG quality 95
  pillow_peer.py resize OUT_DIR RULE [--width N] [--height N] [--percent N] [--jobs N] FILE…   JPEG quality 85
  pillow_peer.py compare OURS_DIR PEER_DIR [--region fg|all]   sizes, PSNR and a ±1 px shift test per file
  pillow_peer.py orient OURS_DIR REFERENCE          every ours/o<N>.jpg against the upright reference

Rounding is half-to-even (Python's round), as in the program.
"""
import math
import os
import random
import sys
from multiprocessing import Pool

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageOps, ImageStat

Image.MAX_IMAGE_PIXELS = None


# ------------------------------------------------------------------------------------------------------------
# Test pictures


def photo(w, h, seed):
    """A photo-like picture: a sky-to-ground gradient, soft blobs (out-of-focus shapes), hard-edged objects,
    fine texture and sensor noise. Smooth areas and sharp edges both, so geometry faults show up."""
    rnd = random.Random(seed)
    sky = Image.linear_gradient("L").resize((w, h))
    r = sky.point(lambda v: 60 + v * 150 // 255)
    g = sky.point(lambda v: 120 + v * 80 // 255)
    b = sky.point(lambda v: 230 - v * 170 // 255)
    im = Image.merge("RGB", (r, g, b))
    # soft shapes
    soft = Image.new("RGB", (w // 8, h // 8))
    d = ImageDraw.Draw(soft)
    for _ in range(40):
        x, y = rnd.randrange(w // 8), rnd.randrange(h // 8)
        s = rnd.randrange(10, w // 24)
        d.ellipse((x - s, y - s, x + s, y + s), fill=tuple(rnd.randrange(256) for _ in range(3)))
    soft = soft.filter(ImageFilter.GaussianBlur(6)).resize((w, h), Image.BICUBIC)
    im = Image.blend(im, soft, 0.45)
    # hard-edged objects (buildings, text-like strokes)
    d = ImageDraw.Draw(im)
    for _ in range(120):
        x, y = rnd.randrange(w), rnd.randrange(h)
        cw, ch = rnd.randrange(8, w // 10), rnd.randrange(8, h // 10)
        col = tuple(rnd.randrange(256) for _ in range(3))
        if rnd.random() < 0.5:
            d.rectangle((x, y, x + cw, y + ch), fill=col)
        else:
            d.line((x, y, x + cw, y + ch), fill=col, width=rnd.randrange(1, 9))
    # texture and noise
    noise = Image.effect_noise((w, h), 18 + seed % 7).convert("RGB")
    im = ImageChops.add(im, noise, scale=1.0, offset=-128)
    return im


SIZES = [(4000, 3000), (3000, 4000), (4032, 3024), (4240, 2832), (3840, 2880), (4160, 3120), (2848, 4272)]

# Orientation n stores pixels that the viewer turns upright with this transpose (EXIF 274).
TO_STORED = {
    1: None,
    2: Image.FLIP_LEFT_RIGHT,
    3: Image.ROTATE_180,
    4: Image.FLIP_TOP_BOTTOM,
    5: Image.TRANSPOSE,
    6: Image.ROTATE_90,
    7: Image.TRANSVERSE,
    8: Image.ROTATE_270,
}


def make(out):
    os.makedirs(out, exist_ok=True)
    for i, (w, h) in enumerate(SIZES):
        photo(w, h, i).save(f"{out}/photo{i + 1}.jpg", quality=92)
    # The orientation set: one upright reference (not square, odd sizes) stored eight ways.
    os.makedirs(f"{out}/orient", exist_ok=True)
    ref = photo(4001, 2999, 99)
    ref.save(f"{out}/orient/reference.png")
    for n, t in TO_STORED.items():
        stored = ref if t is None else ref.transpose(t)
        exif = Image.Exif()
        exif[274] = n
        stored.save(f"{out}/orient/o{n}.jpg", quality=95, exif=exif.tobytes())
    # check the set with Pillow's own reading
    for n in TO_STORED:
        up = ImageOps.exif_transpose(Image.open(f"{out}/orient/o{n}.jpg"))
        assert up.size == ref.size, (n, up.size)


# ------------------------------------------------------------------------------------------------------------
# The steps


def open_upright(path):
    im = Image.open(path)
    im = ImageOps.exif_transpose(im)
    im.load()
    return im


def canvas_size(W, H, rw, rh):
    if W * rh > H * rw:
        return W, round(W * rh / rw)
    return round(H * rw / rh), H


def crop(im, rw, rh):
    W, H = im.size
    target = rw / rh
    if W / H > target:
        n = round(H * target)
        left = (W - n) // 2
        return im.crop((left, 0, left + n, H))
    n = round(W / target)
    top = (H - n) // 2
    return im.crop((0, top, W, top + n))


def blur(im, rw, rh, blur_percent=50):
    W, H = im.size
    FW, FH = canvas_size(W, H, rw, rh)
    base = im.convert("RGB")
    s = max(FW / W, FH / H)
    BW, BH = max(math.ceil(W * s), FW), max(math.ceil(H * s), FH)
    big = base.resize((BW, BH), Image.LANCZOS)
    left, top = (BW - FW) // 2, (BH - FH) // 2
    bg = big.crop((left, top, left + FW, top + FH))
    p = max(0, min(100, blur_percent))
    if p > 0:
        bg = bg.filter(ImageFilter.GaussianBlur(p / 100 * min(FW, FH) * 0.08))
    frame = bg.convert("RGBA")
    x, y = round((FW - W) * 0.5), round((FH - H) * 0.5)
    frame.paste(im.convert("RGBA"), (x, y))
    return frame.convert("RGB")


def resize(im, rule, width=1920, height=1080, percent=100):
    W, H = im.size
    if rule == "none":
        return im
    if rule == "percent":
        if percent == 100:
            return im
        size = (max(1, round(W * percent / 100)), max(1, round(H * percent / 100)))
    elif rule == "max":
        if W <= width and H <= height:
            return im
        s = min(width / W, height / H)
        size = (max(1, round(W * s)), max(1, round(H * s)))
    elif rule == "width":
        if W == width:
            return im
        size = (width, max(1, round(H * width / W)))
    elif rule == "height":
        if H == height:
            return im
        size = (max(1, round(W * height / H)), height)
    else:
        size = (max(1, width), max(1, height))
    f = Image.LANCZOS if size[0] * size[1] < W * H else Image.BICUBIC
    return im.resize(size, f)


def save_jpeg(im, path, quality):
    im.convert("RGB").save(path, quality=quality, optimize=True, progressive=True)


def work(args):
    kind, out, path, params = args
    im = open_upright(path)
    if kind == "crop":
        res, q = crop(im, *params), 95
    elif kind == "blur":
        res, q = blur(im, *params), 95
    else:
        res, q = resize(im, *params), 85
    dest = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".jpg")
    save_jpeg(res, dest, q)
    return dest


def run_batch(kind, argv):
    out, spec = argv[0], argv[1]
    jobs, blur_p, width, height, percent = 1, 50, 1920, 1080, 100
    files = []
    i = 2
    while i < len(argv):
        a = argv[i]
        if a in ("--jobs", "--blur", "--width", "--height", "--percent"):
            v = int(argv[i + 1])
            i += 2
            if a == "--jobs":
                jobs = v
            elif a == "--blur":
                blur_p = v
            elif a == "--width":
                width = v
            elif a == "--height":
                height = v
            else:
                percent = v
            continue
        files.append(a)
        i += 1
    os.makedirs(out, exist_ok=True)
    if kind == "resize":
        params = (spec, width, height, percent)
    else:
        rw, rh = (int(x) for x in spec.split(":"))
        params = (rw, rh) if kind == "crop" else (rw, rh, blur_p)
    items = [(kind, out, f, params) for f in files]
    if jobs > 1:
        with Pool(jobs) as pool:
            pool.map(work, items, chunksize=1)
    else:
        for it in items:
            work(it)


# ------------------------------------------------------------------------------------------------------------
# Comparison


def mse(a, b):
    st = ImageStat.Stat(ImageChops.difference(a, b))
    n = a.size[0] * a.size[1]
    return sum(s2 / n for s2 in st.sum2) / len(st.sum2)


def psnr(m):
    return float("inf") if m == 0 else 10 * math.log10(255 * 255 / m)


def shift_table(a, b, box):
    """MSE of a against b over box, with a shifted by -1, 0, +1 in x and y; returns the best shift and
    the PSNR at (0, 0) and at the best of the others."""
    l, t, r, bt = box
    ref = b.crop((l + 1, t + 1, r - 1, bt - 1))
    res = {}
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            res[(dx, dy)] = mse(a.crop((l + 1 + dx, t + 1 + dy, r - 1 + dx, bt - 1 + dy)), ref)
    best = min(res, key=res.get)
    other = min(v for k, v in res.items() if k != (0, 0))
    return best, psnr(res[(0, 0)]), psnr(other)


def compare(argv):
    ours_dir, peer_dir = argv[0], argv[1]
    region = argv[3] if len(argv) > 3 and argv[2] == "--region" else "all"
    src_dir = argv[5] if len(argv) > 5 and argv[4] == "--src" else None
    ok = True
    for name in sorted(os.listdir(peer_dir)):
        a = Image.open(os.path.join(ours_dir, name)).convert("RGB")
        b = Image.open(os.path.join(peer_dir, name)).convert("RGB")
        if a.size != b.size:
            print(f"{name}: SIZE ours {a.size} peer {b.size}")
            ok = False
            continue
        box = (0, 0) + a.size
        if region == "fg" and src_dir:
            W, H = Image.open(os.path.join(src_dir, name)).size
            up = open_upright(os.path.join(src_dir, name)).size
            W, H = up
            x, y = round((a.size[0] - W) * 0.5), round((a.size[1] - H) * 0.5)
            box = (x, y, x + W, y + H)
        best, p0, p1 = shift_table(a, b, box)
        whole = psnr(mse(a, b))
        good = best == (0, 0) and p0 > 35
        ok &= good
        print(f"{name}: {a.size[0]}x{a.size[1]} same size; PSNR {region} {p0:.1f} dB (best ±1 px shift "
              f"{p1:.1f} dB, best offset {best}); whole picture {whole:.1f} dB {'OK' if good else 'FAULT'}")
    return ok


def orient(argv):
    ours_dir, ref_path = argv[0], argv[1]
    ref = Image.open(ref_path).convert("RGB")
    ok = True
    for n in range(1, 9):
        a = Image.open(os.path.join(ours_dir, f"o{n}.jpg")).convert("RGB")
        if a.size != ref.size:
            print(f"o{n}: SIZE {a.size} vs {ref.size} FAULT")
            ok = False
            continue
        best, p0, p1 = shift_table(a, ref, (0, 0) + ref.size)
        good = best == (0, 0) and p0 > 35
        ok &= good
        print(f"o{n}: upright {a.size[0]}x{a.size[1]}, PSNR {p0:.1f} dB vs reference (±1 px {p1:.1f} dB) "
              f"{'OK' if good else 'FAULT'}")
    return ok


if __name__ == "__main__":
    cmd, rest = sys.argv[1], sys.argv[2:]
    if cmd == "make":
        make(rest[0])
    elif cmd in ("crop", "blur", "resize"):
        run_batch(cmd, rest)
    elif cmd == "compare":
        sys.exit(0 if compare(rest) else 1)
    elif cmd == "orient":
        sys.exit(0 if orient(rest) else 1)
    else:
        sys.exit(__doc__)
