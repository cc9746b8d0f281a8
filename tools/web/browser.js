#!/usr/bin/env node
// Opens a page in headless Chromium and reports on it, through the DevTools protocol over a
// pipe (no extra packages, no debugging port).
//
//   node tools/web/browser.js URL [STEP]... [--screenshot FILE] [--save-file PAGE LOCAL]
//        [--size WxH] [--scale N] [--timeout SECONDS] [--console] [--before JS]
//
// Steps run in the order given, after the page's load event:
// --until JS      waits until the expression is true in the page
// --value JS      prints the expression's value (a string) on stdout
// --do JS         evaluates the expression
// --key NAME      presses and releases a key (Escape)
// --click X Y     a left click at that point of the viewport (CSS pixels)
// --sleep MS      waits that long
// --resize WxH    changes the viewport (a window resized, a phone turned)
// --before JS     runs in the page before any of its own scripts
// --screenshot    writes a PNG of the viewport
// --size/--scale  the viewport in CSS pixels (default 1280x720) and its device pixel ratio
// --save-file PAGE_PATH LOCAL_PATH   copies a file of the page's virtual file system out
// --console       copies the page's console lines to stdout as "console: TEXT"
// Exit code: 0 done, 1 the condition did not hold within the timeout (default 120 s), 2 usage.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function usage(why) {
  process.stderr.write(`browser.js: ${why}\n`);
  process.exit(2);
}

const opt = { saves: [], steps: [], before: null, screenshot: null, w: 1280, h: 720, scale: 1, timeout: 120, console: false };
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; ++i) {
  const a = argv[i];
  const next = () => (i + 1 < argv.length ? argv[++i] : usage(`${a} needs a value`));
  if (['--until', '--value', '--do', '--key', '--sleep', '--resize'].includes(a)) opt.steps.push([a.slice(2), next()]);
  else if (a === '--click') opt.steps.push(['click', [+next(), +next()]]);
  else if (a === '--before') opt.before = next();
  else if (a === '--screenshot') opt.screenshot = next();
  else if (a === '--size') {
    const m = /^(\d+)x(\d+)$/.exec(next());
    if (!m) usage('--size takes WxH');
    opt.w = +m[1];
    opt.h = +m[2];
  } else if (a === '--scale') opt.scale = +next();
  else if (a === '--timeout') opt.timeout = +next();
  else if (a === '--console') opt.console = true;
  else if (a === '--save-file') opt.saves.push([next(), next()]);
  else if (a.startsWith('--')) usage(`unknown option ${a}`);
  else if (!opt.url) opt.url = a;
  else usage(`unexpected argument ${a}`);
}
if (!opt.url) usage('no address given');

const browser = process.env.TIDY_CHROMIUM || 'chromium';
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tidyhome-chromium-'));
const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--mute-audio', `--user-data-dir=${profile}`,
  `--window-size=${opt.w},${opt.h}`, '--remote-debugging-pipe', 'about:blank'];
