import json, math, os
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets')
ART = ROOT + '/art'
CLIPS = ROOT + '/clips'

# One palette for everything.
OL = '#2a1f33'        # outline
STONE = ('#b9bdc9', '#8d92a3', '#666b7c', '#474b59', '#33353f')
GRASS = ('#8fcf5e', '#6fb048', '#5a9a3b', '#487f2e', '#36642a')
WOOD = ('#e8a65a', '#c98140', '#a2612b', '#7a4420', '#52301a')
GOLD = ('#fff2a8', '#ffd54a', '#f2a516', '#b8740c', '#7a4a08')
RED = ('#ff8a6a', '#e0483a', '#b02c2a', '#7a1c22')
BLUE = ('#9fd4ff', '#4aa3ff', '#2a6fd6', '#1c3f8f', '#142a5e')
PARCH = ('#fbf0cf', '#f1dca6', '#dfc07e', '#b8904e', '#7d5a2c')
NIGHT = ('#4a3f78', '#332a5a', '#231c40', '#16112b', '#0d0a1a')
SKIN = ('#ffd9b3', '#f2b98a', '#c98a5e')
FIRE = ('#fffbe0', '#ffe66b', '#ffb21e', '#ff6a1a', '#d8321a', '#8e1d14')

def fmt(v):
    if isinstance(v, float):
        s = ('%.2f' % v).rstrip('0').rstrip('.')
        return '0' if s in ('-0', '') else s
    return str(v)

def pts(seq):
    return ' '.join('%s,%s' % (fmt(float(x)), fmt(float(y))) for x, y in seq)

class Defs:
    def __init__(self):
        self.items = []
        self.n = 0
    def _id(self):
        # ids only need to be unique within one file; art that nests other art shares one Defs
        self.n += 1
        return 'g%d' % self.n
    def lin(self, x1, y1, x2, y2, stops):
        i = self._id()
        self.items.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                          % (i, fmt(float(x1)), fmt(float(y1)), fmt(float(x2)), fmt(float(y2)), self._stops(stops)))
        return 'url(#%s)' % i
    def rad(self, cx, cy, r, stops):
        i = self._id()
        self.items.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s">%s</radialGradient>'
                          % (i, fmt(float(cx)), fmt(float(cy)), fmt(float(r)), self._stops(stops)))
        return 'url(#%s)' % i
    def _stops(self, stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            out.append('<stop offset="%s" stop-color="%s"%s/>' % (fmt(float(off)), col, '' if op == 1 else ' stop-opacity="%s"' % fmt(float(op))))
        return ''.join(out)
    def render(self):
        return '<defs>%s</defs>' % ''.join(self.items) if self.items else ''

written = {}

def save(name, w, h, body, defs=None):
    d = defs.render() if defs else ''
    s = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s%s</svg>\n'
         % (w, h, w, h, d, body))
    os.makedirs(ART, exist_ok=True)
    with open('%s/%s.svg' % (ART, name), 'w') as f:
        f.write(s)
    written[name] = (w, h, len(s))
    return name

def clip(cls, children, frames=1, fps=None, autoplay=None, labels=None, stops=None, size=None):
    j = {'class': cls, 'frames': frames}
    if fps is not None: j['fps'] = fps
    if autoplay is not None: j['autoplay'] = autoplay
    if labels: j['labels'] = labels
    if stops: j['stops'] = stops
    if size: j['size'] = size
    j['children'] = children
    os.makedirs(CLIPS, exist_ok=True)
    with open('%s/%s.json' % (CLIPS, cls), 'w') as f:
        f.write(dumps(j) + '\n')

def dumps(j):
    # Children one per line: readable diffs without a wall of whitespace.
    def enc(v, ind):
        if isinstance(v, dict) and 'children' in v:
            inner = [json.dumps(k) + ': ' + (enc(val, ind + 2) if k == 'children' else json.dumps(val)) for k, val in v.items()]
            return '{\n' + ',\n'.join(' ' * (ind + 2) + s for s in inner) + '\n' + ' ' * ind + '}'
        if isinstance(v, list) and v and isinstance(v[0], dict):
            return '[\n' + ',\n'.join(' ' * (ind + 2) + enc(x, ind + 2) for x in v) + '\n' + ' ' * ind + ']'
        return json.dumps(v)
    return enc(j, 0)

def img(art, x=0, y=0, w=None, h=None, frames=None, **kw):
    name = art
    if w is None:
        w, h = written[name][0], written[name][1]
    c = {'image': name, 'x': x, 'y': y, 'w': w, 'h': h}
    if frames: c['frames'] = list(frames)
    c.update(kw)
    return c

def text(t, x, y, w, h, size, bold=True, center=True, color='#ffffff', **kw):
    c = {'text': t, 'x': x, 'y': y, 'w': w, 'h': h, 'size': size, 'bold': bold, 'center': center, 'color': color}
    c.update(kw)
    return c

def blob(cx, cy, r, seed, amp=0.18, n=14, k=(3, 5)):
    # An irregular closed shape: a circle with a few sine wobbles.
    out = []
    for i in range(n):
        a = 2 * math.pi * i / n
        rr = r * (1 + amp * (0.6 * math.sin(k[0] * a + seed) + 0.4 * math.sin(k[1] * a + 2.3 * seed)))
        out.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return smooth(out)

def smooth(p):
    # Closed Catmull-Rom through the points, as cubic beziers.
    n = len(p)
    d = 'M%s,%s' % (fmt(float(p[0][0])), fmt(float(p[0][1])))
    for i in range(n):
        p0, p1, p2, p3 = p[i - 1], p[i], p[(i + 1) % n], p[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += 'C%s %s %s' % (pts([c1])[0:], pts([c2]), pts([p2]))
    return d + 'Z'

def star(cx, cy, r1, r2, n, rot=0):
    out = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.pi * i / n + rot - math.pi / 2
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts(out)
