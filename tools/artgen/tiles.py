from common import *
import random

def grass_body(seed=7, w=50, h=50, margin=3):
    rnd = random.Random(seed)
    b = ['<rect x="0" y="0" width="%d" height="%d" fill="%s"/>' % (w, h, GRASS[2])]
    # soft darker and lighter patches, kept inside the tile so edges match any neighbour
    for (x, y, rx, ry, c, o) in [(14, 14, 9, 6, GRASS[3], .35), (36, 34, 10, 7, GRASS[3], .3),
                                 (36, 12, 8, 5, GRASS[1], .35), (13, 37, 8, 5, GRASS[1], .3)]:
        b.append('<ellipse cx="%d" cy="%d" rx="%d" ry="%d" fill="%s" opacity="%s"/>' % (x, y, rx, ry, c, o))
    tufts = [(9, 11), (27, 8), (42, 20), (20, 25), (7, 30), (33, 41), (44, 44), (18, 44), (31, 24)]
    for (x, y) in tufts:
        s = 0.8 + rnd.random() * 0.5
        b.append('<path d="M%s,%s l%s,%s M%s,%s l%s,%s M%s,%s l%s,%s" stroke="%s" stroke-width="1.3" stroke-linecap="round" fill="none"/>'
                 % (fmt(x - 2 * s), y, fmt(-1 * s), fmt(-4 * s), x, y, 0, fmt(-5.5 * s), fmt(x + 2 * s), y, fmt(1.2 * s), fmt(-4 * s), GRASS[0]))
        b.append('<path d="M%s,%s h%s" stroke="%s" stroke-width="1" stroke-linecap="round" opacity=".5"/>' % (fmt(x - 3 * s), y + 0.5, fmt(6 * s), GRASS[4]))
    for (x, y, c) in [(24, 15, '#fff7d6'), (40, 30, '#ffd54a'), (12, 20, '#fff7d6')]:
        b.append('<circle cx="%d" cy="%d" r="1.3" fill="%s"/>' % (x, y, c))
    return ''.join(b)

def grass():
    save('brick_grass', 50, 50, grass_body())

def wall():
    d = Defs()
    g = d.lin(0, 0, 0, 50, [(0, STONE[0]), (1, STONE[2])])
    g2 = d.lin(0, 0, 0, 50, [(0, STONE[1]), (1, STONE[3])])
    b = ['<rect x="0" y="0" width="50" height="50" fill="%s"/>' % STONE[4]]
    stones = [(1.5, 1.5, 27, 22), (29.5, 1.5, 19, 22), (1.5, 24.5, 15, 24), (17.5, 24.5, 31, 24)]
    for i, (x, y, w, h) in enumerate(stones):
        b.append('<rect x="%s" y="%s" width="%s" height="%s" rx="2.5" fill="%s"/>' % (x, y, w, h, g if i % 3 == 0 else g2))
        # bevel: lit top-left, shaded bottom-right
        b.append('<path d="M%s,%s h%s M%s,%s v%s" stroke="%s" stroke-width="1.4" stroke-linecap="round" opacity=".8"/>'
                 % (x + 2, y + 1.3, w - 4, x + 1.3, y + 2, h - 4, STONE[0]))
        b.append('<path d="M%s,%s h%s M%s,%s v%s" stroke="%s" stroke-width="1.4" stroke-linecap="round" opacity=".7"/>'
                 % (x + 2, y + h - 1.2, w - 4, x + w - 1.2, y + 2, h - 4, STONE[3]))
    # chips and cracks give it weight
    b.append('<path d="M29.5,31 l5,2.5 l1.5,4.5 M36,38 l4,1" stroke="%s" stroke-width=".9" fill="none" stroke-linecap="round" opacity=".8"/>' % STONE[3])
    b.append('<polygon points="1.5,13 5,15 3,19 1.5,19" fill="%s" opacity=".7"/>' % STONE[3])
    for (x, y, r) in [(9, 8, 1.2), (22, 15, .9), (38, 12, 1.1), (8, 36, 1), (26, 42, .9), (42, 30, 1)]:
        b.append('<circle cx="%s" cy="%s" r="%s" fill="%s" opacity=".5"/>' % (x, y, r, STONE[3]))
    b.append('<rect x="0.5" y="0.5" width="49" height="49" fill="none" stroke="%s" stroke-width="1"/>' % STONE[4])
    save('brick_wall', 50, 50, ''.join(b), d)

