// The browser build played in headless Chromium (Debian's), driven through puppeteer-core:
//   node --test browser_test.mjs            (the site folder from POURPAW_SITE, else ../../build/web/site)
// A small static server on 127.0.0.1 serves the site; every test opens the page in a fresh
// browser context (its own IndexedDB) at a portrait phone's size with touch.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.POURPAW_SITE || path.join(here, '../../build/web/site'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };
const viewport = { width: 450, height: 800, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };

let server, origin, browser;

before(async () => {
  assert.ok(existsSync(path.join(site, 'pourpaw.wasm')), `no browser build in ${site} (make web)`);
  server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site + path.sep)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  origin = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true,
    // WebGL2 through SwiftShader: no GPU here.
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The page with its console kept: lines, errors and a wait for a line.
async function open({ context, query = '', beforeLoad } = {}) {
  context ??= await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const lines = [], errors = [];
  const waiters = [];
  page.on('console', (m) => {
    const text = m.text();
    lines.push(text);
    if (m.type() === 'error') errors.push(text);
    for (const w of [...waiters]) if (w.re.test(text)) { waiters.splice(waiters.indexOf(w), 1); w.ok(text); }
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const game = {
    page, context, lines, errors,
    waitFor(re, ms = 20000) {
      const seen = lines.find((l) => re.test(l));
      if (seen) return Promise.resolve(seen);
      return new Promise((ok, fail) => {
        const w = { re, ok };
        waiters.push(w);
        setTimeout(() => fail(new Error(`no console line ${re} within ${ms} ms; got:\n${lines.join('\n')}`)), ms);
      });
    },
    frames: () => page.evaluate(() => Module._pourpaw_frame_count()),
    turn: (name) => page.evaluate((n) => Module.ccall('pourpaw_object_turn', 'number', ['string'], [n]), name),
    async load() { await page.goto(origin + query); },
    close: () => context.close(),
  };
  await game.load();
  return game;
}

// The game scene in play: the stage is set and the cat has had time to land.
async function inPlay(game) {
  await game.waitFor(/^pourpaw: first frame/);
  await game.waitFor(/^StartField Pos:/);
  await sleep(1500);
}

// Waits until the picture holds still (the camera has arrived, the cat rests): the share of
// pixels that change in 300 ms, once it is below 2 % or after 15 s.
async function atRest(page) {
  let last = await shot(page), share = 1;
  for (const end = Date.now() + 15000; Date.now() < end;) {
    await sleep(300);
    const now = await shot(page);
    share = await changed(page, last, now);
    if (share < 0.02) break;
    last = now;
  }
  return share;
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The share of pixels that differ clearly between two screenshots of the same size.
async function changed(page, a, b) {
  return page.evaluate(async (a, b) => {
    const load = async (d) => createImageBitmap(await (await fetch('data:image/png;base64,' + d)).blob());
    const [ia, ib] = [await load(a), await load(b)];
    const c = new OffscreenCanvas(ia.width, ia.height).getContext('2d');
    c.drawImage(ia, 0, 0);
    const pa = c.getImageData(0, 0, ia.width, ia.height).data;
    c.drawImage(ib, 0, 0);
    const pb = c.getImageData(0, 0, ia.width, ia.height).data;
    let n = 0;
    for (let i = 0; i < pa.length; i += 4)
      if (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]) > 48) ++n;
    return n / (pa.length / 4);
  }, a, b);
}

const shot = (page) => page.screenshot({ encoding: 'base64' });

async function swipe(page, from, to, steps = 12) {
  const cdp = await page.createCDPSession();
  const point = (p) => [{ x: p[0], y: p[1], id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: point([from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t]) });
    await sleep(30);
  }
  await sleep(100);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// Swipes left to right until Floor1 has turned more than 3 degrees, or 20 s have passed: the
// floors take swipes only once the opening (camera approach, egg, first floor view) is over,
// and a software-rendered page on a busy machine reaches that at its own pace.
async function swipeTurns(game) {
  const before = await game.turn('Floor1');
  let after = before;
  for (const end = Date.now() + 20000; after <= before + 3 && Date.now() < end;) {
    await swipe(game.page, [120, 450], [340, 450]);
    after = await game.turn('Floor1');
    if (after <= before + 3) await sleep(700);
  }
  return { before, after };
}

// The tilt toggle sits at the bottom, 90 reference pixels right of the middle and up from the
// bottom edge, on a 750-pixel-wide reference screen.
const tiltToggle = [viewport.width / 2 + 90 * viewport.width / 750, viewport.height - 90 * viewport.width / 750];

test('the page loads and the splash gives way to the game with no console error', async () => {
  const game = await open();
  const first = await game.waitFor(/^pourpaw: first frame/);
  console.log(`# ${first}`);
  await game.waitFor(/^\[DB\]:InitMainData:Create$/);   // the splash made the first record
  await inPlay(game);
  const f0 = await game.frames();
  await sleep(500);
  assert.ok(await game.frames() > f0, 'frames run');
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('a touch swipe tilts the floors', async () => {
  const game = await open();
  await inPlay(game);
  assert.ok(await game.turn('Floor1') >= 0, 'the stage has a Floor1');
  const still = await atRest(game.page);
  const a = await shot(game.page);
  const { before, after } = await swipeTurns(game);
  const moved = await changed(game.page, a, await shot(game.page));
  assert.ok(after > before + 3, `Floor1 turned ${before.toFixed(2)} -> ${after.toFixed(2)} degrees`);
  assert.ok(moved > 0.05 && moved > 4 * still, `pixels changed ${moved.toFixed(3)} (at rest ${still.toFixed(3)})`);
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('the tilt toggle and device motion tilt the floors in gyro mode', async () => {
  const game = await open();
  await inPlay(game);
  await game.page.touchscreen.tap(...tiltToggle);
  await game.waitFor(/^OnToggleGyroOn$/, 5000);
  const before = await game.turn('Floor1');
  // The phone tipped to its right: the push against gravity leans towards -x. The floors tilt
  // towards it at their own pace, so the readings go on until they have turned or 8 s passed
  // (a software-rendered page runs at 20-30 frames a second).
  let after = before;
  for (let i = 0; i < 200 && Math.abs(after - before) <= 3; ++i) {
    await game.page.evaluate(() => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: -4.5, y: 1.5, z: 8.5 }, interval: 16 })));
    await sleep(40);
    if (i % 10 === 9) after = await game.turn('Floor1');
  }
  after = await game.turn('Floor1');
  assert.ok(Math.abs(after - before) > 3, `Floor1 turned ${before.toFixed(2)} -> ${after.toFixed(2)} degrees`);
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('a reload finds the save in IndexedDB', async () => {
  const game = await open();
  await game.waitFor(/^\[DB\]:InitMainData:Create$/);
  await inPlay(game);
  await game.load();
  await game.waitFor(/^InitPlayerData:Load$/);
  await game.waitFor(/^firstLogin \[False\]$/);
  assert.equal(game.lines.filter((l) => l === '[DB]:InitMainData:Create').length, 1, 'the record was made once');
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('hiding the page pauses the game and showing it goes on', async () => {
  const game = await open();
  await inPlay(game);
  const setHidden = (hidden) => game.page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  await game.waitFor(/^pourpaw: page hidden, the game pauses$/, 3000);
  const f0 = await game.frames();
  await sleep(800);
  assert.equal(await game.frames(), f0, 'no frames while hidden');
  await setHidden(false);
  await sleep(500);
  assert.ok(await game.frames() > f0, 'frames again once shown');
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('without WebGL 2 the page says so instead of a blank canvas', async () => {
  const cases = [
    ['the browser knows no WebGL 2', () => { delete window.WebGL2RenderingContext; }],
    ['the browser gives no WebGL 2 context', () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    }],
  ];
  for (const [what, beforeLoad] of cases) {
    const game = await open({ beforeLoad });
    await game.waitFor(/no WebGL2 context/, 15000);
    const text = await game.page.$eval('#error', (e) => getComputedStyle(e).display !== 'none' ? e.textContent : '');
    assert.match(text, /WebGL 2/, what);
    await game.close();
  }
});

test('denied motion access leaves swipes working and the page says so', async () => {
  const game = await open({ beforeLoad: () => {
    // As on iOS: motion needs the player's permission, asked from a tap; here the answer is no.
    DeviceMotionEvent.requestPermission = () => Promise.resolve('denied');
  } });
  await inPlay(game);
  await game.page.touchscreen.tap(200, 300);
  await game.waitFor(/^pourpaw: motion access denied/, 5000);
  assert.match(await game.page.$eval('#notice', (e) => e.textContent), /Swipe/);
  const { before, after } = await swipeTurns(game);
  assert.ok(after > before + 3, `the swipe still tilts: Floor1 ${before.toFixed(2)} -> ${after.toFixed(2)} degrees`);
  assert.deepEqual(game.errors, []);
  await game.close();
});

test('without IndexedDB the game plays and one clear error is logged', async () => {
  const game = await open({ beforeLoad: () => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('storage is off', 'SecurityError'); } });
  } });
  await inPlay(game);
  const f0 = await game.frames();
  await sleep(500);
  assert.ok(await game.frames() > f0, 'frames run');
  assert.equal(game.errors.length, 1, game.errors.join('\n'));
  assert.match(game.errors[0], /^pourpaw: saves are not kept in this browser/);
  await game.close();
});
