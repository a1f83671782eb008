from common import *
from tiles import bomb_body, key_body, grass_body
from player import knight
import random

# Centre-line glyphs in a 36x48 box, stroked thick: the wordmark without needing <text>.
GLYPHS = {
    'G': 'M30.5,11.5 A15,20 0 1 0 32,33 V26.5 H20',
    'R': 'M7,45 V4 H19 Q31,4 31,15 Q31,26 19,26 H7 M19,26 L31,45',
    'A': 'M4,45 L18,4 L32,45 M9.5,31 H26.5',
    'V': 'M4,4 L18,45 L32,4',
    'O': 'M18,4 A14,20.5 0 1 1 17.9,4 Z',
    'K': 'M7,4 V45 M31,4 L8,27 M15,20 L32,45',
    'M': 'M5,45 V4 L18,30 L31,4 V45',
    'E': 'M30,4 H7 V45 H30 M7,24 H26',
    'L': 'M7,4 V45 H30',
    'S': 'M30,9 Q26,3 18,3.5 Q6,4 6,14 Q6,22 18,24.5 Q31,27 31,35 Q31,45.5 18,45.5 Q9,45.5 5,39',
    'N': 'M6,45 V4 L30,45 V4',
    ' ': '',
}

def wordmark(d, word, x, y, scale, sw=8.5, fill=None, dark=OL, spacing=40):
    fill = fill or d.lin(0, y, 0, y + 48 * scale, [(0, GOLD[0]), (.45, GOLD[1]), (.55, GOLD[2]), (1, GOLD[3])])
    out = []
    for layer, (col, w, op) in enumerate([(dark, sw + 6, .5), (dark, sw + 4.5, 1), (fill, sw, 1), ('#ffffff', sw * .28, .55)]):
        for i, ch in enumerate(word):
            tr = 'translate(%s %s) scale(%s)' % (fmt(float(x + i * spacing * scale + (3 if layer == 0 else 0))), fmt(float(y + (4 if layer == 0 else 0))), fmt(float(scale)))
            dd = GLYPHS[ch]
            if not dd:
                continue
            if layer == 3:
                # a thin highlight only along the upper strokes
                out.append('<path d="%s" transform="%s translate(-1.2 -1.6)" stroke="%s" stroke-width="%s" fill="none" stroke-linecap="round" stroke-linejoin="round" opacity="%s"/>' % (dd, tr, col, fmt(w), op))
            else:
                out.append('<path d="%s" transform="%s" stroke="%s" stroke-width="%s" fill="none" stroke-linecap="round" stroke-linejoin="round" opacity="%s"/>' % (dd, tr, col, fmt(w), op))
    return ''.join(out)

def word_width(word, scale, spacing=40):
    return ((len(word) - 1) * spacing + 36) * scale

def nested(body, x, y, s):
    return '<g transform="translate(%s %s) scale(%s)">%s</g>' % (fmt(float(x)), fmt(float(y)), fmt(float(s)), body)

def title_panel():
    d = Defs()
    frame = d.lin(0, 0, 0, 240, [(0, GOLD[1]), (.5, GOLD[2]), (1, GOLD[3])])
    face = d.lin(0, 14, 0, 226, [(0, NIGHT[1]), (.6, NIGHT[2]), (1, NIGHT[3])])
    sky = d.rad(180, 150, 140, [(0, '#6a4f96', .9), (1, NIGHT[2], 0)])
    sw = 'stroke="%s" stroke-width="2.5" stroke-linejoin="round"' % OL
    shape = 'M24,10 H336 Q350,10 350,24 V170 Q350,196 180,232 Q10,196 10,170 V24 Q10,10 24,10 Z'
    inner = 'M30,20 H330 Q340,20 340,30 V166 Q340,188 180,221 Q20,188 20,166 V30 Q20,20 30,20 Z'
    b = ['<path d="%s" fill="%s" opacity=".45" transform="translate(5 6)"/>' % (shape, OL),
         '<path d="%s" fill="%s" %s/>' % (shape, frame, sw),
         '<path d="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (inner, face, GOLD[4]),
         '<path d="%s" fill="%s"/>' % (inner, sky)]
    rnd = random.Random(3)
    for i in range(18):
        x, y = rnd.uniform(40, 320), rnd.uniform(95, 150)
        b.append('<circle cx="%s" cy="%s" r="%s" fill="#fff" opacity="%s"/>' % (fmt(x), fmt(y), fmt(rnd.uniform(.6, 1.4)), fmt(rnd.uniform(.4, .9))))
    # ground with a row of bricks, the game in miniature
    b.append('<path d="M21,176 Q180,160 339,176 Q336,190 180,220 Q24,190 21,176 Z" fill="%s" stroke="%s" stroke-width="1.5"/>' % (GRASS[2], OL))
    b.append(nested(knight('down', 0, d)[0], 118, 92, 2.0))
    b.append(nested(bomb_body(d, 1), 205, 128, 1.5))
    b.append(nested(key_body(d), 62, 140, 1.0))
    b.append('<polygon points="%s" fill="#fff"/>' % star(300, 120, 7, 1.6, 4))
    # ribbon behind the wordmark
    rib = d.lin(0, 28, 0, 88, [(0, RED[1]), (1, RED[3])])
    b.append('<path d="M8,44 L32,40 V82 L8,86 L18,64 Z M352,44 L328,40 V82 L352,86 L342,64 Z" fill="%s" %s/>' % (RED[3], sw))
    b.append('<path d="M30,32 Q180,20 330,32 V80 Q180,68 30,80 Z" fill="%s" %s/>' % (rib, sw))
    b.append('<path d="M36,38 Q180,27 324,38" stroke="#fff" stroke-width="2" fill="none" opacity=".3"/>')
    sc = 1.05
    b.append(wordmark(d, 'GRAVOK', 180 - word_width('GRAVOK', sc) / 2, 28, sc, sw=8))
    save('title_panel', 360, 240, ''.join(b), d)