def crate():
    d = Defs()
    g = d.lin(0, 0, 50, 50, [(0, WOOD[0]), (1, WOOD[2])])
    gi = d.lin(0, 0, 0, 50, [(0, WOOD[1]), (1, WOOD[2])])
    b = ['<rect x="0" y="0" width="50" height="50" fill="%s"/>' % GRASS[3]]
    b.append('<rect x="2" y="2" width="46" height="46" rx="3" fill="%s" stroke="%s" stroke-width="2"/>' % (gi, OL))
    # inner planks
    for y in (15.5, 25, 34.5):
        b.append('<path d="M8,%s H42" stroke="%s" stroke-width="1.2" opacity=".8"/>' % (y, WOOD[3]))
    # frame
    b.append('<path d="M3,3 H47 V47 H3 Z M9,9 V41 H41 V9 Z" fill="%s" fill-rule="evenodd" stroke="%s" stroke-width="1.2"/>' % (g, WOOD[4]))
    # diagonal brace
    b.append('<path d="M9,36 L36,9 H41 V14 L14,41 H9 Z" fill="%s" stroke="%s" stroke-width="1.2"/>' % (g, WOOD[4]))
    b.append('<path d="M11,37 L37,11" stroke="%s" stroke-width="1" opacity=".7"/>' % WOOD[0])
    # frame highlight
    b.append('<path d="M4.5,45 V4.5 H45.5" stroke="%s" stroke-width="1.2" fill="none" opacity=".7"/>' % WOOD[0])
    for (x, y) in [(6, 6), (44, 6), (6, 44), (44, 44)]:
        b.append('<circle cx="%d" cy="%d" r="1.5" fill="%s"/><circle cx="%s" cy="%s" r=".6" fill="%s"/>' % (x, y, STONE[3], x - .4, y - .4, STONE[0]))
    b.append('<rect x="2" y="2" width="46" height="46" rx="3" fill="none" stroke="%s" stroke-width="2"/>' % OL)
    save('brick_crate', 50, 50, ''.join(b), d)

def arch_surround(d):
    g = d.lin(0, 0, 0, 50, [(0, STONE[1]), (1, STONE[3])])
    b = ['<rect x="0" y="0" width="50" height="50" fill="%s"/>' % STONE[4],
         '<rect x="1" y="1" width="48" height="48" rx="2" fill="%s"/>' % g]
    # voussoirs around the arch
    for i in range(7):
        a = math.pi + math.pi * i / 6
        a0, a1 = a - math.pi / 12, a + math.pi / 12
        r0, r1 = 16, 22
        p = [(25 + r0 * math.cos(a0), 24 + r0 * math.sin(a0)), (25 + r1 * math.cos(a0), 24 + r1 * math.sin(a0)),
             (25 + r1 * math.cos(a1), 24 + r1 * math.sin(a1)), (25 + r0 * math.cos(a1), 24 + r0 * math.sin(a1))]
        b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (pts(p), STONE[0] if i == 3 else STONE[1], STONE[4]))
    b.append('<rect x="3" y="24" width="6" height="26" fill="%s" stroke="%s" stroke-width="1"/>' % (STONE[1], STONE[4]))
    b.append('<rect x="41" y="24" width="6" height="26" fill="%s" stroke="%s" stroke-width="1"/>' % (STONE[1], STONE[4]))
    return b

ARCH = 'M9,50 V24 A16,16 0 0 1 41,24 V50 Z'

