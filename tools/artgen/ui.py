from common import *

def bow():
    # The turret: an iron dome on a stone mount with hazard bands, 44x44 (its size sets the
    # launch point, its centre); the barrel that turns to the line of fire is its own clip.
    d = Defs()
    st = d.lin(0, 24, 0, 44, [(0, STONE[0]), (1, STONE[3])])
    dome = d.rad(17, 14, 22, [(0, '#b8c0d8'), (.45, '#5a6178'), (1, '#23252f')])
    sw = 'stroke="%s" stroke-width="1.6" stroke-linejoin="round"' % OL
    b = ['<ellipse cx="22" cy="41" rx="20" ry="3" fill="%s" opacity=".4"/>' % OL,
         '<path d="M4,42 L7,30 H37 L40,42 Z" fill="%s" %s/>' % (st, sw),
         '<path d="M6,36 H38 M15,30 V36 M29,30 V36 M22,36 V42" stroke="%s" stroke-width="1"/>' % STONE[3],
         # hazard band round the mount: says "danger" at a glance
         '<path d="M7.5,29 H36.5 L37.5,33 H6.5 Z" fill="%s" %s/>' % (GOLD[1], sw)]
    for x in range(8, 37, 6):
        b.append('<path d="M%d,29.3 L%d,29.3 L%d,32.7 L%d,32.7 Z" fill="%s"/>' % (x, x + 3, x + 1.5, x - 1.5, OL))
    b += ['<circle cx="22" cy="22" r="14" fill="%s" %s/>' % (dome, sw),
          '<path d="M11,17 A12,12 0 0 1 30,11" stroke="#fff" stroke-width="2.2" fill="none" opacity=".45" stroke-linecap="round"/>',
          '<circle cx="22" cy="22" r="5.5" fill="%s" %s/>' % (RED[2], sw),
          '<circle cx="22" cy="22" r="2.6" fill="%s"/>' % FIRE[1]]
    for a in range(0, 360, 60):
        x, y = 22 + 10.5 * math.cos(math.radians(a + 30)), 22 + 10.5 * math.sin(math.radians(a + 30))
        b.append('<circle cx="%s" cy="%s" r="1.1" fill="%s"/>' % (fmt(x), fmt(y), STONE[0]))
    save('bow', 44, 44, ''.join(b), d)

    # The barrel, one picture every 10 degrees of the line of fire from 100 to 260 (0 is to the
    # right, y down), all within the turret's 44x44 so its size stays what it is.
    for k in range(17):
        a = math.radians(100 + 10 * k)
        d = Defs()
        c, s_ = math.cos(a), math.sin(a)
        def at(u, v):
            return (22 + u * c - v * s_, 22 + u * s_ + v * c)
        body = [at(4, -4.2), at(19, -3.4), at(19, 3.4), at(4, 4.2)]
        muzzle = [at(15.5, -5), at(21, -5), at(21, 5), at(15.5, 5)]
        stripe = [at(9, -3.9), at(12, -3.8), at(12, 3.8), at(9, 3.9)]
        b = ['<polygon points="%s" fill="#3b3f52" stroke="%s" stroke-width="1.6" stroke-linejoin="round"/>' % (pts(body), OL),
             '<polygon points="%s" fill="%s"/>' % (pts(stripe), GOLD[1]),
             '<polygon points="%s" fill="#23252f" stroke="%s" stroke-width="1.6" stroke-linejoin="round"/>' % (pts(muzzle), OL),
             '<circle cx="%s" cy="%s" r="2.2" fill="%s"/>' % (fmt(at(21, 0)[0]), fmt(at(21, 0)[1]), FIRE[2]),
             '<circle cx="22" cy="22" r="5.5" fill="%s" stroke="%s" stroke-width="1.6"/>' % (RED[2], OL),
             '<circle cx="22" cy="22" r="2.6" fill="%s"/>' % FIRE[1]]
        save('barrel_%d' % (100 + 10 * k), 44, 44, ''.join(b), d)

    # The bolt: a white-hot core in an electric-blue ring with a dark rim, so it stands out on
    # grass, stone and crates alike; 14x14, its hit box.
    d = Defs()
    g = d.rad(7, 7, 7, [(0, '#ffffff'), (.45, '#ffffff'), (.62, '#7ff3ff'), (.85, '#1aa8ff'), (1, '#0b3d91')])
    b = ['<circle cx="7" cy="7" r="6.6" fill="%s" stroke="#0a1a4a" stroke-width="1"/>' % g,
         '<circle cx="5.6" cy="5.6" r="1.6" fill="#ffffff"/>']
    save('particle', 14, 14, ''.join(b), d)
    d = Defs()
    g = d.rad(15, 15, 15, [(0, '#ffffff', .95), (.3, '#9ff6ff', .8), (.65, '#2aa8ff', .35), (1, '#1a5cff', 0)])
    save('particle_glow', 30, 30, '<circle cx="15" cy="15" r="15" fill="%s"/>' % g, d)
    d = Defs()
    g = d.rad(8, 8, 8, [(0, '#ffffff'), (.5, '#8ff4ff'), (1, '#1aa8ff', 0)])
    save('particle_trail', 16, 16, '<circle cx="8" cy="8" r="8" fill="%s"/>' % g, d)

