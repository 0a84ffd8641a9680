// The page in a phone's browser: Debian's chromium driven by playwright-core, in a phone-sized
// landscape viewport with touch. First the load as a phone meets it: cold loads on a shaped
// slow-4G network with the CPU slowed four times on three phones (the median is printed with its
// goal, as is that of three repeat visits on each phone, and how slow the slowed thread really
// was), brotli for the wasm, a first picture of the started scene, repeat visits that fetch only
// the HTML and draw their first screen from the pictures the first visit kept, a reload with no
// network after one visit, the manifest's installability, a failed fetch and its retry (the
// data, the wasm, the Hangul part of the fonts on a Korean phone), storage the browser refuses,
// and no text under 12 CSS px on a small phone. Then the title left alone (a few pictures at most, its
// blink and bob on the compositor in step with the game, the main thread's share printed), the
// challenge screen and the leaderboard left alone likewise and woken by a tap, two fingers
// landing at once, and the page's lang following each screen's language. Then the
// game: the page loads without a console
// error, a tap on an activity button changes the boy, the meal prompt comes at 12:00 (on the
// page's fast clock, ?fast=N: N game steps per picture, with the stress and the visits held
// off as driver scripts do), a value the game stored survives a reload, a portrait phone gets
// the notice and a paused day with no frames, and the back gesture stays on the page and goes
// back as the window's Escape does: into the pause menu and out of it, and from the game-over
// and clear panels to the stage select. Saves screenshots and the page's figures to OUT/.
//
//   node tests/web/page_test.js SITE_DIR OUT_DIR [SERVER_PROGRAM]
// with STUDYROOM_PLAYWRIGHT naming the folder whose node_modules holds playwright-core. With
// SERVER_PROGRAM (studyroom-server) the page is served as it is online; without it, by a small
// server here that follows the same rules for encodings and cache lifetimes. With it, last, two
// phones (two browser contexts, two players) play against it: each signs in under a name of its
// own, ends an endless day, and sees the other on the leaderboard. Then the replays: a genuine
// endless day (recorded by the headless game beside SERVER_PROGRAM on a seed the service dealt,
// then sent with its replay) is kept, marked on the board, and plays back from the board and
// from ?replay=URL to its recorded outcome; a replay that cannot be fetched or read is said in
// the page; and ?record offers each day as a download that the headless game plays back.
// STUDYROOM_PAGE_TEST=replays runs only that last part; STUDYROOM_PAGE_TEST=idle only the title
// and the menus left alone; STUDYROOM_PAGE_TEST=loading only the loads.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [site, out, serverProgram] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node page_test.js SITE_DIR OUT_DIR [SERVER_PROGRAM]');
  process.exit(2);
}
const modules = path.resolve(process.env.STUDYROOM_PLAYWRIGHT || '.', 'node_modules');
const { chromium } = require(path.join(modules, 'playwright-core'));

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.woff2': 'font/woff2',
  '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The node stand-in for studyroom-server's static files: the .br copy where the browser takes
// brotli, a year's lifetime for hashed names, revalidation for the rest.
function serveHere(root) {
  const seen = [];
  const server = http.createServer((req, res) => {
    seen.push(req.url);
    let p = decodeURIComponent(new URL(req.url, 'http://page').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = path.join(root, path.normalize(p));
    if (!file.startsWith(path.resolve(root))) {
      res.writeHead(403);
      res.end();
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Vary': 'Accept-Encoding',
      'Cache-Control': /\.[0-9a-f]{10}\.[a-z0-9]+$/.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache' };
    let send = file;
    if (/\bbr\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.br')) {
      send = file + '.br';
      headers['Content-Encoding'] = 'br';
    }
    fs.readFile(send, (err, body) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, headers);
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    base: `http://127.0.0.1:${server.address().port}/`, seen, stop: () => server.close() })));
}

// studyroom-server on a free port of loopback, with a store of its own that goes with it.
function serveOnline(program, root, more = []) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'studyroom-page-'));
  const child = childProcess.spawn(program, ['--data', data, '--site', root, '--listen', '127.0.0.1:0', ...more],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  // Its log has a line for each request; the paths it served are read from there.
  const seen = [];
  let log = '';
  child.stderr.on('data', (chunk) => {
    log += chunk;
    let at;
    while ((at = log.indexOf('\n')) >= 0) {
      const line = log.slice(0, at);
      log = log.slice(at + 1);
      const m = /\bGET (\S+)/.exec(line);
      if (m) seen.push(m[1]);
      else process.stderr.write(line + '\n');
    }
  });
  return new Promise((resolve, reject) => {
    let text = '';
    child.on('exit', (code) => reject(new Error(`studyroom-server ended (${code}) before it listened`)));
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /(\d+\.\d+\.\d+\.\d+):(\d+)/.exec(text);
      if (!m) return;
      child.removeAllListeners('exit');
      resolve({ base: `http://127.0.0.1:${m[2]}/`, seen, stop: () => {
        child.kill('SIGTERM');
        fs.rmSync(data, { recursive: true, force: true });
      } });
    });
  });
}

function fail(why) {
  throw new Error(why);
}