def doors():
    d = Defs()
    b = arch_surround(d)
    wg = d.lin(9, 0, 41, 0, [(0, WOOD[3]), (.5, WOOD[1]), (1, WOOD[3])])
    b.append('<path d="%s" fill="%s" stroke="%s" stroke-width="1.6"/>' % (ARCH, wg, OL))
    for x in (17, 25, 33):
        b.append('<path d="M%d,%d V50" stroke="%s" stroke-width="1.2"/>' % (x, 9 if x == 25 else 12, WOOD[4]))
    for y in (22, 40):
        b.append('<rect x="9.5" y="%d" width="31" height="3.2" fill="%s" stroke="%s" stroke-width=".8"/>' % (y, STONE[2], OL))
        for x in (12, 20, 30, 38):
            b.append('<circle cx="%d" cy="%s" r=".8" fill="%s"/>' % (x, y + 1.6, STONE[0]))
    # lock plate and ring
    b.append('<rect x="28" y="28" width="7" height="9" rx="1.5" fill="%s" stroke="%s" stroke-width=".9"/>' % (GOLD[2], OL))
    b.append('<circle cx="31.5" cy="31.2" r="1.3" fill="%s"/><path d="M31.5,31.5 v3.2" stroke="%s" stroke-width="1.2"/>' % (OL, OL))
    b.append('<circle cx="22" cy="33" r="3" fill="none" stroke="%s" stroke-width="1.4"/>' % GOLD[3])
    save('door_closed', 50, 50, ''.join(b), d)

    d = Defs()
    b = arch_surround(d)
    dg = d.rad(25, 50, 34, [(0, '#5a3a2a'), (.45, '#231830'), (1, NIGHT[4])])
    b.append('<path d="%s" fill="%s" stroke="%s" stroke-width="1.6"/>' % (ARCH, dg, OL))
    # warm light spilling out over the threshold
    lg = d.rad(25, 50, 18, [(0, GOLD[1], .85), (.6, GOLD[2], .3), (1, GOLD[2], 0)])
    b.append('<path d="M13,50 L20,34 H30 L37,50 Z" fill="%s"/>' % lg)
    b.append('<path d="M19,50 L22,42 H28 L31,50 Z" fill="%s" opacity=".5"/>' % GOLD[0])
    # the door leaf swung inwards against the left jamb
    lw = d.lin(9, 0, 17, 0, [(0, WOOD[2]), (1, WOOD[4])])
    b.append('<path d="M9.8,50 V24 Q10.5,14 16,10.5 V46 Z" fill="%s" stroke="%s" stroke-width="1.2"/>' % (lw, OL))
    b.append('<path d="M10,26 L16,24 M10,42 L16,41" stroke="%s" stroke-width="1.6"/>' % STONE[2])
    for (x, y, r) in [(27, 27, .9), (33, 33, .7), (22, 30, .6)]:
        b.append('<circle cx="%d" cy="%d" r="%s" fill="%s" opacity=".8"/>' % (x, y, r, GOLD[0]))
    save('door_open', 50, 50, ''.join(b), d)

def key():
    d = Defs()
    save('key', 50, 50, key_body(d), d)

def key_body(d, glow_on=True):
    if True:
        g = d.lin(0, 14, 0, 36, [(0, GOLD[0]), (.45, GOLD[1]), (1, GOLD[3])])
    glow = d.rad(25, 25, 23, [(0, GOLD[1], .45), (1, GOLD[1], 0)])
    b = ['<circle cx="25" cy="25" r="23" fill="%s"/>' % glow] if glow_on else []
    k = ['<g transform="rotate(-35 25 25)">',
         '<path d="M21,22 H43 V25 H40 V31 H36 V25 H34 V29 H30.5 V25 H21 Z" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>' % (g, OL),
         '<path d="M14,16 A9,9 0 1 1 13.99,16 Z M14,20.5 A4.5,4.5 0 1 0 14.01,20.5 Z" fill="%s" fill-rule="evenodd" stroke="%s" stroke-width="1.5" transform="translate(-1.5 0)"/>' % (g, OL),
         '<path d="M6.5,22 A6.5,6.5 0 0 1 12,17.8" stroke="%s" stroke-width="1.4" fill="none" stroke-linecap="round"/>' % GOLD[0],
         '<path d="M23,22.8 H41" stroke="%s" stroke-width="1" stroke-linecap="round"/>' % GOLD[0],
         '<rect x="20.5" y="21" width="3" height="5" rx="1" fill="%s" stroke="%s" stroke-width="1"/>' % (GOLD[2], OL),
         '</g>']
    b += k
    b.append('<polygon points="%s" fill="#ffffff"/>' % star(39, 11, 5, 1.2, 4))
    b.append('<polygon points="%s" fill="#ffffff" opacity=".8"/>' % star(10, 39, 3, .8, 4))
    return ''.join(b)

def thunder():
    d = Defs()
    rim = d.lin(0, 3, 0, 47, [(0, GOLD[0]), (.5, GOLD[2]), (1, GOLD[4])])
    face = d.rad(21, 18, 26, [(0, BLUE[0]), (.45, BLUE[1]), (1, BLUE[3])])
    bolt = d.lin(0, 9, 0, 42, [(0, '#ffffff'), (.3, GOLD[1]), (1, GOLD[2])])
    b = ['<circle cx="25" cy="25" r="22" fill="%s" stroke="%s" stroke-width="1.6"/>' % (rim, OL),
         '<circle cx="25" cy="25" r="17.5" fill="%s" stroke="%s" stroke-width="1.2"/>' % (face, BLUE[4]),
         '<path d="M28,8.5 L15,27 H23.5 L19.5,41.5 L35,21 H26.5 Z" fill="%s" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>' % (bolt, OL),
         '<ellipse cx="20" cy="14.5" rx="9" ry="4" fill="#ffffff" opacity=".35" transform="rotate(-25 20 14.5)"/>']
    save('thunder', 50, 50, ''.join(b), d)

