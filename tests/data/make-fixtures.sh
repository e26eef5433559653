#!/usr/bin/env bash
# Rewrites the picture fixtures: in sources/ the pictures the tests compare with (a 64 x 48
# chart, its grey version, a two-level version and an alpha ramp, written by the Python below),
# in png/, jpeg/, gif/, tiff/, webp/, heif/, heif-sizes/, orientation/ and pdf/ the files the
# everyday tools make of them, and in webp/dwebp/ and heif/heif-convert/ the pictures libwebp's
# and libheif's own tools decode from theirs. Needs imagemagick, graphicsmagick, netpbm, python3-pil (with
# Debian's python3), libjpeg-turbo-progs, libimage-exiftool-perl, libvips-tools, poppler-utils,
# qpdf, webp, libheif-examples, libavif-bin and libtiff-tools. The files are committed; this
# documents and repeats how they were made.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
mkdir -p sources png jpeg

/usr/bin/python3 - <<'PY'
import math, random
W, H = 64, 48
rnd = random.Random(11)
px = [[(255, 255, 255)] * W for _ in range(H)]
for y in range(H):
    for x in range(W):
        if x % 8 == 0 or y % 8 == 0:
            px[y][x] = (220, 220, 220)           # grid
for x in range(W):
    px[41][x] = (0, 0, 0)                          # X axis
for y in range(H):
    px[y][6] = (0, 0, 0)                           # Y axis