def hud_icons():
    # What each HUD box counts, drawn at its left: a clock for the seconds, a bomb for the bombs.
    for name, face, hands, rim in (('hud_clock', '#fbf0cf', OL, GOLD[2]), ('hud_clock_warn', '#ffffff', RED[3], '#ffffff')):
        d = Defs()
        b = ['<circle cx="12" cy="13" r="10" fill="%s" stroke="%s" stroke-width="2.2"/>' % (face, rim),
             '<circle cx="12" cy="13" r="10" fill="none" stroke="%s" stroke-width=".8"/>' % OL,
             '<rect x="9.5" y="0.6" width="5" height="2.6" rx="1" fill="%s"/>' % rim,
             '<path d="M12,13 V6.5 M12,13 L16.5,15.5" stroke="%s" stroke-width="2.2" stroke-linecap="round"/>' % hands,
             '<circle cx="12" cy="13" r="1.5" fill="%s"/>' % hands]
        for a in range(0, 360, 90):
            x, y = 12 + 7.6 * math.cos(math.radians(a)), 13 + 7.6 * math.sin(math.radians(a))
            b.append('<circle cx="%s" cy="%s" r=".9" fill="%s"/>' % (fmt(x), fmt(y), hands))
        save(name, 24, 24, ''.join(b), d)
    d = Defs()
    body = d.rad(9, 11, 11, [(0, '#8c91ac'), (.4, '#3b3e52'), (1, '#15151f')])
    b = ['<circle cx="11" cy="14" r="8.6" fill="%s" stroke="%s" stroke-width="1.2"/>' % (body, GOLD[1]),
         '<ellipse cx="8" cy="10.5" rx="2.6" ry="1.6" fill="#fff" opacity=".5" transform="rotate(-35 8 10.5)"/>',
         '<rect x="14" y="3.6" width="5" height="4" rx=".8" fill="%s" transform="rotate(40 16.5 5.6)"/>' % GOLD[3],
         '<path d="M17.5,4.5 Q19,1.5 21.5,2" stroke="%s" stroke-width="1.4" fill="none" stroke-linecap="round"/>' % WOOD[1],
         '<polygon points="%s" fill="%s"/>' % (star(21.5, 2.4, 3, 1.1, 5), FIRE[1])]
    save('hud_bomb', 24, 24, ''.join(b), d)

def own_art(name, prefix):
    # Another art file's drawing, its gradient ids renamed so that it can sit inside new art.
    src = open('%s/%s.svg' % (ART, name)).read()
    inner = src[src.index('>') + 1:src.rindex('</svg>')]
    return inner.replace('id="g', 'id="%s' % prefix).replace('url(#g', 'url(#%s' % prefix)