// Waits until test() holds, asking every 100 ms for at most 10 s.
async function waitUntil(test, why) {
  const end = Date.now() + 10000;
  while (!test()) {
    if (Date.now() > end) fail(why);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const LAUNCH = {
  executablePath: process.env.STUDYROOM_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
};
const PHONE = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true };
const firstFrame = (page) => page.waitForFunction(
  () => window.StudyRoomPage && StudyRoomPage.firstFrameMs !== null, null, { timeout: 60000 });
// The first frame's time of a load being measured, asked through the DevTools protocol in the
// page's own world: playwright's own questions (waitForFunction, evaluate) first compile its
// script into the page, tens of milliseconds of the slowed thread that a phone never spends.
async function measuredFirstFrame(cdp) {
  const until = Date.now() + 60000;
  for (;;) {
    const { result } = await cdp.send('Runtime.evaluate', { returnByValue: true,
      expression: 'window.StudyRoomPage ? StudyRoomPage.firstFrameMs : null' });
    if (typeof result.value === 'number') return result.value;
    if (Date.now() > until) fail('no first frame within 60 s');
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}
const shown = (page, id) => page.evaluate((i) => getComputedStyle(document.getElementById(i)).display !== 'none', id);
// The first frame's goals on a phone (slow 4G, the CPU slowed four times), and the bounds above
// which the test fails: far enough above them that a loaded 2-core machine still meets them,
// near enough to catch a load that waits for what it should not (a serial download, a stall).
const GOALS = { coldLoadSlow4gCpu4xFirstFrameMs: 3000, repeatVisitSlow4gCpu4xFirstFrameMs: 800 };
const BOUND_TIMES_GOAL = 3;

// The first picture is of the scene started, never as it was loaded: fitted to 16:9 with bars,
// its prompt in the browser's language (English here).
async function startedFirstPicture(page, when) {
  const first = await page.evaluate(() => StudyRoomPage.firstFrame);
  if (!first) fail(`${when}: no first picture recorded`);
  const [, , w, h] = first.view;
  if (Math.abs(w / h - 16 / 9) > 0.01 || !first.texts.includes('Touch to start'))
    fail(`${when}: the first picture shows the scene as loaded: ${JSON.stringify(first)}`);
}

// Each load figure is the median of the loads on this many phones: the same load on the slowed
// thread varies by half from one to the next.
const LOADS = 3;

// How many times slower a phone's thread is than this machine's, as the browser is asked to
// slow it.
const CPU_SLOWDOWN = 4;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const half = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
}

function figureAgainstGoal(figures, name, runs) {
  const ms = Math.round(median(runs.map(Math.round)));
  figures[name] = ms;
  figures[name.replace(/Ms$/, 'RunsMs')] = runs.map(Math.round);
  const goal = GOALS[name];
  console.log(`${name}: ${ms} ms, the median of ${runs.map(Math.round).join(', ')} (goal ${goal} ms)`);
  if (ms > goal * BOUND_TIMES_GOAL)
    fail(`${name} is ${ms} ms, over ${BOUND_TIMES_GOAL} times its goal of ${goal} ms`);
}

// How much the browser's fourfold slowdown really slows a page's thread, beside the load
// figures (on a blank page of the same browser, where nothing else runs): it signals the
// thread every 200 µs and holds it three times as long as the time since the last signal, idle
// time included, so short tasks are held for longer than they ran. One long task and many
// short ones in a row (a load is made of these), each timed slowed against the same unslowed,
// the median of three.
async function slowdownOf(cdp) {
  const timed = async () => (await cdp.send('Runtime.evaluate', { awaitPromise: true,
    returnByValue: true, expression: `new Promise((resolve) => {
      const spin = (n) => { let x = 0; for (let i = 0; i < n; i++) x += Math.sqrt(i); return x; };
      let t = performance.now();
      spin(2e7);
      const long = performance.now() - t;
      let left = 2000;
      const channel = new MessageChannel();
      t = performance.now();
      channel.port1.onmessage = () => {
        spin(5e3);
        if (--left) channel.port2.postMessage(0);
        else resolve([long, performance.now() - t]);
      };
      channel.port2.postMessage(0);
    })` })).result.value;
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const plain = [await timed(), await timed(), await timed()];
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
  const slowed = [await timed(), await timed(), await timed()];
  const ratio = (k) => Math.round(median(slowed.map((r) => r[k])) /
    median(plain.map((r) => r[k])) * 100) / 100;
  // The unslowed times too: how fast this machine was just then, which moves the load figures
  // as much as the slowdown does.
  return { longTask: ratio(0), shortTasks: ratio(1),
    plainLongTaskMs: Math.round(median(plain.map((r) => r[0]))),
    plainShortTasksMs: Math.round(median(plain.map((r) => r[1]))) };
}

// A phone's browser on a profile of its own on disk (the install check refuses a private
// window): slow 4G (150 ms, 1.6 Mbps down, 750 kbps up), the CPU slowed four times, the HTTP
// cache off.
async function phoneBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'studyroom-profile-'));
  const context = await chromium.launchPersistentContext(profile, { ...PHONE, ...LAUNCH });
  const page = context.pages()[0] || await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
  return { profile, context, page, cdp, close: async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  } };
}

// Visits after the first on a phone that has had the page once: once its service worker keeps
// the files, only the page itself comes from the network, on the same slow network with the
// HTTP cache still off.
const REPEATS_PER_PHONE = 3;
async function repeatVisits({ page, cdp }, server) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
  // The first screen's pictures as drawn are kept for the next visit a little after it.
  await page.waitForFunction(() => StudyRoomPage.picturesKept, null, { timeout: 30000 });
  // (The browser also asks whether the worker itself changed, as it does on every visit.)
  const runs = [];
  for (let i = 0; i < REPEATS_PER_PHONE; i++) {
    // A visit begins from a page that has settled, as a player's next visit does.
    if (i > 0) await page.waitForTimeout(1000);
    const before = server.seen.length;
    await page.reload();
    runs.push(await measuredFirstFrame(cdp));
    await startedFirstPicture(page, 'a repeat visit');
    // Nothing of the first screen was drawn from its SVG again: every picture was kept.
    const drawnAgain = await page.evaluate(() => StudyRoomPage.firstFrame.drawnFromSvg);
    if (drawnAgain !== 0) fail(`a repeat visit drew ${drawnAgain} pictures from their SVG again`);
    // (And the page asks whether the online service is beside it: a question, not a file.)
    const fetched = server.seen.slice(before)
      .filter((p) => !p.startsWith('/sw.js') && !p.startsWith('/healthz'));
    if (fetched.length !== 1 || !/^\/(\?|$)/.test(fetched[0]))
      fail('a repeat visit fetched ' + JSON.stringify(fetched) + ', not only the page');
    // It starts with the last visit's answer and asks again, once its first picture is out.
    await waitUntil(() => server.seen.slice(before).some((p) => p.startsWith('/healthz')),
      'a repeat visit did not ask whether the online service is beside the page');
  }
  return runs;
}

