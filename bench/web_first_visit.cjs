// The first visit to the browser version, as a phone's browser makes it: every request the page
// and its service worker make until the offline copy is complete, with the bytes each took on the
// wire (its body as sent, compressed or not) and its Content-Encoding. One JSON object on stdout.
// Usage: node web_first_visit.cjs URL CHROMIUM
'use strict';

const {chromium} = require('playwright-core');

const [url, executable] = process.argv.slice(2);

async function main() {
  const browser = await chromium.launch({
    executablePath: executable,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  });
  try {
    const context = await browser.newContext({viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const page = await context.newPage();
    // The network as the browser saw it, the service worker's requests included.
    const requests = [];
    const pending = [];
    const unmeasured = [];
    // The response and its sizes are asked for at once: a service worker's request can no longer be
    // asked about once that worker has closed, which it may do as soon as its copy is made.
    context.on('requestfinished', (req) => pending.push((async () => {
      let res, sizes;
      try {
        [res, sizes] = await Promise.all([req.response(), req.sizes()]);
      } catch (e) {
        unmeasured.push(`${new URL(req.url()).pathname} (${e.message})`);
        return;
      }
      if (!res) return;
      requests.push({path: new URL(req.url()).pathname, status: res.status(), worker: !!req.serviceWorker(),
        coding: res.headers()['content-encoding'] || 'none', body: sizes.responseBodySize,
        headers: sizes.responseHeadersSize, fromCache: res.fromServiceWorker()});
    })()));
    await page.goto(url);
    const end = Date.now() + 60000;
    for (;;) {
      const done = await page.evaluate(async () => {
        if (typeof Module === 'undefined' || !Module.gravokStarted()) return false;
        const keys = await caches.keys();
        if (keys.length === 0) return false;
        const reg = await navigator.serviceWorker.getRegistration();
        return !!(reg && reg.active);
      });
      if (done) break;
      if (Date.now() > end) throw new Error('the page did not start and keep its offline copy within a minute');
      await page.waitForTimeout(200);
    }
    await page.waitForTimeout(500);
    // The cached names: what the offline copy holds.
    const cached = await page.evaluate(async () => {
      const names = [];
      for (const k of await caches.keys()) for (const r of await (await caches.open(k)).keys()) names.push(new URL(r.url).pathname);
      return names;
    });
    await Promise.all(pending);
    if (unmeasured.length) throw new Error(`requests not measured: ${unmeasured.join(', ')}`);
    console.log(JSON.stringify({requests, cached}));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(`web_first_visit: ${e.message}`);
  process.exit(1);
});