def ending_card():
    # The word on how a level ended: a dark banner over the board with a picture of the cause.
    d = Defs()
    face = d.lin(0, 0, 0, 130, [(0, '#3a2c4e'), (1, '#1a1326')])
    rim = d.lin(0, 0, 0, 130, [(0, GOLD[1]), (1, GOLD[3])])
    b = ['<rect x="6" y="8" width="452" height="120" rx="18" fill="%s" opacity=".55"/>' % OL,
         '<rect x="2" y="2" width="452" height="120" rx="18" fill="%s" stroke="%s" stroke-width="2"/>' % (rim, OL),
         '<rect x="7" y="7" width="442" height="110" rx="14" fill="%s"/>' % face,
         '<path d="M24,12 H432 Q444,12 444,22 Q228,16 12,22 Q12,12 24,12 Z" fill="#fff" opacity=".12"/>',
         '<circle cx="64" cy="62" r="44" fill="#000" opacity=".25"/>']
    save('end_card', 460, 130, ''.join(b), d)

    icons = {}
    d = Defs()
    glow = d.rad(42, 42, 42, [(0, GOLD[0], .9), (.6, GOLD[1], .35), (1, GOLD[2], 0)])
    icons['won'] = ('<circle cx="42" cy="42" r="42" fill="%s"/>' % glow +
                    '<g transform="translate(8 6) scale(1.36)">%s</g>' % own_art('door_open', 'n'), d)
    icons['caught'] = ('<g transform="translate(2 2) scale(1.6)">%s</g>' % own_art('enemy_down_n', 'n'), Defs())
    icons['blasted'] = ('<g transform="translate(-4 -4) scale(.92)">%s</g>' % own_art('poof_4', 'n'), Defs())
    d = Defs()
    bolt = d.rad(42, 42, 40, [(0, '#ffffff'), (.35, '#9ff6ff'), (.7, '#1aa8ff', .5), (1, '#1a5cff', 0)])
    icons['shot'] = ('<circle cx="42" cy="42" r="40" fill="%s"/>' % bolt +
                     '<polygon points="48,6 22,46 40,46 32,78 62,32 44,32" fill="#ffffff" stroke="#0a1a4a" stroke-width="2.5" stroke-linejoin="round"/>', d)
    d = Defs()
    sand = GOLD[1]
    icons['timeUp'] = (''.join([
        '<rect x="18" y="6" width="48" height="8" rx="3" fill="%s" stroke="%s" stroke-width="2"/>' % (WOOD[2], OL),
        '<rect x="18" y="70" width="48" height="8" rx="3" fill="%s" stroke="%s" stroke-width="2"/>' % (WOOD[2], OL),
        '<path d="M24,14 Q24,34 40,42 Q24,50 24,70 H60 Q60,50 44,42 Q60,34 60,14 Z" fill="#dff4ff" stroke="%s" stroke-width="2.5" stroke-linejoin="round"/>' % OL,
        '<path d="M28,68 Q30,56 42,52 Q54,56 56,68 Z" fill="%s"/>' % sand,
        '<path d="M42,44 V54" stroke="%s" stroke-width="2"/>' % sand,
        '<circle cx="66" cy="66" r="14" fill="%s" stroke="%s" stroke-width="2"/>' % (RED[2], OL),
        '<path d="M66,58 V68 M66,72 V73" stroke="#fff" stroke-width="3.2" stroke-linecap="round"/>']), d)
    d = Defs()
    disc = d.lin(0, 10, 0, 74, [(0, GOLD[0]), (1, GOLD[2])])
    icons['left'] = ('<circle cx="42" cy="42" r="30" fill="%s" stroke="%s" stroke-width="2.5"/>' % (disc, OL) +
                     '<path d="M56,42 H28 M40,29 L27,42 L40,55" stroke="%s" stroke-width="7" stroke-linecap="round" stroke-linejoin="round" fill="none"/>' % RED[3], d)
    kids = [img('end_card', 0, 0, 460, 130)]
    for key, (body, dd) in icons.items():
        save('end_%s' % key, 84, 84, body, dd)
        kids.append(img('end_%s' % key, 22, 20, 84, 84, name='icon_%s' % key, visible=False))
    kids += [text('', 116, 20, 338, 44, 30, color='#fff4d6', name='title'),
             text('', 120, 70, 330, 34, 19, bold=False, color='#f1dca6', name='hint')]
    clip('endingCard', kids, size=[460, 130])

def walker_fall():
    # A walker caught in a blast: knocked flat, its ghost rises out of the fire and fades.
    frames = 12
    kids = []
    for i in range(frames):
        t = i / (frames - 1)
        d = Defs()
        g = d.lin(0, 8, 0, 44, [(0, '#ffffff'), (1, '#c9d8f5')])
        rise = 34 * t
        op = 1 - t * t
        sc = .8 + .4 * t
        # 50x70, over the walker's cell from 20 px above it: the ghost rises out of the cell.
        b = ['<g opacity="%s" transform="translate(25 %s) scale(%s) translate(-25 -25)">' % (fmt(op), fmt(45 - rise), fmt(sc)),
             '<path d="M12,44 Q12,8 25,7 Q38,8 38,44 L34,40 L30,44 L25,40 L20,44 L16,40 Z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % (g, OL),
             '<path d="M18,20 L22,24 M22,20 L18,24 M28,20 L32,24 M32,20 L28,24" stroke="%s" stroke-width="2" stroke-linecap="round"/>' % OL,
             '<ellipse cx="25" cy="31" rx="3.5" ry="2.5" fill="%s"/>' % OL,
             '</g>']
        for j in range(6):
            a = j * math.pi / 3 + .4
            r = 8 + 26 * t
            b.append('<polygon points="%s" fill="%s" opacity="%s"/>' % (star(25 + r * math.cos(a), 50 + r * math.sin(a) * .6 - 8 * t, 3.2 * (1 - t) + .5, 1, 4, a), GOLD[0], fmt(1 - t)))
        save('walker_fall_%d' % (i + 1), 50, 70, ''.join(b), d)
        kids.append(img('walker_fall_%d' % (i + 1), 0, -20, 50, 70, frames=(i + 1, i + 1)))
    clip('walkerFall', kids, frames=frames, fps=12, autoplay=True, stops=[frames], size=[50, 50])

