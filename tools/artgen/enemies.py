from common import *
from player import mirror

SW = 'stroke="%s" stroke-width="1.4" stroke-linejoin="round"' % OL

KINDS = {
    # skin light/dark, cloth light/dark, eye colour
    'enemy': dict(skin=('#a8d86a', '#6f9e3c'), cloth=('#8b7f6a', '#5a4f40'), eye='#ff4a3a'),
    'enemyb': dict(skin=('#d9c8ff', '#9c86d6'), cloth=('#8a5bd0', '#4d2c86'), eye='#ffe14a'),
    'enemyc': dict(skin=('#ffb25a', '#d9782a'), cloth=('#6f8f3a', '#44591f'), eye='#fff35a'),
}

def legs_front(b, t, bob, trouser, boot):
    for side, x in ((-1, 19.5), (1, 26.5)):
        lift = max(0.0, t * side) * 2.4
        b.append('<rect x="%s" y="%s" width="4.5" height="%s" rx="1.5" fill="%s" %s/>' % (fmt(x - .5), fmt(36 + bob), fmt(7 - lift), trouser, SW))
        b.append('<rect x="%s" y="%s" width="6" height="3.6" rx="1.6" fill="%s" %s/>' % (fmt(x - 1.2), fmt(41.8 + bob - lift), boot, SW))

def legs_side(b, t, bob, c1, c2, foot):
    for k, ang in enumerate((-t * 26, t * 26)):
        b.append('<g transform="translate(25 %s) rotate(%s)">' % (fmt(36 + bob), fmt(ang)))
        b.append('<rect x="-2.2" y="-1" width="4.4" height="8" rx="1.5" fill="%s" %s/>' % (c1 if k else c2, SW))
        b.append('<rect x="-5.5" y="5.6" width="7.8" height="3.4" rx="1.5" fill="%s" %s/>' % (foot, SW))
        b.append('</g>')

def zombie(d, view, t, k):
    skin, cloth, eye = k['skin'], k['cloth'], k['eye']
    bob = -abs(t) * 1.0
    hg = d.rad(22, 12, 14, [(0, '#e4ffb8'), (.35, skin[0]), (1, skin[1])])
    cg = d.lin(0, 26, 0, 40, [(0, cloth[0]), (1, cloth[1])])
    b = []
    if view != 'left':
        legs_front(b, t, bob, '#4a5a78', '#3a2c22')
        b.append('<g transform="translate(0 %s)">' % fmt(bob))
        b.append('<path d="M16.5,26 H33.5 L35,39 L31,37.5 L28,40 L24,38 L20,40 L15,38.5 Z" fill="%s" %s/>' % (cg, SW))
        b.append('<path d="M20,29 l3,3 M29,31 l2,-2" stroke="%s" stroke-width="1" opacity=".7"/>' % cloth[1])
        if view == 'down':
            # arms reaching towards the viewer
            for x in (17, 33):
                b.append('<rect x="%s" y="%s" width="5.5" height="7" rx="2.4" fill="%s" %s/>' % (fmt(x - 2.75), fmt(28 - t * (1 if x < 25 else -1)), skin[0], SW))
        else:
            for x in (15, 35):
                b.append('<circle cx="%s" cy="%s" r="3" fill="%s" %s/>' % (x, fmt(29 + t * (1 if x < 25 else -1)), skin[1], SW))
        b.append('<path d="M14.5,16 Q14.5,5.5 25,5.5 Q35.5,5.5 35.5,16 Q35.5,26.5 25,26.5 Q14.5,26.5 14.5,16 Z" fill="%s" %s/>' % (hg, SW))
        if view == 'down':
            b.append('<circle cx="20.5" cy="16" r="3.2" fill="#fff" stroke="%s" stroke-width="1"/><circle cx="20.8" cy="16.3" r="1.4" fill="%s"/>' % (OL, eye))
            b.append('<circle cx="29.5" cy="16.5" r="2.4" fill="#fff" stroke="%s" stroke-width="1"/><circle cx="29.5" cy="16.8" r="1.1" fill="%s"/>' % (OL, eye))
            b.append('<path d="M20,22.5 Q25,20.5 30,22.8" stroke="%s" stroke-width="1.3" fill="none"/><path d="M22,21.3 v2.2 M25,20.9 v2.2 M28,21.4 v2.2" stroke="%s" stroke-width=".8"/>' % (OL, OL))
            b.append('<path d="M27,9 l3,2 M28.5,8.3 l-.6,3.4" stroke="%s" stroke-width=".8"/>' % skin[1])
        b.append('<path d="M16,11 Q18,4.5 25,5.2 Q32,4.5 34.5,10 L31,8.6 L29,10.5 L26,8.2 L23,10.6 L20,8.3 L17.5,11 Z" fill="#3b3030" stroke="%s" stroke-width="1"/>' % OL)
        if view == 'up':
            b.append('<path d="M14.6,15 Q14.5,5.5 25,5.5 Q35.5,5.5 35.4,15 L33,19 L30.5,16.5 L28,20 L25,17 L22,20 L19.5,16.5 L17,19 Z" fill="#3b3030" stroke="%s" stroke-width="1"/>' % OL)
        b.append('</g>')
    else:
        legs_side(b, t, bob, '#4a5a78', '#36425a', '#3a2c22')
        b.append('<g transform="translate(0 %s)">' % fmt(bob))
        b.append('<rect x="%s" y="27.5" width="10" height="4.8" rx="2.2" fill="%s" %s/>' % (fmt(12 + t), skin[1], SW))
        b.append('<path d="M19,26 H31 L32,39 L28,37.5 L25,40 L21,38 L18,39 Z" fill="%s" %s/>' % (cg, SW))
        b.append('<path d="M14.5,16 Q14.5,5.5 25,5.5 Q35.5,5.5 35.5,16 Q35.5,26.5 25,26.5 Q14.5,26.5 14.5,16 Z" fill="%s" %s/>' % (hg, SW))
        b.append('<circle cx="18.5" cy="16" r="3" fill="#fff" stroke="%s" stroke-width="1"/><circle cx="17.8" cy="16.3" r="1.3" fill="%s"/>' % (OL, eye))
        b.append('<path d="M15,22.5 Q18,21 21,22.8" stroke="%s" stroke-width="1.2" fill="none"/>' % OL)
        b.append('<path d="M16,10.5 Q19,4.5 26,5.2 Q33,5 35,11 Q35,16 33,18 L31,13 L28,13.5 L26,10 L22,11 L19,9 Z" fill="#3b3030" stroke="%s" stroke-width="1"/>' % OL)
        b.append('<rect x="%s" y="28.5" width="11" height="4.8" rx="2.2" fill="%s" %s/>' % (fmt(11 - t), skin[0], SW))
        b.append('</g>')
    return b

