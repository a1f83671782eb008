from common import *

STEEL = d_steel = None

def knight(view, t, d=None):
    """view: 'down' (facing viewer), 'up', 'left'. t in [-1,1]: stride, 0 = standing."""
    d = d or Defs()
    helm = d.rad(21, 11, 14, [(0, '#ffffff'), (.25, STONE[0]), (.8, STONE[2]), (1, STONE[3])])
    tab = d.lin(0, 26, 0, 40, [(0, BLUE[1]), (1, BLUE[3])])
    cape = d.lin(0, 26, 0, 44, [(0, RED[1]), (1, RED[3])])
    bob = -abs(t) * 1.2
    b = ['<ellipse cx="25" cy="46.5" rx="%s" ry="2.6" fill="%s" opacity=".35"/>' % (fmt(10 + abs(t) * 1.5), OL)]
    sw = 'stroke="%s" stroke-width="1.4" stroke-linejoin="round"' % OL
    if view in ('down', 'up'):
        # legs: the stepping leg lifts
        for side, x in ((-1, 19.5), (1, 26.5)):
            lift = max(0.0, t * side) * 2.6
            b.append('<rect x="%s" y="%s" width="4.5" height="%s" rx="1.5" fill="%s" %s/>' % (fmt(x - .5), fmt(36 + bob), fmt(7 - lift), STONE[3], sw))
            b.append('<rect x="%s" y="%s" width="6" height="4" rx="1.8" fill="%s" %s/>' % (fmt(x - 1.2), fmt(41.5 + bob - lift), WOOD[3], sw))
        if view == 'down':
            b.append('<path d="M15,%s L13,%s H37 L35,%s Z" fill="%s" %s/>' % (fmt(27 + bob), fmt(41 + bob), fmt(27 + bob), cape, sw))
        g = '<g transform="translate(0 %s)">' % fmt(bob)
        b.append(g)
        if view == 'up':
            b.append('<path d="M16,26 Q25,24 34,26 L37,42 Q25,44.5 13,42 Z" fill="%s" %s/>' % (cape, sw))
            b.append('<path d="M25,27 V42" stroke="%s" stroke-width="1" opacity=".6"/>' % RED[3])
        else:
            b.append('<path d="M17,26 H33 L34.5,38.5 Q25,40.5 15.5,38.5 Z" fill="%s" %s/>' % (tab, sw))
            b.append('<path d="M16.3,34 Q25,36 33.7,34" stroke="%s" stroke-width="2.4" fill="none"/>' % WOOD[3])
            b.append('<rect x="23.3" y="33.6" width="3.4" height="3" rx=".6" fill="%s" stroke="%s" stroke-width=".7"/>' % (GOLD[2], OL))
            b.append('<polygon points="25,27.8 27.6,30.5 25,33 22.4,30.5" fill="%s" stroke="%s" stroke-width=".7"/>' % (GOLD[1], GOLD[4]))
        # arms swing opposite to the legs
        for side, x in ((-1, 14), (1, 36)):
            dy = -t * side * 1.8
            b.append('<circle cx="%s" cy="%s" r="3.1" fill="%s" %s/>' % (x, fmt(33 + dy), STONE[1], sw))
        # head
        b.append('<circle cx="25" cy="16" r="11" fill="%s" %s/>' % (helm, sw))
        if view == 'down':
            b.append('<path d="M17.5,15 Q25,12.6 32.5,15 V21 Q32.5,25.5 25,25.5 Q17.5,25.5 17.5,21 Z" fill="%s" stroke="%s" stroke-width="1.1"/>' % (SKIN[0], OL))
            b.append('<path d="M18,21.5 Q25,25 32,21.5" stroke="%s" stroke-width="1" fill="none" opacity=".6"/>' % SKIN[2])
            for ex in (21.3, 28.7):
                b.append('<ellipse cx="%s" cy="18.8" rx="1.5" ry="1.9" fill="%s"/><circle cx="%s" cy="18.1" r=".55" fill="#fff"/>' % (ex, OL, ex + .4))
            b.append('<path d="M25,12.5 V21" stroke="%s" stroke-width="2.4" stroke-linecap="round"/><path d="M25,12.5 V21" stroke="%s" stroke-width="1" stroke-linecap="round"/>' % (OL, STONE[1]))
            b.append('<path d="M16,14.6 Q25,11.4 34,14.6" stroke="%s" stroke-width="1.3" fill="none"/>' % STONE[3])
            b.append('<ellipse cx="21" cy="9.5" rx="4" ry="2" fill="#fff" opacity=".6" transform="rotate(-20 21 9.5)"/>')
        else:
            b.append('<path d="M15,17 Q25,21 35,17" stroke="%s" stroke-width="1.3" fill="none"/>' % STONE[3])
            b.append('<path d="M25,6 V26" stroke="%s" stroke-width="1" opacity=".5"/>' % STONE[3])
            b.append('<ellipse cx="20.5" cy="10" rx="4" ry="2" fill="#fff" opacity=".55" transform="rotate(-20 20.5 10)"/>')
        # plume
        b.append('<path d="M25,6 Q21,1 24,-1 Q29,0 28,5.5 Z" fill="%s" %s/>' % (RED[1], sw) if False else
                 '<path d="M25,6.5 C22.6,5 22.8,1.5 25,0.6 C27.2,1.5 27.4,5 25,6.5 Z" fill="%s" %s/>' % (RED[1], sw))
        b.append('</g>')
    else:  # left
        hip = (25, 36 + bob)
        for k, (ang, col) in enumerate(((-t * 28, STONE[4]), (t * 28, STONE[3]))):
            # back leg first (darker), then front leg
            b.append('<g transform="translate(%s %s) rotate(%s)">' % (fmt(hip[0]), fmt(hip[1]), fmt(ang)))
            b.append('<rect x="-2.3" y="-1" width="4.6" height="8" rx="1.5" fill="%s" %s/>' % (col, sw))
            b.append('<path d="M-4.8,5.5 H2.2 Q3,5.5 3,7 V9 H-4.8 Q-5.8,9 -5.8,8 V6.5 Q-5.8,5.5 -4.8,5.5 Z" fill="%s" %s/>' % (WOOD[3] if k else WOOD[4], sw))
            b.append('</g>')
        b.append('<g transform="translate(0 %s)">' % fmt(bob))
        # cape flowing behind (to the right)
        b.append('<path d="M27,26 Q33,27 %s,41 Q31,42.5 26,40 Z" fill="%s" %s/>' % (fmt(35.5 + abs(t) * 1.5), cape, sw))
        # back arm
        b.append('<circle cx="%s" cy="33" r="2.8" fill="%s" %s/>' % (fmt(26 + t * 3.5), STONE[2], sw))
        b.append('<path d="M19,26 H31 L32,38.5 Q25,40.5 18,38.5 Z" fill="%s" %s/>' % (tab, sw))
        b.append('<path d="M18.6,34 Q25,35.8 31.6,34" stroke="%s" stroke-width="2.4" fill="none"/>' % WOOD[3])
        b.append('<polygon points="20.5,27.8 23,30.5 20.5,33 18.6,30.5" fill="%s" stroke="%s" stroke-width=".7"/>' % (GOLD[1], GOLD[4]))
        # front arm
        b.append('<circle cx="%s" cy="33" r="3.1" fill="%s" %s/>' % (fmt(24 - t * 3.5), STONE[1], sw))
        b.append('<circle cx="25" cy="16" r="11" fill="%s" %s/>' % (helm, sw))
        b.append('<path d="M14.3,14.6 Q18,12.8 24,13.6 V21.5 Q24,25.5 19,25.3 Q14,24.6 14.3,20 Z" fill="%s" stroke="%s" stroke-width="1.1"/>' % (SKIN[0], OL))
        b.append('<ellipse cx="18" cy="18.8" rx="1.4" ry="1.9" fill="%s"/><circle cx="17.6" cy="18.1" r=".55" fill="#fff"/>' % OL)
        b.append('<path d="M14.5,13.7 Q20,12 26,13.3" stroke="%s" stroke-width="1.3" fill="none"/>' % STONE[3])
        b.append('<path d="M15,13.4 V19.5" stroke="%s" stroke-width="2.2" stroke-linecap="round"/><path d="M15,13.4 V19.5" stroke="%s" stroke-width=".9" stroke-linecap="round"/>' % (OL, STONE[1]))
        b.append('<circle cx="29" cy="18.5" r="1.3" fill="%s" stroke="%s" stroke-width=".7"/>' % (STONE[2], OL))
        b.append('<ellipse cx="21" cy="9.5" rx="4" ry="2" fill="#fff" opacity=".6" transform="rotate(-20 21 9.5)"/>')
        b.append('<path d="M26,5.5 C27,1.5 32,0.5 35,2.5 C33,3.5 31,5 29.5,7.5 Z" fill="%s" %s/>' % (RED[1], sw))
        b.append('</g>')
    return ''.join(b), d