def bomb():
    sparks = [(6, 0.0, 1.0), (8.5, 0.4, 1.0), (5, 0.9, .8), (9, 0.2, 1.0), (7, 0.7, .9), (5.5, 1.2, .8)]
    pulse = [1.0, 1.025, 1.045, 1.03, 1.01, 0.99]
    for i in range(6):
        d = Defs()
        save('bomb_%d' % (i + 1), 50, 50, bomb_body(d, i), d)

def bomb_body(d, i):
    sparks = [(6, 0.0, 1.0), (8.5, 0.4, 1.0), (5, 0.9, .8), (9, 0.2, 1.0), (7, 0.7, .9), (5.5, 1.2, .8)]
    pulse = [1.0, 1.025, 1.045, 1.03, 1.01, 0.99]
    if True:
        body = d.rad(19, 23, 20, [(0, '#7c819c'), (.35, '#3b3e52'), (1, '#15151f')])
        fuse_len = 1.0 - i * 0.02
        s = pulse[i]
        b = ['<ellipse cx="24" cy="46" rx="14" ry="3" fill="%s" opacity=".35"/>' % OL]
        b.append('<g transform="translate(24 30) scale(%s) translate(-24 -30)">' % fmt(s))
        b.append('<circle cx="24" cy="30" r="15" fill="%s" stroke="%s" stroke-width="1.6"/>' % (body, OL))
        b.append('<ellipse cx="18.5" cy="23.5" rx="5" ry="3" fill="#ffffff" opacity=".45" transform="rotate(-35 18.5 23.5)"/>')
        b.append('<circle cx="15.5" cy="27.5" r="1.2" fill="#ffffff" opacity=".5"/>')
        b.append('<rect x="28" y="12" width="8" height="6" rx="1.2" fill="%s" stroke="%s" stroke-width="1.3" transform="rotate(40 32 15)"/>' % (GOLD[3], OL))
        b.append('</g>')
        ex, ey = 40 - i * 0.3, 8 + i * 0.25
        b.append('<path d="M34,13 Q36,5 %s,%s" stroke="%s" stroke-width="2" fill="none" stroke-linecap="round"/>' % (fmt(ex), fmt(ey), WOOD[2]))
        b.append('<path d="M34,13 Q36,5 %s,%s" stroke="%s" stroke-width=".7" fill="none" stroke-dasharray="1.5 1.5"/>' % (fmt(ex), fmt(ey), WOOD[4]))
        r, rot, op = sparks[i]
        glow = d.rad(ex, ey, r + 3, [(0, FIRE[1], .9), (.5, FIRE[3], .4), (1, FIRE[3], 0)])
        b.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(ex), fmt(ey), fmt(r + 3.0), glow))
        b.append('<polygon points="%s" fill="%s" opacity="%s"/>' % (star(ex, ey, r, r * .35, 5, rot), FIRE[2], op))
        b.append('<polygon points="%s" fill="%s"/>' % (star(ex, ey, r * .55, r * .2, 4, rot + .4), FIRE[0]))
        for j in range(3):
            a = rot * 3 + j * 2.1
            b.append('<circle cx="%s" cy="%s" r=".8" fill="%s"/>' % (fmt(ex + (r + 2) * math.cos(a)), fmt(ey + (r + 2) * math.sin(a)), FIRE[1]))
        return ''.join(b)

