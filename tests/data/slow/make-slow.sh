#!/usr/bin/env bash
# Rewrites the files that keep a reader busy for long while being small, for the tests that
# cancel a load: a PDF whose page draws a form that draws the one below it twice, 24 deep (16
# million rectangles), and a 4000 x 4000 progressive JPEG of 1000 scans (jpegtran's scan script:
# every AC coefficient of every component in a scan of its own, refined bit by bit, the first 1000 of those scans), and an 8192 x 8192 HEIF
# picture that is a grid of 64 x 64 tiles of 128 x 128 (one tile that heif-enc codes, which
# every tile of the grid names). Needs python3, imagemagick, libjpeg-turbo-progs and
# libheif-examples. The files are committed; this repeats how they
# were made.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

/usr/bin/python3 - <<'PY'
depth = 24
objects = {1: b"<< /Type /Catalog /Pages 2 0 R >>",
           2: b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
           3: b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
              b"/Resources << /XObject << /F 5 0 R >> >> /Contents 4 0 R >>"}
def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"
objects[4] = stream(b"", b"/F Do")
# Form 5 + i draws form 6 + i twice; the last one fills a rectangle.
for i in range(depth):
    n = 5 + i
    res = b"/Resources << /XObject << /G %d 0 R >> >>" % (n + 1)
    objects[n] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792] " + res,
                        b"q 0.9 0 0 0.9 10 10 cm /G Do Q q 0.9 0 0 0.9 30 30 cm /G Do Q")
objects[5 + depth] = stream(b"/Type /XObject /Subtype /Form /BBox [0 0 612 792]",
                            b"0.2 0.4 0.8 rg 0 0 612 792 re f")
out = bytearray(b"%PDF-1.4\n")
offsets = {}
for n in sorted(objects):
    offsets[n] = len(out)
    out += b"%d 0 obj\n" % n + objects[n] + b"\nendobj\n"
xref = len(out)
count = max(objects) + 1
out += b"xref\n0 %d\n0000000000 65535 f \n" % count
for n in range(1, count):
    out += b"%010d 00000 n \n" % offsets[n]
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref)
open("nested-forms.pdf", "wb").write(bytes(out))

PY
# The JPEG: jpegtran writes the DC scan of a flat 4096 x 4096 picture, whose AC coefficients are
# all 0; the 999 AC scans (jpegtran takes at most 100) are written here, each a run of
# end-of-band codes over the component's 512 x 512 blocks.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
convert -size 4096x4096 xc:'#336699' -sampling-factor 1x1 -quality 90 "$tmp/flat.jpg"
echo "0,1,2: 0-0, 0, 0;" > "$tmp/dc.txt"
jpegtran -scans "$tmp/dc.txt" -outfile "$tmp/dc.jpg" "$tmp/flat.jpg"
/usr/bin/python3 - "$tmp/dc.jpg" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"\xff\xd9")
sof = data.index(b"\xff\xc2")
ids = [data[sof + 10 + 3 * i] for i in range(3)]
# One AC table of two codes: 00 for EOB14 (a run of 16384 + 14 bits), 01 for EOB3.
counts = bytes([0, 2] + [0] * 14)
table = b"\x10" + counts + b"\xe0\x30"
out = bytearray(data[:-2])
out += b"\xff\xc4" + struct.pack(">H", 2 + len(table)) + table
def runs(blocks):
    bits = ""
    while blocks >= 16384:
        run = min(blocks, 32767)
        bits += "00" + format(run - 16384, "014b")
        blocks -= run
    assert 8 <= blocks < 16
    bits += "01" + format(blocks - 8, "03b")
    bits += "1" * (-len(bits) % 8)
    coded = bytearray()
    for i in range(0, len(bits), 8):
        byte = int(bits[i:i + 8], 2)
        coded.append(byte)
        if byte == 0xFF:
            coded.append(0)
    return bytes(coded)
coded = runs(512 * 512)
scans = [(c, k, 0, 6) for c in range(3) for k in range(1, 64)]
for al in range(5, -1, -1):
    scans += [(c, k, al + 1, al) for c in range(3) for k in range(1, 64)]
for c, k, ah, al in scans[:999]:
    out += b"\xff\xda" + struct.pack(">HBBBBBB", 8, 1, ids[c], 0, k, k, ah << 4 | al) + coded