def back_button():
    d = Defs()
    face = d.lin(0, 2, 0, 42, [(0, '#b0463a'), (.5, RED[2]), (1, RED[3])])
    rim = d.lin(0, 0, 0, 44, [(0, GOLD[1]), (1, GOLD[3])])
    disc = d.lin(0, 8, 0, 36, [(0, GOLD[0]), (1, GOLD[2])])
    b = ['<rect x="1" y="2.5" width="118" height="41" rx="20.5" fill="%s" opacity=".45"/>' % OL,
         '<rect x="1" y="1" width="118" height="40" rx="20" fill="%s" stroke="%s" stroke-width="1.5"/>' % (rim, OL),
         '<rect x="4" y="4" width="112" height="34" rx="17" fill="%s"/>' % face,
         '<path d="M20,8 H100 Q110,8 112,15 Q60,12 8,15 Q10,8 20,8 Z" fill="#ffffff" opacity=".2"/>',
         '<circle cx="21" cy="21" r="13" fill="%s" stroke="%s" stroke-width="1.3"/>' % (disc, OL),
         '<path d="M26.5,21 H17 M21.5,15.5 L15.5,21 L21.5,26.5" stroke="%s" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round" fill="none"/>' % RED[3]]
    save('btn_back', 120, 44, ''.join(b), d)
    clip('backToMenu', [img('btn_back', 0, 0, 120, 44),
                        text('BACK', 36, 9, 80, 26, 19, color='#fff4d6')], size=[120, 44])

def pad_buttons():
    def base(d, s, ring):
        face = d.rad(s * .42, s * .35, s * .62, [(0, '#ffffff'), (.5, '#dfe3ee'), (1, '#9aa0b4')])
        r = s / 2 - 2
        return ['<circle cx="%s" cy="%s" r="%s" fill="%s" opacity=".6"/>' % (fmt(s / 2), fmt(s / 2 + 2), fmt(r), OL),
                '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width="3"/>' % (fmt(s / 2), fmt(s / 2), fmt(r), face, OL),
                '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="2.5" opacity=".9"/>' % (fmt(s / 2), fmt(s / 2), fmt(r - 4), ring)]
    s = 72
    for name, rot in (('up', 0), ('right', 90), ('down', 180), ('left', 270)):
        d = Defs()
        b = base(d, s, '#ffffff')
        b.append('<g transform="rotate(%d 36 36)"><path d="M36,15 L55,39 H44 V54 H28 V39 H17 Z" fill="%s" stroke="%s" stroke-width="3" stroke-linejoin="round"/></g>' % (rot, NIGHT[2], OL))
        save('pad_%s' % name, s, s, ''.join(b), d)
    s = 92
    d = Defs()
    b = base(d, s, RED[1])
    body = d.rad(40, 44, 24, [(0, '#6a6f88'), (.4, '#2c2e3d'), (1, '#101018')])
    b += ['<circle cx="43" cy="52" r="21" fill="%s" stroke="%s" stroke-width="2.5"/>' % (body, OL),
          '<ellipse cx="36" cy="44" rx="6" ry="3.5" fill="#fff" opacity=".45" transform="rotate(-35 36 44)"/>',
          '<rect x="51" y="27" width="11" height="8" rx="1.5" fill="%s" stroke="%s" stroke-width="2" transform="rotate(40 56.5 31)"/>' % (GOLD[3], OL),
          '<path d="M59,27 Q61,18 67,17" stroke="%s" stroke-width="3" fill="none" stroke-linecap="round"/>' % WOOD[2],
          '<polygon points="%s" fill="%s"/>' % (star(68, 16, 9, 3.2, 5), FIRE[2]),
          '<polygon points="%s" fill="%s"/>' % (star(68, 16, 4.5, 1.6, 4, .4), FIRE[0])]
    save('pad_bomb', s, s, ''.join(b), d)
    names = {'up': 'padButtonUp', 'down': 'padButtonDown', 'left': 'padButtonLeft', 'right': 'padButtonRight'}
    for k, cls in names.items():
        clip(cls, [img('pad_%s' % k, 0, 0, 72, 72)], size=[72, 72])
    clip('padButtonBomb', [img('pad_bomb', 0, 0, 92, 92)], size=[92, 92])
    clip('touchController', [
        {'clip': 'padButtonUp', 'name': 'up', 'x': 74, 'y': 86},
        {'clip': 'padButtonDown', 'name': 'down', 'x': 74, 'y': 222},
        {'clip': 'padButtonLeft', 'name': 'left', 'x': 6, 'y': 154},
        {'clip': 'padButtonRight', 'name': 'righte', 'x': 142, 'y': 154},
        {'clip': 'padButtonBomb', 'name': 'putBomb', 'x': 702, 'y': 198}], size=[800, 300])