// The load as phones meet it, nothing cached; then the same phones again, then without a
// network. Each phone is a browser of its own: the slowed thread is slower in one browser than
// in the next, and a figure from one browser's visits alone would be that browser's.
async function loadingChecks(browser, server, figures) {
  const base = server.base;
  const cold = [];
  const repeat = [];
  // Phones of their own, beside the one checked further below.
  for (let i = 1; i < LOADS; i++) {
    const other = await phoneBrowser();
    await other.page.goto(base + '?seed=7');
    cold.push(await measuredFirstFrame(other.cdp));
    await startedFirstPicture(other.page, 'a cold load');
    repeat.push(...await repeatVisits(other, server));
    await other.close();
  }
  const phone = await phoneBrowser();
  const { context, page, cdp, close } = phone;
  const encodings = {};
  page.on('response', (r) => {
    const h = r.headers();
    encodings[new URL(r.url()).pathname.split('/').pop()] = h['content-encoding'] || '';
  });
  await page.goto(base + '?seed=7');
  cold.push(await measuredFirstFrame(cdp));
  figureAgainstGoal(figures, 'coldLoadSlow4gCpu4xFirstFrameMs', cold);
  await startedFirstPicture(page, 'a cold load');
  const wasm = Object.keys(encodings).find((n) => n.endsWith('.wasm'));
  if (!wasm || encodings[wasm] !== 'br') fail(`the wasm came with encoding "${wasm && encodings[wasm]}", not br`);

  // The manifest as the browser's install check reads it.
  const manifest = await cdp.send('Page.getAppManifest');
  if (manifest.errors.length) fail('manifest: ' + JSON.stringify(manifest.errors));
  const installable = await cdp.send('Page.getInstallabilityErrors');
  if (installable.installabilityErrors.length)
    fail('not installable: ' + JSON.stringify(installable.installabilityErrors));

  repeat.push(...await repeatVisits(phone, server));
  figureAgainstGoal(figures, 'repeatVisitSlow4gCpu4xFirstFrameMs', repeat);
  // A visit the worker does not answer (a reload that bypasses it) reads the kept pictures
  // itself, and draws none of them again either.
  await cdp.send('Page.reload', { ignoreCache: true });
  await measuredFirstFrame(cdp);
  const uncontrolled = await page.evaluate(() => ({ controlled: !!navigator.serviceWorker.controller,
    drawnAgain: StudyRoomPage.firstFrame.drawnFromSvg }));
  if (uncontrolled.controlled || uncontrolled.drawnAgain !== 0)
    fail('a visit past the worker: ' + JSON.stringify(uncontrolled));
  const blank = await context.newPage();
  const slowdown = await slowdownOf(await context.newCDPSession(blank));
  await blank.close();
  figures.cpu4xSlowdownOfALongTask = slowdown.longTask;
  figures.cpu4xSlowdownOfShortTasks = slowdown.shortTasks;
  figures.unslowedLongTaskMs = slowdown.plainLongTaskMs;
  figures.unslowedShortTasksMs = slowdown.plainShortTasksMs;
  console.log(`the fourfold CPU slowdown, as this browser gave it: ${slowdown.longTask} times ` +
    `for one long task, ${slowdown.shortTasks} times for short tasks in a row (unslowed: ` +
    `${slowdown.plainLongTaskMs} ms and ${slowdown.plainShortTasksMs} ms)`);

  // No network at all: the game starts from what the worker kept, and with the online service
  // the last visit found beside the page (its reports wait in the game's queue).
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  await context.setOffline(false);
  const serviceLine = said.find((t) => t.startsWith('online service: '));
  const expected = serverProgram ? 'online service: ' + base.replace(/\/$/, '') : undefined;
  if (serviceLine !== expected)
    fail(`offline, the game started with "${serviceLine}", not "${expected}"`);
  await close();

  // A data file, the wasm or the Hangul part of a font that does not arrive: the failure in the
  // browser's language, no picture of the game meanwhile (the Korean title waits for its font),
  // then a retry that fetches it once the network is back (the wasm arrives after the module's
  // code has started, which waits for it; the font after the wasm).
  for (const file of ['studyroom_page.*.data', 'studyroom_page.*.wasm', 'fonts/NanumGothicBold-rest.*.woff2']) {
    const c = await browser.newContext({ ...PHONE, locale: 'ko-KR' });
    const p = await c.newPage();
    await p.route('**/' + file, (route) => route.abort('internetdisconnected'));
    await p.goto(base + '?seed=7&nosw');
    await p.waitForFunction(() => document.body.classList.contains('failed'), null, { timeout: 30000 });
    const said = await p.evaluate(() => document.getElementById('failed').innerText);
    if (!said.includes('게임을 불러오지 못했습니다') || said.includes('could not'))
      fail(`a Korean browser's failure to fetch ${file} says "${said}"`);
    if (await p.evaluate(() => StudyRoomPage.firstFrameMs !== null))
      fail(`the game showed a picture without ${file}`);
    // A page that says it could not load still names its icon and manifest, once each.
    const links = await p.evaluate(() => ['icon', 'manifest'].map((rel) =>
      [...document.querySelectorAll(`link[rel="${rel}"]`)].map((l) => l.getAttribute('href'))));
    if (links.some((hrefs) => hrefs.length !== 1 || hrefs[0].startsWith('data:')))
      fail(`a failure to fetch ${file} left the links ${JSON.stringify(links)}`);
    await p.screenshot({ path: path.join(out, 'load_failed.png'), scale: 'css' });
    await p.unroute('**/' + file);
    await p.click('#retry');
    await firstFrame(p);
    if (await shown(p, 'failed')) fail(`the failure stays on screen after a retry of ${file} that worked`);
    if (await p.evaluate(() => document.querySelectorAll('link[rel="manifest"]').length) !== 1)
      fail(`a retry of ${file} that worked named the manifest again`);
    await c.close();
  }

  // Storage the browser refuses: the game plays and says, on screen, that nothing is kept.
  {
    const c = await browser.newContext(PHONE);
    await c.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('refused', 'SecurityError'); } });
    });
    const p = await c.newPage();
    await p.goto(base + '?seed=7&nosw');
    await firstFrame(p);
    const notice = await p.evaluate(() => StudyRoomPage.test.text('SaveNotice'));
    if (!/not being saved/.test(notice)) fail(`refused storage says "${notice}" on screen`);
    await p.screenshot({ path: path.join(out, 'storage_refused.png'), scale: 'css' });
    await c.close();
  }
}

// Nothing a player must read is under 12 CSS pixels on a small phone (640 x 360), in either
// language, on the first screen of every scene.
async function smallTextChecks(browser, base) {
  for (const locale of ['en-US', 'ko-KR']) {
    const c = await browser.newContext({ viewport: { width: 640, height: 360 }, deviceScaleFactor: 2,
      isMobile: true, hasTouch: true, locale });
    const p = await c.newPage();
    for (const scene of ['Main', 'StageSelect', 'Option', 'Challenge', 'Credit', 'Tutorial', 'InGame']) {
      await p.goto(`${base}?seed=7&nosw&stage=1&scene=${scene}`);
      await firstFrame(p);
      await p.waitForTimeout(300);
      const small = await p.evaluate(() => StudyRoomPage.smallTexts(12));
      if (small.length) fail(`${scene} (${locale}) on a 640 x 360 phone: ${JSON.stringify(small)}`);
    }
    await c.close();
  }
}

// A screen left alone for 5 s with the CPU slowed four times, as a phone meets it: the pictures
// the page drew (its own counter), the frames it ran, the main thread's and the script's busy
// share in percent, the wall time and how far the game's clock went (woken at the end, so the
// steps slept through have run).
async function leftAlone(c, p) {
  const ask = (fn, ...args) => p.evaluate(([f, a]) => StudyRoomPage.test[f].apply(null, a), [fn, args]);
  // The screen as it stays: the page's one piece of work after a load (keeping the first
  // screen's pictures for the next visit, a few seconds after it) is done first.
  await p.waitForFunction(() => StudyRoomPage.picturesKept, null, { timeout: 30000 })
    .catch(() => fail('the first screen\'s pictures were never kept'));
  const cdp = await c.newCDPSession(p);
  await cdp.send('Performance.enable');
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
  await p.waitForTimeout(500);
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map((m) => [m.name, m.value]));
  const counts = () => p.evaluate(() => ({ drawn: StudyRoomPage.draws, frames: StudyRoomPage.pictures }));
  const m0 = await metrics(), c0 = await counts(), t0 = await ask('time');
  await p.waitForTimeout(5000);
  const m1 = await metrics(), c1 = await counts();
  await ask('wake');
  const t1 = await ask('time');
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await cdp.detach();
  const wall = m1.Timestamp - m0.Timestamp;
  const share = (name) => Math.round((m1[name] - m0[name]) / wall * 1000) / 10;
  return { drawn: c1.drawn - c0.drawn, frames: c1.frames - c0.frames, busy: share('TaskDuration'),
    script: share('ScriptDuration'), wall, clock: t1 - t0 };
}

