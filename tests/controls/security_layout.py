#!/usr/bin/env python3
# Works out the passcode keypad's geometry from its written rules, apart
# from the program, for the expected values of security_test.cpp:
#   python3 security_layout.py
# prints one C++ table row per case.
import math

def tdiv(a, b):  # integer division toward zero
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q

def sizes(Hs, Ws, sv, sh, ch, cw, g, dotH, dotW, capHuge):
    mt = 2 * g + (capHuge + 1) // 2
    A = tdiv((Hs - 3 * g) * 24, 135)
    B = tdiv(Ws - 3 * g, 4)
    def vfit(s):
        d = Hs - 3 * g - 4 * s['keyH'] - s['dH'] - 2 * s['G'] - s['T'] - 2 * s['mv']
        if d >= 0: return
        x = min(math.ceil(-d / 2), s['G'] - g); s['G'] -= x; d += 2 * x
        if d >= 0: return
        x = min(-d, s['T'] - mt); s['T'] -= x; d += x
        if d >= 0: return
        x = min(-d, tdiv(s['dH'] - dotH, 2)); s['dH'] -= x; d += x
        if d >= 0: return
        x = min(math.ceil(-d / 2), s['mv'] - g); s['mv'] -= x; d += 2 * x
        if d >= 0: return
        x = min(tdiv(-d, 9), s['dH'] - dotH); s['dH'] -= x; d += x
        x = min(tdiv(-2 * d, 9), s['keyH'] - max(mt, ch)); s['keyH'] -= x; d += 4 * x
        if d >= 0: return
        x = min(-d, s['dH'] - dotH); s['dH'] -= x; d += x
        if d >= 0: return
        x = min(math.ceil(-d / 4), s['keyH'] - mt); s['keyH'] -= x; d += 4 * x
    def hfit(s):
        d = Ws - 3 * g - 4 * s['keyW'] - 2 * s['mh']
        if d >= 0: return
        x = min(math.floor(-d / 4), tdiv(s['keyW'] - max(mt, dotW, cw), 3)); s['keyW'] -= x; d += 4 * x
        if d >= 0: return
        x = min(math.ceil(-d / 2), s['mh'] - g); s['mh'] -= x; d += 2 * x
        if d >= 0: return
        x = min(math.ceil(-d / 4), s['keyW'] - max(mt, dotW)); s['keyW'] -= x; d += 4 * x
    s = {}
    if tdiv(A * 1024, sv) < tdiv(B * 1024, sh):
        f = min(max(A / sv, 0.5), 1.0)
        u = sv * f / 24
        s['keyH'] = max(int(21 * u), ch, mt); s['dH'] = max(int(21 * u), dotH)
        s['G'] = max(int(2 * u), g); s['T'] = max(int(14 * u), mt); s['mv'] = max(int(6 * u), g)
        vfit(s)
        s['keyW'] = max(tdiv(s['keyH'] * sh, sv), cw, dotW, mt); s['mh'] = max(tdiv(s['mv'] * sh, sv), g)
        hfit(s)
    else:
        f = min(max(B / sh, 0.5), 1.0)
        u = sh * f / 24
        s['keyW'] = max(int(21 * u), cw, dotW, mt); s['mh'] = max(int(6 * u), g)
        hfit(s)
        s['keyH'] = max(tdiv(s['keyW'] * sv, sh), ch, mt); s['dH'] = max(tdiv(s['keyW'] * sv, sh), dotH)
        s['G'] = max(tdiv(s['mh'] * sv, 3 * sh), g); s['T'] = max(tdiv(14 * s['keyW'] * sv, 21 * sh), mt)
        s['mv'] = max(tdiv(s['mh'] * sv, sh), g)
        vfit(s)
    return s

# Logical rects (x from the logical left, y from the logical top) to screen
# rects: orientation 0 keeps them, 5 turns them a quarter clockwise on a
# screen whose logical width is the screen height.
def to_screen(orient, r, Wscreen):
    x, y, w, h = r
    if orient == 0: return (x, y, w, h)
    return (Wscreen - y - h, x, h, w)

