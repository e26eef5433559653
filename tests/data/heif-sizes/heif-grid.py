# Joins heif-enc files of 512 x 512 tiles into one HEIF grid picture of W x H cut from them, as
# phones write their photos: heif-grid.py W H COLUMNS ROWS OUT TILE... (the tiles row by row).
import struct, sys

def boxes(b, at, end):
    while at + 8 <= end:
        size, kind = struct.unpack('>I4s', b[at:at + 8])
        yield kind, at, size
        at += size

def find(b, path, at=0, end=None, full=False):
    end = len(b) if end is None else end
    for kind, start, size in boxes(b, at, end):
        if kind == path[0]:
            head = 12 if kind in (b'meta',) else 8
            if len(path) == 1:
                return start, size
            return find(b, path[1:], start + head, start + size)
    raise KeyError(path)

def tile_parts(b):
    ipco, ipco_size = find(b, [b'meta', b'iprp', b'ipco'])
    props = {k: b[s:s + n] for k, s, n in boxes(b, ipco + 8, ipco + ipco_size)}
    iloc, _ = find(b, [b'meta', b'iloc'])
    version = b[iloc + 8]
    offset_size, length_size = b[iloc + 12] >> 4, b[iloc + 12] & 15
    base_size, index_size = b[iloc + 13] >> 4, b[iloc + 13] & 15
    at = iloc + 14
    count, = struct.unpack('>H', b[at:at + 2]); at += 2
    assert count == 1, 'one item from heif-enc'
    at += 2 + (2 if version >= 1 else 0) + 2  # id, construction method, data reference
    base = int.from_bytes(b[at:at + base_size], 'big'); at += base_size
    extents, = struct.unpack('>H', b[at:at + 2]); at += 2
    data = b''
    for _ in range(extents):
        at += index_size
        off = int.from_bytes(b[at:at + offset_size], 'big'); at += offset_size
        n = int.from_bytes(b[at:at + length_size], 'big'); at += length_size
        data += b[base + off:base + off + n]
    return props[b'hvcC'], props[b'ispe'], props.get(b'colr'), data

def box(kind, payload):
    return struct.pack('>I4s', 8 + len(payload), kind) + payload

def full(kind, version, flags, payload):
    return box(kind, struct.pack('>I', (version << 24) | flags) + payload)

w, h, columns, rows, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
tiles = [tile_parts(open(f, 'rb').read()) for f in sys.argv[6:]]
assert len(tiles) == columns * rows
n = len(tiles)
grid_id = 1
ids = list(range(2, 2 + n))
ftyp = box(b'ftyp', b'heic' + struct.pack('>I', 0) + b'mif1heic')
hdlr = full(b'hdlr', 0, 0, struct.pack('>I', 0) + b'pict' + bytes(12) + b'\0')
pitm = full(b'pitm', 0, 0, struct.pack('>H', grid_id))
infe = [full(b'infe', 2, 0, struct.pack('>HH', grid_id, 0) + b'grid' + b'\0')]
infe += [full(b'infe', 2, 1, struct.pack('>HH', i, 0) + b'hvc1' + b'\0') for i in ids]
iinf = full(b'iinf', 0, 0, struct.pack('>H', len(infe)) + b''.join(infe))
iref = full(b'iref', 0, 0, box(b'dimg', struct.pack('>HH', grid_id, n) + b''.join(struct.pack('>H', i) for i in ids)))
# Properties: the output's ispe, then per tile its hvcC, ispe and colr.
props = [full(b'ispe', 0, 0, struct.pack('>II', w, h))]
assoc = [(grid_id, [(False, 1)])]
for i, (hvcc, ispe, colr, _) in zip(ids, tiles):
    first = len(props) + 1
    props += [hvcc, ispe] + ([colr] if colr else [])
    assoc.append((i, [(True, first), (False, first + 1)] + ([(True, first + 2)] if colr else [])))
ipco = box(b'ipco', b''.join(props))
ipma = full(b'ipma', 0, 0, struct.pack('>I', len(assoc)) + b''.join(
    struct.pack('>HB', i, len(a)) + bytes((0x80 if e else 0) | p for e, p in a) for i, a in assoc))
iprp = box(b'iprp', ipco + ipma)
idat = box(b'idat', struct.pack('>BBBBHH', 0, 0, rows - 1, columns - 1, w, h))

def meta_with(offsets):
    entries = [struct.pack('>HHHH', grid_id, 1, 0, 1) + struct.pack('>II', 0, 8)]
    entries += [struct.pack('>HHHH', i, 0, 0, 1) + struct.pack('>II', o, len(t[3]))
                for i, o, t in zip(ids, offsets, tiles)]
    iloc = full(b'iloc', 1, 0, bytes((0x44, 0x00)) + struct.pack('>H', len(entries)) + b''.join(entries))
    return full(b'meta', 0, 0, hdlr + pitm + iloc + iinf + iref + iprp + idat)

meta = meta_with([0] * n)
at = len(ftyp) + len(meta) + 8
offsets = []
for t in tiles:
    offsets.append(at)
    at += len(t[3])
mdat = box(b'mdat', b''.join(t[3] for t in tiles))
open(out, 'wb').write(ftyp + meta_with(offsets) + mdat)