// The title left alone. Its prompt blinks and its logo bobs on layers of their own, moved by
// the browser's compositor as the game would draw them (sampled against the game itself, woken
// at that moment), while the canvas is not drawn and the game sleeps between the steps that
// can change something (the clock's tick each second). Over 5 s with the CPU slowed four times:
// the pictures drawn (at most a few), the frames run and the main thread's busy share (printed;
// the goal is 5 %). A touch then starts the game from its sleep.
async function idleTitleChecks(browser, base, out, figures) {
  const c = await browser.newContext(PHONE);
  const p = await c.newPage();
  await p.goto(base + '?seed=7&nosw');
  await firstFrame(p);
  // (The first seconds make the sound clips, a little each frame, before the first sleep.)
  await p.waitForFunction(() => StudyRoomPage.dozes > 0, null, { timeout: 30000 });
  await p.screenshot({ path: path.join(out, 'title_idle_before.png'), scale: 'css' });

  // The layers against the game, woken at each of a dozen moments.
  const sampleLayers = async (when) => {
    let alphaOff = 0, pixelsOff = 0;
    for (let i = 0; i < 12; i++) {
      await p.waitForTimeout(170);
      const s = await p.evaluate(() => {
        StudyRoomPage.test.wake();
        const blink = document.querySelector('#layers canvas[data-kind="1"]');
        const bob = document.querySelector('#layers canvas[data-kind="2"]');
        const logo = StudyRoomPage.test.rect('Canvas/Logo/title_eng');
        return { alpha: StudyRoomPage.test.alpha('Canvas/TouchToStart'),
          opacity: blink ? +getComputedStyle(blink).opacity : null,
          gameY: logo ? logo.y : null, layerY: bob ? bob.getBoundingClientRect().top : null,
          ratio: StudyRoomPage.pixelRatio() };
      });
      if (s.opacity === null || s.layerY === null || s.gameY === null)
        fail(`${when}: the title's prompt and logo are not on layers of their own: ${JSON.stringify(s)}`);
      alphaOff = Math.max(alphaOff, Math.abs(s.alpha - s.opacity));
      pixelsOff = Math.max(pixelsOff, Math.abs(s.gameY - s.layerY) * s.ratio);
    }
    // The game may be a step or two ahead of the compositor's frame: 1/120 of alpha and a
    // fifth of a pixel a step, and the canvas's rounding to whole pixels.
    if (alphaOff > 2.5 / 120) fail(`${when}: the prompt's layer is ${alphaOff} of alpha off the game's blink`);
    if (pixelsOff > 1.5) fail(`${when}: the logo's layer is ${pixelsOff} canvas pixels off the game's bob`);
    figures.titleLayersWorstAlphaOff = Math.max(figures.titleLayersWorstAlphaOff || 0,
      Math.round(alphaOff * 1000) / 1000);
    figures.titleLayersWorstCanvasPixelsOff = Math.max(figures.titleLayersWorstCanvasPixelsOff || 0,
      Math.round(pixelsOff * 100) / 100);
  };
  await sampleLayers('at first');

  const alone = await leftAlone(c, p);
  figures.titleIdle5sPicturesDrawn = alone.drawn;
  figures.titleIdle5sFrames = alone.frames;
  figures.titleIdle5sMainThreadBusyPercentAt4x = alone.busy;
  figures.titleIdle5sScriptPercentAt4x = alone.script;
  console.log(`title left alone 5 s at 4x CPU: ${alone.drawn} pictures drawn, ` +
    `${alone.frames} frames, main thread ${alone.busy} % busy (goal 5 %)`);
  if (alone.drawn > 3) fail(`the title left alone drew ${alone.drawn} pictures in 5 s`);
  // The game's clock went on all the while: the steps slept through ran on waking.
  if (alone.clock < 0.8 * alone.wall) fail(`the game's clock went ${alone.clock} s in ${alone.wall} s left alone`);
  await p.screenshot({ path: path.join(out, 'title_idle_after.png'), scale: 'css' });
  // Held upright a moment, the day (and the loops) wait; turned back, they go on in step.
  await p.setViewportSize({ width: 390, height: 844 });
  await p.waitForTimeout(400);
  await p.setViewportSize(PHONE.viewport);
  await sampleLayers('turned upright and back');

  await p.touchscreen.tap(422, 195);
  await p.waitForFunction(() => StudyRoomPage.test.scene() !== 'Main', null, { timeout: 5000 })
    .catch(() => fail('a touch on the title left alone did not start the game'));
  await c.close();
}

// The screens a player leaves open sleep as the title does: the challenge screen, the
// leaderboard opened over it (once the service has answered: the page stays awake while a
// request is under way), and the end-of-day panels of a lost story day and of the endless
// day's end (the stress bar filled as a player fills it; the panel sleeps once the end's own
// frames have run). Each left alone for 5 s with the CPU slowed four times draws at most a few
// pictures and runs a few frames; the busy share is printed against its goal of 5 %. A tap then
// wakes it: the next page of challenges comes, the leaderboard closes, Retry starts the day
// again, Leave goes to the stage select.
async function idleScreenChecks(browser, base, out, figures) {
  const panel = (shown) => async (p, ask) => {
    if (!(await ask('set', 'StressUI', 'StressNum', 100))) fail('cannot fill the stress bar');
    await p.waitForFunction((o) => StudyRoomPage.test.rect(o) !== null, shown, { timeout: 10000 })
      .catch(() => fail(`${shown} never came with the stress bar full`));
  };
  const screens = [
    { name: 'challenges', figure: 'challengesIdle5s', query: 'scene=Challenge', open: async () => {},
      wake: async (p, ask, tap) => {
        await tap('Canvas/Pager/Next');
        await p.waitForFunction(() => StudyRoomPage.test.rect('Canvas/Scroll View/NoClearList/stage4clear') !== null,
          null, { timeout: 5000 }).catch(() => fail('a tap on the sleeping challenge screen did not turn its page'));
      } },
    { name: 'leaderboard', figure: 'leaderboardIdle5s', query: 'scene=Challenge', open: async (p, ask, tap) => {
      await tap('Canvas/Services/Leaderboard');
      await p.waitForFunction(() => StudyRoomPage.test.rect('GameServices/Leaderboard') !== null &&
        StudyRoomPage.test.servicesIdle(), null, { timeout: 20000 })
        .catch(() => fail('the leaderboard did not open over the challenge screen'));
    }, wake: async (p) => {
      await p.keyboard.press('Escape');
      await p.waitForFunction(() => StudyRoomPage.test.rect('GameServices/Leaderboard') === null,
        null, { timeout: 5000 }).catch(() => fail('Escape on the sleeping leaderboard did not close it'));
    } },
    { name: 'lost day panel', figure: 'lostDayPanelIdle5s', query: 'stage=1', open: panel('Canvas/GameOver/Retry'),
      wake: async (p, ask, tap) => {
        await tap('Canvas/GameOver/Retry');
        await p.waitForFunction(() => StudyRoomPage.test.rect('Canvas/GameOver') === null &&
          StudyRoomPage.test.rect('Canvas/Buttons/Pause') !== null, null, { timeout: 5000 })
          .catch(() => fail('Retry on the sleeping game-over panel did not start the day again'));
      } },
    { name: 'endless day panel', figure: 'endlessPanelIdle5s', query: 'stage=10', open: panel('Canvas/Score'),
      wake: async (p, ask, tap) => {
        await tap('Canvas/GameOver/Leave');
        await p.waitForFunction(() => StudyRoomPage.test.scene() === 'StageSelect', null, { timeout: 5000 })
          .catch(() => fail('Leave on the sleeping endless panel did not go to the stage select'));
      } },
  ];
  for (const screen of screens) {
    const c = await browser.newContext(PHONE);
    const p = await c.newPage();
    const ask = (fn, ...args) => p.evaluate(([f, a]) => StudyRoomPage.test[f].apply(null, a), [fn, args]);
    const tap = async (objectPath) => {
      const r = await ask('rect', objectPath);
      if (!r) fail(`${screen.name}: ${objectPath} is not shown`);
      await p.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
    };
    await p.goto(base + '?seed=7&nosw&' + screen.query);
    await firstFrame(p);
    // A menu sleeps from the start (the first seconds make the sound clips); a panel once it
    // is up. Opening the leaderboard wakes the screen, and it sleeps again once answered.
    if (screen.query.startsWith('scene='))
      await p.waitForFunction(() => StudyRoomPage.dozes > 0, null, { timeout: 30000 })
        .catch(() => fail('the challenge screen never sleeps'));
    const dozes = await p.evaluate(() => StudyRoomPage.dozes);
    await screen.open(p, ask, tap);
    if (!screen.query.startsWith('scene='))
      await p.waitForFunction((d) => StudyRoomPage.dozes > d, dozes, { timeout: 30000 })
        .catch(() => fail(`the ${screen.name} never sleeps`));
    const alone = await leftAlone(c, p);
    figures[screen.figure + 'PicturesDrawn'] = alone.drawn;
    figures[screen.figure + 'Frames'] = alone.frames;
    figures[screen.figure + 'MainThreadBusyPercentAt4x'] = alone.busy;
    console.log(`${screen.name} left alone 5 s at 4x CPU: ${alone.drawn} pictures drawn, ` +
      `${alone.frames} frames, main thread ${alone.busy} % busy (goal 5 %)`);
    if (alone.drawn > 3) fail(`the ${screen.name} left alone drew ${alone.drawn} pictures in 5 s`);
    // Its loop stopped: a few wakes at most, where running on would be 300 frames.
    if (alone.frames > 15) fail(`the ${screen.name} left alone ran ${alone.frames} frames in 5 s`);
    if (alone.clock < 0.8 * alone.wall) fail(`${screen.name}: the game's clock went ${alone.clock} s in ${alone.wall} s left alone`);
    await p.screenshot({ path: path.join(out, `${screen.name.replace(/ /g, '_')}_idle.png`), scale: 'css' });
    const drawn = await p.evaluate(() => StudyRoomPage.draws);
    await screen.wake(p, ask, tap);
    await p.waitForFunction((d) => StudyRoomPage.draws > d, drawn, { timeout: 5000 })
      .catch(() => fail(`${screen.name}: what the tap changed was never drawn`));
    await c.close();
  }
}