for x in range(7, W):
    y = int(24 + 14 * math.sin(x / 6.0))
    px[y][x] = (230, 20, 30)                       # red curve
    px[min(H - 1, y + 1)][x] = (230, 20, 30)
    px[max(0, 40 - (x - 7) // 2)][x] = (20, 40, 200)  # blue line
for _ in range(60):                                # noise
    v = rnd.randrange(256)
    px[rnd.randrange(H)][rnd.randrange(W)] = (v, v, rnd.randrange(256))
def save(name, magic, maxval, rows):
    with open(name, "wb") as f:
        f.write(b"%s\n%d %d\n%d\n" % (magic, W, H, maxval))
        f.write(bytes(v for row in rows for p in row for v in (p if isinstance(p, tuple) else (p,))))
grey = [[(77 * r + 150 * g + 29 * b) >> 8 for (r, g, b) in row] for row in px]
save("sources/chart.ppm", b"P6", 255, px)
save("sources/chart-grey.pgm", b"P5", 255, grey)
save("sources/chart-mono.pgm", b"P5", 1, [[1 if v > 128 else 0 for v in row] for row in grey])
save("sources/chart-alpha.pgm", b"P5", 255, [[(x * 4 + y * 5) % 256 for x in range(W)] for y in range(H)])
PY

py=/usr/bin/python3
cd sources
convert chart.ppm ../png/im-palette.png
convert chart.ppm -depth 16 PNG48:../png/im-rgb16.png
convert chart.ppm -interlace PNG PNG24:../png/im-interlaced.png
convert chart-grey.pgm -depth 16 -define png:bit-depth=16 -define png:color-type=0 ../png/im-grey16.png
convert chart.ppm chart-alpha.pgm -compose CopyOpacity -composite PNG32:../png/im-rgba.png
gm convert chart.ppm ../png/gm-rgb.png
gm convert chart-grey.pgm ../png/gm-grey.png
pnmtopng chart.ppm >../png/netpbm-rgb.png
pnmtopng -interlace chart.ppm >../png/netpbm-interlaced.png
pnmtopng chart-mono.pgm >../png/netpbm-mono.png
pnmtopng -transparent =rgb:e6/14/1e chart.ppm >../png/netpbm-trns.png
pnmtopng -alpha=chart-alpha.pgm chart-grey.pgm >../png/netpbm-grey-alpha.png
$py -c "from PIL import Image; Image.open('chart.ppm').save('../png/pillow-rgb.png')"
$py -c "from PIL import Image; c = Image.open('chart.ppm'); c.putalpha(Image.open('chart-alpha.pgm')); c.save('../png/pillow-rgba.png')"
$py -c "from PIL import Image; Image.open('chart-grey.pgm').convert('I').point(lambda v: v * 257).save('../png/pillow-grey16.png')"
# A bad CRC in one ancillary chunk (the byte after the chunk's data flipped): gAMA before the image
# data, tEXt after it, tRNS. pngtopnm -mix -background=rgb:ff/ff/ff gives chart.ppm for each.
badcrc() {
  $py - "$@" <<'BADCRC'
import struct, sys
src, chunk, dst = sys.argv[1:4]
b = bytearray(open(src, "rb").read())
at = 8
while at < len(b):
    n, = struct.unpack(">I", b[at:at + 4])
    if b[at + 4:at + 8] == chunk.encode():
        b[at + 8 + n] ^= 0x01
        break
    at += 12 + n
open(dst, "wb").write(b)
BADCRC
}
convert chart.ppm PNG24:im.png
badcrc im.png gAMA ../png/im-bad-crc-gama.png
badcrc im.png tEXt ../png/im-bad-crc-text.png
badcrc ../png/netpbm-trns.png tRNS ../png/netpbm-bad-crc-trns.png
rm im.png

convert chart.ppm -quality 90 ../jpeg/im-baseline.jpg
convert chart.ppm -interlace JPEG ../jpeg/im-progressive.jpg
convert chart-grey.pgm ../jpeg/im-grey.jpg
convert chart.ppm -colorspace CMYK ../jpeg/im-cmyk.jpg
gm convert chart.ppm ../jpeg/gm-baseline.jpg
pnmtojpeg chart.ppm >../jpeg/netpbm-baseline.jpg
pnmtojpeg --progressive chart.ppm >../jpeg/netpbm-progressive.jpg
pnmtojpeg chart-grey.pgm >../jpeg/netpbm-grey.jpg
$py -c "from PIL import Image; Image.open('chart.ppm').save('../jpeg/pillow-baseline.jpg', quality=90)"
$py -c "from PIL import Image; Image.open('chart.ppm').save('../jpeg/pillow-progressive.jpg', progressive=True)"
$py -c "from PIL import Image; Image.open('chart.ppm').convert('CMYK').save('../jpeg/pillow-cmyk.jpg')"
cjpeg -sample 1x4 chart.ppm >../jpeg/cjpeg-sample-1x4.jpg
cjpeg -sample 2x2,1x1,2x1 chart.ppm >../jpeg/cjpeg-sample-2x2-1x1-2x1.jpg
cjpeg -progressive -sample 1x4 chart.ppm >../jpeg/cjpeg-progressive-1x4.jpg
# Progressive files without their end-of-image marker, and djpeg's pictures of them (it warns
# "Premature end of JPEG file" and gives the whole picture).
mkdir -p ../jpeg/djpeg
for f in im-progressive pillow-progressive; do
  head -c -2 ../jpeg/$f.jpg >../jpeg/$f-no-end.jpg
  djpeg ../jpeg/$f-no-end.jpg >../jpeg/djpeg/$f-no-end.ppm 2>/dev/null || true
done

mkdir -p ../gif
convert chart.ppm ../gif/im-chart.gif
convert chart.ppm -interlace GIF ../gif/im-interlaced.gif
convert chart.ppm -transparent 'rgb(230,20,30)' ../gif/im-transparent.gif
convert chart.ppm -crop 40x30+10+8 ../gif/im-offset.gif
convert chart-grey.pgm ../gif/im-grey.gif
convert -delay 20 chart.ppm chart-grey.pgm ../gif/im-animated.gif
gm convert chart.ppm ../gif/gm-chart.gif
gm convert chart-mono.pgm ../gif/gm-mono.gif
$py -c "from PIL import Image; Image.open('chart.ppm').save('../gif/pillow-chart.gif')"

mkdir -p ../tiff
convert chart.ppm -compress none ../tiff/im-rgb.tif
convert chart.ppm -compress lzw ../tiff/im-lzw.tif
convert chart.ppm -compress zip -define tiff:tile-geometry=16x16 ../tiff/im-tiled-zip.tif
convert chart-grey.pgm ../tiff/im-grey.tif
convert chart-mono.pgm -compress group4 ../tiff/im-mono-g4.tif
convert ../png/im-rgba.png ../tiff/im-rgba.tif
convert chart.ppm -flop -orient top-right ../tiff/im-orient2.tif
convert chart.ppm -rotate 270 -orient right-top ../tiff/im-orient6.tif
gm convert chart.ppm ../tiff/gm-rgb.tif
vips copy chart.ppm ../tiff/vips-rgb.tif
$py -c "from PIL import Image; Image.open('chart.ppm').save('../tiff/pillow-rgb.tif')"
convert chart.ppm -type Palette ../tiff/im-palette8.tif
convert chart.ppm +dither -colors 16 -type Palette ../tiff/im-palette4.tif
convert chart.ppm -colorspace CMYK ../tiff/im-cmyk.tif
convert chart-grey.pgm -depth 16 ../tiff/im-grey16.tif
convert chart.ppm -depth 16 ../tiff/im-rgb16.tif
convert chart-mono.pgm -compress fax ../tiff/im-mono-g3.tif
convert chart-mono.pgm -compress rle ../tiff/im-mono-packbits.tif
convert chart.ppm -compress jpeg ../tiff/im-jpeg.tif
convert chart.ppm chart-grey.pgm ../tiff/im-pages.tif
tiffcp -c jpeg -r 16 ../tiff/im-rgb.tif ../tiff/tiffcp-jpeg.tif
tiffcp -c lzw:2 -r 7 ../tiff/im-rgb.tif ../tiff/tiffcp-strips.tif
tiffcp -p separate -c lzw ../tiff/im-rgb.tif ../tiff/tiffcp-separate.tif
# Grey with unassociated alpha; RGB with alpha of unspecified kind (ExtraSamples 0).
convert chart-grey.pgm chart-alpha.pgm -compose CopyOpacity -composite ../tiff/im-grey-alpha.tif
gm convert ../png/im-rgba.png ../tiff/gm-rgba.tif
# 16-bit grey and RGB with unassociated alpha.
convert chart-grey.pgm chart-alpha.pgm -compose CopyOpacity -composite -depth 16 -compress zip ../tiff/im-grey-alpha16.tif
convert chart.ppm chart-alpha.pgm -compose CopyOpacity -composite -depth 16 -compress zip ../tiff/im-rgba16.tif
# Samples libtiff's RGBA interface does not read: 16-bit CMYK, floating point (32 and 16 bits, in
# strips, tiles and separate planes), 32-bit signed grey (Pillow's of a 16-bit PGM).
convert chart.ppm -colorspace CMYK -depth 16 -compress zip ../tiff/im-cmyk16.tif
convert chart.ppm -define quantum:format=floating-point -depth 32 -compress zip ../tiff/im-float.tif
convert chart-grey.pgm -define quantum:format=floating-point -depth 32 -compress zip ../tiff/im-grey-float.tif
convert chart.ppm -define quantum:format=floating-point -depth 16 -compress zip ../tiff/im-half.tif
convert chart.ppm -define quantum:format=floating-point -depth 32 -interlace plane -compress zip ../tiff/im-float-planes.tif
convert chart-grey.pgm -depth 16 grey16.pgm
$py -c "from PIL import Image; Image.open('grey16.pgm').save('../tiff/pillow-grey32.tif', compression='tiff_adobe_deflate')"
rm grey16.pgm
tiffcp -t -w 16 -l 16 -c zip ../tiff/im-float.tif ../tiff/tiffcp-float-tiled.tif
tiffcp -t -w 16 -l 16 -c zip ../tiff/im-cmyk16.tif ../tiff/tiffcp-cmyk16-tiled.tif
tiffcp -t -w 16 -l 16 -c zip ../tiff/pillow-grey32.tif ../tiff/tiffcp-grey32-tiled.tif
# The decodes the palette and JPEG files are compared with: Pillow's own palette decoder, and
# libtiff's RGBA interface over libjpeg (tiff2rgba), each written as PNG.
mkdir -p ../tiff/reference
for f in im-palette8 im-palette4; do
  $py -c "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGB').save(sys.argv[2])" ../tiff/$f.tif ../tiff/reference/$f.png
done
for f in im-jpeg tiffcp-jpeg; do
  tiff2rgba -c none ../tiff/$f.tif rgba.tif
  convert rgba.tif -alpha off PNG24:../tiff/reference/$f.png
done
rm rgba.tif
# The files with alpha as Pillow shows grey with alpha and ImageMagick RGB with alpha of
# unspecified kind (Pillow drops it), as PNG with their alpha.
$py -c "import sys; from PIL import Image; Image.open(sys.argv[1]).convert('RGBA').save(sys.argv[2])" ../tiff/im-grey-alpha.tif ../tiff/reference/im-grey-alpha.png
convert ../tiff/gm-rgba.tif PNG32:../tiff/reference/gm-rgba.png

mkdir -p ../webp/dwebp
cwebp -quiet chart.ppm -o ../webp/cwebp-lossy.webp
cwebp -quiet -lossless chart.ppm -o ../webp/cwebp-lossless.webp
cwebp -quiet ../png/im-rgba.png -o ../webp/cwebp-alpha.webp
cwebp -quiet -lossless -exact ../png/im-rgba.png -o ../webp/cwebp-lossless-alpha.webp
convert chart-grey.pgm -quality 60 ../webp/im-grey.webp
vips copy chart.ppm ../webp/vips-lossy.webp
gif2webp -quiet ../gif/im-animated.gif -o ../webp/gif2webp-animated.webp
img2webp -lossy ../png/gm-rgb.png ../png/gm-grey.png -o ../webp/img2webp-lossy.webp >/dev/null
# An animation whose first frame, a 40 x 30 crop of the chart, stands at (10, 8) of the canvas.
convert chart.ppm -crop 40x30+10+8 +repage crop.ppm
cwebp -quiet -lossless crop.ppm -o crop.webp
cwebp -quiet -lossless chart-grey.pgm -o grey.webp
webpmux -frame crop.webp +200+10+8 -frame grey.webp +200 -loop 0 -o ../webp/webpmux-offset.webp >/dev/null
rm crop.ppm crop.webp grey.webp
for f in cwebp-lossy cwebp-alpha im-grey vips-lossy; do dwebp -quiet ../webp/$f.webp -o ../webp/dwebp/$f.png; done
# dwebp decodes no animation: the first frame alone, as webpmux takes it out.
webpmux -get frame 1 ../webp/img2webp-lossy.webp -o frame.webp >/dev/null
dwebp -quiet frame.webp -o ../webp/dwebp/img2webp-lossy.png
rm frame.webp

mkdir -p ../heif/heif-convert
heif-enc -q 80 ../png/gm-rgb.png -o ../heif/heif-enc.heic >/dev/null
heif-enc -q 80 ../png/im-rgba.png -o ../heif/heif-enc-alpha.heic >/dev/null
heif-enc -q 90 -p chroma=444 ../png/gm-rgb.png -o ../heif/heif-enc-444.heic >/dev/null
heif-enc -q 80 -b 10 ../png/im-rgb16.png -o ../heif/heif-enc-10bit.heic >/dev/null
convert chart.ppm -crop 63x47+0+0 +repage odd.png
heif-enc -q 80 odd.png -o ../heif/heif-enc-63x47.heic >/dev/null
rm odd.png
convert chart.ppm ../heif/im-chart.heic
vips copy chart.ppm ../heif/vips-chart.heic
heif-enc -A -q 80 ../png/gm-rgb.png -o ../heif/heif-enc.avif >/dev/null
convert chart.ppm ../heif/im-chart.avif
avifenc -l ../png/gm-rgb.png ../heif/avifenc-lossless.avif >/dev/null
# Stored turned and mirrored, with the transformation (irot, imir) that shows them upright.
convert chart.ppm -rotate 90 stored.png
avifenc -l --irot 1 stored.png ../heif/avifenc-irot1.avif >/dev/null
convert chart.ppm -flop stored.png
avifenc -l --imir 1 stored.png ../heif/avifenc-imir1.avif >/dev/null
rm stored.png
# Colours stored multiplied by alpha: avifenc -p multiplies them itself; heif-enc
# --premultiplied-alpha takes them multiplied (Pillow's RGBa). avifdec divides the alpha out again.
avifenc -l -p ../png/im-rgba.png ../heif/avifenc-premultiplied-lossless.avif >/dev/null
avifenc -p ../png/im-rgba.png ../heif/avifenc-premultiplied.avif >/dev/null
mkdir -p ../heif/avifdec
avifdec ../heif/avifenc-premultiplied.avif ../heif/avifdec/avifenc-premultiplied.avif.png >/dev/null
$py -c "from PIL import Image; im = Image.open('../png/im-rgba.png').convert('RGBA'); Image.frombytes('RGBA', im.size, im.convert('RGBa').tobytes()).save('premultiplied.png')"
heif-enc -q 80 --premultiplied-alpha premultiplied.png -o ../heif/heif-enc-premultiplied.heic >/dev/null
rm premultiplied.png
# Sides that are not whole coding blocks: heif-enc codes them padded and crops them (a phone's
# screen, 1170 x 2532, and camera, 4033 x 3024, among them). The tests compare these with
# libheif's own decode.
mkdir -p ../heif-sizes
for s in 16x16 44x30 100x80 100x100 641x479 1001x750 1170x2532 4033x3024; do
  convert chart.ppm -filter point -resize "$s!" PNG24:sized.png
  heif-enc -q 30 sized.png -o "../heif-sizes/heif-enc-$s.heic" >/dev/null
done
rm sized.png
# Grids of 512 x 512 tiles cut to the picture, as phones write them: heif-enc codes each tile of the
# chart at 1024 x 1024, and heif-grid.py joins them into 2 x 2 tiles cut to 1000 x 700, and one tile
# cut to 300 x 200.
convert chart.ppm -filter point -resize '1024x1024!' PNG24:big.png
for r in 0 1; do
  for c in 0 1; do
    convert big.png -crop 512x512+$((c * 512))+$((r * 512)) +repage PNG24:tile.png
    heif-enc -q 30 tile.png -o tile-$r$c.heic >/dev/null
  done
done
$py ../heif-sizes/heif-grid.py 1000 700 2 2 ../heif-sizes/grid-1000x700.heic tile-00.heic tile-01.heic tile-10.heic tile-11.heic
$py ../heif-sizes/heif-grid.py 300 200 1 1 ../heif-sizes/grid-300x200.heic tile-00.heic
rm big.png tile.png tile-??.heic
for f in ../heif/*.heic ../heif/*.avif; do
  heif-convert --quiet "$f" "../heif/heif-convert/$(basename "$f").png" >/dev/null
done

# Pictures stored turned or mirrored, with the Exif orientation that shows them upright: PNG
# turned by ImageMagick and tagged (eXIf) by exiftool; JPEG turned losslessly by jpegtran and
# tagged (APP1) by exiftool, beside the untagged files and the upright one they came from.
mkdir -p ../orientation
cjpeg -quality 90 chart.ppm >../orientation/upright.jpg
# Orientation, then what stores the upright picture so: ImageMagick's and jpegtran's words.
while read -r n im jt; do
  convert chart.ppm ${im//_/ } -define png:exclude-chunks=date,time ../orientation/stored-$n.png
  exiftool -q -n -Orientation=$n -o ../orientation/orient-$n.png ../orientation/stored-$n.png
  rm ../orientation/stored-$n.png
  jpegtran -perfect ${jt//_/ } ../orientation/upright.jpg >../orientation/stored-$n.jpg
  exiftool -q -n -Orientation=$n -o ../orientation/orient-$n.jpg ../orientation/stored-$n.jpg
done <<'LIST'
1 +repage -copy_none
2 -flop -flip_horizontal
3 -rotate_180 -rotate_180
4 -flip -flip_vertical
5 -transpose -transpose
6 -rotate_270 -rotate_270
7 -transverse -transverse
8 -rotate_90 -rotate_90
LIST
# Where the tools put the tag in PNG and WebP: ImageMagick writes the Exif of its input (a tagged
# JPEG, its pixels replaced by a turned chart) after a PNG's image data and in a WebP EXIF chunk;
# webpmux sets an EXIF chunk from exiftool's Exif data (bare) or ImageMagick's Exif profile
# (after "Exif\0\0"). exiftool here cannot write WebP itself.
convert chart.ppm -rotate 270 -define png:exclude-chunks=date,time PNG24:stored.png
convert ../orientation/orient-6.jpg stored.png -compose Copy -composite -define png:exclude-chunks=date,time PNG24:../orientation/im-orient-6.png
convert ../orientation/orient-6.jpg stored.png -compose Copy -composite -define webp:lossless=true -define webp:exact=true ../orientation/im-orient-6.webp
convert chart.ppm -rotate 180 PNG24:stored.png
cwebp -quiet -lossless -exact stored.png -o stored.webp
exiftool -exif -b ../orientation/orient-3.jpg >exif.bin
webpmux -set exif exif.bin stored.webp -o ../orientation/webpmux-orient-3.webp >/dev/null
convert chart.ppm -rotate 90 PNG24:stored.png
cwebp -quiet -lossless -exact stored.png -o stored.webp
convert ../orientation/orient-8.jpg exif.exif
webpmux -set exif exif.exif stored.webp -o ../orientation/webpmux-exif-header-orient-8.webp >/dev/null
rm stored.png stored.webp exif.bin exif.exif

# PDF documents: the chart as a raster figure (GraphicsMagick, Pillow), a vector chart written
# as PDF text by the Python below (a page of 200.5 x 150.25 points: sides that are no whole
# number of pixels), cairo's rewrite of it, a document of two pages, a page turned by its
# /Rotate, and the vector chart encrypted with and without a user password. ImageMagick's
# PDF writer is barred by Debian's ImageMagick policy.
mkdir -p ../pdf
gm convert chart.ppm ../pdf/gm-chart.pdf
$py -c "from PIL import Image; Image.open('chart.ppm').save('../pdf/pillow-chart.pdf')"
$py - <<'PY'
import math
ops = ["0.86 0.86 0.86 RG 0.5 w"]
ops += ["%g 20 m %g 140 l S" % (20 + i * 18, 20 + i * 18) for i in range(1, 10)]
ops.append("0 0 0 RG 1.2 w 20 20 m 190 20 l S 20 20 m 20 140 l S")
curve = ["%.2f %.2f" % (20 + x * 1.7, 80 + 45 * math.sin(x / 12.0)) for x in range(101)]
ops.append("0.9 0.08 0.12 RG 1.5 w " + curve[0] + " m " + " ".join(p + " l" for p in curve[1:]) + " S")
ops.append("0.08 0.16 0.78 rg 60 20 15.3 47.7 re f")
ops.append("0 0 0 RG 0.8 w 100 30 m 130 60 140 100 180 110 c S")
ops.append("BT /F1 9 Tf 150 8 Td (Year) Tj ET")
stream = "\n".join(ops).encode()
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200.5 150.25] /Contents 4 0 R"
    b" /Resources << /Font << /F1 5 0 R >> >> >>",
    b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
    b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
]
out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open("../pdf/hand-vector.pdf", "wb").write(out)
PY
cd ../pdf
pdftocairo -pdf hand-vector.pdf cairo-vector.pdf
pdfunite pillow-chart.pdf hand-vector.pdf two-pages.pdf
qpdf --rotate=+90 pillow-chart.pdf turned.pdf
qpdf --encrypt secret owner 256 -- hand-vector.pdf locked.pdf
qpdf --encrypt '' owner 256 -- hand-vector.pdf owner-password.pdf