def layout(Wscr, Hscr, orient, scale, cell, g, dot, cap, title):
    swap = orient == 5
    Hs, Ws = (Wscr, Hscr) if swap else (Hscr, Wscr)
    s = sizes(Hs, Ws, scale[1], scale[0], cell[1], cell[0], g, dot[1] + 2 * g, dot[0] + 2 * g, cap)
    pw = 4 * s['keyW'] + 3 * g + 2 * s['mh']
    ph = 4 * s['keyH'] + 3 * g + s['dH'] + s['G'] + 2 * s['mv'] + (s['G'] + s['T'] if title else 0)
    # Centred on the screen's own axes (a half of an odd size rounds the
    # same way on a mirrored axis), then taken back to logical terms.
    if swap:
        px = tdiv(Hscr, 2) - tdiv(pw, 2)
        py = Wscr - (tdiv(Wscr, 2) - tdiv(ph, 2)) - ph
    else:
        px = tdiv(Wscr, 2) - tdiv(pw, 2)
        py = tdiv(Hscr, 2) - tdiv(ph, 2)
    # Logical bottom-left of the panel, moved by (mh, -mv): the last row of
    # the keys' area.
    ox = px + s['mh']
    oy = py + ph - 1 - s['mv']
    def at_bottom_left(qx, qy, w, h):
        return (qx, qy - (h - 1), w, h)
    keys = {0: (0, 0, 1, 2), 11: (2, 3, 2, 1), 12: (0, 3, 2, 1), 7: (3, 0, 1, 1)}
    out = {'panel': (px, py, pw, ph)}
    for k, (row, col, rows, cols) in keys.items():
        out['key%d' % k] = at_bottom_left(ox + col * (s['keyW'] + g), oy - row * (s['keyH'] + g),
                                          s['keyW'] + (s['keyW'] + g) * (cols - 1), s['keyH'] + (s['keyH'] + g) * (rows - 1))
    for j in (0, 3):
        out['box%d' % j] = at_bottom_left(ox + j * (s['keyW'] + g), oy - (3 * g + 4 * s['keyH'] + s['G']), s['keyW'], s['dH'])
    if title:
        ax, ay = px + s['mh'], py + s['mv']
        b3 = out['box3']
        bx, by = b3[0] + b3[2] - 1, b3[1] - s['G'] - 1
        out['title'] = (min(ax, bx), min(ay, by), abs(bx - ax) + 1, abs(by - ay) + 1)
    return s, {k: to_screen(orient, v, Wscr) for k, v in out.items()}

CASES = [
    # screen w, h, orientation, scale pair (h, v), cell (w, h), gap, dot image (w, h), cap height, title
    (1024, 768, 5, (123, 123), (50, 50), 1, (20, 20), 53, False),
    (1024, 768, 5, (123, 123), (50, 50), 1, (20, 20), 53, True),
    (320, 240, 0, (123, 123), (30, 30), 2, (20, 20), 53, True),
    (200, 150, 0, (100, 100), (40, 40), 1, (30, 30), 53, True),
    (800, 260, 0, (100, 160), (50, 50), 1, (20, 20), 53, True),
    (240, 700, 0, (200, 100), (50, 50), 3, (20, 20), 53, True),
]
for c in CASES:
    s, r = layout(*c)
    def R(t): return '"%d,%d %dx%d"' % t
    print('{%d, %d, %d, {%d, %d}, {%d, %d}, %d, {%d, %d}, %s, {%d, %d, %d, %d, %d, %d, %d}, %s, %s, %s, %s, %s, %s, %s},' % (
        c[0], c[1], c[2], c[3][0], c[3][1], c[4][0], c[4][1], c[5], c[6][0], c[6][1], 'true' if c[8] else 'false',
        s['keyW'], s['keyH'], s['dH'], s['G'], s['T'], s['mv'], s['mh'],
        R(r['panel']), R(r['key0']), R(r['key7']), R(r['key11']), R(r['key12']), R(r['box0']),
        R(r['title']) if c[8] else '""'))
