#!/bin/sh
# Rewrites the sample data of the host machine with the repository's pkgtool:
#   sim/machine/make.sh BUILD_DIR
# Flat opaque artwork of our own: a flag per locale (TGA) and,
# for every brand and flavour, a package whose item 0 is its document and
# whose further items are its PNG graphics (a disc on a coloured ground); then
# the custom graphics (customart.sh) and the menu images (menuimages.sh).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tool="$(cd "$1" && pwd)/bin/pkgtool"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$here" "$tmp" <<'PY'
import os, struct, sys, zlib
from pngfile import write_png
here, tmp = sys.argv[1], sys.argv[2]

def rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))

def png(path, size, ground, disc):
    w = h = size
    r2 = (size * 0.36) ** 2
    rows = b''
    for y in range(h):
        row = bytearray(b'\0')
        for x in range(w):
            d = (x - w / 2 + 0.5) ** 2 + (y - h / 2 + 0.5) ** 2
            row += bytes(disc if d <= r2 else ground) + b'\xff'
        rows += row
    write_png(path, w, h, rows)

def tga(path, paint, n=4):
    # A 60 x 40 flag, stored a quarter turn clockwise (40 x 60): TGA files
    # are not turned on loading, and the portrait panel turns the screen
    # back. paint(x, y) gives the colour at a point of the flag as it is
    # seen (0 <= x < 60, 0 <= y < 40); each pixel averages n x n samples.
    w, h = 60, 40
    out = bytearray(struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, h, w, 24, 0))
    for sy in range(w - 1, -1, -1):  # stored bottom row first
        for sx in range(h):
            x, y = sy, h - 1 - sx
            acc = [0, 0, 0]
            for i in range(n):
                for j in range(n):
                    c = rgb(paint(x + (i + 0.5) / n, y + (j + 0.5) / n))
                    acc = [a + b for a, b in zip(acc, c)]
            out += bytes(int(v / (n * n) + 0.5) for v in reversed(acc))
    with open(path, 'wb') as f:
        f.write(out)

def bands(colours, vertical=False, weights=None):
    # Stripes of whole pixels (drawn with one sample a pixel).
    weights = weights or [1] * len(colours)
    def paint(x, y):
        t = int(x) * sum(weights) // 60 if vertical else int(y) * sum(weights) // 40
        for c, k in zip(colours, weights):
            if t < k:
                return c
            t -= k
        return colours[-1]
    return paint

def us(x, y):
    # Thirteen stripes, and the blue canton over the top seven with rows of
    # white stars.
    if x < 24 and y < 40 * 7 / 13:
        for cx in range(6):
            for cy in range(5):
                if (x - 2.5 - 3.8 * cx) ** 2 + (y - 2.3 - 4.6 * cy) ** 2 < 0.8:
                    return 'ffffff'
        return '3c3b6e'
    return 'b22234' if int(y * 13 / 40) % 2 == 0 else 'ffffff'

def kr(x, y):
    # White, the red and blue circle in the middle, a black bar group at
    # each corner.
    dx, dy = x - 30, y - 20
    if dx * dx + dy * dy < 100:
        # The two halves meet in an S: the upper half red, with a red disc
        # on the left and a blue one on the right along the middle line.
        if (dx + 5) ** 2 + dy * dy < 25:
            return 'cd2e3a'
        if (dx - 5) ** 2 + dy * dy < 25:
            return '0047a0'
        return 'cd2e3a' if dy < 0 else '0047a0'
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        # Three short bars across the diagonal through the corner.
        u = (dx * sx + dy * sy * 1.5) / 1.8  # along the diagonal
        v = (dx * sx * 1.5 - dy * sy) / 1.8  # across it
        if 13 < u < 19 and abs(v) < 5:
            k = (u - 13) % 2
            if k < 1.3:
                return '000000'
    return 'ffffff'

def se(x, y):
    # Blue with a yellow cross, its upright nearer the staff.
    return 'fecc00' if 18 <= x < 26 or 16 <= y < 24 else '006aa7'

# Each flag with its samples a pixel: stripes are drawn crisp, shapes smooth.
flags = {
    'us': (us, 4), 'de': (bands(('000000', 'dd0000', 'ffce00')), 1),
    'es': (bands(('aa151b', 'f1bf00', 'aa151b'), weights=(1, 2, 1)), 1),
    'fr': (bands(('0055a4', 'ffffff', 'ef4135'), True), 1), 'kr': (kr, 4),
    'nl': (bands(('ae1c28', 'ffffff', '21468b')), 1), 'se': (se, 1),
    'ru': (bands(('ffffff', '0039a6', 'd52b1e')), 1),
}
fdir = os.path.join(here, 'usr/quorlo/images/flags')
os.makedirs(fdir, exist_ok=True)
for k, (paint, n) in flags.items():
    tga(os.path.join(fdir, k + '.tga'), paint, n)