def ghoul(d, view, t, k):
    skin, cloth, eye = k['skin'], k['cloth'], k['eye']
    bob = -1.5 + t * 1.3
    cg = d.lin(0, 4, 0, 44, [(0, cloth[0]), (1, cloth[1])])
    hood = d.rad(25, 19, 9, [(0, '#1a0f2e'), (1, '#3a2260')])
    b = ['<g transform="translate(0 %s)">' % fmt(bob)]
    w = t * 1.8
    hem = 'L%s,42 L%s,38.5 L%s,43 L%s,38.5 L%s,42.5 L%s,38.5 L%s,42' % tuple(fmt(v) for v in (36 + w, 32.5 - w, 29 + w, 25 - w, 21 + w, 17.5 - w, 14 + w))
    if view != 'left':
        b.append('<path d="M25,4 Q36,4 36,18 L37.5,33 %s L12.5,33 L14,18 Q14,4 25,4 Z" fill="%s" %s/>' % (hem.replace('L%s,42' % fmt(36 + w), 'L%s,42' % fmt(36 + w), 1), cg, SW))
        if view == 'down':
            b.append('<path d="M25,9 Q32.5,9 32.5,18 Q32.5,25.5 25,25.5 Q17.5,25.5 17.5,18 Q17.5,9 25,9 Z" fill="%s" stroke="%s" stroke-width="1"/>' % (hood, OL))
            b.append('<ellipse cx="21.8" cy="18" rx="2.2" ry="1.6" fill="%s" transform="rotate(15 21.8 18)"/><ellipse cx="28.2" cy="18" rx="2.2" ry="1.6" fill="%s" transform="rotate(-15 28.2 18)"/>' % (eye, eye))
            b.append('<circle cx="21.8" cy="18" r="3.6" fill="%s" opacity=".25"/><circle cx="28.2" cy="18" r="3.6" fill="%s" opacity=".25"/>' % (eye, eye))
            for x in (14, 36):
                s = 1 if x < 25 else -1
                b.append('<path d="M%s,30 l%s,5 l%s,-1.5 l%s,2 l%s,-5 Z" fill="%s" %s/>' % (x, fmt(-2 * s), fmt(2 * s), fmt(1.5 * s), fmt(2 * s), skin[0], SW))
        else:
            b.append('<path d="M18,10 Q25,4.8 32,10 Q29,25 25,34 Q21,25 18,10 Z" fill="%s" opacity=".35"/>' % cloth[1])
            b.append('<path d="M25,5 V36" stroke="%s" stroke-width="1" opacity=".5"/>' % cloth[1])
    else:
        b.append('<path d="M26,4 Q36,4 35,18 L38,33 %s L14,33 L15.5,22 Q14,4 26,4 Z" fill="%s" %s/>' % (hem, cg, SW))
        b.append('<path d="M18,10 Q24,7.5 26,16 Q25,24 17.5,25.5 Q14,19 18,10 Z" fill="%s" stroke="%s" stroke-width="1"/>' % (hood, OL))
        b.append('<ellipse cx="18.8" cy="17.5" rx="2" ry="1.5" fill="%s"/><circle cx="18.8" cy="17.5" r="3.4" fill="%s" opacity=".25"/>' % (eye, eye))
        hx = 17 + t
        b.append('<path d="M%s,26.5 l-3.5,-1.5 M%s,28.5 l-4,0.5 M%s,30.5 l-3.5,2" stroke="%s" stroke-width="1.6" stroke-linecap="round"/>' % (fmt(hx), fmt(hx), fmt(hx), skin[1]))
        b.append('<path d="M30,23 Q24,24 %s,26 L%s,31 Q25,31 31,30 Z" fill="%s" %s/>' % (fmt(hx), fmt(hx), cloth[1], SW))
        b.append('<path d="M29,25 Q25,26.5 %s,28.5" stroke="%s" stroke-width="1" fill="none" opacity=".8"/>' % (fmt(hx + 2), cloth[0]))
    b.append('</g>')
    b.insert(0, '<ellipse cx="25" cy="46.5" rx="%s" ry="2.2" fill="%s" opacity=".3"/>' % (fmt(9 - t), OL))
    return b