out += b"\xff\xd9"
open("1000-scans.jpg", "wb").write(bytes(out))
PY

# The HEIF grid: heif-enc codes one tile; the file written here has a grid item (the primary
# one) of 4096 hidden tile items whose data are all that one coded tile.
convert -size 128x128 gradient:navy-orange "$tmp/tile.png"
heif-enc -q 50 "$tmp/tile.png" -o "$tmp/tile.heic" >/dev/null
/usr/bin/python3 - "$tmp/tile.heic" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
def children(start, end):
    while start < end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        yield kind, start, start + size
        start += size
top = {k: (s, e) for k, s, e in children(0, len(data))}
meta = {k: (s, e) for k, s, e in children(top[b"meta"][0] + 12, top[b"meta"][1])}
ipco = {k: (s, e) for k, s, e in children(meta[b"iprp"][0] + 8, meta[b"iprp"][1])}
ipco = {k: (s, e) for k, s, e in children(ipco[b"ipco"][0] + 8, ipco[b"ipco"][1])}
hvcc = data[ipco[b"hvcC"][0]:ipco[b"hvcC"][1]]
# The one extent of the tile's item in iloc (version 0, offsets and lengths of 4 bytes, a base
# offset of 0 or 4).
s = meta[b"iloc"][0] + 8
assert data[s] == 0 and data[s + 4] == 0x44 and data[s + 5] in (0x00, 0x40)
p = s + 8 + 4
base = 0
if data[s + 5] == 0x40:
    base = struct.unpack(">I", data[p:p + 4])[0]
    p += 4
assert struct.unpack(">H", data[p:p + 2])[0] == 1
offset, length = struct.unpack(">II", data[p + 2:p + 10])
tile = data[base + offset:base + offset + length]

def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind) + payload
def full(kind, version, flags, payload):
    return box(kind, struct.pack(">I", version << 24 | flags) + payload)
side, n = 128, 64
tiles = n * n
grid = struct.pack(">BBBBHH", 0, 0, n - 1, n - 1, side * n, side * n)
hdlr = full(b"hdlr", 0, 0, struct.pack(">I4s12x", 0, b"pict") + b"\0")
pitm = full(b"pitm", 0, 0, struct.pack(">H", 1))
infe = [full(b"infe", 2, 0, struct.pack(">HH4s", 1, 0, b"grid") + b"\0")]
infe += [full(b"infe", 2, 1, struct.pack(">HH4s", 2 + i, 0, b"hvc1") + b"\0") for i in range(tiles)]
iinf = full(b"iinf", 0, 0, struct.pack(">H", len(infe)) + b"".join(infe))
iref = full(b"iref", 0, 0, box(b"dimg", struct.pack(">HH", 1, tiles) +
                                 b"".join(struct.pack(">H", 2 + i) for i in range(tiles))))
ispe_tile = full(b"ispe", 0, 0, struct.pack(">II", side, side))
ispe_grid = full(b"ispe", 0, 0, struct.pack(">II", side * n, side * n))
ipco = box(b"ipco", hvcc + ispe_tile + ispe_grid)
ipma = full(b"ipma", 0, 0, struct.pack(">I", 1 + tiles) + struct.pack(">HBB", 1, 1, 3) +
            b"".join(struct.pack(">HBBB", 2 + i, 2, 0x81, 2) for i in range(tiles)))
iprp = box(b"iprp", ipco + ipma)
ftyp = box(b"ftyp", b"heic" + struct.pack(">I", 0) + b"mif1heic")
def iloc(base):
    items = struct.pack(">HHHII", 1, 0, 1, base, len(grid))
    items += b"".join(struct.pack(">HHHII", 2 + i, 0, 1, base + len(grid), len(tile))
                      for i in range(tiles))
    return full(b"iloc", 0, 0, struct.pack(">BBH", 0x44, 0, 1 + tiles) + items)
def meta_box(base):
    return full(b"meta", 0, 0, hdlr + pitm + iloc(base) + iinf + iref + iprp)
head = len(ftyp) + len(meta_box(0)) + 8
out = ftyp + meta_box(head) + box(b"mdat", grid + tile)
open("grid-64x64.heic", "wb").write(out)
PY