def poof():
    # 100x100, drawn over the cell from (-25,-25): a white flash and shock ring, a fireball with a
    # dark rim that swells past the cell, debris and embers flung out, then dark smoke that rolls
    # up and thins.
    C = 50
    fire_r = [16, 24, 30, 33, 32, 29, 24, 17, 10, 4, 0, 0]
    smoke_r = [0, 0, 10, 15, 19, 22, 24, 25.5, 26.5, 27, 27.5, 28]
    smoke_o = [0, 0, .6, .8, .9, .92, .9, .85, .75, .6, .42, .22]
    rnd = random.Random(21)
    debris = [(rnd.uniform(0, 2 * math.pi), rnd.uniform(.8, 1.2), rnd.uniform(2.2, 3.6), rnd.choice([WOOD[2], WOOD[3], STONE[2]])) for _ in range(9)]
    for i in range(12):
        d = Defs()
        b = []
        sr = smoke_r[i]
        if sr:
            rise = (i - 2) * 1.6
            sg = d.rad(C, C - 6 - rise, sr * 1.25, [(0, '#8a8496'), (.55, '#5a5468'), (1, '#2f2a3a')])
            b.append('<g opacity="%s">' % fmt(smoke_o[i]))
            for j, (dx, dy, k) in enumerate([(-11, 4, .6), (11, 5, .58), (0, -8, .7), (-5, -2, .55), (6, -3, .55), (0, 5, .75)]):
                b.append('<path d="%s" fill="%s" stroke="%s" stroke-width="1" stroke-opacity=".4"/>' % (blob(C + dx * sr / 24, C - rise + dy * sr / 24, sr * k, i * .5 + j, .14, 12), sg, OL))
            b.append('</g>')
        if i < 3:
            # the shock ring
            rr = 22 + i * 12
            b.append('<circle cx="%d" cy="%d" r="%s" fill="none" stroke="#ffffff" stroke-width="%s" opacity="%s"/>' % (C, C, fmt(float(rr)), fmt(4.0 - i), fmt(.9 - i * .3)))
        fr = fire_r[i]
        if fr:
            layers = [(1.0, FIRE[5]), (.88, FIRE[4]), (.72, FIRE[3]), (.52, FIRE[2]), (.32, FIRE[1]), (.16, FIRE[0])]
            for j, (k, c) in enumerate(layers):
                b.append('<path d="%s" fill="%s"%s/>' % (blob(C, C - i * .4, fr * k, i * .9 + j * 1.7, .17 if j < 3 else .11, 18, (5, 8)), c,
                                                       ' stroke="%s" stroke-width="1.2"' % OL if j == 0 else ''))
            if i < 2:
                b.append('<polygon points="%s" fill="#ffffff" opacity=".9"/>' % star(C, C, fr * 1.25, fr * .32, 8, i * .25))
        if i < 9:
            # debris: chunks of crate and stone, flung out and falling
            for j, (a, sp, sz, col) in enumerate(debris):
                r = (12 + i * 5.2) * sp
                x = C + r * math.cos(a)
                y = C + r * math.sin(a) + .35 * i * i * .6
                pts_ = [(x - sz, y - sz * .7), (x + sz, y - sz * .5), (x + sz * .7, y + sz * .8), (x - sz * .8, y + sz * .6)]
                rot = 'rotate(%d %s %s)' % ((i * 40 + j * 30) % 360, fmt(x), fmt(y))
                b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1" transform="%s"/>' % (pts(pts_), col, OL, rot))
        if 1 <= i < 8:
            for j in range(10):
                a = j * math.pi / 5 + .25 + i * .08
                rr = fr * .9 + 4 + i * 2.2
                b.append('<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (fmt(C + rr * math.cos(a)), fmt(C + rr * math.sin(a)), fmt(2.0 - i * .2), FIRE[1]))
        save('poof_%d' % (i + 1), 100, 100, ''.join(b), d)

def run():
    grass(); wall(); crate(); doors(); key(); thunder(); bomb(); poof()
    clip('brick', [img('brick_grass', frames=(1, 1)), img('brick_wall', frames=(2, 2)), img('brick_crate', frames=(3, 3))],
         frames=3, autoplay=False, size=[50, 50])
    clip('doors', [img('door_closed', frames=(1, 1)), img('door_open', frames=(2, 2))], frames=2, autoplay=False, size=[50, 50])
    clip('key', [img('key')], size=[50, 50])
    clip('thunder', [img('thunder')], size=[50, 50])
    clip('bomb', [img('bomb_%d' % (i + 1), frames=(i + 1, i + 1)) for i in range(6)], frames=6, fps=12, autoplay=True, size=[50, 50])
    clip('poof', [img('poof_%d' % (i + 1), -25, -25, 100, 100, frames=(i + 1, i + 1)) for i in range(12)]
         + [{'box': 'colisionPointPoof', 'x': 10, 'y': 10, 'w': 30, 'h': 30}], frames=12, fps=13, autoplay=True, stops=[12], size=[50, 50])

if __name__ == '__main__':
    run()
