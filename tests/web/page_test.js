// The page in a phone's browser: Debian's chromium driven by playwright-core, in a phone-sized
// landscape viewport with touch. Checks that the page loads without a console error, that a
// tap on an activity button changes the boy, that the meal prompt comes at 12:00 (on the
// page's fast clock, ?fast=N: N game steps per picture, with the stress and the visits held
// off as driver scripts do), that a value the game stored survives
// a reload, that a portrait phone gets the notice and a paused day, and that the back gesture
// stays on the page and goes back as the window's Escape does: into the pause menu and out of
// it, and from the game-over and clear panels to the stage select. Saves screenshots and the page's figures (first frame, frames per second
// at 4x CPU throttling) to OUT/.
//
//   node tests/web/page_test.js SITE_DIR OUT_DIR
// with STUDYROOM_PLAYWRIGHT naming the folder whose node_modules holds playwright-core.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node page_test.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const modules = path.resolve(process.env.STUDYROOM_PLAYWRIGHT || '.', 'node_modules');
const { chromium } = require(path.join(modules, 'playwright-core'));

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.woff2': 'font/woff2',
  '.data': 'application/octet-stream',
};

function serve(root) {
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://page').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = path.join(root, path.normalize(p));
    if (!file.startsWith(path.resolve(root))) {
      res.writeHead(403);
      res.end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function fail(why) {
  throw new Error(why);
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(path.resolve(site));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.STUDYROOM_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=user-gesture-required'],
  });
  const figures = {};
  try {
    // A phone of 844 x 390 CSS pixels at three device pixels to one, held sideways.
    const context = await browser.newContext({
      viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
    page.on('pageerror', (e) => errors.push('page: ' + e.message));
    // A request the page gave up on by reloading is not a fault; one that failed is.
    page.on('requestfailed', (r) => {
      if (r.failure().errorText !== 'net::ERR_ABORTED') errors.push('request: ' + r.url());
    });
    page.on('response', (r) => { if (r.status() >= 400) errors.push(`${r.status()}: ${r.url()}`); });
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
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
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
    await page.waitForTimeout(500);
    if (await ask('time') !== t0) fail('the day went on in portrait');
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
  } finally {
    await browser.close();
    server.close();
  }
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('page test passed: ' + JSON.stringify(figures));
}

main().catch((e) => {
  console.error('FAIL page test: ' + e.message);
  process.exit(1);
});