// Chromium's sandbox cannot run as root; as any other user it stays on.
if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
const child = spawn(browser, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let stderr = '';
child.stderr.on('data', (d) => { stderr += d; });
const toBrowser = child.stdio[3];
const fromBrowser = child.stdio[4];

let nextId = 1;
const waiting = new Map();
const listeners = [];
let buffered = '';
fromBrowser.on('data', (chunk) => {
  buffered += chunk.toString('utf8');
  let end;
  while ((end = buffered.indexOf('\0')) >= 0) {
    const msg = JSON.parse(buffered.slice(0, end));
    buffered = buffered.slice(end + 1);
    if (msg.id && waiting.has(msg.id)) {
      const { resolve, reject } = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (msg.error) reject(new Error(`${msg.error.message}`));
      else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  }
});

function send(method, params = {}, sessionId) {
  const id = nextId++;
  const msg = { id, method, params };
  if (sessionId) msg.sessionId = sessionId;
  toBrowser.write(JSON.stringify(msg) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}

function removeProfile() {
  try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* left in tmp */ }
}

function finish(code) {
  child.removeAllListeners('exit');
  child.on('exit', () => { removeProfile(); process.exit(code); });
  try { child.kill('SIGKILL'); } catch (e) { removeProfile(); process.exit(code); }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const deadline = Date.now() + opt.timeout * 1000;
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const s = (method, params) => send(method, params, sessionId);
  let loaded = false;
  listeners.push((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === 'Page.loadEventFired') loaded = true;
    if (opt.console && m.method === 'Runtime.consoleAPICalled') {
      const text = m.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' ');
      process.stdout.write(`console: ${text}\n`);
    }
    if (opt.console && m.method === 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      process.stdout.write(`console: uncaught ${(d.exception && d.exception.description) || d.text}\n`);
    }
  });
  await s('Page.enable');
  await s('Runtime.enable');
  await s('Emulation.setDeviceMetricsOverride', { width: opt.w, height: opt.h, deviceScaleFactor: opt.scale, mobile: false });
  if (opt.before) await s('Page.addScriptToEvaluateOnNewDocument', { source: opt.before });
  await s('Page.navigate', { url: opt.url });
  const evaluate = async (expr) => {
    const r = await s('Runtime.evaluate', { expression: expr, returnByValue: true });
    return r.exceptionDetails ? undefined : r.result.value;
  };
  const waitFor = async (test) => {
    while (Date.now() < deadline) {
      if (await test()) return true;
      await sleep(25);
    }
    return false;
  };
  let held = await waitFor(async () => loaded);
  let failed = held ? null : 'the load event';
  for (const [kind, arg] of opt.steps) {
    if (!held && kind !== 'value') continue;  // what the page shows still helps to see why
    if (kind === 'until') {
      held = await waitFor(() => evaluate(`!!(${arg})`));
      if (!held) failed = arg;
    } else if (kind === 'value') {
      process.stdout.write(`${(await evaluate(`String(${arg})`)) ?? ''}\n`);
    } else if (kind === 'do') {
      await evaluate(arg);
    } else if (kind === 'sleep') {
      await sleep(+arg);
    } else if (kind === 'key') {
      const k = { key: arg, code: arg, windowsVirtualKeyCode: arg === 'Escape' ? 27 : 0 };
      await s('Input.dispatchKeyEvent', { type: 'keyDown', ...k });
      await s('Input.dispatchKeyEvent', { type: 'keyUp', ...k });
    } else if (kind === 'resize') {
      const m = /^(\d+)x(\d+)$/.exec(arg);
      await s('Emulation.setDeviceMetricsOverride', { width: +m[1], height: +m[2], deviceScaleFactor: opt.scale, mobile: false });
    } else if (kind === 'click') {
      const [x, y] = arg;
      await s('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
      await s('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
      await sleep(50);
      await s('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
    }
  }
  for (const [from, to] of opt.saves) {
    const b64 = await evaluate(`(function(){ try { const d = Module.FS.readFile(${JSON.stringify(from)});
      let s = ''; for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));
      return btoa(s); } catch (e) { return ''; } })()`);
    if (!b64) {
      process.stderr.write(`browser.js: the page has no file ${from}\n`);
      held = false;
      failed = failed || `the file ${from}`;
    } else {
      fs.writeFileSync(to, Buffer.from(b64, 'base64'));
    }
  }
  if (opt.screenshot) {
    const shot = await s('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(opt.screenshot, Buffer.from(shot.data, 'base64'));
  }
  if (failed) process.stderr.write(`browser.js: ${failed} did not hold within ${opt.timeout} s\n`);
  finish(held ? 0 : 1);
}

child.on('exit', (code) => {
  process.stderr.write(`browser.js: ${browser} ended (${code}) before the page was done\n${stderr.slice(-2000)}`);
  removeProfile();
  process.exit(1);
});
main().catch((e) => {
  process.stderr.write(`browser.js: ${e.message}\n`);
  finish(1);
});
