// Where a phone's load of the page spends its time:
//   node tools/page_trace.js SITE_DIR SERVER_PROGRAM OUT_DIR
//
// Serves the page with studyroom-server on loopback and loads it in Debian's chromium (through
// playwright-core, from STUDYROOM_PLAYWRIGHT's node_modules) as the page test does: a cold load
// on a shaped slow-4G network with the CPU slowed four times and the HTTP cache off, a repeat
// visit (a reload, from the service worker's copy), and a visit from a browser started afresh
// on the same profile. Each load is traced (the DevTools timeline, V8's compile and wasm
// events, the page's own marks) into OUT_DIR/NAME.trace.json, which the browser's DevTools
// open, and summed up here: when each file arrived, the page's marks, the main thread's tasks
// over 30 ms and what ran in them. STUDYROOM_PROFILE=1 samples JS and wasm too (NAME.cpuprofile
// and the functions that took most of the time until the first frame; it slows the start
// itself, and a build by STUDYROOM_WEB_PROFILE=1 tools/web_build.sh names the wasm's
// functions). STUDYROOM_QUERY adds to the address (&scene=InGame), STUDYROOM_LOCALE sets the
// browser's language.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [site, serverProgram, out] = process.argv.slice(2);
if (!site || !serverProgram || !out) {
  console.error('usage: node tools/page_trace.js SITE_DIR SERVER_PROGRAM OUT_DIR');
  process.exit(2);
}
const modules = path.resolve(process.env.STUDYROOM_PLAYWRIGHT || 'build/web-test', 'node_modules');
const { chromium } = require(path.join(modules, 'playwright-core'));

const CATEGORIES = ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.wasm',
  'v8.execute', 'blink.user_timing', 'loading', 'toplevel', 'blink', 'cc', 'gpu',
  'disabled-by-default-v8.compile', 'netlog', 'ServiceWorker'];

function serve() {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'studyroom-trace-'));
  const child = childProcess.spawn(serverProgram,
    ['--data', data, '--site', path.resolve(site), '--listen', '127.0.0.1:0'],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let text = '';
    child.on('exit', (code) => reject(new Error(`studyroom-server ended (${code})`)));
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /(\d+\.\d+\.\d+\.\d+):(\d+)/.exec(text);
      if (!m) return;
      child.removeAllListeners('exit');
      resolve({ base: `http://127.0.0.1:${m[2]}/`, stop: () => {
        child.kill('SIGTERM');
        fs.rmSync(data, { recursive: true, force: true });
      } });
    });
  });
}

async function readStream(cdp, handle) {
  let text = '';
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle, size: 1 << 20 });
    text += chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString() : chunk.data;
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle });
  return JSON.parse(text);
}

// The main thread of the page's renderer: the thread named CrRendererMain that ran the page's
// marks.
function mainThread(events) {
  const names = {};
  for (const e of events)
    if (e.ph === 'M' && e.name === 'thread_name') names[e.pid + ':' + e.tid] = e.args.name;
  const marked = events.find((e) => e.cat && e.cat.includes('blink.user_timing') &&
    /^studyroom:/.test(e.name));
  if (marked) return { pid: marked.pid, tid: marked.tid };
  const key = Object.keys(names).find((k) => names[k] === 'CrRendererMain');
  const [pid, tid] = key.split(':').map(Number);
  return { pid, tid };
}

// What ran inside a task, by event name, as total milliseconds of the children's own time.
function inside(events, task) {
  const end = task.ts + task.dur;
  const sums = {};
  for (const e of events) {
    if (e === task || e.ph !== 'X' || e.ts < task.ts || e.ts + (e.dur || 0) > end) continue;
    let name = e.name;
    if (e.args && e.args.data && e.args.data.url) name += ' ' + e.args.data.url.split('/').pop().slice(0, 40);
    if (e.args && e.args.data && e.args.data.functionName) name += ' ' + e.args.data.functionName;
    sums[name] = (sums[name] || 0) + e.dur / 1000;
  }
  return Object.entries(sums).sort((a, b) => b[1] - a[1]).slice(0, 8)
    .map(([n, ms]) => `${n} ${ms.toFixed(0)}`).join('; ');
}

