// The browser build on a phone: a landscape, touch-only viewport in headless chromium. Every
// input is a real touch on the canvas, aimed with the automation driver's dump; the game's
// state is read back the same way. Usage: node browser_test.cjs SITE_DIR CHROMIUM
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');

const [site, executable] = process.argv.slice(2);
const PROGRESS = '/documents/gravok/level.txt';
const TILE = 50;  // design pixels of one board cell

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
};

// The site as ./play web serves it: plain static files, loopback only.
function serve(root) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let step = 'start';
function fail(what) {
  throw new Error(`${step}: ${what}`);
}

async function main() {
  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: executable,
    headless: true,
    // Root has no user namespace sandbox here; WebGL comes from the software rasteriser.
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  const errors = [];
  try {
    const context = await browser.newContext({
      viewport: {width: 844, height: 390},
      deviceScaleFactor: 2,
      isMobile: true,
      hasTouch: true,
    });
    const page = await context.newPage();
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
    });

    const until = async (what, fn, ms = 10000) => {
      const end = Date.now() + ms;
      for (;;) {
        const v = await fn();
        if (v) return v;
        if (errors.length) fail(`page error while waiting for ${what}: ${errors.join(' | ')}`);
        if (Date.now() > end) fail(`timed out waiting for ${what}`);
        await page.waitForTimeout(100);
      }
    };
    const dump = async (p) => {
      const text = await page.evaluate((q) => Module.gravokDump(q), p);
      return text === null ? null : JSON.parse(text).tree;
    };
    // A touch at the middle of the node at P, in page coordinates of the stretched stage.
    const tap = async (p) => {
      const node = await dump(p);
      if (!node) fail(`nothing at ${p} to tap`);
      const [bx, by, bw, bh] = node.bounds;
      const r = await page.evaluate(() => {
        const b = Module.canvas.getBoundingClientRect();
        return {x: b.left, y: b.top, w: b.width, h: b.height};
      });
      await page.touchscreen.tap(r.x + ((bx + bw / 2) * r.w) / 800, r.y + ((by + bh / 2) * r.h) / 500);
    };
    // Taps P until `done` holds: a button may be armed only after its screen has settled.
    const tapUntil = async (what, p, done, ms = 15000) => {
      const end = Date.now() + ms;
      for (;;) {
        await tap(p);
        try {
          return await until(what, done, 1500);
        } catch (e) {
          if (Date.now() > end) throw e;
        }
      }
    };
    const started = () => page.evaluate(() => typeof Module !== 'undefined' && Module.gravokStarted());

    step = 'loading';
    // Mouse events a tap would bring along if touches were not kept to themselves.
    await page.addInitScript(() => {
      window.gravokMouse = 0;
      for (const t of ['mousedown', 'mouseup', 'click'])
        document.addEventListener(t, () => window.gravokMouse++, {capture: true});
    });
    await page.goto(url);
    await until('the game to start', started, 60000);
    const canvas = await page.evaluate(() => {
      const b = Module.canvas.getBoundingClientRect();
      return {w: b.width, h: b.height, pw: Module.canvas.width};
    });
    if (canvas.w !== 844 || canvas.h !== 390) fail(`canvas is ${canvas.w}x${canvas.h}, not the whole screen`);
    if (canvas.pw !== 844 * 2) fail(`canvas has ${canvas.pw} pixels across, not the screen's ${844 * 2}`);
    if (await page.evaluate(() => getComputedStyle(document.body).touchAction) !== 'none')
      fail('the page lets the browser take touches');

    step = 'title';
    await tapUntil('the level-select screen', '_coperta/playbtn', async () => {
      const s = await dump('_selectLevel');
      return s && s.visible && s.y === 0 && s.alpha >= 0.99;
    });
    if (await page.evaluate(() => window.gravokMouse) !== 0) fail('touch taps also arrived as mouse events');
    await until('sound to start after the first tap', () =>
      page.evaluate(() => !!(Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running')));

    step = 'level select';
    await tapUntil('level 1', '_selectLevel/point1', () => dump('_level1'));

    step = 'banner';
    const onBoard = async () => (await dump('_level1')).children.map((c) => c.name);
    if (!(await onBoard()).includes('_medievalBanner')) fail('level 1 shows no banner');
    // The banner slides away; then the figure and the pad come on the board.
    await tapUntil('the banner to go', '_level1/_medievalBanner', async () => {
      const names = await onBoard();
      return !names.includes('_medievalBanner') && names.includes('_playerA') && names.includes('_touchController');
    });

    step = 'touch pad';
    const where = async () => {
      const p = await dump('_level1/_playerA');
      if (!p) fail('the figure is gone');
      return [p.x, p.y];
    };
    // Where the figure stands once it has stood still for half a second (it is placed as the
    // level starts, and a step takes a moment).
    const standing = async () => {
      let last = await where();
      for (let still = 0; still < 5;) {
        await page.waitForTimeout(100);
        const now = await where();
        still = now[0] === last[0] && now[1] === last[1] ? still + 1 : 0;
        last = now;
      }
      return last;
    };
    await standing();
    step = 'countdown';
    // What the page presents of the countdown box, while the figure stands still, changes every
    // second: the page's own pixels, as the player sees them, not a frame drawn afresh.
    {
      const [bx, by, bw, bh] = (await dump('_level1/countdownTXT')).bounds;
      const r = await page.evaluate(() => {
        const b = Module.canvas.getBoundingClientRect();
        return {x: b.left, y: b.top, w: b.width, h: b.height};
      });
      const clip = {x: r.x + (bx * r.w) / 800, y: r.y + (by * r.h) / 500, width: (bw * r.w) / 800, height: (bh * r.h) / 500};
      // From the first moment it holds still (the board fades in after the banner).
      let last = (await page.screenshot({clip})).toString('base64');
      await until('the countdown box to hold still', async () => {
        await page.waitForTimeout(150);
        const shot = (await page.screenshot({clip})).toString('base64');
        const still = shot === last;
        last = shot;
        return still;
      });
      const start = Date.now();
      const changes = [];
      while (Date.now() - start < 4500) {
        const shot = (await page.screenshot({clip})).toString('base64');
        if (shot !== last) changes.push(Date.now() - start);
        last = shot;
        await page.waitForTimeout(150);
      }
      const gaps = changes.slice(1).map((t, i) => t - changes[i]);
      if (changes.length < 3 || gaps.some((g) => g < 700 || g > 1600))
        fail(`the countdown box changed on the page at ${JSON.stringify(changes)} ms, not once a second`);
    }

    // The first free way out of the start cell; one tap is one step of one cell.
    let moved = null;
    let held = 0;
    for (const button of ['righte', 'down', 'left', 'up']) {
      const [x0, y0] = await standing();
      await tap(`_level1/_touchController/${button}`);
      try {
        await until(`a step after ${button}`, async () => {
          const [x, y] = await where();
          return x !== x0 || y !== y0;
        }, 2000);
      } catch (e) {
        continue;
      }
      const [x1, y1] = await standing();
      moved = {button, dx: x1 - x0, dy: y1 - y0};
      break;
    }
    if (!moved) fail('no pad button moved the figure');
    if (Math.abs(moved.dx) + Math.abs(moved.dy) !== TILE || (moved.dx !== 0 && moved.dy !== 0))
      fail(`one tap on ${moved.button} moved the figure by ${moved.dx},${moved.dy}, not one cell`);

    step = 'holding the pad';
    // A finger held on the pad walks the figure on, a cell at each re-arm (400 ms), and a lifted
    // finger stops it: a real touch that stays down, through the browser's own touch events.
    {
      const node = await dump(`_level1/_touchController/${moved.button}`);
      const [bx, by, bw, bh] = node.bounds;
      const r = await page.evaluate(() => {
        const b = Module.canvas.getBoundingClientRect();
        return {x: b.left, y: b.top, w: b.width, h: b.height};
      });
      const point = {x: r.x + ((bx + bw / 2) * r.w) / 800, y: r.y + ((by + bh / 2) * r.h) / 500};
      const cdp = await context.newCDPSession(page);
      const [x0, y0] = await standing();
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
      await page.waitForTimeout(1000);
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
      const [x1, y1] = await standing();
      const cells = (Math.abs(x1 - x0) + Math.abs(y1 - y0)) / TILE;
      const along = moved.dx !== 0 ? Math.sign(x1 - x0) === Math.sign(moved.dx) && y1 === y0
                                   : Math.sign(y1 - y0) === Math.sign(moved.dy) && x1 === x0;
      if (!along || cells < 2 || cells > 4)
        fail(`a finger held a second on ${moved.button} moved the figure by ${x1 - x0},${y1 - y0}, not 2 to 4 cells on`);
      await page.waitForTimeout(800);
      const [x2, y2] = await where();
      if (x2 !== x1 || y2 !== y1) fail('the figure walked on after the finger was lifted');
      held = cells;
    }

    step = 'saving';
    // The level-select screen wrote the progress file; it must reach the browser's storage.
    await until('the save to finish', () => page.evaluate(() => Module.gravokStorageIdle()));
    const stored = await page.evaluate((file) => new Promise((resolve, reject) => {
      const open = indexedDB.open('/documents');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
        const get = store.get(file);
        get.onsuccess = () => {
          const entry = get.result;
          if (!entry) return resolve(null);
          const text = new TextDecoder().decode(entry.contents);
          // What an earlier session that had won two levels would have left.
          entry.contents = new TextEncoder().encode('3');
          entry.timestamp = new Date();
          store.put(entry, file).onsuccess = () => resolve(text);
        };
        get.onerror = () => reject(get.error);
      };
    }), PROGRESS);
    if (stored !== '1') fail(`the browser's storage holds ${JSON.stringify(stored)} for the progress, not "1"`);

    step = 'reload';
    await page.reload();
    await until('the game to start again', started, 60000);
    // Loaded before the game started: the file is there before the game has read anything.
    const text = await page.evaluate((file) => {
      try {
        return Module.FS.readFile(file, {encoding: 'utf8'});
      } catch (e) {
        return null;
      }
    }, PROGRESS);
    if (text !== '3') fail(`after the reload the progress file holds ${JSON.stringify(text)}, not "3"`);
    await tapUntil('the level-select screen', '_coperta/playbtn', async () => {
      const s = await dump('_selectLevel');
      return s && s.visible && s.y === 0 && s.alpha >= 0.99;
    });
    const root = await dump('');
    if (root.fields.str !== '3') fail(`the game read ${JSON.stringify(root.fields.str)} as its progress`);
    for (const [k, locked] of [[1, false], [3, false], [4, true], [9, true]]) {
      const lock = await dump(`_selectLevel/point${k}/prohibit`);
      if (!lock) fail(`point ${k} has no lock`);
      if (lock.visible !== locked) fail(`point ${k} is ${lock.visible ? 'locked' : 'open'} with progress 3`);
    }

    step = 'offline';
    // Every file the page needs is in the service worker's cache.
    await until('the offline copy', () => page.evaluate(async () => {
      const keys = await caches.keys();
      const names = [];
      for (const k of keys) for (const r of await (await caches.open(k)).keys()) names.push(new URL(r.url).pathname);
      return ['/', '/index.js', '/index.wasm', '/index.data', '/manifest.webmanifest', '/icon-512.png']
          .every((n) => names.includes(n));
    }), 20000);

    if (errors.length) fail(`page errors: ${errors.join(' | ')}`);
    console.log(`web test: passed (figure stepped ${moved.button}, and ${held} cells held)`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(`web test: FAILED at ${e.message}`);
  process.exit(1);
});
