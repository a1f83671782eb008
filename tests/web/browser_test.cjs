// The browser build on a phone: a landscape, touch-only viewport in headless chromium. Every
// input is a real touch on the canvas, aimed with the automation driver's dump; the game's
// state is read back the same way. Usage: node browser_test.cjs SITE_DIR CHROMIUM
'use strict';

const {spawn} = require('child_process');
const path = require('path');
const {chromium} = require('playwright-core');

const [site, executable] = process.argv.slice(2);
const PROGRESS = '/documents/gravok/level.txt';
const TILE = 50;  // design pixels of one board cell

// The site as ./play web serves it (tools/web/serve.py), loopback only, on a free port.
function serve(root) {
  const server = spawn('python3', [path.join(__dirname, '..', '..', 'tools', 'web', 'serve.py'), root, '--port', '0'],
    {stdio: ['ignore', 'pipe', 'pipe']});
  return new Promise((resolve, reject) => {
    let out = '', err = '';
    server.stderr.on('data', (d) => (err += d));
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`the server ended (status ${code}): ${err}`)));
    server.stdout.on('data', (d) => {
      out += d;
      const m = /serving on (\d+)/.exec(out);
      if (m) resolve({port: Number(m[1]), close: () => server.kill()});
    });
  });
}

let step = 'start';
class Failure extends Error {}
function fail(what) {
  throw new Failure(`${step}: ${what}`);
}

