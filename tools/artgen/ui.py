from common import *

def bow():
    d = Defs()
    st = d.lin(0, 26, 0, 44, [(0, STONE[0]), (1, STONE[2])])
    wd = d.lin(0, 17, 0, 24, [(0, WOOD[0]), (1, WOOD[3])])
    lm = d.lin(6, 0, 14, 0, [(0, WOOD[3]), (.5, WOOD[1]), (1, WOOD[3])])
    sw = 'stroke="%s" stroke-width="1.4" stroke-linejoin="round"' % OL
    b = ['<path d="M9,43 L12,30 H40 L43,43 Z" fill="%s" %s/>' % (st, sw),
         '<path d="M11,36.5 H41 M20,30 V36.5 M32,30 V36.5 M26,36.5 V43" stroke="%s" stroke-width="1"/>' % STONE[3],
         '<path d="M13.5,31.5 H38.5" stroke="%s" stroke-width="1" opacity=".8"/>' % STONE[0],
         # pivot post
         '<rect x="23" y="23" width="7" height="8" fill="%s" %s/>' % (STONE[2], sw),
         '<circle cx="26.5" cy="24" r="3" fill="%s" %s/>' % (GOLD[2], sw),
         # string first, behind the stock
         '<path d="M11,5 L27,20.5 L11,36" stroke="#f3e6c8" stroke-width="1.1" fill="none"/>',
         # stock
         '<path d="M6,18 H36 L41,17 V23.5 L36,22.5 H6 Z" fill="%s" %s/>' % (wd, sw),
         '<rect x="31" y="18.5" width="4" height="3.5" fill="%s" stroke="%s" stroke-width=".8"/>' % (STONE[2], OL),
         # limbs
         '<path d="M9.5,4 Q14,12 13,20.2 Q14,28.5 9.5,37 L7,36 Q10.5,28 10,20.2 Q10.5,12.5 7,5 Z" fill="%s" %s/>' % (lm, sw),
         '<rect x="8" y="16.6" width="6" height="7.4" rx="1.2" fill="%s" %s/>' % (STONE[1], sw),
         # loaded bolt with a glowing head
         '<path d="M4,20.2 H28" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % WOOD[4],
         '<polygon points="1,20.2 5.5,17.6 5.5,22.8" fill="%s" stroke="%s" stroke-width=".9"/>' % (FIRE[2], OL),
         '<path d="M25,18.2 L28.5,20.2 L25,22.2" fill="%s" stroke="%s" stroke-width=".8"/>' % (RED[1], OL)]
    save('bow', 44, 44, ''.join(b), d)

    d = Defs()
    g = d.rad(7, 7, 7, [(0, '#ffffff'), (.3, FIRE[1]), (.6, FIRE[3], .85), (1, FIRE[4], 0)])
    b = ['<circle cx="7" cy="7" r="7" fill="%s"/>' % g,
         '<polygon points="%s" fill="%s" opacity=".8"/>' % (star(7, 7, 6.5, 2.2, 6, .2), FIRE[1]),
         '<circle cx="7" cy="7" r="2.6" fill="#ffffff"/>']
    save('particle', 14, 14, ''.join(b), d)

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
    bow(); back_button(); pad_buttons(); trees(); banner()
    clip('bow', [img('bow', 0, 0, 44, 44)], size=[44, 44])
    clip('Particle', [img('particle', 0, 0, 14, 14)], size=[14, 14])

if __name__ == '__main__':
    run()