// Two fingers landing at once on the options screen's two "-" buttons: both volumes go down,
// whether the browser sends the two as one touch event each (as the DevTools protocol's touch
// does) or as one event with both (as a phone may when they land in the same frame).
async function twoFingerChecks(browser, base) {
  const ways = {
    'two events': async (p, cdp, points) => {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    },
    'one event': async (p, cdp, points) => {
      await p.evaluate((pts) => {
        const canvas = document.getElementById('canvas');
        const touches = pts.map((t) => new Touch({ identifier: t.id, target: canvas, clientX: t.x,
          clientY: t.y, pageX: t.x, pageY: t.y, screenX: t.x, screenY: t.y }));
        const send = (type, list) => canvas.dispatchEvent(new TouchEvent(type, { bubbles: true,
          cancelable: true, touches: type === 'touchstart' ? list : [], targetTouches: type === 'touchstart' ? list : [],
          changedTouches: list }));
        send('touchstart', touches);
        send('touchend', touches);
      }, points);
    },
  };
  for (const [way, land] of Object.entries(ways)) {
    const c = await browser.newContext(PHONE);
    const p = await c.newPage();
    const ask = (fn, ...args) => p.evaluate(([f, a]) => StudyRoomPage.test[f].apply(null, a), [fn, args]);
    await p.goto(base + '?seed=7&nosw&scene=Option');
    await firstFrame(p);
    const keys = ['backVol', 'soundEffectVol'];
    const before = [];
    for (const k of keys) before.push(await ask('prefFloat', k, -1));
    const points = [];
    for (const b of ['Canvas/Panel/Music/Down', 'Canvas/Panel/Effects/Down']) {
      const r = await ask('rect', b);
      if (!r) fail(`${b} is not shown`);
      points.push({ x: r.x + r.w / 2, y: r.y + r.h / 2, id: points.length + 1 });
    }
    await land(p, await c.newCDPSession(p), points);
    await p.waitForTimeout(300);
    for (let i = 0; i < keys.length; i++) {
      const now = await ask('prefFloat', keys[i], -1);
      if (!(now < before[i])) fail(`two fingers at once (${way}): ${keys[i]} went from ${before[i]} to ${now}`);
    }
    await c.close();
  }
}

// The page's lang is the language the screen's labels show, which the game's rule gives per
// screen (docs/languages.md): an English browser's title in English, but its day started
// straight away in Korean and then the stage select in English again; a Korean browser, or an
// English one told ?lang=ko, in Korean.
async function langChecks(browser, base) {
  const cases = [
    { locale: 'en-US', query: '', lang: 'en' },
    { locale: 'ko-KR', query: '', lang: 'ko' },
    { locale: 'en-US', query: '&lang=ko', lang: 'ko' },
    { locale: 'en-US', query: '&scene=InGame&stage=1', lang: 'ko', then: 'StageSelect', thenLang: 'en' },
  ];
  for (const k of cases) {
    const c = await browser.newContext({ ...PHONE, locale: k.locale });
    const p = await c.newPage();
    const lang = () => p.evaluate(() => document.documentElement.lang);
    const follows = async (want, where) => {
      await p.waitForFunction((w) => document.documentElement.lang === w, want, { timeout: 5000 })
        .catch(async () => fail(`${where} (${k.locale}${k.query}): lang is "${await lang()}", not "${want}"`));
    };
    await p.goto(base + '?seed=7&nosw' + k.query);
    await firstFrame(p);
    await follows(k.lang, 'the first screen');
    if (k.then) {
      await p.evaluate((s) => StudyRoomPage.test.load(s), k.then);
      await follows(k.thenLang, k.then);
    }
    await c.close();
  }
}

// Two players on two phones: each signs in, ends an endless day and finds the other on the board.
async function twoPlayers(browser, program, site, out) {
  const service = await serveOnline(program, site);
  const phones = [];
  try {
    const players = [{ name: 'Mina', minute: 1 }, { name: 'Joon', minute: 2 }];
    for (const p of players) {
      const context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true });
      const page = await context.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push('page: ' + e.message));
      phones.push({ p, context, page, errors });
      const ask = (fn, ...args) => page.evaluate(
        ([f, a]) => StudyRoomPage.test[f].apply(null, a), [fn, args]);
      const until = async (what, test, seconds) => {
        const end = Date.now() + seconds * 1000;
        while (Date.now() < end) {
          if (await test()) return;
          await page.waitForTimeout(50);
        }
        await page.screenshot({ path: path.join(out, `service-${p.name}.png`), scale: 'css' });
        fail(`${p.name}'s phone: ${what} did not happen within ${seconds} s (service-${p.name}.png)`);
      };
      const tap = async (objectPath) => {
        await until(`${objectPath} shown`, async () => !!(await ask('rect', objectPath)), 10);
        const r = await ask('rect', objectPath);
        await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
      };
      p.ask = ask;
      p.until = until;
      p.tap = tap;
      // The page finds the service at its own origin; the stage is the endless day's.
      await page.goto(service.base + '?seed=7&scene=Challenge&stage=10');
      await page.waitForFunction(() => window.StudyRoomPage && StudyRoomPage.test &&
        StudyRoomPage.firstFrameMs !== null, null, { timeout: 30000 });
      await tap('Canvas/Services/SignIn');
      await until('the name prompt', async () => !!(await ask('rect', 'GameServices/NamePrompt/OK')), 10);
      await page.keyboard.press('Backspace');
      await page.keyboard.type(p.name);
      await tap('GameServices/NamePrompt/OK');
      // The challenge screen follows the game's own language choice: either way the name shows.
      await until(`signed in as ${p.name}`,
        async () => (await ask('text', 'Canvas/Services/SignIn')).endsWith(`: ${p.name}`), 10);
      // Signed in, the game asks the service for the next endless day's seed ahead of the day.
      await until('a seed dealt for the next day', async () => await ask('servicesIdle'), 10);
      // An endless day that ends at once, at the player's own clock, in the same run of the game.
      await ask('load', 'InGame');
      await until('the endless day', async () => (await ask('scene')) === 'InGame', 10);
      await page.waitForTimeout(200);
      for (const [cls, field, v] of [['TimeSystem', 'timeMinute', p.minute],
        ['TimeSystem', 'timeSecond', 5], ['StressUI', 'StressNum', 1000000]])
        if (!(await ask('set', cls, field, v))) fail(`cannot set ${cls}.${field}`);
      await until('the day\'s score', async () => !!(await ask('rect', 'Canvas/Score')), 20);
      await until('the service\'s answer to the score',
        async () => (await ask('text', 'Canvas/Score/NewBest')) !== '', 20);
      if (errors.length) fail(`${p.name}'s phone: ${errors.join('; ')}`);
    }
    // Each phone's board shows both players, in order, and where its own player stands.
    for (const { p, page } of phones) {
      await p.ask('load', 'Challenge');
      await p.until('the challenge screen', async () => (await p.ask('scene')) === 'Challenge', 10);
      await p.tap('Canvas/Services/Leaderboard');
      const rankOf = (text) => {
        const m = /^(?:Your rank: |내 순위: )(\d+)(?: of | \/ )(\d+)$/.exec(text);
        return m ? `${m[1]} of ${m[2]}` : null;
      };
      await p.until(`${p.name}'s board from the service`, async () =>
        rankOf(await p.ask('text', 'GameServices/Leaderboard/Notice')) !== null, 20);
      await page.screenshot({ path: path.join(out, `service-board-${p.name}.png`), scale: 'css' });
      const rows = [await p.ask('text', 'GameServices/Leaderboard/Rows/Row0/Name'),
        await p.ask('text', 'GameServices/Leaderboard/Rows/Row1/Name')];
      if (rows.join(',') !== 'Joon,Mina') fail(`${p.name}'s board shows ${rows.join(',')}, not Joon,Mina`);
      const rank = p.name === 'Joon' ? 1 : 2;
      const notice = await p.ask('text', 'GameServices/Leaderboard/Notice');
      if (rankOf(notice) !== `${rank} of 2`) fail(`${p.name}'s board says "${notice}"`);
    }
  } finally {
    for (const { context } of phones) await context.close();
    service.stop();
  }
}