# id, group, ratio, ice ratio, name, German name, ground, disc, extra elements
brands = [
    ('builtin-water', '', '1', '', 'Water', 'Wasser', '2e86c1', 'd6eaf8', '<ncarb/>'),
    ('builtin-soda', '', '1', '', 'Soda', 'Sprudel', '5dade2', 'ebf5fb', ''),
    ('cola', 'Colas', '5.2', '4.6', 'Cola', '', '6e2c00', 'c0392b', ''),
    ('diet-cola', 'Colas', '5.2', '4.6', 'Diet Cola', '', '7b7d7d', 'c0392b', ''),
    ('lemon-lime', 'Citrus', '5.5', '', 'Lemon-Lime', 'Zitrone-Limette', '1e8449', 'f4d03f',
     '<flavcombo><use>whitelist</use><whitelist>cherry</whitelist></flavcombo>'),
    ('orange', 'Citrus', '5.0', '', 'Orange', '', 'ca6f1e', 'f5b041', ''),
    ('root-beer', '', '5.3', '', 'Root Beer', 'Wurzelbier', '4a235a', 'a04000', ''),
    ('iced-tea', '', '6.0', '5.5', 'Iced Tea', 'Eistee', '7e5109', 'f8c471', '<ncarb/>'),
]
flavors = [
    ('cherry', '', '20', '', 'Cherry', 'Kirsche', '78281f', 'e74c3c', ''),
    ('vanilla', '', '20', '', 'Vanilla', 'Vanille', 'b9770e', 'fcf3cf', ''),
]

def package(kind, rec, date):
    sid, group, ratio, ice, name, de, ground, disc, extra = rec
    base = os.path.join(tmp, sid)
    png(base + '-1.png', 160, rgb(ground), rgb(disc))
    png(base + '-2.png', 100, rgb(ground), rgb(disc))
    png(base + '-3.png', 160, rgb(disc), rgb(ground))
    loc = '<localize><name>%s</name><locale>de</locale></localize>' % de if de else ''
    doc = ('<?xml version="1.0" encoding="utf-8"?>\n<%slist>\n  <version><date>%s</date></version>\n'
           '  <resources><resource idx="1" type="image/png"/><resource idx="2" type="image/png"/>'
           '<resource idx="3" type="image/png"/></resources>\n'
           '  <%s><id>%s</id>%s<ratio>%s</ratio>%s<name>%s</name>'
           '<gfx><res idx="1"/></gfx><menugfx><res idx="2"/></menugfx><pressgfx><res idx="3"/></pressgfx>%s%s</%s>\n'
           '</%slist>\n') % (kind, date, kind, sid, '<group>%s</group>' % group if group else '', ratio,
                             '<iceratio>%s</iceratio>' % ice if ice else '', name, loc, extra, kind, kind)
    with open(base + '.xml', 'w') as f:
        f.write(doc)

with open(os.path.join(tmp, 'list'), 'w') as lst:
    for rec in brands:
        package('brand', rec, '2026-01-10')
        lst.write('%s %s\n' % ('water' if rec[0].startswith('builtin-') else 'brand', rec[0]))
    for rec in flavors:
        package('flavor', rec, '2026-01-10')
        lst.write('flavor %s\n' % rec[0])
PY

# The built-in water brand file holds both built-in records in one package.
mkdir -p "$here/usr/quorlo/images" "$here/var/quorlo/brands" "$here/var/quorlo/flavors"
python3 - "$tmp" <<'PY'
import re, sys
tmp = sys.argv[1]
recs, res = [], []
for i, sid in enumerate(('builtin-water', 'builtin-soda')):
    doc = open('%s/%s.xml' % (tmp, sid)).read()
    rec = re.search(r'<brand>.*</brand>', doc).group(0)
    for n in (1, 2, 3):
        rec = rec.replace('<res idx="%d"/>' % n, '<res idx="%d"/>' % (n + 3 * i))
    recs.append(rec)
    res += ['<resource idx="%d" type="image/png"/>' % (n + 3 * i) for n in (1, 2, 3)]
open('%s/water.xml' % tmp, 'w').write('<?xml version="1.0" encoding="utf-8"?>\n<brandlist>\n  <resources>%s</resources>\n  %s\n</brandlist>\n'
                                      % (''.join(res), '\n  '.join(recs)))
PY
"$tool" -o "$here/usr/quorlo/images/water.brand" "$tmp/water.xml" \
  "$tmp/builtin-water-1.png" "$tmp/builtin-water-2.png" "$tmp/builtin-water-3.png" \
  "$tmp/builtin-soda-1.png" "$tmp/builtin-soda-2.png" "$tmp/builtin-soda-3.png"
while read -r kind id; do
  case "$kind" in
    brand) out="$here/var/quorlo/brands/$id.brand" ;;
    flavor) out="$here/var/quorlo/flavors/$id.flavor" ;;
    *) continue ;;
  esac
  "$tool" -o "$out" "$tmp/$id.xml" "$tmp/$id-1.png" "$tmp/$id-2.png" "$tmp/$id-3.png"
done <"$tmp/list"

# The custom graphics of the customer screen.
"$here/customart.sh"

# The menu images of the customer screen.
"$here/menuimages.sh"