def trees():
    d = Defs()
    hill = d.lin(0, 240, 0, 300, [(0, GRASS[1]), (1, GRASS[3])])
    b = ['<path d="M0,300 V262 Q30,236 55,246 Q80,234 100,250 V300 Z" fill="%s" stroke="%s" stroke-width="1.5"/>' % (hill, OL)]
    def pine(x, base, h, w, dark):
        g = d.lin(x - w, 0, x + w, 0, [(0, GRASS[2] if not dark else GRASS[3]), (1, GRASS[4])])
        out = ['<rect x="%s" y="%s" width="%s" height="%s" fill="%s" stroke="%s" stroke-width="1.3"/>' % (fmt(x - w * .12), fmt(base - h * .18), fmt(w * .24), fmt(h * .2), WOOD[3], OL)]
        for i in range(3):
            ty = base - h * .15 - i * h * .26
            ww = w * (1 - i * .22)
            out.append('<path d="M%s,%s L%s,%s L%s,%s Q%s,%s %s,%s Z" fill="%s" stroke="%s" stroke-width="1.3" stroke-linejoin="round"/>'
                       % (fmt(x - ww), fmt(ty), fmt(x), fmt(ty - h * .42), fmt(x + ww), fmt(ty), fmt(x), fmt(ty + h * .07), fmt(x - ww), fmt(ty), g, OL))
            out.append('<path d="M%s,%s L%s,%s" stroke="%s" stroke-width="1.3" opacity=".6" stroke-linecap="round"/>' % (fmt(x - ww * .2), fmt(ty - h * .32), fmt(x - ww * .6), fmt(ty - h * .04), GRASS[0]))
        return out
    def oak(x, base, r):
        g = d.rad(x - r * .3, base - r * 2.3, r * 1.4, [(0, GRASS[0]), (.6, GRASS[1]), (1, GRASS[3])])
        out = ['<path d="M%s,%s L%s,%s H%s L%s,%s Z" fill="%s" stroke="%s" stroke-width="1.3"/>' % (fmt(x - r * .22), fmt(base), fmt(x - r * .12), fmt(base - r * 1.4), fmt(x + r * .12), fmt(x + r * .22), fmt(base), WOOD[2], OL)]
        cy = base - r * 1.9
        out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="1.4"/>' % (blob(x, cy, r, 1.3, .1, 16, (5, 7)), g, OL))
        for (dx, dy, rr, c) in [(-.35, -.2, .18, RED[1]), (.3, .15, .15, RED[1]), (.05, -.45, .14, RED[1])]:
            out.append('<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s" stroke-width=".8"/>' % (fmt(x + dx * r), fmt(cy + dy * r), fmt(rr * r * .6), c, OL))
        return out
    b += pine(70, 252, 120, 24, True)
    b += oak(30, 262, 26)
    b += pine(50, 290, 96, 20, False)
    b += oak(82, 296, 17)
    # bushes and a stone along the bottom
    b.append('<path d="%s" fill="%s" stroke="%s" stroke-width="1.3"/>' % (blob(14, 292, 11, .7, .12, 12), GRASS[2], OL))
    b.append('<ellipse cx="34" cy="296" rx="8" ry="4.5" fill="%s" stroke="%s" stroke-width="1.2"/>' % (STONE[1], OL))
    b.append('<path d="M29,294 Q33,292 37,293" stroke="%s" stroke-width="1" fill="none"/>' % STONE[0])
    # a pennant on a pole, the castle's colours
    b.append('<path d="M20,190 V150" stroke="%s" stroke-width="2.2"/><path d="M20,150 V190" stroke="%s" stroke-width="1"/>' % (OL, WOOD[2]))
    b.append('<path d="M21,151 L44,157 L21,164 Z" fill="%s" stroke="%s" stroke-width="1.3" stroke-linejoin="round"/>' % (RED[1], OL))
    b.append('<circle cx="20" cy="149" r="2.2" fill="%s" stroke="%s" stroke-width="1"/>' % (GOLD[1], OL))
    save('trees_hud', 100, 300, ''.join(b), d)
    clip('copaci', [img('trees_hud', 0, 0, 100, 300)], size=[100, 300])