async function main() {
  const server = await serve(path.resolve(site));
  const url = `http://127.0.0.1:${server.port}/`;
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

    // Waits for a state, never for a time: the limits are only for a page that never gets
    // there, and are wide because a heavily loaded machine draws the page slowly.
    const until = async (what, fn, ms = 30000) => {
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
    const tapUntil = async (what, p, done, ms = 45000) => {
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
    // A level on the stage (one that has ended stays known by name, off the stage).
    const levelOpen = async () => (await dump('')).children.some((c) => /^_level\d$/.test(c.name));
    // The title alone: no level, the About and level-select screens put away.
    const onTitle = async () => {
      const [sel, about] = [await dump('_selectLevel'), await dump('_about')];
      return sel.y === -500 && about.y !== 0 && !(await levelOpen());
    };
    const selectShown = async () => {
      const s = await dump('_selectLevel');
      return s && s.visible && s.y === 0 && s.alpha >= 0.99;
    };
    // Whether the page's own history entry (the one Back takes) is in front.
    const entry = () => page.evaluate(() => !!(history.state && history.state.gravok));
    // The browser's Back (a phone's Back key gives the same): within the page, a popstate.
    const back = () => page.evaluate(() => history.back());
    // The same, once it has reached the page: a second Back sent before the first arrives would
    // go past the page's entry and leave it.
    const backTaken = async () => {
      const pops = await page.evaluate(() => window.gravokPops);
      await back();
      await until('the Back to reach the page', async () => (await page.evaluate(() => window.gravokPops)) > pops, 5000);
    };
    // Every file of the site comes compressed, in the coding the browser asked for.
    const codings = {};
    page.on('response', (r) => {
      const u = new URL(r.url());
      if (u.origin === new URL(url).origin) codings[u.pathname] = r.headers()['content-encoding'] || 'none';
    });

    step = 'loading';
    // Mouse events a tap would bring along if touches were not kept to themselves.
    await page.addInitScript(() => {
      window.gravokMouse = 0;
      for (const t of ['mousedown', 'mouseup', 'click'])
        document.addEventListener(t, () => window.gravokMouse++, {capture: true});
      // Each Back that reached the page: history.back() returns before it does.
      window.gravokPops = 0;
      window.addEventListener('popstate', () => window.gravokPops++, {capture: true});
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
    for (const f of ['/', '/index.js', '/index.wasm', '/index.data'])
      if (!['br', 'gzip'].includes(codings[f])) fail(`${f} came with Content-Encoding ${codings[f]}, not br or gzip`);
    if (await entry()) fail('the title has a history entry of its own');

    step = 'title';
    await tapUntil('the level-select screen', '_coperta/playbtn', selectShown);
    if (await page.evaluate(() => window.gravokMouse) !== 0) fail('touch taps also arrived as mouse events');
    await until('sound to start after the first tap', () =>
      page.evaluate(() => !!(Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state === 'running')));

    step = 'Back on the level select';
    // Its Back button is armed as it shows: the browser's Back goes to the title, and the
    // page's entry goes with it, so that the next Back would leave.
    if (!(await entry())) fail('the level-select screen has no history entry for Back to take');
    await backTaken();
    await until('the title after Back', onTitle, 45000);
    await until('the entry to go', async () => !(await entry()), 3000);

    step = 'Back on About';
    await tapUntil('the About screen', '_coperta/aboutbtn', async () => (await dump('_about')).y === 0);
    // Opening, its Back is not armed yet: Back does nothing then, as Escape, and the entry is
    // made again for the next one.
    await backTaken();
    await page.waitForTimeout(300);
    if ((await dump('_about')).y !== 0) fail('Back closed the About screen before its Back button was armed');
    await until('the entry again after a Back that did nothing', entry, 3000);
    {
      // Until a Back closes it: once it fades out, the page's entry is made again until it has
      // gone, and then taken away by the page itself, which a Back sent beside it would follow
      // off the page.
      const end = Date.now() + 8000;
      const open = async () => {
        const about = await dump('_about');
        return about.y === 0 && about.alpha === 1;
      };
      while (await open()) {
        if (Date.now() > end) fail('Back never closed the About screen');
        if (await entry()) await backTaken();
        await page.waitForTimeout(400);
      }
    }
    await until('the title after Back', onTitle, 45000);
    if (await entry()) fail('the title kept a history entry after About closed');

    step = 'level select';
    await tapUntil('the level-select screen', '_coperta/playbtn', selectShown);
    await tapUntil('level 1', '_selectLevel/point1', () => dump('_level1'));
    // Behind its banner the level's Back is not armed: Back leaves it where it is.
    await until('the level\'s entry', entry, 3000);
    await backTaken();
    await page.waitForTimeout(300);
    if (!(await levelOpen())) fail('Back left the level while its Back button was not armed');
    await until('the entry again after a Back that did nothing', entry, 3000);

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

    step = 'hidden';
    // Hidden, the page mixes no sound and the game's clock stands; back, both go on from where
    // they stood. The page is hidden as the browser reports it to the page (headless chromium
    // never hides a page itself); its frames go on, so the stop is the game's own doing.
    {
      const sound = () => page.evaluate(() => ({mixed: Module.gravokMixed(), state: Module.SDL2.audioContext.state}));
      const clock = async () => JSON.parse(await page.evaluate(() => Module.gravokDump(''))).t;
      const setHidden = (hidden) => page.evaluate((h) => {
        if (h) {
          Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
          Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
        } else {
          delete document.hidden;
          delete document.visibilityState;
        }
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      if ((await dump('_level1')).fields.bgSoundChannel !== true) fail('the level plays no music');
      const m0 = (await sound()).mixed;
      await page.waitForTimeout(500);
      const m1 = (await sound()).mixed;
      if (!(m1 > m0)) fail(`no sound mixed while the page is shown (${m0} then ${m1} samples)`);
      await setHidden(true);
      await until('the audio context to be suspended', async () => (await sound()).state === 'suspended', 3000);
      const [h0, t0, w0] = [await sound(), await clock(), Date.now()];
      await page.waitForTimeout(1500);
      const [h1, t1] = [await sound(), await clock()];
      if (h1.mixed !== h0.mixed) fail(`${h1.mixed - h0.mixed} samples mixed while the page was hidden`);
      if (t1 !== t0) fail(`the game's clock went from ${t0} to ${t1} ms while the page was hidden`);
      await setHidden(false);
      const away = Date.now() - w0;
      await until('the audio context to run again', async () => (await sound()).state === 'running', 3000);
      await until('sound to be mixed again', async () => (await sound()).mixed > h1.mixed, 3000);
      await page.waitForTimeout(300);
      const t2 = await clock();
      // The clock goes on from where it stood: the time away is not caught up.
      if (t2 - t0 > away - 1000) fail(`the game's clock caught up: ${t2 - t0} ms on it after ${away} ms away`);
      if (!(t2 > t1)) fail('the game\'s clock did not go on after the page came back');
    }

    step = 'Back on the level';
    // Armed once the level plays: the browser's Back goes to the level select, as its Back does.
    await backTaken();
    // The level winds down (its countdown ends, the board fades: 8 s on the game's clock).
    await until('the level select after Back', async () => !(await levelOpen()) && (await selectShown()), 30000);
    await until('the entry of the level select', entry, 3000);
    await backTaken();
    await until('the title after Back', onTitle, 45000);
    await until('the entry to go', async () => !(await entry()), 3000);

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
    // The event log is kept only from the page's first look at it on: that look finds nothing
    // of the start (the banner's calls), the next one what came after it.
    const log = async () => JSON.parse(await page.evaluate(() => Module.gravokLog())).events;
    const before = await log();
    if (before.length !== 0) fail(`the log held ${before.length} events before anything read it`);
    await tapUntil('the level-select screen', '_coperta/playbtn', selectShown);
    const after = await log();
    if (!after.some((e) => e.kind === 'sound' && e.name === 'clickSound'))
      fail(`the log missed the click of Play: ${JSON.stringify(after)}`);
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
      return ['/', '/index.js', '/index.wasm', '/index.data', '/manifest.webmanifest', '/icon-192.png']
          .every((n) => names.includes(n));
    }), 20000);
    // With no network at all, a reload still plays, with the progress it had.
    await until('the service worker to control the page', () => page.evaluate(() => !!navigator.serviceWorker.controller), 10000);
    await context.setOffline(true);
    await page.reload();
    await until('the game to start offline', started, 60000);
    const offline = await page.evaluate((file) => Module.FS.readFile(file, {encoding: 'utf8'}), PROGRESS);
    if (offline !== '3') fail(`offline, the progress file holds ${JSON.stringify(offline)}, not "3"`);
    await tapUntil('the level-select screen offline', '_coperta/playbtn', selectShown);
    await context.setOffline(false);

    step = 'Back on the title';
    // Back to the title and Back again: that one leaves the page, to the one before it. The
    // select's entry must be in front first, or the first Back would already leave.
    await until('the entry of the level select', entry, 3000);
    await backTaken();
    await until('the title after Back', onTitle, 45000);
    await until('the entry to go', async () => !(await entry()), 3000);
    await page.goBack();
    await until('the page to be left', async () => !page.url().startsWith(url), 5000);

    if (errors.length) fail(`page errors: ${errors.join(' | ')}`);
    console.log(`web test: passed (figure stepped ${moved.button}, and ${held} cells held)`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  // An error of the browser's own (a page gone, a script that threw) is told with the step too.
  console.error(`web test: FAILED at ${e instanceof Failure ? e.message : `${step}: ${e.stack || e.message}`}`);
  process.exit(1);
});