def goblin(d, view, t, k):
    skin, cloth, eye = k['skin'], k['cloth'], k['eye']
    bob = -abs(t) * 1.2
    hg = d.rad(22, 14, 13, [(0, '#ffe0b0'), (.4, skin[0]), (1, skin[1])])
    cg = d.lin(0, 26, 0, 40, [(0, '#9a6a3a'), (1, '#5e3c1e')])
    b = []
    if view != 'left':
        legs_front(b, t, bob, cloth[1], '#3a2c22')
        b.append('<g transform="translate(0 %s)">' % fmt(bob))
        b.append('<path d="M17,27 H33 L35,39 Q25,41 15,39 Z" fill="%s" %s/>' % (cg, SW))
        b.append('<path d="M17.5,31 L32.5,34" stroke="%s" stroke-width="2" />' % cloth[0])
        for x in (14.5, 35.5):
            b.append('<circle cx="%s" cy="%s" r="3" fill="%s" %s/>' % (x, fmt(32 + t * (1 if x < 25 else -1) * 1.6), skin[1], SW))
        # big ears
        b.append('<path d="M17,15 L4,9.5 L8.5,19 L16.5,21 Z" fill="%s" %s/><path d="M33,15 L46,9.5 L41.5,19 L33.5,21 Z" fill="%s" %s/>' % (skin[0], SW, skin[0], SW))
        b.append('<path d="M14,9.5 L9,13.5 L15,17.5 M36,9.5 L41,13.5 L35,17.5" stroke="%s" stroke-width="1" fill="none" opacity=".8"/>' % skin[1])
        b.append('<ellipse cx="25" cy="17" rx="10" ry="9.8" fill="%s" %s/>' % (hg, SW))
        if view == 'down':
            b.append('<ellipse cx="21" cy="15.5" rx="2.8" ry="2.4" fill="%s" stroke="%s" stroke-width="1"/><ellipse cx="29" cy="15.5" rx="2.8" ry="2.4" fill="%s" stroke="%s" stroke-width="1"/>' % (eye, OL, eye, OL))
            b.append('<circle cx="21.3" cy="15.8" r="1.1" fill="%s"/><circle cx="28.7" cy="15.8" r="1.1" fill="%s"/>' % (OL, OL))
            b.append('<path d="M18,12.5 L23,13.5 M32,12.5 L27,13.5" stroke="%s" stroke-width="1.4" stroke-linecap="round"/>' % OL)
            b.append('<path d="M19.5,20.5 Q25,25.5 30.5,20.5 Z" fill="#5a1f1f" stroke="%s" stroke-width="1"/>' % OL)
            b.append('<path d="M21.5,21.2 l1,2 l1,-1.8 M28.5,21.2 l-1,2 l-1,-1.8" fill="#fff" stroke="#fff" stroke-width=".6"/>')
            b.append('<ellipse cx="25" cy="18.6" rx="1.6" ry="1.2" fill="%s"/>' % skin[1])
        else:
            b.append('<path d="M17,12 Q25,8 33,12" stroke="%s" stroke-width="1" fill="none"/>' % skin[1])
        b.append('<path d="M19,8.5 Q25,4 31,8.5 L29,10 L25,8.5 L21,10 Z" fill="%s" stroke="%s" stroke-width="1"/>' % (cloth[0], OL))
        b.append('</g>')
    else:
        legs_side(b, t, bob, cloth[1], '#33421a', '#3a2c22')
        b.append('<g transform="translate(0 %s)">' % fmt(bob))
        b.append('<circle cx="%s" cy="32" r="2.7" fill="%s" %s/>' % (fmt(26 + t * 3), skin[1], SW))
        b.append('<path d="M19,27 H31 L32.5,39 Q25,41 17.5,39 Z" fill="%s" %s/>' % (cg, SW))
        b.append('<path d="M30,15 L43,8.5 L39.5,18.5 L31,21 Z" fill="%s" %s/>' % (skin[0], SW))
        b.append('<ellipse cx="25" cy="17" rx="10" ry="9.8" fill="%s" %s/>' % (hg, SW))
        b.append('<path d="M15.5,16 Q11,18.5 15,20.5" fill="%s" stroke="%s" stroke-width="1.2"/>' % (skin[0], OL))
        b.append('<ellipse cx="19.5" cy="15.5" rx="2.6" ry="2.3" fill="%s" stroke="%s" stroke-width="1"/><circle cx="18.6" cy="15.8" r="1.1" fill="%s"/>' % (eye, OL, OL))
        b.append('<path d="M16.5,12.5 L22,13.5" stroke="%s" stroke-width="1.4" stroke-linecap="round"/>' % OL)
        b.append('<path d="M16,21.5 Q19.5,24 23,21.5 Z" fill="#5a1f1f" stroke="%s" stroke-width="1"/>' % OL)
        b.append('<path d="M19,8.5 Q26,4 32,9.5 L29,10.5 L25,8.8 L21,10 Z" fill="%s" stroke="%s" stroke-width="1"/>' % (cloth[0], OL))
        b.append('<circle cx="%s" cy="32.5" r="3" fill="%s" %s/>' % (fmt(24 - t * 3), skin[1], SW))
        b.append('</g>')
    return b