def mirror(body):
    return '<g transform="translate(50 0) scale(-1 1)">%s</g>' % body

POSES = [('a', .5), ('b', 1.0), ('c', -.5), ('d', -1.0), ('s', 0.0)]
# a cycle of nine frames at 30 fps, about 0.3 s: stride, pass, other stride, then the stand
CYCLE = ['a', 'b', 'b', 'a', 'c', 'd', 'd', 'c', 's']

def run():
    for view in ('left', 'right', 'up', 'down'):
        for key, t in POSES:
            body, d = knight('left' if view == 'right' else view, t)
            if view == 'right':
                body = mirror(body)
            save('player_%s_%s' % (view, key), 50, 50, body, d)
    children = [img('player_down_s', frames=(1, 1))]
    labels, stops, f = {}, [], 2
    for view in ('left', 'right', 'up', 'down'):
        labels[view] = f
        for key in CYCLE:
            children.append(img('player_%s_%s' % (view, key), frames=(f, f)))
            f += 1
        stops.append(f - 1)
    clip('playerCharacter', children, frames=f - 1, fps=30, autoplay=False, labels=labels, stops=stops, size=[50, 50])
    clip('playerA', [{'clip': 'playerCharacter', 'name': 'character', 'x': 0, 'y': 0},
                     {'box': 'colisionPoint', 'x': 15, 'y': 15, 'w': 20, 'h': 20}], size=[50, 50])

if __name__ == '__main__':
    run()