// Replays: watched from the board and from ?replay=URL, refused with a word in the page, and
// offered by ?record as the file the desktop would write.
async function replays(browser, program, site, out) {
  const game = path.join(path.dirname(program), 'studyroom');
  // The service's clock is the test's: a day is sent as long after its seed as it lasted.
  const service = await serveOnline(program, site, ['--test-clock']);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'studyroom-replays-'));
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true,
    acceptDownloads: true });
  try {
    const dealtAt = 1797811200;
    const api = async (method, route, body, token, now) => {
      const headers = { 'X-Test-Now': String(now) };
      if (token) headers.Authorization = 'Bearer ' + token;
      if (body) headers['Content-Type'] = 'application/json';
      const r = await fetch(new URL(route, service.base), { method, headers,
        body: body ? JSON.stringify(body) : undefined });
      return { status: r.status, body: await r.json().catch(() => null) };
    };
    const player = await api('POST', '/v1/players', { name: 'Ace', deviceKey: 'c'.repeat(64) }, '', dealtAt);
    if (player.status !== 201) fail(`no player: ${player.status} ${JSON.stringify(player.body)}`);
    // An endless day on a dealt seed, played by the headless game at its computer until it
    // ends, recorded by --record.
    let day = null;
    for (let tries = 0; tries < 10 && !day; tries++) {
      const ticket = await api('POST', '/v1/tickets', { leaderboard: 'SRm7Lb64ax6vm2EWmU' }, player.body.token, dealtAt);
      if (ticket.status !== 201) fail(`no ticket: ${ticket.status} ${JSON.stringify(ticket.body)}`);
      const file = path.join(work, `endless-${tries}.rep`);
      const script = path.join(work, 'endless.txt');
      fs.writeFileSync(script, 'frames 1\nclick Canvas/Buttons/Computer\n' +
        'until GameManager.state = Gameover within 900\nframes 2\n');
      const run = childProcess.spawnSync(game, ['--headless', '--seed', String(ticket.body.seed), '--stage', '10',
        '--scene', 'InGame', '--lang', 'en', '--data-dir', path.join(work, 'bot'), '--record', file,
        '--script', script], { encoding: 'utf8' });
      if (run.status !== 0) fail(`the headless endless day ended with ${run.status}: ${run.stderr}`);
      const text = fs.readFileSync(file, 'utf8');
      const outcome = JSON.parse(text.trimEnd().split('\n').pop()).outcome;
      if (outcome.score > 0) day = { text, outcome, ticket: ticket.body.ticket };
    }
    if (!day) fail('no dealt seed gave an endless day that scores');
    const lasted = Math.ceil(day.outcome.steps / 60) + 1;
    const sent = await api('POST', '/v1/scores', { id: 'page-day', leaderboard: 'SRm7Lb64ax6vm2EWmU',
      score: day.outcome.score, ticket: day.ticket, replay: day.text }, player.body.token, dealtAt + lasted);
    if (sent.status !== 200 || sent.body.verified !== true) fail(`the genuine day was refused: ${sent.status} ${JSON.stringify(sent.body)}`);
    const board = await api('GET', '/v1/leaderboards/SRm7Lb64ax6vm2EWmU?span=all', null, '', dealtAt + lasted);
    const link = board.body.rows[0] && board.body.rows[0].replay;
    if (!link || board.body.rows[0].score !== day.outcome.score) fail(`the board does not carry the day: ${JSON.stringify(board.body)}`);

    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push('page: ' + e.message));
    const ask = (fn, ...args) => page.evaluate(([f, a]) => StudyRoomPage.test[f].apply(null, a), [fn, args]);
    const until = async (what, test, seconds) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        if (await test()) return;
        await page.waitForTimeout(50);
      }
      await page.screenshot({ path: path.join(out, 'replays-failed.png'), scale: 'css' });
      fail(`${what} did not happen within ${seconds} s (replays-failed.png)`);
    };
    const tap = async (objectPath) => {
      await until(`${objectPath} shown`, async () => !!(await ask('rect', objectPath)), 10);
      const r = await ask('rect', objectPath);
      await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
    };
    const started = () => page.waitForFunction(() => window.StudyRoomPage && StudyRoomPage.test &&
      StudyRoomPage.firstFrameMs !== null, null, { timeout: 30000 });
    const asRecorded = async () => {
      const said = await ask('text', 'ReplayNotice');
      if (!/^(Replay as recorded|기록대로 재생됨)/.test(said) || !said.includes(String(day.outcome.score)))
        fail(`the played-back day says "${said}", not its recorded outcome (score ${day.outcome.score})`);
    };

    // From the board: the marked row plays the day; its way back returns to the board.
    await page.goto(service.base + '?seed=7&scene=Challenge&nosw');
    await started();
    await tap('Canvas/Services/Leaderboard');
    const row = 'GameServices/Leaderboard/Rows/Row0';
    await until('the verified row marked', async () => !!(await ask('rect', row + '/Watch')), 20);
    await page.screenshot({ path: path.join(out, 'watch-board.png'), scale: 'css' });
    await tap(row + '/Watch');
    await until('the board\'s day playing', async () => (await ask('playback')) === 'playing', 20);
    if (await ask('scene') !== 'InGame') fail(`the watched day shows ${await ask('scene')}`);
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(out, 'watch-playback.png'), scale: 'css' });
    for (let i = 0; i < 3; i++) await tap('ReplaySpeed');  // x2, x4, x8
    await until('the watched day at its end', async () => (await ask('playback')) !== 'playing', 120);
    if (await ask('playback') !== 'matched') fail(`the watched day came out ${await ask('playback')}`);
    await asRecorded();
    await page.screenshot({ path: path.join(out, 'watch-end.png'), scale: 'css' });
    await tap('ReplayLeave');
    await until('the board again', async () => (await ask('playback')) === 'none' &&
      (await ask('scene')) === 'Challenge' && !!(await ask('rect', row + '/Watch')), 10);

    // ?replay=URL (the board's link, on this origin): a tap pauses, another goes on, and the
    // day plays to its recorded outcome.
    await page.goto(service.base + '?replay=' + encodeURIComponent(link) + '&nosw&fast=8');
    await started();
    await until('the linked day playing', async () => (await ask('playback')) === 'playing', 10);
    await page.touchscreen.tap(420, 150);
    await until('a tap pausing it', async () => (await ask('playback')) === 'paused', 5);
    await page.touchscreen.tap(420, 150);
    await until('another tap going on', async () => (await ask('playback')) !== 'paused', 5);
    await until('the linked day at its end', async () => (await ask('playback')) !== 'playing', 120);
    if (await ask('playback') !== 'matched') fail(`the linked day came out ${await ask('playback')}`);
    await asRecorded();
    if (errors.length) fail(errors.join('; '));

    // A replay that is not there, or not a replay: said in the page, and the game starts as usual.
    for (const [bad, words] of [['/v1/replays/999999', 'could not be fetched'], ['manifest.webmanifest', 'damaged']]) {
      await page.goto(service.base + '?replay=' + encodeURIComponent(bad) + '&nosw');
      await started();
      const said = await page.evaluate(() => document.getElementById('notice').innerText);
      if (!said.includes(words)) fail(`?replay=${bad} says "${said}" in the page`);
      if (await ask('scene') !== 'Main' || await ask('playback') !== 'none') fail(`?replay=${bad} did not start the game`);
    }
    await page.screenshot({ path: path.join(out, 'replay-refused.png'), scale: 'css' });

    // ?record: a day lost at the computer is offered as a file, which the headless game plays
    // back to the same outcome.
    await page.goto(service.base + '?record&seed=7&scene=InGame&stage=1&fast=12&nosw');
    await started();
    await tap('Canvas/Buttons/Computer');
    await until('the day offered as a download', () => page.evaluate(() => !!document.querySelector('#notice a.replay')), 60);
    await page.screenshot({ path: path.join(out, 'record-offered.png'), scale: 'css' });
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#notice a.replay')]);
    const saved = path.join(work, download.suggestedFilename());
    await download.saveAs(saved);
    const check = childProcess.spawnSync(game, ['--headless', '--replay', saved], { encoding: 'utf8' });
    if (check.status !== 0 || !/^matches: /m.test(check.stdout))
      fail(`the page's recorded day plays back headless with ${check.status}: ${check.stdout}${check.stderr}`);
    if (errors.length) fail(errors.join('; '));
  } finally {
    await context.close();
    service.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const server = serverProgram ? await serveOnline(serverProgram, path.resolve(site))
    : await serveHere(path.resolve(site));
  const base = server.base;
  const browser = await chromium.launch(LAUNCH);
  const figures = {};
  try {
    // STUDYROOM_PAGE_TEST=idle runs only the screens left alone.
    if (process.env.STUDYROOM_PAGE_TEST === 'idle') {
      await idleTitleChecks(browser, base, out, figures);
      await idleScreenChecks(browser, base, out, figures);
      console.log(JSON.stringify(figures));
      return;
    }
    // STUDYROOM_PAGE_TEST=loading runs only the loads.
    if (process.env.STUDYROOM_PAGE_TEST === 'loading') {
      await loadingChecks(browser, server, figures);
      console.log(JSON.stringify(figures));
      return;
    }
    if (process.env.STUDYROOM_PAGE_TEST === 'replays') {
      if (!serverProgram) fail('the replays need SERVER_PROGRAM');
      await replays(browser, serverProgram, path.resolve(site), out);
      return;
    }
    await loadingChecks(browser, server, figures);
    await smallTextChecks(browser, base);
    await idleTitleChecks(browser, base, out, figures);
    await idleScreenChecks(browser, base, out, figures);
    await twoFingerChecks(browser, base);
    await langChecks(browser, base);
    // A phone of 844 x 390 CSS pixels at three device pixels to one, held sideways.
    const context = await browser.newContext({
      viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    const errors = [];
    // A page served by a plain file server asks once whether the online service is beside it;
    // the file server's 404 is the answer "no", not a fault.
    const probe = (url) => new URL(url).pathname === '/healthz';
    page.on('console', (m) => {
      if (m.type() === 'error' && !probe(m.location().url || base)) errors.push('console: ' + m.text());
    });
    page.on('pageerror', (e) => errors.push('page: ' + e.message));
    // A request the page gave up on by reloading is not a fault; one that failed is.
    page.on('requestfailed', (r) => {
      if (r.failure().errorText !== 'net::ERR_ABORTED') errors.push('request: ' + r.url());
    });
    page.on('response', (r) => {
      if (r.status() >= 400 && !probe(r.url())) errors.push(`${r.status()}: ${r.url()}`);
    });
    const noErrors = (when) => {
      if (errors.length) fail(`${when}: ${errors.join('; ')}`);
    };
    const started = () => page.waitForFunction(
      () => window.StudyRoomPage && StudyRoomPage.test && StudyRoomPage.firstFrameMs !== null,
      null, { timeout: 30000 });
    const ask = (fn, ...args) => page.evaluate(
      ([f, a]) => StudyRoomPage.test[f].apply(null, a), [fn, args]);
    const tap = async (objectPath) => {
      const r = await ask('rect', objectPath);
      if (!r) {
        await page.screenshot({ path: path.join(out, 'untapped.png'), scale: 'css' });
        fail(`${objectPath} is not shown at ${await ask('text', 'Canvas/HUD/ClockPanel/Time')}, ` +
          'so it cannot be tapped (untapped.png)');
      }
      await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
    };
    const until = async (what, test, seconds) => {
      const end = Date.now() + seconds * 1000;
      while (Date.now() < end) {
        if (await test()) return;
        await page.waitForTimeout(20);
      }
      fail(`${what} did not happen within ${seconds} s`);
    };

    // The page loads, draws its first frame and opens on the title, as the desktop program.
    await page.goto(base + '?seed=7');
    await started();
    figures.firstFrameMs = Math.round(await page.evaluate(() => StudyRoomPage.firstFrameMs));
    if (await page.title() === '') fail('the page has no title');
    const first = await ask('scene');
    if (first !== 'Main') fail(`the page opened on ${first}, not on the title`);
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(out, 'title.png'), scale: 'css' });
    noErrors('loading');
    // The browser's language is the page's device language (the module's LANG follows the
    // browser's first language): this context's is English, and a phone set to Korean gets the
    // Korean title.
    const prompt = 'Canvas/TouchToStart';
    if (await ask('text', prompt) !== 'Touch to start') fail(`an English browser shows "${await ask('text', prompt)}"`);
    {
      const korean = await browser.newContext({ locale: 'ko-KR', viewport: { width: 844, height: 390 } });
      const kp = await korean.newPage();
      await kp.goto(base + '?seed=7');
      await kp.waitForFunction(() => window.StudyRoomPage && StudyRoomPage.test &&
        StudyRoomPage.firstFrameMs !== null, null, { timeout: 30000 });
      const text = await kp.evaluate((p) => StudyRoomPage.test.text(p), prompt);
      await korean.close();
      if (text !== '화면을 터치하세요') fail(`a Korean browser shows "${text}" on the title`);
    }

    // A day of stage 1 (the flags of the desktop program, from the address).
    await page.goto(base + '?seed=7&scene=InGame&stage=1');
    await started();

    // A tap on the phone button: the boy takes out his phone; a tap on the book: he studies.
    if (!(await ask('look', 'Room/Boy/Studying')).startsWith('boy_study')) fail('the boy does not start studying');
    await tap('Canvas/Buttons/Phone');
    await until('the boy on his phone', async () => (await ask('look', 'Room/Boy/Phone')).startsWith('boy_phone') &&
      (await ask('look', 'Room/Boy/Studying')) === '', 5);
    await tap('Canvas/Buttons/Studying');
    await until('the boy back at his books', async () => (await ask('look', 'Room/Boy/Studying')).startsWith('boy_study') &&
      (await ask('look', 'Room/Boy/Phone')) === '', 5);
    await page.screenshot({ path: path.join(out, 'page.png'), scale: 'css' });

    // Frames per second with the CPU slowed four times, over a few seconds of play.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU_SLOWDOWN });
    const before = await page.evaluate(() => [performance.now(), StudyRoomPage.pictures, StudyRoomPage.steps]);
    await page.waitForTimeout(4000);
    const after = await page.evaluate(() => [performance.now(), StudyRoomPage.pictures, StudyRoomPage.steps]);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const secs = (after[0] - before[0]) / 1000;
    figures.picturesPerSecondAt4xThrottling = Math.round((after[1] - before[1]) / secs * 10) / 10;
    figures.gameStepsPerSecondAt4xThrottling = Math.round((after[2] - before[2]) / secs * 10) / 10;

    // On the fast clock the meal prompt comes at 12:00; every knock on the way is answered.
    await page.goto(base + '?seed=7&scene=InGame&stage=1&fast=12');
    await started();
    if (await ask('prefInt', 'Meal', -1) !== -1) fail('a fresh browser already has a stored Meal');
    // Set-up, as the driver scripts do: a boy who studies all morning without stress, and a
    // family that leaves him alone (a knock's Answer button would lie under the prompt's No).
    if (!(await ask('set', 'StressUI', 'StressNum', -1000000))) fail('cannot hold the stress down');
    if (!(await ask('set', 'GameManager', 'lastFamilySpawn', 1000000))) fail('cannot hold the visits off');
    const clock = 'Canvas/HUD/ClockPanel/Time';
    await until('the meal prompt', async () => {
      if (await ask('rect', 'Canvas/GameOver')) {
        await page.screenshot({ path: path.join(out, 'lost.png'), scale: 'css' });
        fail(`the day was lost at ${await ask('text', clock)} before 12:00 (lost.png)`);
      }
      return (await ask('rect', 'Canvas/MealPrompt/Yes')) !== null;
    }, 120);
    const noon = await ask('text', clock);
    if (noon.replace(/\s/g, '') !== '12:00') fail(`the meal prompt came at ${noon}, not 12:00`);
    await page.screenshot({ path: path.join(out, 'meal.png'), scale: 'css' });
    await tap('Canvas/MealPrompt/Yes');
    await until('the meal counted in the store', async () => (await ask('prefInt', 'Meal', -1)) === 1, 5);

    // The stored count is there after a reload.
    await page.reload();
    await started();
    const meals = await ask('prefInt', 'Meal', -1);
    if (meals !== 1) fail(`after a reload the stored Meal is ${meals}, not 1`);
    noErrors('playing');

    // The back gesture stays on the page (the game takes it as Escape).
    await page.evaluate(() => { window.studyroomMark = 1; });
    await page.goBack();
    await page.waitForTimeout(200);
    if (await page.evaluate(() => window.studyroomMark) !== 1) fail('the back gesture left the page');

    // Held upright, the phone shows the notice and the day waits.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForTimeout(200);
    if (await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display) === 'none')
      fail('no notice to turn the phone in portrait');
    const t0 = await ask('time');
    const pictures0 = await page.evaluate(() => StudyRoomPage.pictures);
    await page.waitForTimeout(500);
    if (await ask('time') !== t0) fail('the day went on in portrait');
    // Nothing can change on screen while the day waits: no frames at all.
    const upright = await page.evaluate((p0) => StudyRoomPage.pictures - p0, pictures0);
    if (upright > 1) fail(`${upright} pictures in half a second held upright`);
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForTimeout(300);
    if (await ask('time') === t0) fail('the day did not go on once the phone was turned back');
    noErrors('turning');

    // The back gesture goes where the window's Escape goes. In a running day (at the usual
    // speed, the family and the stress held off) it opens the pause menu, and in the pause menu
    // it continues the day.
    const back = async () => {
      await page.goBack();
      await page.waitForTimeout(100);
    };
    const shown = async (objectPath) => (await ask('rect', objectPath)) !== null;
    const holdOff = async () => {
      for (const [c, f, v] of [['StressUI', 'StressNum', -1000000], ['GameManager', 'lastFamilySpawn', 1000000],
        ['Hungry', 'lastHungryTime', 1000000]])
        if (!(await ask('set', c, f, v))) fail(`cannot hold ${c}.${f}`);
    };
    await page.goto(base + '?seed=7&scene=InGame&stage=1');
    await started();
    await holdOff();
    await back();
    await until('the pause menu after a back gesture in the day', () => shown('Canvas/PauseMenu/Continue'), 5);
    await back();
    await until('the day going on after a back gesture in the pause menu',
      async () => !(await shown('Canvas/PauseMenu')) && (await shown('Canvas/Buttons/Pause')), 5);

    // A lost day: the back gesture leaves the game-over panel, which says why, for the stage
    // select.
    if (!(await ask('set', 'Hungry', 'hungryNum', 0.5)) || !(await ask('set', 'Hungry', 'lastHungryTime', -1000)))
      fail('cannot empty the hunger');
    await until('the game-over panel', () => shown('Canvas/GameOver/Leave'), 10);
    // In Korean: straight into the day, no language settings have started, so the flag is still
    // 0 whatever the browser's language (the language rule of docs/languages.md).
    const cause = await ask('text', 'Canvas/GameOver/Cause');
    if (cause !== '배고파서 쓰러졌다!') fail(`the game-over panel says "${cause}"`);
    await page.screenshot({ path: path.join(out, 'gameover.png'), scale: 'css' });
    await back();
    await until('the stage select after a back gesture on the game-over panel',
      async () => (await ask('scene')) === 'StageSelect', 5);

    // A cleared day (the whole day on the fast clock, meals skipped): the back gesture leaves
    // the clear panel for the stage select.
    await page.goto(base + '?seed=7&scene=InGame&stage=1&fast=12');
    await started();
    await holdOff();
    await until('the clear panel', async () => {
      if (await shown('Canvas/GameOver')) {
        await page.screenshot({ path: path.join(out, 'lost.png'), scale: 'css' });
        fail(`the day was lost at ${await ask('text', clock)}: "${await ask('text', 'Canvas/GameOver/Cause')}" (lost.png)`);
      }
      // Closing a meal prompt lets the family come again: hold them off anew, and answer a
      // knock that came first (the boy is at his books).
      if (await shown('Canvas/MealPrompt/No')) await tap('Canvas/MealPrompt/No');
      if (await shown('Canvas/Buttons/Answer') && (await ask('rect', 'Canvas/Notices/Knock')))
        await tap('Canvas/Buttons/Answer');
      await ask('set', 'GameManager', 'lastFamilySpawn', 1000000);
      return shown('Canvas/ClearPanel/Leave');
    }, 120);
    await back();
    await until('the stage select after a back gesture on the clear panel',
      async () => (await ask('scene')) === 'StageSelect', 5);
    noErrors('going back');

    if (serverProgram) {
      await twoPlayers(browser, serverProgram, path.resolve(site), out);
      await replays(browser, serverProgram, path.resolve(site), out);
    }
  } finally {
    await browser.close();
    server.stop();
  }
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('page test passed: ' + JSON.stringify(figures));
}

main().catch((e) => {
  console.error('FAIL page test: ' + e.message);
  process.exit(1);
});
