// Headless Chromium driven through the DevTools protocol (node's own WebSocket): start it,
// send commands, evaluate in the page, collect what the console says in error.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// No autoplay exemption: as for a listener, sound starts only after a real gesture (the
// tests' input events, or an evaluation marked as one).
async function launch({ width = 1024, height = 768 } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromium-'));
  const port = 9300 + Math.floor(Math.random() * 500);
  const chromium = spawn('chromium', [
    '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, '--hide-scrollbars',
    `--remote-debugging-port=${port}`, '--remote-debugging-address=127.0.0.1', `--window-size=${width},${height}`,
    'about:blank',
  ], { stdio: 'ignore', detached: true });
  let target = null;
  for (let k = 0; k < 100 && !target; k++) {
    await sleep(100);
    try {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      target = list.find((t) => t.type === 'page');
    } catch {}
  }
  if (!target) throw new Error('Chromium did not start');
  const ws = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((r, j) => { ws.onopen = r; ws.onerror = j; });
  let id = 0;
  const waiting = new Map();
  const errors = [];
  const listeners = new Map(); // method -> [fn]: other events, for the tests that want them
  ws.onmessage = (e) => {
    const msg = JSON.parse(e.data);
    for (const fn of listeners.get(msg.method) || []) fn(msg.params);
    if (msg.id && waiting.has(msg.id)) {
      waiting.get(msg.id)(msg);
      waiting.delete(msg.id);
    } else if (msg.method === 'Runtime.exceptionThrown') {
      errors.push(msg.params.exceptionDetails.text + ' ' + (msg.params.exceptionDetails.exception || {}).description);
    } else if (msg.method === 'Runtime.consoleAPICalled' && msg.params.type === 'error') {
      errors.push(msg.params.args.map((a) => a.value ?? a.description).join(' '));
    } else if (msg.method === 'Log.entryAdded' && msg.params.entry.level === 'error') {
      errors.push(msg.params.entry.text);
    }
  };
  const send = (method, params = {}) => new Promise((r) => {
    waiting.set(++id, r);
    ws.send(JSON.stringify({ id, method, params }));
  });
  const evaluate = async (expression, userGesture = false) => {
    const r = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, userGesture });
    if (r.result.exceptionDetails) throw new Error(`${expression}: ${r.result.exceptionDetails.text}`);
    return r.result.result.value;
  };
  await send('Runtime.enable');
  await send('Log.enable');
  await send('Page.enable');
  const close = async () => {
    ws.close();
    const exited = new Promise((r) => chromium.on('exit', r));
    try {
      process.kill(-chromium.pid); // the browser and its helper processes
    } catch {}
    await Promise.race([exited, sleep(5000)]);
    await sleep(300);
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
    } catch {}
  };
  // Waits until the expression is true (or the time is up); answers its last value.
  const until = async (expression, ms = 10000) => {
    let v;
    for (const end = Date.now() + ms; Date.now() < end; await sleep(50))
      if ((v = await evaluate(expression))) break;
    return v;
  };
  const on = (method, fn) => listeners.set(method, [...(listeners.get(method) || []), fn]);
  return { send, evaluate, until, errors, close, on, pid: chromium.pid, targetId: target.id };
}

module.exports = { launch, sleep };