DRAW = {'enemy': zombie, 'enemyb': ghoul, 'enemyc': goblin}
POSES = [('a', 1.0), ('n', 0.0), ('b', -1.0)]
SEQ = {  # frames per direction, 2-3 drawings each
    'left': ['a', 'n', 'b', 'n', 'a'], 'right': ['a', 'n', 'b', 'n', 'a'],
    'up': ['a', 'n', 'b', 'n', 'a'], 'down': ['a', 'n', 'b', 'n', 'a', 'n'],
}

def run():
    for kind, k in KINDS.items():
        for view in ('left', 'right', 'up', 'down'):
            for key, t in POSES:
                d = Defs()
                b = DRAW[kind](d, 'left' if view == 'right' else view, t, k)
                if kind != 'enemyb':
                    b.insert(0, '<ellipse cx="25" cy="46.5" rx="%s" ry="2.5" fill="%s" opacity=".35"/>' % (fmt(10 + abs(t)), OL))
                body = ''.join(b)
                if view == 'right':
                    body = mirror(body)
                save('%s_%s_%s' % (kind, view, key), 50, 50, body, d)
        children, f = [], 1
        for view in ('left', 'right', 'up', 'down'):
            for key in SEQ[view]:
                children.append(img('%s_%s_%s' % (kind, view, key), frames=(f, f)))
                f += 1
        children.append({'box': 'colisionPointEnemy', 'x': 15, 'y': 15, 'w': 20, 'h': 20})
        clip(kind, children, frames=21, fps=6, autoplay=True, labels={'left': 1, 'right': 6, 'up': 11, 'down': 16},
             stops=[5, 10, 15, 21], size=[50, 50])

if __name__ == '__main__':
    run()