def banner():
    d = Defs()
    p = d.lin(0, 20, 0, 180, [(0, PARCH[0]), (.6, PARCH[1]), (1, PARCH[2])])
    roll = d.lin(0, 0, 0, 200, [(0, PARCH[1]), (.5, PARCH[3]), (1, PARCH[2])])
    edge = d.lin(0, 0, 0, 200, [(0, PARCH[2]), (1, PARCH[4])])
    sw = 'stroke="%s" stroke-width="2" stroke-linejoin="round"' % OL
    b = ['<path d="M30,26 Q210,12 390,26 V174 Q210,188 30,174 Z" fill="%s" opacity=".35" transform="translate(4 5)"/>' % OL,
         '<path d="M30,22 Q210,8 390,22 V176 Q210,190 30,176 Z" fill="%s" %s/>' % (p, sw),
         '<path d="M44,36 Q210,24 376,36 V162 Q210,174 44,162 Z" fill="none" stroke="%s" stroke-width="1.5" stroke-dasharray="6 4" opacity=".7"/>' % PARCH[3]]
    # rolled ends
    for x, s in ((30, 1), (390, -1)):
        b.append('<rect x="%s" y="12" width="24" height="176" rx="12" fill="%s" %s/>' % (x - 12, roll, sw))
        b.append('<ellipse cx="%s" cy="12" rx="12" ry="6" fill="%s" %s/>' % (x, edge, sw))
        b.append('<ellipse cx="%s" cy="12" rx="5" ry="2.5" fill="%s"/>' % (x, PARCH[4]))
        b.append('<path d="M%s,20 V180" stroke="%s" stroke-width="3" opacity=".6" stroke-linecap="round"/>' % (x - 5 * s, PARCH[0]))
    # wax seal
    seal = d.rad(205, 184, 14, [(0, RED[0]), (.5, RED[1]), (1, RED[3])])
    b.append('<path d="%s" fill="%s" stroke="%s" stroke-width="1.5"/>' % (blob(210, 181, 13, .8, .08, 14, (6, 9)), seal, OL))
    b.append('<circle cx="210" cy="181" r="8" fill="none" stroke="%s" stroke-width="1.4"/>' % RED[3])
    b.append('<polygon points="%s" fill="%s"/>' % (star(210, 181, 5, 2.2, 5), RED[3]))
    for x in (120, 300):
        b.append('<path d="M%d,30 q6,-6 12,0 q6,6 12,0" stroke="%s" stroke-width="2" fill="none" opacity=".8"/>' % (x - 12, PARCH[3]))
    save('banner_scroll', 420, 200, ''.join(b), d)
    clip('medievalBanner', [img('banner_scroll', 0, 0, 420, 200),
                            text('', 30, 45, 360, 110, 18, color='#4a2a12', name='medievalText')], size=[420, 200])

def run():
    bow(); back_button(); pad_buttons(); trees(); banner(); hud_icons()
    clip('bow', [img('bow', 0, 0, 44, 44)], size=[44, 44])
    clip('bowBarrel', [img('barrel_%d' % (100 + 10 * k), 0, 0, 44, 44, frames=(k + 1, k + 1)) for k in range(17)],
         frames=17, autoplay=False, size=[44, 44])
    clip('Particle', [img('particle', 0, 0, 14, 14)], size=[14, 14])

def run_after_tiles():
    # Pictures that borrow the board's own art (door, walker, blast): made once that is written.
    ending_card(); walker_fall()

if __name__ == '__main__':
    run(); run_after_tiles()
