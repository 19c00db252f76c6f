#!/usr/bin/env python3
"""Holds a change of the exporter against an older build of it:
    tools/compare_exports.py OLD/taliwor-export NEW/taliwor-export WORK_FOLDER
exports three lists of 45 characters (plain, with recolour tokens on their lines, and with
--recolour) with both programs in every format and a mix of three, at 1:1, 2:1 and 4:1 (two
pages), with and without --gif, and compares what they wrote: the files and the names printed,
PNG decoded to RGBA pixels (so that another encoder of the same pixels passes), JSON parsed,
.tres, .tsx and .gif byte for byte. Godot 3's .png.import files that the older build did not
write are listed apart (and compared byte for byte where both wrote them). Exit status 0 when
every run is the same."""
import json, os, struct, subprocess, sys, zlib, shutil, itertools

OLD, NEW, WORK = sys.argv[1], sys.argv[2], sys.argv[3]

def png_pixels(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', path
    pos, idat, plte, trns = 8, b'', None, None
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            assert interlace == 0
        elif kind == b'PLTE': plte = body
        elif kind == b'tRNS': trns = body
        elif kind == b'IDAT': idat += body
    raw = zlib.decompress(idat)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    bpp = max(1, channels * depth // 8)
    stride = (w * channels * depth + 7) // 8
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(h):
        f = raw[at]; line = bytearray(raw[at + 1:at + 1 + stride]); at += 1 + stride
        if f == 1:
            for i in range(bpp, stride): line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride): line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((a + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0; b = prev[i]; c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pr = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pr) & 255
        rows.append(bytes(line)); prev = line
    out = bytearray()
    for line in rows:
        if ctype == 6 and depth == 8: out += line; continue
        if ctype == 2 and depth == 8:
            key = trns and struct.unpack('>HHH', trns)
            for x in range(w):
                r, g, b = line[3 * x:3 * x + 3]
                out += bytes((r, g, b, 0 if key and (r, g, b) == key else 255))
            continue
        if ctype == 3:
            per = 8 // depth
            for x in range(w):
                byte = line[x // per]; shift = 8 - depth * (x % per + 1)
                i = (byte >> shift) & ((1 << depth) - 1)
                a = trns[i] if trns and i < len(trns) else 255
                out += plte[3 * i:3 * i + 3] + bytes((a,))
            continue
        raise SystemExit('unhandled PNG kind %d/%d in %s' % (ctype, depth, path))
    # Transparent pixels compare as transparent whatever their colour.
    px = bytearray(out)
    for i in range(0, len(px), 4):
        if px[i + 3] == 0: px[i:i + 3] = b'\0\0\0'
    return (w, h), bytes(px)

def export(binary, folder, listfile, args):
    if os.path.exists(folder): shutil.rmtree(folder)
    os.makedirs(folder)
    r = subprocess.run([binary, listfile, '--out', os.path.join(folder, 'army')] + args,
                       capture_output=True, text=True)
    return r.returncode, r.stdout.replace(folder + '/', ''), r.stderr

def lists():
    os.makedirs(WORK, exist_ok=True)
    plain = os.path.join(WORK, 'plain.txt'); coloured = os.path.join(WORK, 'coloured.txt')
    bodies = [0, 12, 24, 36, 48, 60]; faces = [-1, 0, 12, 24]; weapons = [-1, 0, 12, 24, 36]; shields = [-1, 0, 12]
    lines = ['%d %d %d %d' % c for c in itertools.islice(itertools.product(bodies, faces, weapons, shields), 0, 360, 7)][:45]
    open(plain, 'w').write('\r\n'.join(lines) + '\r\n')
    tokens = ['body.main=#a02828', 'shield.field=#2848a0', 'body.main=#28a040 weapon.metal=#c0c0d0', '']
    open(coloured, 'w').write('\r\n'.join((l + ' ' + tokens[i % 4]).rstrip() for i, l in enumerate(lines)) + '\r\n')
    return [('plain', plain, []), ('coloured', coloured, []), ('over', plain, ['--recolour', 'body.main=#3050a0'])]

failures, checked, new_only = 0, 0, set()
for (kind, listfile, extra), scale, fmt, gif in itertools.product(
        lists(), ['1', '2', '4'], ['atlas', 'godot4', 'godot3', 'tiled', 'rpgmaker', 'atlas,tiled,godot4'], [False, True]):
    args = ['--scale', scale, '--format', fmt] + extra + (['--gif'] if gif else [])
    a = export(OLD, os.path.join(WORK, 'old'), listfile, args)
    b = export(NEW, os.path.join(WORK, 'new'), listfile, args)
    name = '%s %s %s:1%s' % (kind, fmt, scale, ' --gif' if gif else '')
    oldfiles = sorted(os.listdir(os.path.join(WORK, 'old')))
    newfiles = sorted(os.listdir(os.path.join(WORK, 'new')))
    imports = [f for f in newfiles if f.endswith('.png.import') and f not in oldfiles]
    new_only.update(imports)
    problems = []
    if a[0] != 0 or b[0] != 0: problems.append('exit %d/%d %s %s' % (a[0], b[0], a[2], b[2]))
    if oldfiles != [f for f in newfiles if f not in imports]: problems.append('files %s / %s' % (oldfiles, newfiles))
    printed_new = [l for l in b[1].splitlines() if os.path.basename(l) not in imports]
    if a[1].splitlines() != printed_new: problems.append('printed names differ')
    for f in oldfiles:
        pa, pb = os.path.join(WORK, 'old', f), os.path.join(WORK, 'new', f)
        if not os.path.exists(pb): continue
        if f.endswith('.png'):
            if png_pixels(pa) != png_pixels(pb): problems.append('pixels of ' + f)
        elif f.endswith('.json'):
            if json.load(open(pa)) != json.load(open(pb)): problems.append('JSON of ' + f)
        elif open(pa, 'rb').read() != open(pb, 'rb').read(): problems.append('bytes of ' + f)
        checked += 1
    print('%-42s %3d files %s' % (name, len(oldfiles), 'same' if not problems else 'DIFFER: ' + '; '.join(problems)))
    failures += bool(problems)
print('%d files compared, %d runs differ; new files only: %s' % (checked, failures, ' '.join(sorted(new_only)) or 'none'))
sys.exit(1 if failures else 0)