function summarise(label, trace, profile, timing) {
  const events = trace.traceEvents || trace;
  const main = mainThread(events);
  const own = events.filter((e) => e.pid === main.pid && e.tid === main.tid);
  const nav = own.find((e) => e.name === 'navigationStart') ||
    events.find((e) => e.name === 'navigationStart');
  const t0 = nav ? nav.ts : Math.min(...own.filter((e) => e.ts > 0).map((e) => e.ts));
  const ms = (ts) => ((ts - t0) / 1000).toFixed(0);
  console.log(`\n== ${label}: first frame at ${timing.firstFrameMs.toFixed(0)} ms`);
  console.log('  files (start → end ms, bytes sent):');
  for (const r of timing.resources)
    console.log(`    ${r.name.padEnd(44)} ${r.start.toFixed(0).padStart(5)} → ${r.end.toFixed(0).padStart(5)}  ${r.size}`);
  console.log('  marks: ' + timing.marks.map((m) => `${m.name.replace('studyroom:', '')} ${m.at.toFixed(0)}`).join(', '));
  const first = t0 + timing.firstFrameMs * 1000;
  // The thread's outermost events are its tasks.
  const tasks = [];
  let end = -Infinity;
  for (const e of own.filter((x) => x.ph === 'X').sort((a, b) => a.ts - b.ts || b.dur - a.dur)) {
    if (e.ts < end) continue;
    end = e.ts + e.dur;
    if (e.dur > 30000) tasks.push(e);
  }
  console.log('  main thread tasks over 30 ms:');
  for (const t of tasks)
    console.log(`    at ${ms(t.ts).padStart(5)} ${(t.dur / 1000).toFixed(0).padStart(4)} ms ${t.ts < first ? 'before' : 'after '}: ${inside(own, t)}`);
  const wasm = events.filter((e) => e.cat && e.cat.includes('v8.wasm') && e.ph === 'X' && e.dur > 5000);
  const byName = {};
  for (const e of wasm) byName[e.name] = (byName[e.name] || 0) + e.dur / 1000;
  console.log('  wasm events (all threads, ms): ' + Object.entries(byName).map(([n, v]) => `${n} ${v.toFixed(0)}`).join(', '));
  const caching = events.filter((e) => /[Cc]ache/.test(e.name) && e.cat && /wasm|v8/.test(e.cat));
  if (caching.length) console.log('  wasm/v8 cache events: ' + [...new Set(caching.map((e) => e.name))].join(', '));
  if (!profile) return;
  // Self time per function until the first frame.
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = {};
  let at = profile.startTime;
  const limit = first;
  for (let i = 0; i < profile.samples.length; i++) {
    at += profile.timeDeltas[i];
    if (at > limit) break;
    const node = byId.get(profile.samples[i]);
    const f = node.callFrame;
    const name = (f.functionName || '(anonymous)') + (f.url ? ' ' + f.url.split('/').pop().slice(0, 30) : '');
    self[name] = (self[name] || 0) + (profile.timeDeltas[i + 1] || 0) / 1000;
  }
  console.log('  the profile\'s top functions until the first frame (self ms):');
  for (const [n, v] of Object.entries(self).filter(([n]) => n !== '(idle) ' && !n.startsWith('(idle)'))
    .sort((a, b) => b[1] - a[1]).slice(0, 25))
    console.log(`    ${v.toFixed(1).padStart(7)} ${n}`);
}

async function load(page, cdp, label, go) {
  // The sampling profiler slows the module's start itself (it logs every compiled function):
  // only on request.
  const sampling = !!process.env.STUDYROOM_PROFILE;
  if (sampling) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 500 });
  }
  await cdp.send('Tracing.start', { transferMode: 'ReturnAsStream', traceConfig: {
    includedCategories: CATEGORIES, recordMode: 'recordAsMuchAsPossible' } });
  if (sampling) await cdp.send('Profiler.start');
  await go();
  // Asked in the page's own world through the protocol: playwright's waitForFunction would
  // first compile its own script into the page, on the slowed thread, during the load.
  for (const until = Date.now() + 60000; ;) {
    const { result } = await cdp.send('Runtime.evaluate', { returnByValue: true,
      expression: 'window.StudyRoomPage ? StudyRoomPage.firstFrameMs : null' });
    if (typeof result.value === 'number') break;
    if (Date.now() > until) throw new Error(label + ': no first frame within 60 s');
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  // A second after the first frame shows the tasks that hold back the first touch.
  await page.waitForTimeout(1500);
  const profile = sampling ? (await cdp.send('Profiler.stop')).profile : null;
  const timing = await page.evaluate(() => ({
    firstFrameMs: StudyRoomPage.firstFrameMs,
    marks: performance.getEntriesByType('mark').map((m) => ({ name: m.name, at: m.startTime })),
    resources: [{ name: location.pathname + location.search, start: 0,
      end: performance.getEntriesByType('navigation')[0].responseEnd,
      size: performance.getEntriesByType('navigation')[0].transferSize }].concat(
      performance.getEntriesByType('resource').map((r) => ({ name: r.name.split('/').pop(),
        start: r.startTime, end: r.responseEnd, size: r.transferSize }))),
  }));
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  const { stream } = await done;
  const trace = await readStream(cdp, stream);
  fs.writeFileSync(path.join(out, label + '.trace.json'), JSON.stringify(trace));
  if (profile) fs.writeFileSync(path.join(out, label + '.cpuprofile'), JSON.stringify(profile));
  summarise(label, trace, profile, timing);
}

// A phone's browser on this profile: slow 4G, the CPU slowed four times, no HTTP cache.
async function phone(profileDir) {
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: process.env.STUDYROOM_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    locale: process.env.STUDYROOM_LOCALE || 'en-US',
  });
  const page = context.pages()[0] || await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
    downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  return { context, page, cdp };
}

async function main() {
  fs.mkdirSync(out, { recursive: true });
  const server = await serve();
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'studyroom-profile-'));
  const address = server.base + '?seed=7' + (process.env.STUDYROOM_QUERY || '');
  try {
    const first = await phone(profileDir);
    try {
      await load(first.page, first.cdp, 'cold', () => first.page.goto(address));
      await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
        { timeout: 30000 });
      // The service worker's install and the pictures the page keeps settle before the second
      // visit.
      await first.page.waitForFunction(() => StudyRoomPage.picturesKept, null, { timeout: 30000 });
      await first.page.waitForTimeout(1000);
      await load(first.page, first.cdp, 'repeat', () => first.page.reload());
      await first.page.waitForTimeout(4000);
    } finally {
      await first.context.close();
    }
    // The phone's next day: the browser started afresh on the same profile, so nothing is left
    // in its memory (V8's compiled wasm comes from its code cache, if at all).
    const again = await phone(profileDir);
    try {
      await load(again.page, again.cdp, 'restart', () => again.page.goto(address));
    } finally {
      await again.context.close();
    }
  } finally {
    fs.rmSync(profileDir, { recursive: true, force: true });
    server.stop();
  }
}

main().catch((e) => {
  console.error('page_trace: ' + e.stack);
  process.exit(1);
});