def castle(d, x, y, s, lit=True):
    # a castle silhouette with lit windows; (x, y) is the ground point at its centre
    wall = d.lin(0, y - 150 * s, 0, y, [(0, '#3c3466'), (1, '#231c40')])
    out = []
    def tower(cx, w, h, roof=True):
        r = ['<rect x="%s" y="%s" width="%s" height="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (fmt(x + (cx - w / 2) * s), fmt(y - h * s), fmt(w * s), fmt(h * s), wall, OL)]
        if roof:
            r.append('<polygon points="%s" fill="#4a2d5e" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % (pts([(x + (cx - w / 2 - 4) * s, y - h * s), (x + cx * s, y - (h + w * 1.3) * s), (x + (cx + w / 2 + 4) * s, y - h * s)]), OL))
            r.append('<path d="M%s,%s v%s" stroke="%s" stroke-width="1.5"/>' % (fmt(x + cx * s), fmt(y - (h + w * 1.3) * s), fmt(-14 * s), OL))
            r.append('<path d="M%s,%s l%s,%s l%s,%s Z" fill="%s"/>' % (fmt(x + cx * s), fmt(y - (h + w * 1.3 + 14) * s), fmt(10 * s), fmt(3 * s), fmt(-10 * s), fmt(3 * s), RED[1]))
        if lit:
            r.append('<path d="M%s,%s v%s a%s,%s 0 0 1 %s,0 v%s Z" fill="%s"/>' % (fmt(x + (cx - 3) * s), fmt(y - (h - 26) * s), fmt(-8 * s), fmt(3 * s), fmt(3 * s), fmt(6 * s), fmt(8 * s), GOLD[1]))
        return r
    # curtain wall with crenellations
    ww, wh = 150, 62
    out.append('<path d="%s" fill="%s" stroke="%s" stroke-width="2"/>' % (
        'M%s,%s ' % (fmt(x - ww / 2 * s), fmt(y)) + ' '.join('L%s,%s L%s,%s L%s,%s L%s,%s' % (
            fmt(x + (-ww / 2 + i * 15) * s), fmt(y - wh * s), fmt(x + (-ww / 2 + i * 15) * s), fmt(y - (wh + 8) * s),
            fmt(x + (-ww / 2 + i * 15 + 8) * s), fmt(y - (wh + 8) * s), fmt(x + (-ww / 2 + i * 15 + 8) * s), fmt(y - wh * s)) for i in range(10)) +
        ' L%s,%s L%s,%s Z' % (fmt(x + ww / 2 * s), fmt(y - wh * s), fmt(x + ww / 2 * s), fmt(y)), wall, OL))
    out += tower(-75, 30, 110) + tower(75, 30, 110) + tower(-22, 26, 150) + tower(24, 22, 128)
    # gate glowing, echoing the open door in the game
    out.append('<path d="M%s,%s v%s a%s,%s 0 0 1 %s,0 v%s Z" fill="%s" stroke="%s" stroke-width="2"/>' % (fmt(x - 14 * s), fmt(y), fmt(-24 * s), fmt(14 * s), fmt(14 * s), fmt(28 * s), fmt(24 * s), GOLD[2] if lit else NIGHT[4], OL))
    out.append('<path d="M%s,%s v%s a%s,%s 0 0 1 %s,0 v%s Z" fill="%s" opacity=".8"/>' % (fmt(x - 8 * s), fmt(y), fmt(-20 * s), fmt(8 * s), fmt(8 * s), fmt(16 * s), fmt(20 * s), GOLD[0]))
    for wx in (-50, 50):
        out.append('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (fmt(x + (wx - 3) * s), fmt(y - 42 * s), fmt(6 * s), fmt(11 * s), fmt(3 * s), GOLD[1]))
    return ''.join(out)

def sky(d, b, top, mid, low, horizon):
    g = d.lin(0, 0, 0, horizon, [(0, top), (.55, mid), (1, low)])
    b.append('<rect x="0" y="0" width="800" height="500" fill="%s"/>' % g)

def stars(b, seed, n, ymax, avoid=None):
    rnd = random.Random(seed)
    for i in range(n):
        x, y = rnd.uniform(5, 795), rnd.uniform(5, ymax)
        r = rnd.uniform(.6, 1.8)
        b.append('<circle cx="%s" cy="%s" r="%s" fill="#fff7e0" opacity="%s"/>' % (fmt(x), fmt(y), fmt(r), fmt(rnd.uniform(.35, .95))))
    b.append('<polygon points="%s" fill="#fff" opacity=".9"/>' % star(120, 60, 7, 1.5, 4))
    b.append('<polygon points="%s" fill="#fff" opacity=".8"/>' % star(735, 230, 5, 1.2, 4))

def hills(d, b):
    b.append('<path d="M0,330 Q120,270 250,310 Q380,260 520,300 Q650,255 800,295 V500 H0 Z" fill="#3a2e5e"/>')
    g = d.lin(0, 330, 0, 500, [(0, '#2f5a3a'), (1, '#1c3524')])
    b.append('<path d="M0,370 Q160,330 330,365 Q520,330 800,360 V500 H0 Z" fill="%s"/>' % g)

def tile_row(d, b, y, pattern):
    # the game's own bricks along the foreground
    sg = d.lin(0, y, 0, y + 50, [(0, STONE[1]), (1, STONE[3])])
    cg = d.lin(0, y, 0, y + 50, [(0, WOOD[1]), (1, WOOD[3])])
    for i, ch in enumerate(pattern):
        x = i * 50
        if ch == 'W':
            b.append('<rect x="%d" y="%d" width="49" height="49" rx="3" fill="%s" stroke="%s" stroke-width="1.5"/>' % (x, y, sg, OL))
            b.append('<path d="M%d,%d h43 M%d,%d v%d" stroke="%s" stroke-width="1.5" opacity=".8"/>' % (x + 3, y + 3, x + 3, y + 3, 42, STONE[0]))
            b.append('<path d="M%d,%d h49 M%d,%d v24" stroke="%s" stroke-width="1.5"/>' % (x, y + 25, x + 25, y, STONE[4]))
        elif ch == 'B':
            b.append('<rect x="%d" y="%d" width="48" height="48" rx="3" fill="%s" stroke="%s" stroke-width="2"/>' % (x + 1, y + 1, cg, OL))
            b.append('<path d="M%d,%d h36 v36 h-36 Z M%d,%d L%d,%d" fill="none" stroke="%s" stroke-width="2"/>' % (x + 7, y + 7, x + 9, y + 41, x + 41, y + 9, WOOD[4]))

def title_bg():
    d = Defs()
    b = []
    sky(d, b, NIGHT[3], '#4a3470', '#d9725a', 340)
    stars(b, 11, 70, 250)
    moon = d.rad(690, 95, 70, [(0, '#fff6d8', .55), (1, '#fff6d8', 0)])
    b.append('<circle cx="690" cy="95" r="70" fill="%s"/>' % moon)
    b.append('<circle cx="690" cy="95" r="34" fill="#fff3cc" stroke="%s" stroke-width="1.5"/>' % '#d9c48f')
    b.append('<circle cx="678" cy="86" r="6" fill="#eadbae"/><circle cx="700" cy="108" r="4" fill="#eadbae"/><circle cx="705" cy="82" r="3" fill="#eadbae"/>')
    hills(d, b)
    b.append(castle(d, 655, 372, 1.0))
    # trees on the left hill, dark against the dusk
    for (x, base, h) in [(30, 360, 90), (75, 350, 70), (250, 345, 60), (480, 350, 55), (770, 370, 80)]:
        b.append('<path d="M%d,%d L%d,%d L%d,%d Z" fill="#1d3626" stroke="%s" stroke-width="1.5" stroke-linejoin="round"/>' % (x - h // 3, base, x, base - h, x + h // 3, base, OL))
    # winding path to the gate
    b.append('<path d="M520,500 Q560,440 610,410 Q640,392 655,372 L667,372 Q660,398 640,420 Q610,450 600,500 Z" fill="%s" opacity=".85"/>' % PARCH[3])
    ground = d.lin(0, 440, 0, 500, [(0, GRASS[2]), (1, GRASS[4])])
    b.append('<rect x="0" y="440" width="800" height="60" fill="%s"/>' % ground)
    tile_row(d, b, 450, 'WBWWB.BWB..WBW.B')
    b.append('<rect x="0" y="440" width="800" height="4" fill="%s" opacity=".5"/>' % OL)
    save('title_bg', 800, 500, ''.join(b), d)

def menu_button():
    d = Defs()
    face = d.lin(0, 4, 0, 52, [(0, '#b0463a'), (.5, RED[2]), (1, RED[3])])
    rim = d.lin(0, 0, 0, 56, [(0, GOLD[0]), (.5, GOLD[2]), (1, GOLD[3])])
    b = ['<rect x="2" y="4" width="176" height="51" rx="14" fill="%s" opacity=".5"/>' % OL,
         '<rect x="1.5" y="1.5" width="177" height="50" rx="14" fill="%s" stroke="%s" stroke-width="2"/>' % (rim, OL),
         '<rect x="6" y="6" width="168" height="41" rx="10" fill="%s" stroke="%s" stroke-width="1"/>' % (face, GOLD[4]),
         '<path d="M16,9 H164 Q171,9 171,16 Q90,12 9,16 Q9,9 16,9 Z" fill="#ffffff" opacity=".22"/>']
    for x in (14, 166):
        b.append('<circle cx="%d" cy="26.5" r="3" fill="%s" stroke="%s" stroke-width="1"/>' % (x, GOLD[1], OL))
    save('btn_menu', 180, 56, ''.join(b), d)
    icons = {
        'play': '<path d="M30,16 L46,26.5 L30,37 Z" fill="%s" stroke="%s" stroke-width="1.8" stroke-linejoin="round"/>' % (GOLD[1], OL),
        'about': '<circle cx="36" cy="26.5" r="11" fill="%s" stroke="%s" stroke-width="1.8"/><circle cx="36" cy="21" r="2" fill="%s"/><path d="M36,25 V33" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % (GOLD[1], OL, RED[3], RED[3]),
        'exit': '<path d="M28,37 V20 A8,8 0 0 1 44,20 V37 Z" fill="%s" stroke="%s" stroke-width="1.8"/><path d="M36,37 V22" stroke="%s" stroke-width="1.2"/><circle cx="39.5" cy="29" r="1.3" fill="%s"/>' % (GOLD[1], OL, GOLD[3], OL),
    }
    for k, v in icons.items():
        save('icon_%s' % k, 60, 56, v.replace('M30,', 'M30,') , None)
    for cls, label, icon in (('menuButtonPlay', 'PLAY', 'play'), ('menuButtonAbout', 'ABOUT', 'about'), ('menuButtonExit', 'EXIT', 'exit')):
        clip(cls, [img('btn_menu', 0, 0, 180, 56), img('icon_%s' % icon, 0, 0, 60, 56),
                   text(label, 50, 13, 120, 32, 23, color='#fff4d6')], size=[180, 56])

def coperta():
    title_bg(); title_panel(); menu_button()
    kids = [img('title_bg', 0, 0, 800, 500)]
    # the scene rises out of the night over the first second; a filled box needs no picture,
    # and takes taps as the whole screen of night would
    for i, a in enumerate([.95, .85, .72, .6, .48, .36, .25, .15, .07]):
        kids.append({'box': 'veil', 'x': 0, 'y': 0, 'w': 800, 'h': 500, 'fill': NIGHT[4], 'tappable': True,
                     'frames': [i * 3 + 1, i * 3 + 3], 'alpha': a})
    kids += [{'clip': 'menuButtonPlay', 'name': 'playbtn', 'x': 40, 'y': 200},
             {'clip': 'menuButtonAbout', 'name': 'aboutbtn', 'x': 40, 'y': 270},
             {'clip': 'menuButtonExit', 'name': 'exitbtn', 'x': 40, 'y': 340},
             {'container': 'panel', 'x': 328, 'y': 481.7, 'children': [img('title_panel', -100, -440, 360, 240)]}]
    clip('coperta', kids, frames=60, fps=30, autoplay=True, stops=[60], size=[800, 500])

def switch():
    d = Defs()
    rim = d.lin(0, 0, 0, 90, [(0, GOLD[0]), (.5, GOLD[2]), (1, GOLD[3])])
    face = d.rad(38, 32, 50, [(0, BLUE[1]), (.6, BLUE[2]), (1, BLUE[4])])
    b = ['<circle cx="45" cy="48" r="41" fill="%s" opacity=".45"/>' % OL,
         '<circle cx="45" cy="45" r="41" fill="%s" stroke="%s" stroke-width="2.5"/>' % (rim, OL),
         '<circle cx="45" cy="45" r="34" fill="%s" stroke="%s" stroke-width="1.5"/>' % (face, GOLD[4]),
         '<ellipse cx="38" cy="26" rx="18" ry="8" fill="#fff" opacity=".22" transform="rotate(-20 38 26)"/>']
    save('switch_bg', 90, 90, ''.join(b), d)
    sw = 'stroke="%s" stroke-width="2" stroke-linejoin="round"' % OL
    save('icon_music', 90, 90, ''.join([
        '<path d="M36,58 V24 L62,18 V52" fill="none" stroke="%s" stroke-width="8" stroke-linejoin="round"/>' % OL,
        '<path d="M36,58 V24 L62,18 V52" fill="none" stroke="#fff6dc" stroke-width="4" stroke-linejoin="round"/>',
        '<path d="M36,24 L62,18 V26 L36,32 Z" fill="#fff6dc" %s/>' % sw,
        '<ellipse cx="30" cy="59" rx="8" ry="6" fill="#fff6dc" %s transform="rotate(-20 30 59)"/>' % sw,
        '<ellipse cx="56" cy="53" rx="8" ry="6" fill="#fff6dc" %s transform="rotate(-20 56 53)"/>' % sw]))
    save('icon_speaker', 90, 90, ''.join([
        '<path d="M22,37 H32 L46,25 V65 L32,53 H22 Z" fill="#fff6dc" %s/>' % sw,
        '<path d="M53,36 Q58,45 53,54 M59,30 Q68,45 59,60" fill="none" stroke="%s" stroke-width="7" stroke-linecap="round"/>' % OL,
        '<path d="M53,36 Q58,45 53,54 M59,30 Q68,45 59,60" fill="none" stroke="#fff6dc" stroke-width="3.5" stroke-linecap="round"/>']))
    d = Defs()
    g = d.lin(0, 0, 0, 34, [(0, RED[0]), (1, RED[2])])
    save('mark_off', 34, 34, '<circle cx="17" cy="17" r="15" fill="%s" stroke="%s" stroke-width="2"/><path d="M11,11 L23,23 M23,11 L11,23" stroke="#fff" stroke-width="4" stroke-linecap="round"/>' % (g, OL), d)
    d = Defs()
    g = d.lin(0, 0, 0, 34, [(0, '#8ee07a'), (1, '#2f9a3a')])
    save('mark_on', 34, 34, '<circle cx="17" cy="17" r="15" fill="%s" stroke="%s" stroke-width="2"/><path d="M9.5,17.5 L15,23 L25,11.5" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>' % (g, OL), d)
    clip('switch', [img('switch_bg', 0, 0, 90, 90),
                    img('icon_music', 0, 0, 90, 90, name='musicPNG'),
                    img('icon_speaker', 0, 0, 90, 90, name='soundFxPNG'),
                    img('mark_off', 58, 58, 34, 34, name='xx'),
                    img('mark_on', 58, 58, 34, 34, name='wi')], size=[90, 90])

def parchment_panel(d, b, x, y, w, h):
    p = d.lin(0, y, 0, y + h, [(0, PARCH[0]), (.7, PARCH[1]), (1, PARCH[2])])
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="18" fill="%s" opacity=".5"/>' % (x + 6, y + 8, w, h, OL))
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="18" fill="%s" stroke="%s" stroke-width="3"/>' % (x, y, w, h, p, OL))
    b.append('<rect x="%d" y="%d" width="%d" height="%d" rx="12" fill="none" stroke="%s" stroke-width="2" stroke-dasharray="8 5" opacity=".8"/>' % (x + 12, y + 12, w - 24, h - 24, PARCH[3]))
    for (cx, cy) in ((x + 22, y + 22), (x + w - 22, y + 22), (x + 22, y + h - 22), (x + w - 22, y + h - 22)):
        b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1"/>' % (star(cx, cy, 8, 3, 4), GOLD[2], OL))

def about():
    d = Defs()
    b = []
    sky(d, b, NIGHT[4], NIGHT[2], '#5a3a6e', 500)
    stars(b, 5, 60, 480)
    # stone hall walls left and right
    st = d.lin(0, 0, 0, 500, [(0, '#4b4f5c'), (1, '#2b2d36')])
    for x0 in (0, 690):
        b.append('<rect x="%d" y="0" width="110" height="500" fill="%s"/>' % (x0, st))
        for r in range(10):
            off = 0 if r % 2 else 27
            for c in range(-1, 5):
                bx = x0 + off + c * 55
                if bx + 52 < x0 or bx > x0 + 110:
                    continue
                l, rr = max(bx, x0), min(bx + 52, x0 + 110)
                b.append('<rect x="%s" y="%d" width="%s" height="47" rx="3" fill="%s" opacity=".9" stroke="%s" stroke-width="1.5"/>' % (l, r * 50 + 2, rr - l, STONE[2 + (r + c) % 2], OL))
    for x0 in (110, 690):
        b.append('<rect x="%d" y="0" width="6" height="500" fill="%s" opacity=".6" transform="translate(%d 0)"/>' % (x0, OL, -3))
    # torches
    for x in (55, 745):
        fl = d.rad(x, 200, 60, [(0, FIRE[1], .45), (1, FIRE[2], 0)])
        b.append('<circle cx="%d" cy="200" r="60" fill="%s"/>' % (x, fl))
        b.append('<path d="M%d,214 L%d,240 H%d L%d,214 Z" fill="%s" stroke="%s" stroke-width="2"/>' % (x - 8, x - 3, x + 3, x + 8, WOOD[3], OL))
        b.append('<path d="M%d,214 Q%d,196 %d,184 Q%d,198 %d,214 Z" fill="%s" stroke="%s" stroke-width="1.5"/>' % (x - 9, x - 8, x, x + 9, x + 9, FIRE[3], OL))
        b.append('<path d="M%d,213 Q%d,202 %d,194 Q%d,204 %d,213 Z" fill="%s"/>' % (x - 5, x - 4, x, x + 4, x + 5, FIRE[1]))
    parchment_panel(d, b, 150, 72, 500, 345)
    b.append('<path d="M230,160 H570" stroke="%s" stroke-width="2" opacity=".7"/>' % PARCH[3])
    b.append('<polygon points="400,154 408,160 400,166 392,160" fill="%s" stroke="%s" stroke-width="1"/>' % (GOLD[2], OL))
    save('about_bg', 800, 500, ''.join(b), d)
    d = Defs()
    g = d.rad(400, 250, 420, [(0, '#fff6d0', .9), (.5, FIRE[1], .45), (1, FIRE[3], 0)])
    # The heading is the title's own wordmark, not a line of text in another hand.
    dt = Defs()
    sc = 1.0
    save('about_title', 400, 64, wordmark(dt, 'GRAVOK', 200 - word_width('GRAVOK', sc) / 2, 6, sc, sw=8), dt)
    save('about_flash', 800, 500, '<rect x="0" y="0" width="800" height="500" fill="%s"/>' % g, d)

    kids = [img('about_bg', 0, 0, 800, 500)]
    for i, a in enumerate([.9, .6, .3]):
        kids.append(img('about_flash', 0, 0, 800, 500, frames=(i + 2, i + 2), alpha=a))
    bursts = [(5, 130, 40, 120), (8, 560, 300, 140), (11, 60, 330, 100), (13, 600, 30, 110), (15, 300, 380, 90)]
    for (start, x, y, s) in bursts:
        for k in range(12):
            f = start + k
            if f > 29:
                break
            kids.append(img('poof_%d' % (k + 1), x, y, s, s, frames=(f, f)))
    on = (2, 30)
    col = '#4a2a12'
    kids += [img('about_title', 200, 88, 400, 64, frames=on),
             text('A maze of bricks, bombs and a castle door.', 180, 168, 440, 26, 17, bold=False, color=col, frames=on),
             {'clip': 'switch', 'name': 'musicBtn', 'x': 255, 'y': 210, 'frames': list(on)},
             {'clip': 'switch', 'name': 'soundFx', 'x': 455, 'y': 210, 'frames': list(on)},
             text('Music', 220, 306, 160, 26, 18, color=col, frames=on),
             text('Sound effects', 420, 306, 160, 26, 18, color=col, frames=on),
             text('Art, code and sound made for gravok.', 180, 350, 440, 24, 14, bold=False, color='#7d5a2c', frames=on),
             {'clip': 'backToMenu', 'name': 'back', 'x': 30, 'y': 430, 'frames': list(on)}]
    clip('aboutMC', kids, frames=30, fps=30, autoplay=True, stops=[30], size=[800, 500])

POINTS = [(180, 425), (320, 398), (460, 430), (590, 360), (470, 285), (330, 300), (190, 250), (250, 140), (420, 120)]

def select_level():
    d = Defs()
    b = []
    wood = d.lin(0, 0, 800, 500, [(0, WOOD[3]), (1, WOOD[4])])
    b.append('<rect x="0" y="0" width="800" height="500" fill="%s"/>' % wood)
    for y in range(0, 500, 62):
        b.append('<path d="M0,%d H800" stroke="%s" stroke-width="2" opacity=".6"/>' % (y, OL))
    p = d.rad(400, 250, 480, [(0, PARCH[0]), (.7, PARCH[1]), (1, PARCH[3])])
    edge = 'M14,18 Q200,8 400,16 Q600,6 786,16 Q794,250 786,486 Q600,494 400,484 Q200,494 14,486 Q6,250 14,18 Z'
    b.append('<path d="%s" fill="%s" opacity=".5" transform="translate(4 5)"/>' % (edge, OL))
    b.append('<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>' % (edge, p, OL))
    # river with a bridge
    b.append('<path d="M20,190 Q120,170 160,205 Q200,240 150,300 Q110,350 130,420 Q140,470 120,486" fill="none" stroke="#6fa8c8" stroke-width="18" stroke-linecap="round" opacity=".85"/>')
    b.append('<path d="M20,190 Q120,170 160,205 Q200,240 150,300 Q110,350 130,420 Q140,470 120,486" fill="none" stroke="#a9d4ea" stroke-width="4" stroke-dasharray="14 12" stroke-linecap="round"/>')
    # mountains and forests drawn like an old map
    for (x, y, s) in [(90, 110, 1.0), (140, 95, 1.3), (60, 80, .8), (700, 400, 1.0), (745, 380, .8)]:
        b.append('<path d="M%s,%s L%s,%s L%s,%s Z" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % (fmt(x - 28 * s), fmt(float(y)), fmt(float(x)), fmt(y - 42 * s), fmt(x + 28 * s), fmt(float(y)), PARCH[2], PARCH[4]))
        b.append('<path d="M%s,%s L%s,%s L%s,%s" fill="none" stroke="%s" stroke-width="2"/>' % (fmt(x - 10 * s), fmt(y - 27 * s), fmt(float(x)), fmt(y - 42 * s), fmt(x + 4 * s), fmt(y - 35 * s), '#fff'))
    rnd = random.Random(9)
    for (cx, cy, n) in [(560, 200, 7), (80, 400, 5), (680, 280, 5), (300, 470, 4), (220, 60, 5)]:
        for i in range(n):
            x, y = cx + rnd.uniform(-40, 40), cy + rnd.uniform(-22, 22)
            b.append('<path d="M%s,%s V%s" stroke="%s" stroke-width="2"/>' % (fmt(x), fmt(y + 8), fmt(y + 14), PARCH[4]))
            b.append('<circle cx="%s" cy="%s" r="8" fill="%s" stroke="%s" stroke-width="1.5"/>' % (fmt(x), fmt(y), GRASS[1], GRASS[4]))
    # the winding road through the nine stops, ending at the castle
    road = [(60, 470)] + POINTS + [(560, 110), (650, 160)]
    dd = 'M%d,%d' % road[0]
    for i in range(1, len(road)):
        (x0, y0), (x1, y1) = road[i - 1], road[i]
        dd += ' Q%s,%s %d,%d' % (fmt((x0 + x1) / 2 + (y1 - y0) * .25), fmt((y0 + y1) / 2 - (x1 - x0) * .15), x1, y1)
    b.append('<path d="%s" fill="none" stroke="%s" stroke-width="16" stroke-linecap="round" stroke-linejoin="round" opacity=".6"/>' % (dd, PARCH[4]))
    b.append('<path d="%s" fill="none" stroke="%s" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>' % (dd, PARCH[2]))
    b.append('<path d="%s" fill="none" stroke="%s" stroke-width="2.5" stroke-dasharray="3 9" stroke-linecap="round"/>' % (dd, RED[2]))
    b.append(castle(d, 680, 200, .72))
    # compass rose
    b.append('<circle cx="720" cy="455" r="22" fill="none" stroke="%s" stroke-width="2"/>' % PARCH[4])
    b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.2"/>' % (star(720, 455, 24, 6, 4), PARCH[2], PARCH[4]))
    b.append('<polygon points="720,431 726,455 720,455" fill="%s"/>' % RED[2])
    save('select_bg', 800, 500, ''.join(b), d)

    d = Defs()
    rim = d.lin(0, 0, 0, 64, [(0, GOLD[0]), (.5, GOLD[2]), (1, GOLD[3])])
    face = d.rad(26, 22, 34, [(0, '#d9604a'), (.6, RED[2]), (1, RED[3])])
    save('level_point', 64, 64, ''.join([
        '<circle cx="32" cy="35" r="29" fill="%s" opacity=".45"/>' % OL,
        '<polygon points="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % (star(32, 32, 31, 27, 12), rim, OL),
        '<circle cx="32" cy="32" r="22" fill="%s" stroke="%s" stroke-width="1.5"/>' % (face, GOLD[4]),
        '<ellipse cx="27" cy="20" rx="12" ry="5" fill="#fff" opacity=".25" transform="rotate(-20 27 20)"/>']), d)
    d = Defs()
    lk = d.lin(0, 28, 0, 50, [(0, GOLD[1]), (1, GOLD[3])])
    lk = d.lin(0, 44, 0, 62, [(0, GOLD[1]), (1, GOLD[3])])
    # A grey veil over the point and a padlock hung below its number, which stays readable.
    save('level_lock', 64, 64, ''.join([
        '<circle cx="32" cy="32" r="29" fill="%s" opacity=".5"/>' % NIGHT[3],
        '<path d="M26,50 V45 A6,6 0 0 1 38,45 V50" fill="none" stroke="%s" stroke-width="5.5"/>' % OL,
        '<path d="M26,50 V45 A6,6 0 0 1 38,45 V50" fill="none" stroke="%s" stroke-width="2.6"/>' % STONE[0],
        '<rect x="22" y="49" width="20" height="14" rx="3" fill="%s" stroke="%s" stroke-width="1.8"/>' % (lk, OL),
        '<circle cx="32" cy="54.5" r="2" fill="%s"/><path d="M32,55 V59" stroke="%s" stroke-width="1.8" stroke-linecap="round"/>' % (OL, OL)]), d)
    for n in range(1, 10):
        clip('levelPoint%d' % n, [img('level_point', 0, 0, 64, 64),
                                  text(str(n), 0, 6, 64, 40, 28, color='#fff4d6'),
                                  img('level_lock', 0, 0, 64, 64, name='prohibit')], size=[64, 64])
    kids = [img('select_bg', 0, 0, 800, 500)]
    for n, (x, y) in enumerate(POINTS, 1):
        kids.append({'clip': 'levelPoint%d' % n, 'name': 'point%d' % n, 'x': x - 32, 'y': y - 32})
    kids.append({'clip': 'backToMenu', 'name': '__backToMenu', 'x': 20, 'y': 440})
    clip('selectLevel', kids, size=[800, 500])

def main_face():
    d = Defs()
    g = d.rad(400, 230, 520, [(0, NIGHT[1]), (.6, NIGHT[3]), (1, NIGHT[4])])
    b = ['<rect x="0" y="0" width="800" height="500" fill="%s"/>' % g]
    for r in range(10):
        for c in range(16):
            if (r * 7 + c * 3) % 5 == 0:
                b.append('<rect x="%d" y="%d" width="46" height="46" rx="4" fill="#ffffff" opacity=".03"/>' % (c * 50 + 2, r * 50 + 2))
    save('main_bg', 800, 500, ''.join(b), d)
    clip('main', [img('main_bg', 0, 0, 800, 500)], size=[800, 500])

def house_banner():
    d = Defs()
    rib = d.lin(0, 0, 0, 50, [(0, RED[1]), (1, RED[3])])
    rim = d.lin(0, 0, 0, 50, [(0, GOLD[1]), (1, GOLD[3])])
    b = ['<rect x="1" y="1" width="318" height="48" rx="10" fill="%s" stroke="%s" stroke-width="2"/>' % (rim, OL),
         '<rect x="5" y="5" width="310" height="40" rx="7" fill="%s"/>' % rib,
         '<path d="M12,8 H308 Q312,8 312,13 Q160,10 8,13 Q8,8 12,8 Z" fill="#fff" opacity=".2"/>']
    b.append(nested(bomb_body(d, 3), 4, 2, .9))
    # It advertises the game itself: what is coming, not the name the title shows below it.
    sc = .43
    word = 'MORE LEVELS SOON'
    b.append(wordmark(d, word, 182 - word_width(word, sc, 36) / 2, 15, sc, sw=7.5, spacing=36))
    save('houseBanner', 320, 50, ''.join(b), d)

def icon():
    d = Defs()
    bg = d.lin(0, 0, 0, 256, [(0, NIGHT[1]), (1, NIGHT[3])])
    rim = d.lin(0, 16, 0, 240, [(0, GOLD[0]), (.5, GOLD[2]), (1, GOLD[3])])
    face = d.lin(0, 30, 0, 230, [(0, BLUE[2]), (1, BLUE[4])])
    shield = 'M128,16 Q180,38 232,34 Q236,150 128,242 Q20,150 24,34 Q76,38 128,16 Z'
    inner = 'M128,32 Q174,50 216,48 Q216,142 128,224 Q40,142 40,48 Q82,50 128,32 Z'
    b = ['<rect x="0" y="0" width="256" height="256" rx="48" fill="%s"/>' % bg,
         '<path d="%s" fill="%s" opacity=".5" transform="translate(5 7)"/>' % (shield, OL),
         '<path d="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>' % (shield, rim, OL),
         '<path d="%s" fill="%s" stroke="%s" stroke-width="3"/>' % (inner, face, GOLD[4]),
         '<path d="M128,32 Q174,50 216,48 Q214,90 196,120 Q150,80 60,110 Q42,80 40,48 Q82,50 128,32 Z" fill="#fff" opacity=".12"/>']
    b.append(nested(bomb_body(d, 3), 50, 34, 2.3))
    b.append(nested(key_body(d, False), 92, 100, 2.0))
    save('icon', 256, 256, ''.join(b), d)

def run():
    coperta(); switch(); about(); select_level(); main_face(); house_banner(); icon()

if __name__ == '__main__':
    run()
