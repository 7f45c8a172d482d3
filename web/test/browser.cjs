// The player's page in headless Chromium, served on 127.0.0.1, driven as a listener drives it
// with real mouse and keyboard events and no autoplay exemption: a keyboard alone opens a
// file and ticks Loop; the example plays in real time with the pattern view on the row heard
// (checked against the engine in node, asked where the song is at the time heard); the
// progress bar seeks where it is clicked and dragged to; pause, Space, the arrows, Home and
// End; volume and stereo reach the sound leaving the player at once (the delay from the key to
// the sound measured on the audio clock); the song ends and plays again, and loops; a far seek
// in a long song right after its load blocks neither the page's thread nor the audio's (the
// page's longest task, its longest wait and the audio's longest block measured, beside the
// same on the page playing with no seek); a
// playlist of three files plays on from one to the next, with next, previous and remove, and a
// drop adds to it; links (?url=, #) open a module, and one that fails says why; a browser that holds the sound is named; settings
// survive a reload; the pattern view says when it scrolls; a phone's layout; a title in the
// trackers' code page; the time after a loop; no error on the console.
// Every wait polls with a generous limit: nothing here depends on the machine's speed.
//   node --experimental-websocket browser.cjs URL SCREENSHOT.png WEB_DIR [LONG_MODULE]
// (WEB_DIR: build/web, for the engine in node and the example; LONG_MODULE: a long song for
// the far seek, the example if none)
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { launch, sleep } = require('./cdp.cjs');

const [url, shot, webDir, longModule] = process.argv.slice(2);
const RATE = 44100;
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}
const figures = [];
const figure = (text) => { figures.push(text); console.log(`     ${text}`); };

// The engine in node (the package's), for where the example is at a given time.
async function referenceEngine() {
  const { loadEngine } = await import(pathToFileURL(path.resolve(webDir, 'mivoxm/mivoxm.js')).href);
  const engine = await loadEngine();
  const song = engine.song(fs.readFileSync(path.resolve(webDir, 'monday.mod')));
  song.seek(song.info.duration); // the first seek renders the whole song once, here
  return {
    duration: song.info.duration,
    positionAt(seconds) {
      if (song.seek(Math.max(0, seconds)) !== 0) return null;
      const p = song.position();
      return { order: p.order, row: p.row };
    },
  };
}

// A MOD (speed 6, tempo 125: a row lasts 0.12 s) with the given title and first sample's
// name (bytes), order list, effects [pattern, row, channel, effect, parameter] and channel
// count (the magic: M.K. for 4, NNCH for more).
function mod({ title = [], sampleName = [], orders = [0], effects = [], channels = 4, notes = [] }) {
  const patterns = Math.max(...orders) + 1;
  const size = 64 * channels * 4;
  const bytes = Buffer.alloc(1084 + patterns * size + 64);
  Buffer.from(title).copy(bytes, 0);
  Buffer.from(sampleName).copy(bytes, 20);
  bytes.writeUInt16BE(32, 20 + 22); // 64 bytes of sample data
  bytes[20 + 25] = 64;
  bytes.writeUInt16BE(1, 20 + 28);
  bytes.writeUInt16BE(16, 20 + 26); // looped from 32 bytes on
  for (let i = 0; i < 64; i++) bytes[1084 + patterns * size + i] = i < 32 ? 0 : (i % 8 < 4 ? 100 : 156);
  bytes[950] = orders.length;
  bytes[951] = 127;
  orders.forEach((o, k) => { bytes[952 + k] = o; });
  bytes.write(channels === 4 ? 'M.K.' : `${channels}CH`, 1080, 'latin1');
  for (const [pattern, row, channel, effect, parameter] of effects) {
    const at = 1084 + pattern * size + row * channels * 4 + channel * 4;
    bytes[at + 2] = (bytes[at + 2] & 0xF0) | effect;
    bytes[at + 3] = parameter;
  }
  for (const [pattern, row, channel] of notes) { // sample 1 at period 428 (C-2)
    const at = 1084 + pattern * size + row * channels * 4 + channel * 4;
    bytes[at] = 0x01;
    bytes[at + 1] = 0xAC;
    bytes[at + 2] = 0x10 | (bytes[at + 2] & 0x0F);
  }
  return bytes;
}
const asArray = (b) => JSON.stringify([...b]);
// The title and the first sample's name in the trackers' code page (437): "Café Söng", "Überß".
const cp437Mod = () => mod({ title: [0x43, 0x61, 0x66, 0x82, 0x20, 0x53, 0x94, 0x6E, 0x67], sampleName: [0x9A, 0x62, 0x65, 0x72, 0xE1] });
// Two patterns; the second ends with a jump back to it (B01): the song lasts 128 rows, 15.36 s,
// and a loop plays on from its second pattern, 7.68 s in.
const loopMod = () => mod({ title: [...Buffer.from('loop')], orders: [0, 1], effects: [[1, 63, 0, 0x0B, 0x01]] });
// A song of 8 rows (a break at row 7 past the last order): 0.96 s, a note on each side.
const shortMod = (title) => mod({ title: [...Buffer.from(title)], effects: [[0, 7, 0, 0x0D, 0]], notes: [[0, 0, 0], [0, 0, 1]] });

async function main() {
  const reference = await referenceEngine();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mivoxm-page-'));
  const browser = await launch({ width: 900, height: 1300 });
  const { send, evaluate, until, on } = browser;
  const consoleErrors = browser.errors;
  const snapshot = () => evaluate(`({ state: mivoxmPage.state, heard: mivoxmPage.heard && { order: mivoxmPage.heard.order,
      row: mivoxmPage.heard.row, time: mivoxmPage.heard.time, levels: mivoxmPage.heard.levels }, view: mivoxmPage.view,
      time: document.getElementById('time').textContent, status: document.getElementById('status').textContent,
      title: document.getElementById('title').textContent, tab: document.title, loads: mivoxmPage.loads,
      clock: mivoxmPage.clock(), current: mivoxmPage.current, list: mivoxmPage.playlist.map((e) => e.name),
      focus: document.activeElement && document.activeElement.id })`);
  const heardTime = async () => (await snapshot()).heard.time;
  const shownSeconds = (text) => {
    const [, min, sec] = /^(\d+):(\d\d\.\d)/.exec(text) || [];
    return min === undefined ? NaN : Number(min) * 60 + Number(sec);
  };
  const KEYS = { ' ': ['Space', 32], Enter: ['Enter', 13], Tab: ['Tab', 9], ArrowLeft: ['ArrowLeft', 37],
    ArrowRight: ['ArrowRight', 39], ArrowDown: ['ArrowDown', 40], Home: ['Home', 36], End: ['End', 35] };
  const key = async (k) => {
    const [code, keyCode] = KEYS[k];
    const base = { key: k, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    const text = k === ' ' ? ' ' : k === 'Enter' ? '\r' : undefined;
    await send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', ...base, text });
    await send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  };
  const mouse = (type, x, y) => send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1 });
  const centre = (id) => evaluate(`(() => { const r = document.getElementById('${id}').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
  const click = async (id) => {
    const [x, y] = await centre(id);
    await mouse('mousePressed', x, y);
    await mouse('mouseReleased', x, y);
  };
  const start = async (address) => {
    await send('Page.navigate', { url: address });
    return until("window.mivoxmPage && mivoxmPage.state !== 'starting'", 20000);
  };
  const duration = reference.duration;
  const STEP = 128; // frames a stamp of the audio side
  const viewMatches = (s) => {
    const a = reference.positionAt(s.heard.time), b = reference.positionAt(s.heard.time - STEP / RATE);
    const same = (p) => p && s.view && p.order === s.view.order && p.row === s.view.row;
    return { ok: same(a) || same(b), expected: a };
  };
  // The sound leaving the player: an analyser on each side of its node.
  const tap = () => evaluate(`(() => {
    const player = mivoxmPage.player(), ctx = player.context;
    const split = ctx.createChannelSplitter(2);
    player.node.connect(split);
    window.taps = [0, 1].map((k) => { const a = ctx.createAnalyser(); a.fftSize = 2048; split.connect(a, k); return a; });
    window.sides = () => window.taps.map((a) => { const d = new Float32Array(a.fftSize); a.getFloatTimeDomainData(d); return d; });
    window.peak = () => Math.max(...window.sides().map((d) => d.reduce((p, x) => Math.max(p, Math.abs(x)), 0)));
    window.apart = () => { const [l, r] = window.sides(); let n = 0; for (let i = 0; i < l.length; i++) if (l[i] !== r[i]) n++; return n; };
    return true; })()`);

  try {
    await send('Emulation.setDeviceMetricsOverride', { width: 900, height: 1300, deviceScaleFactor: 1, mobile: false });
    check((await start(url)) && (await evaluate('mivoxmPage.state')) === 'ready', 'the page starts');
    const plain = await evaluate(`({ accept: document.getElementById('file').getAttribute('accept'),
      multiple: document.getElementById('file').multiple, foot: [...document.querySelectorAll('.foot, .lead')].map((e) => e.textContent).join(' ') })`);
    check(plain.accept === null && plain.multiple && !/Audio path|mivoxm render|AudioWorklet/.test(plain.foot),
      `the chooser takes any file, several at once; the words around are for listeners (“${plain.foot.replace(/\s+/g, ' ').trim()}”)`);

    // A file that is no module with no song loaded: the reason, and nothing to play.
    const early = await evaluate(`mivoxmPage.load(new Uint8Array(100).fill(7), 'notes.txt').then((ok) => ({ ok,
      state: mivoxmPage.state, status: document.getElementById('status').textContent,
      play: document.getElementById('play').disabled, title: document.getElementById('title').textContent }))`);
    check(!early.ok && early.state === 'ready' && early.play && early.title === '–' &&
      /^“notes\.txt” cannot be played: not a MOD, XM, S3M or IT module/.test(early.status), `refused with no song loaded: ${early.status}`);

    // The keyboard alone: Tab reaches the opener first, Enter opens the chooser; an
    // Amiga-style name (mod.monday) plays. Then Tab on to Loop: Space and Enter tick it and
    // leave the song playing; Space on Stop presses Stop, on Play plays.
    await send('Page.setInterceptFileChooserDialog', { enabled: true });
    let chooser = null;
    on('Page.fileChooserOpened', (p) => { chooser = p; });
    const amiga = path.join(scratch, 'mod.monday');
    fs.copyFileSync(path.resolve(webDir, 'monday.mod'), amiga);
    await key('Tab');
    const firstStop = await evaluate('document.activeElement.id');
    const opener = await evaluate(`(() => { const b = document.getElementById('open-file');
      return { tag: b.tagName, name: b.textContent.trim(), described: document.getElementById(b.getAttribute('aria-describedby')).textContent }; })()`);
    await key('Enter');
    for (let k = 0; k < 50 && !chooser; k++) await sleep(100);
    check(firstStop === 'open-file' && opener.tag === 'BUTTON' && !!chooser && chooser.mode === 'selectMultiple',
      `Tab goes first to the opener, a button (“${opener.name}”, described as “${opener.described}”); Enter opens the chooser (${chooser && chooser.mode})`);
    const chosenAt = Date.now();
    if (chooser) await send('DOM.setFileInputFiles', { backendNodeId: chooser.backendNodeId, files: [amiga] });
    // The first sound: the first block the audio side played, as heard (the audio side is
    // made on this first gesture: the context, the worklet's module, the engine in it).
    await until("mivoxmPage.heard && mivoxmPage.heard.time > 0", 20000);
    figure(`first sound ${((Date.now() - chosenAt) / 1000).toFixed(2)} s after the file was chosen (the audio side opened meanwhile)`);
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard && mivoxmPage.heard.time > 0.5", 20000);
    let s = await snapshot();
    check(s.state === 'playing' && /^Playing “mod\.monday”/.test(s.status) && /^running/.test(s.clock),
      `chosen by keyboard, mod.monday plays (${s.status}; the audio clock ${s.clock})`);
    let tabs = 0;
    while ((await evaluate('document.activeElement.id')) !== 'loop' && tabs++ < 30) await key('Tab');
    await key(' ');
    await sleep(300);
    const ticked = await evaluate("({ loop: document.getElementById('loop').checked, state: mivoxmPage.state, kept: mivoxmPage.settings.loop })");
    await key('Enter');
    await sleep(300);
    const unticked = await evaluate("({ loop: document.getElementById('loop').checked, state: mivoxmPage.state })");
    check(tabs < 30 && ticked.loop && ticked.kept && ticked.state === 'playing' && !unticked.loop && unticked.state === 'playing',
      `Tab reaches Loop (${tabs} presses on); Space ticks it (${ticked.loop}), Enter unticks it (${!unticked.loop}), the song plays on`);
    await evaluate("document.getElementById('stop').focus()");
    await key(' ');
    await until("mivoxmPage.state === 'stopped'", 5000);
    const stopped = await snapshot();
    await evaluate("document.getElementById('play').focus()");
    await key(' ');
    await until("mivoxmPage.state === 'playing'", 5000);
    check(stopped.state === 'stopped' && (await snapshot()).state === 'playing', 'Space on Stop presses Stop; on Play, Play');
    await evaluate('document.activeElement.blur()');

    // The example, by a click.
    await click('example');
    await until("mivoxmPage.name.startsWith('Monday') && mivoxmPage.state === 'playing' && mivoxmPage.heard && mivoxmPage.heard.time > 0.3", 20000);
    const first = await evaluate('({ time: performance.now(), s: mivoxmPage.heard.time })');
    const levelsSeen = new Set();
    const matches = [];
    for (let k = 0; k < 12; k++) {
      await sleep(250);
      s = await snapshot();
      levelsSeen.add(JSON.stringify(s.heard.levels));
      matches.push({ ...viewMatches(s), s });
    }
    const second = await evaluate('({ time: performance.now(), s: mivoxmPage.heard.time })');
    const pace = (second.s - first.s) / ((second.time - first.time) / 1000);
    check(s.state === 'playing' && /^Playing “Monday/.test(s.status), `the example plays (${s.status})`);
    check(pace > 0.8 && pace < 1.2, `the time heard runs at real-time pace (${pace.toFixed(2)} x)`);
    check(s.title === 'monday' && /^monday — MivoXM$/.test(s.tab), `the title is shown, and in the tab (${s.title}; ${s.tab})`);
    const bad = matches.filter((x) => !x.ok);
    check(bad.length === 0, `the pattern view highlights the row heard, ${matches.length} times over 3 s` +
      (bad.length ? `: ${bad.map((x) => `at ${x.s.heard.time.toFixed(3)} s shown ${JSON.stringify(x.s.view)}, heard ${JSON.stringify(x.expected)}`).join('; ')}` : ''));
    check(matches.every((x) => Math.abs(shownSeconds(x.s.time) - x.s.heard.time) < 0.15), `the time shown is the time heard (${s.time})`);
    check(levelsSeen.size >= 6 && [...levelsSeen].some((l) => JSON.parse(l).some((v) => v > 1000)),
      `the channels' levels move with the sound (${levelsSeen.size} different sets in 12 looks)`);

    // The progress bar: a click at the middle, then a drag from a fifth to 70 %.
    const bar = await evaluate("(() => { const r = document.getElementById('progress').getBoundingClientRect(); return { x: r.x, y: r.y + r.height / 2, w: r.width }; })()");
    await mouse('mousePressed', bar.x + bar.w * 0.5, bar.y);
    await mouse('mouseReleased', bar.x + bar.w * 0.5, bar.y);
    await until(`mivoxmPage.heard && Math.abs(mivoxmPage.heard.time - ${duration * 0.5}) < 3`, 10000);
    await sleep(500);
    s = await snapshot();
    let v = viewMatches(s);
    check(Math.abs(s.heard.time - duration * 0.5) < 3 && s.state === 'playing', `a click at the middle of the bar seeks to ${s.heard.time.toFixed(2)} s of ${duration.toFixed(2)} s`);
    check(Math.abs(shownSeconds(s.time) - s.heard.time) < 0.15 && v.ok && /\/ 2:56\.\d$/.test(s.time),
      `the time shown (${s.time}) and the song's position (order ${s.view.order}, row ${s.view.row}; at that time: ${JSON.stringify(v.expected)}) agree`);
    await mouse('mousePressed', bar.x + bar.w * 0.2, bar.y);
    await mouse('mouseMoved', bar.x + bar.w * 0.45, bar.y);
    await mouse('mouseMoved', bar.x + bar.w * 0.7, bar.y);
    const dragging = await evaluate("document.getElementById('time').textContent");
    await mouse('mouseReleased', bar.x + bar.w * 0.7, bar.y);
    await until(`mivoxmPage.heard && Math.abs(mivoxmPage.heard.time - ${duration * 0.7}) < 3`, 10000);
    await sleep(500);
    s = await snapshot();
    v = viewMatches(s);
    check(Math.abs(shownSeconds(dragging) - duration * 0.7) < 0.5, `while dragging the time shows where it goes (${dragging})`);
    check(Math.abs(s.heard.time - duration * 0.7) < 3 && v.ok, `a drag to 70 % seeks there (${s.time}; order ${s.view.order}, row ${s.view.row})`);

    // Pause: the status says so and the position heard stops; Space plays and pauses.
    await click('pause');
    await until("mivoxmPage.state === 'paused'", 5000);
    await sleep(800);
    const p1 = await snapshot();
    await sleep(1200);
    const p2 = await snapshot();
    check(p2.state === 'paused' && /^Paused: “Monday/.test(p2.status), `paused: the status says so (${p2.status})`);
    check(p2.heard.time === p1.heard.time && p2.time === p1.time && p2.view.row === p1.view.row,
      `paused: the position heard stands (${p1.time}, then ${p2.time})`);
    await key('ArrowRight');
    await until(`mivoxmPage.heard.time > ${p2.heard.time + 4}`, 5000);
    const p2b = await snapshot();
    check(p2b.state === 'paused' && Math.abs(p2b.heard.time - p2.heard.time - 5) < 0.05 && Math.abs(shownSeconds(p2b.time) - p2b.heard.time) < 0.15,
      `→ while paused: ${p2.time}, then ${p2b.time}, still paused`);
    await key('ArrowLeft');
    await until(`mivoxmPage.heard.time < ${p2.heard.time + 1}`, 5000);
    // Space on the focused Pause button presses it; with the focus on no control it plays.
    await key(' ');
    await sleep(300);
    check((await evaluate("mivoxmPage.state + ' ' + document.activeElement.id")) === 'paused pause', 'Space on the focused Pause button presses Pause again');
    await evaluate('document.activeElement.blur()');
    await key(' ');
    await until("mivoxmPage.state === 'playing'", 5000);
    await sleep(1500);
    const p3 = await snapshot();
    check(p3.state === 'playing' && /^Playing/.test(p3.status) && p3.heard.time > p2.heard.time + 0.5 &&
      p3.heard.time < p2.heard.time + 5, `Space plays on from there (${p2.time}, then ${p3.time})`);

    // The arrows: 5 s on, 5 s back; Home: the start; End: the last 5 seconds.
    let before = await heardTime();
    await key('ArrowRight');
    await until(`mivoxmPage.heard.time > ${before + 4}`, 5000);
    let after = await heardTime();
    check(after > before + 4 && after < before + 7, `→ seeks 5 s on (${before.toFixed(2)} s, then ${after.toFixed(2)} s)`);
    before = after;
    await key('ArrowLeft');
    await until(`mivoxmPage.heard.time < ${before - 3}`, 5000);
    after = await heardTime();
    check(after < before - 3 && after > before - 6, `← seeks 5 s back (${before.toFixed(2)} s, then ${after.toFixed(2)} s)`);
    await key('Home');
    await until('mivoxmPage.heard.time < 1.5', 5000);
    s = await snapshot();
    check(s.heard.time < 1.5 && s.state === 'playing', `Home goes to the start (${s.time})`);
    await key('End');
    await until(`mivoxmPage.heard.time > ${duration - 6}`, 5000);
    s = await snapshot();
    check(s.heard.time > duration - 6 && s.heard.time < duration - 3, `End goes to the last 5 seconds (${s.time})`);
    await key('Home');
    await until('mivoxmPage.heard.time < 1.5', 5000);
    // The progress bar's own keys when it has the focus: End too.
    await evaluate("document.getElementById('progress').focus()");
    await key('End');
    await until("mivoxmPage.state === 'ended'", 5000);
    s = await snapshot();
    check(s.state === 'ended' && s.heard.time > duration - 0.1, `End on the focused progress bar goes to the end: the song ends (${s.time})`);
    await key(' ');
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard.time > 0.2 && mivoxmPage.heard.time < 3", 5000);
    s = await snapshot();
    check(s.state === 'playing' && s.heard.time < 3, `Space on the progress bar plays the song again from the start (${s.time})`);
    await evaluate('document.activeElement.blur()');

    // Volume and stereo act on the sound leaving the player: the delay from the key to the
    // sound, in frames of the audio clock, from the frame being heard at the input event (the
    // context's output timestamp) to the frame the audio side applied the change at; then the
    // output is silent, or alike on both sides.
    await tap();
    await sleep(300);
    const delay = async (id, keyName) => {
      await evaluate(`(() => { const e = document.getElementById('${id}'); e.focus();
        e.addEventListener('input', () => { window.inputAt = mivoxmPage.player().heardFrame(); }, { once: true }); })()`);
      await evaluate('window.inputAt = null; mivoxmPage.player().applied = null');
      await key(keyName);
      await until('window.inputAt !== null && mivoxmPage.player().applied', 5000);
      return evaluate(`(() => { const p = mivoxmPage.player(); return { frames: p.applied.frame - window.inputAt, latency: p.context.outputLatency || p.context.baseLatency || 0, name: p.applied.name }; })()`);
    };
    const loudPeak = await evaluate('window.peak()');
    const volumeDelay = await delay('volume', 'Home');
    // (What the analysers hold is what was rendered last: polled, as the audio thread may be
    // slow to come round on a busy machine.)
    await until('window.peak() === 0', 3000);
    const quietPeak = await evaluate('window.peak()');
    // (The page used to render 0.35 s ahead: 410 ms. Now the output's latency and a block or two.)
    check(volumeDelay.name === 'gain' && volumeDelay.frames >= 0 && volumeDelay.frames <= 0.1 * RATE && loudPeak > 0.05 && quietPeak === 0,
      `volume to 0 % by the keyboard: heard ${volumeDelay.frames} frames after the key (${(volumeDelay.frames / RATE * 1000).toFixed(1)} ms, ` +
      `the output's latency ${(volumeDelay.latency * 1000).toFixed(1)} ms of it); peak ${loudPeak.toFixed(3)}, then ${quietPeak}`);
    figure(`control delay: volume heard ${(volumeDelay.frames / RATE * 1000).toFixed(1)} ms after the key (audio clock); the output's latency ${(volumeDelay.latency * 1000).toFixed(1)} ms`);
    await evaluate("(() => { const e = document.getElementById('volume'); e.value = '100'; e.dispatchEvent(new Event('input', { bubbles: true })); })()");
    await sleep(300);
    const apartBefore = await evaluate('window.apart()');
    const stereoDelay = await delay('separation', 'Home');
    await until('window.apart() === 0', 3000);
    const apartAfter = await evaluate('window.apart()');
    check(stereoDelay.name === 'separation' && stereoDelay.frames >= 0 && stereoDelay.frames <= 0.1 * RATE && apartBefore > 100 && apartAfter === 0,
      `stereo to 0 % by the keyboard: both sides alike, heard ${(stereoDelay.frames / RATE * 1000).toFixed(1)} ms after the key (${apartBefore} of 2048 values differed, then ${apartAfter})`);
    await evaluate("(() => { const e = document.getElementById('separation'); e.value = '100'; e.dispatchEvent(new Event('input', { bubbles: true })); e.blur(); })()");
    await sleep(200);

    // The song's end, and a play after it; the loop plays on past the end.
    await mouse('mousePressed', bar.x + bar.w - 1, bar.y);
    await mouse('mouseReleased', bar.x + bar.w - 1, bar.y);
    const ended = await until("mivoxmPage.state === 'ended'", 15000);
    s = await snapshot();
    check(ended === true && /has ended/.test(s.status) && s.time === '2:56.6 / 2:56.6', `the song ends: ${s.status} (${s.time})`);
    await click('play');
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard.time > 0.5 && mivoxmPage.heard.time < 5", 10000);
    s = await snapshot();
    check(s.state === 'playing' && s.heard.time > 0.5 && s.heard.time < 5, `Play after the end plays from the start (${s.time}; ${s.status})`);
    await click('loop');
    await mouse('mousePressed', bar.x + bar.w - 2, bar.y);
    await mouse('mouseReleased', bar.x + bar.w - 2, bar.y);
    await until(`mivoxmPage.heard.time > ${duration - 3}`, 10000);
    const looped = await until(`mivoxmPage.heard.time < ${duration - 3} && mivoxmPage.heard.time > 0.5`, 15000);
    s = await snapshot();
    check(looped === true && s.state === 'playing' && shownSeconds(s.time) <= duration, `with the loop on it plays on past the end (${s.time}, ${s.status})`);
    await click('loop');

    // A far seek in a long song right after its load, and one after the seek copies are made.
    // The page's thread: its longest task (a trace of the renderer's main thread: the task's
    // wall time and its own CPU time, which the machine's other work does not lengthen), its
    // longest wait between two tasks (a chain of timers noting the longest gap: what a listener
    // would feel, the machine's load included), the Long Tasks API's tasks (50 ms and over),
    // and the same over as long a while on the page playing with no seek. The audio thread:
    // its longest block (the processor's own clock), and the time the seek waited for the
    // copies while the song played on. Bounds are generous (this machine is shared: they
    // catch a freeze of the old kind, a whole render of the song, 0.4–2 s); the figures are
    // printed.
    const longName = path.basename(longModule || 'monday.mod');
    const longBytes = fs.readFileSync(longModule || path.resolve(webDir, 'monday.mod'));
    await evaluate(`(() => { const g = window.gaps = { max: 0, on: false, tasks: [] };
      new PerformanceObserver((l) => { for (const e of l.getEntries()) if (g.on) g.tasks.push(Math.round(e.duration)); }).observe({ type: 'longtask' });
      let last = performance.now();
      const tick = () => { const now = performance.now(); if (g.on) g.max = Math.max(g.max, now - last); last = now; setTimeout(tick, 0); };
      setTimeout(tick, 0);
      g.start = () => { g.max = 0; g.tasks = []; g.on = true; };
      g.stop = () => { g.on = false; return { gap: g.max, tasks: g.tasks }; }; })()`);
    const timings = () => evaluate("mivoxmPage.player().command({ type: 'timings' })");
    const traced = [];
    let traceDone = null;
    on('Tracing.dataCollected', (p) => traced.push(...p.value));
    on('Tracing.tracingComplete', () => traceDone && traceDone());
    const startTrace = async () => {
      traced.length = 0;
      await send('Tracing.start', { categories: 'toplevel,disabled-by-default-devtools.timeline,devtools.timeline', transferMode: 'ReportEvents' });
    };
    const stopTrace = async () => { // the longest task of the renderers' main threads: { wall, cpu } ms
      const done = new Promise((r) => { traceDone = r; });
      await send('Tracing.end');
      await Promise.race([done, sleep(10000)]);
      const main = new Set(traced.filter((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`));
      const tasks = traced.filter((e) => e.ph === 'X' && /RunTask$/.test(e.name) && main.has(`${e.pid}:${e.tid}`));
      return { wall: Math.max(0, ...tasks.map((e) => e.dur / 1000)), cpu: Math.max(0, ...tasks.map((e) => (e.tdur || 0) / 1000)), count: tasks.length };
    };
    const farSeek = async (fraction) => { // a click at `fraction` of the bar: the page's and the audio side's figures
      await evaluate('mivoxmPage.seeks = []; window.gaps.start()');
      await startTrace();
      const before = await timings();
      const clickedAt = Date.now();
      await mouse('mousePressed', bar.x + bar.w * fraction, bar.y);
      await mouse('mouseReleased', bar.x + bar.w * fraction, bar.y);
      await until('mivoxmPage.seeks.length > 0', 30000);
      const heard = await until(`mivoxmPage.heard.time > ${longDuration * fraction - 2} && mivoxmPage.heard.time < ${longDuration * fraction + 3}`, 10000);
      const after = Date.now() - clickedAt;
      const page = await evaluate('window.gaps.stop()');
      const task = await stopTrace();
      const audio = await timings();
      const seekAnswer = await evaluate('mivoxmPage.seeks[0]');
      return { heard, after, page, task, audio, readyAtClick: before.ready, seek: seekAnswer };
    };
    const idle = async (ms) => { // the same measures over `ms` with no seek
      await evaluate('window.gaps.start()');
      await startTrace();
      await timings();
      await sleep(ms);
      const page = await evaluate('window.gaps.stop()');
      return { page, task: await stopTrace(), audio: await timings() };
    };
    await evaluate(`mivoxmPage.load(new Uint8Array(${asArray(longBytes)}), ${JSON.stringify(longName)})`);
    await until("mivoxmPage.state === 'playing'", 10000);
    const longDuration = await evaluate('mivoxmPage.player().info.duration');
    const cold = await farSeek(0.9); // at once: the copies have not reached it yet
    const ms = (v) => `${v.toFixed(1)} ms`;
    const tasks = (t) => (t.length ? `long tasks ${t.join(', ')} ms` : 'no long task');
    const pageSide = (m) => `the page's longest task ${ms(m.task.cpu)} of CPU (${ms(m.task.wall)} of wall time), its longest wait ${ms(m.page.gap)} (${tasks(m.page.tasks)})`;
    check(cold.heard && cold.task.count > 0 && cold.task.cpu < 200 && cold.audio.longest < 300,
      `a far seek to ${cold.seek.to.toFixed(1)} s of ${longName} (${longDuration.toFixed(1)} s) right after its load (the copies at ` +
      `${cold.readyAtClick.toFixed(1)} s): heard there ${(cold.after / 1000).toFixed(2)} s after the click (it waited ${cold.seek.waited} ms ` +
      `for the copies, the song playing on, then took ${cold.seek.ms} ms); ${pageSide(cold)}; the audio thread's longest block ` +
      `${ms(cold.audio.longest)} (its longest slice of seek copies ${ms(cold.audio.slice)}), longest gap between blocks ${ms(cold.audio.gap)}`);
    const ready = await until("mivoxmPage.player().command({ type: 'timings' }).then((t) => !t.preparing)", 60000);
    const base = await idle(Math.max(1000, cold.after));
    const warm = await farSeek(0.5);
    check(ready && warm.heard && warm.seek.waited === 0 && warm.seek.ms < 100 && warm.task.cpu < 200 && warm.audio.longest < 300,
      `with the copies made, a seek to ${warm.seek.to.toFixed(1)} s takes ${warm.seek.ms} ms on the audio side; ${pageSide(warm)}; ` +
      `the audio's longest block ${ms(warm.audio.longest)}. With no seek, as long a while: ${pageSide(base)}; the audio's longest block ${ms(base.audio.longest)}`);
    figure(`far seek right after load: heard there ${(cold.after / 1000).toFixed(2)} s after the click (waited ${cold.seek.waited} ms, ` +
      `seek ${cold.seek.ms} ms); ${pageSide(cold)}; audio's longest block ${ms(cold.audio.longest)}, longest slice ${ms(cold.audio.slice)}`);
    figure(`seek with the copies made: ${warm.seek.ms} ms; ${pageSide(warm)}; audio's longest block ${ms(warm.audio.longest)}`);
    figure(`no seek (baseline): ${pageSide(base)}; audio's longest block ${ms(base.audio.longest)}; ` +
      `load average ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}`);

    // A playlist of three files from the chooser: the first plays, the next at its end, and
    // the next; Previous, Next, Remove.
    const three = ['one', 'two', 'three'].map((t) => {
      const f = path.join(scratch, `${t}.mod`);
      fs.writeFileSync(f, shortMod(t));
      return f;
    });
    chooser = null;
    await click('open-file');
    for (let k = 0; k < 50 && !chooser; k++) await sleep(100);
    await send('DOM.setFileInputFiles', { backendNodeId: chooser.backendNodeId, files: three });
    const order = [];
    for (const end = Date.now() + 20000; Date.now() < end && !(order.length === 3 && (await evaluate('mivoxmPage.state')) === 'ended'); await sleep(50)) {
      const t = await evaluate("mivoxmPage.state === 'playing' ? document.getElementById('title').textContent : ''");
      if (t && t !== order[order.length - 1] && ['one', 'two', 'three'].includes(t)) order.push(t);
    }
    s = await snapshot();
    const listed = await evaluate("[...document.querySelectorAll('#playlist li .name')].map((b) => b.textContent)");
    check(order.join() === 'one,two,three' && s.state === 'ended' && listed.slice(-3).join() === 'one.mod,two.mod,three.mod' &&
      !(await evaluate("document.getElementById('list').hidden")),
      `a playlist of three plays on from one to the next (${order.join(' → ')}; then ${s.state}); the list shows ${listed.join(', ')}`);
    await click('previous');
    await until("document.getElementById('title').textContent === 'two' && mivoxmPage.state === 'playing'", 5000);
    const prev = await snapshot();
    await click('next');
    await until("document.getElementById('title').textContent === 'three'", 5000);
    const next = await snapshot();
    check(prev.list[prev.current] === 'two.mod' && next.list[next.current] === 'three.mod', `Previous plays “two”, Next “three” (${prev.title}, ${next.title})`);
    const count = next.list.length;
    const removeAt = next.list.indexOf('one.mod');
    await evaluate(`document.querySelectorAll('#playlist li')[${removeAt}].querySelector('button:not(.name)').focus()`);
    await key('Enter');
    await sleep(200);
    s = await snapshot();
    check(s.list.length === count - 1 && !s.list.includes('one.mod') && s.list[s.current] === 'three.mod',
      `Remove takes “one” out and “three” stays the one playing (${s.list.join(', ')})`);

    // A drop of two files, one of them no module: the module joins the playlist and plays;
    // the other is named in the status line.
    const four = path.join(scratch, 'four.mod'), notes = path.join(scratch, 'readme.txt');
    fs.writeFileSync(four, shortMod('four'));
    fs.writeFileSync(notes, 'not a song\n'.repeat(50));
    const dropData = { items: [], files: [four, notes], dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop'])
      await send('Input.dispatchDragEvent', { type, x: 450, y: 300, data: dropData });
    await until("document.getElementById('title').textContent === 'four'", 5000);
    s = await snapshot();
    check(s.list.length === count && s.list[s.current] === 'four.mod' && /“readme\.txt” cannot be played: not a MOD, XM, S3M or IT module/.test(s.status),
      `a drop of four.mod and readme.txt: four joins the list and plays (${s.list.join(', ')}); “${s.status}”`);

    // The same file opened twice loads twice; a file that is no module leaves the song playing.
    const doc = await send('DOM.getDocument');
    const input = await send('DOM.querySelector', { nodeId: doc.result.root.nodeId, selector: '#file' });
    const file = path.resolve(webDir, 'monday.mod');
    await send('Page.setInterceptFileChooserDialog', { enabled: false });
    for (const k of [1, 2]) {
      const loads = (await snapshot()).loads;
      await send('DOM.setFileInputFiles', { nodeId: input.result.nodeId, files: [file] });
      await until(`mivoxmPage.loads === ${loads + 1} && mivoxmPage.state === 'playing' && mivoxmPage.heard && mivoxmPage.heard.time > 0.5`, 10000);
      s = await snapshot();
      check(s.loads === loads + 1 && s.heard.time < 3 && s.title === 'monday' && (await evaluate("document.getElementById('file').value")) === '',
        `opening monday.mod from the file chooser, time ${k}: it loads again and plays from the start (${s.time})`);
    }
    await until('mivoxmPage.heard.time > 1', 5000);
    const refused = await evaluate(`mivoxmPage.load(new Uint8Array(3000).fill(65), 'not-a-song.xm')
      .then((ok) => ({ ok, status: document.getElementById('status').textContent, state: mivoxmPage.state }))`);
    const r1 = await snapshot();
    await sleep(1000);
    const r2 = await snapshot();
    check(!refused.ok && refused.state === 'playing', 'a file that is no module is refused, the song playing plays on');
    check(/not-a-song\.xm.*cannot be played: not a MOD, XM, S3M or IT module.*Still playing “monday\.mod”/.test(refused.status) &&
      (await evaluate("document.getElementById('status').classList.contains('error')")), `with its message (${refused.status})`);
    check(r2.heard.time > r1.heard.time + 0.5 && r2.title === 'monday', `the song's facts stay, and it plays on (${r1.time}, then ${r2.time})`);

    // Stop, then the screenshot of the page playing.
    await click('stop');
    await sleep(300);
    s = await snapshot();
    check(s.state === 'stopped' && /^Stopped/.test(s.status) && s.time === '0:00.0 / 2:56.6', `Stop: ${s.status} (${s.time})`);
    await click('play');
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard.time > 6", 15000);
    await evaluate('document.activeElement && document.activeElement.blur()');
    const shotData = await send('Page.captureScreenshot', { format: 'png', captureBeyondViewport: false });
    const png = Buffer.from(shotData.result.data, 'base64');
    fs.writeFileSync(shot, png);
    const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
    check(png.toString('latin1', 1, 4) === 'PNG' && width === 900 && height === 1300, `a screenshot of ${width} x ${height}`);
    const parts = await evaluate(`['open', 'example', 'status', 'title', 'format', 'channels', 'duration', 'position',
      'time', 'progress', 'play', 'pause', 'stop', 'seek', 'loop', 'volume', 'separation', 'interpolation', 'levels',
      'pattern'].filter((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return !(r.width > 0 && r.height > 0 && r.bottom <= ${height} && r.right <= ${width});
      })`);
    check(parts.length === 0, `the screenshot holds the page's parts ${parts.length ? '(missing: ' + parts.join(', ') + ')' : ''}`);

    // The pattern view: a narrower window, it takes the room there is; 32 channels at 1280
    // px, it says which it shows and that it scrolls sideways for the others.
    const fits = "(() => { const c = document.getElementById('pattern').getBoundingClientRect().width; return c <= document.getElementById('view').clientWidth && c; })()";
    const wide = await evaluate(fits);
    await send('Emulation.setDeviceMetricsOverride', { width: 560, height: 1300, deviceScaleFactor: 1, mobile: false });
    const narrow = await until(fits, 5000);
    check(wide > 560 && narrow > 300 && narrow < 530, `the pattern view fits the window: ${wide} px wide at 900, ${narrow} px at 560`);
    await send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 1300, deviceScaleFactor: 1, mobile: false });
    await evaluate(`mivoxmPage.load(new Uint8Array(${asArray(mod({ title: [...Buffer.from('thirty-two')], channels: 32 }))}), 'wide.mod')`);
    const hint = await until("!document.getElementById('view-hint').hidden && document.getElementById('view-hint').textContent", 5000);
    await evaluate("document.getElementById('view').scrollLeft = 100000");
    const scrolled = await until("/of 32/.test(document.getElementById('view-hint').textContent) && / 32 of 32|–32 of 32/.test(document.getElementById('view-hint').textContent) && document.getElementById('view-hint').textContent", 3000);
    check(/^Channels 1–\d+ of 32 shown: scroll/.test(hint || '') && !!scrolled,
      `32 channels at 1280 px: “${hint}”; scrolled to the right: “${scrolled}”`);
    await evaluate(`mivoxmPage.load(new Uint8Array(${asArray(fs.readFileSync(file))}), 'monday.mod')`);
    const noHint = await until("document.getElementById('view-hint').hidden", 3000);
    check(noHint === true, 'four channels that fit: no hint');

    // A phone: 390 px wide, touch. The position stays on one or two lines; no list of keys.
    await send('Emulation.setDeviceMetricsOverride', { width: 390, height: 844, deviceScaleFactor: 2, mobile: true });
    await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await send('Emulation.setEmitTouchEventsForMouse', { enabled: true, configuration: 'mobile' });
    await sleep(400);
    const phone = await evaluate(`(() => { const p = document.getElementById('position'); const lh = parseFloat(getComputedStyle(p).lineHeight) || 23;
      return { lines: Math.round(p.getBoundingClientRect().height / lh), keys: getComputedStyle(document.querySelector('.keys')).display,
      wide: document.documentElement.scrollWidth, text: p.textContent, coarse: matchMedia('(pointer: coarse)').matches }; })()`);
    check(phone.lines <= 2 && phone.keys === 'none' && phone.wide <= 390,
      `on a phone the position takes ${phone.lines} line(s) (“${phone.text}”), the keys are not listed (${phone.keys}; coarse pointer ${phone.coarse}), nothing is wider than the screen (${phone.wide} px)`);
    await send('Emulation.setEmitTouchEventsForMouse', { enabled: false });
    await send('Emulation.setTouchEmulationEnabled', { enabled: false });
    await send('Emulation.setDeviceMetricsOverride', { width: 900, height: 1300, deviceScaleFactor: 1, mobile: false });
    await sleep(300);

    const text = await evaluate(`mivoxmPage.load(new Uint8Array(${asArray(cp437Mod())}), 'cafe.mod').then((ok) => ({ ok,
      title: document.getElementById('title').textContent, tab: document.title,
      first: document.querySelector('#instruments li') && document.querySelector('#instruments li').textContent }))`);
    check(text.ok && text.title === 'Café Söng' && text.tab === 'Café Söng — MivoXM' && text.first === 'Über\u00DF',
      `a title and a name in the trackers' code page (${text.title}; ${text.first})`);

    // Round the loop, the time shown goes back to where the song goes back to, not to its start.
    await click('loop');
    const loop = await evaluate(`mivoxmPage.load(new Uint8Array(${asArray(loopMod())}), 'loop.mod')`);
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard && mivoxmPage.heard.time > 0.2", 10000);
    await evaluate('window.scrollTo(0, 0)');
    const bar2 = await evaluate("(() => { const r = document.getElementById('progress').getBoundingClientRect(); return { x: r.x, y: r.y + r.height / 2, w: r.width }; })()");
    await mouse('mousePressed', bar2.x + bar2.w * 0.93, bar2.y);
    await mouse('mouseReleased', bar2.x + bar2.w * 0.93, bar2.y);
    await until('mivoxmPage.heard.time > 14', 10000);
    const times = [];
    for (const end = Date.now() + 4000; Date.now() < end; await sleep(100)) times.push(await heardTime());
    s = await snapshot();
    const wrapped = times.findIndex((t, k) => k > 0 && t < times[k - 1]);
    check(loop && wrapped > 0 && times.slice(wrapped).every((t) => t >= 7.6 && t <= 15.36) && s.state === 'playing',
      `a loop back to the second pattern: the time goes from ${times[wrapped - 1] && times[wrapped - 1].toFixed(2)} s ` +
      `to ${times[wrapped] && times[wrapped].toFixed(2)} s (the second pattern starts at 7.68 s), and on (${s.time})`);

    // Two songs in one order list (the first jumps back to its start at row 8; the second
    // starts at order 1, plays two patterns and, past the list's end, the first's 8 rows
    // again before they jump back to a row it played: 136 rows, 16.32 s): a list to choose from; the keyboard chooses
    // the second, which plays from its start with its own duration.
    await click('loop'); // off
    const two = mod({ title: [...Buffer.from('two songs')], orders: [0, 1, 2], effects: [[0, 7, 0, 0x0B, 0]], notes: [[1, 0, 0], [2, 0, 1]] });
    await evaluate(`mivoxmPage.load(new Uint8Array(${asArray(two)}), 'two-songs.mod')`);
    await until("mivoxmPage.state === 'playing' && !document.getElementById('subsong-label').hidden", 5000);
    const choice = await evaluate("[...document.getElementById('subsong').options].map((o) => o.textContent)");
    const firstSong = await evaluate("document.getElementById('duration').textContent");
    await evaluate("document.getElementById('subsong').focus()");
    await key('ArrowDown');
    await until("mivoxmPage.subsong === 1 && mivoxmPage.heard && mivoxmPage.heard.order >= 1 && mivoxmPage.heard.time > 0.3", 5000);
    s = await snapshot();
    const secondSong = await evaluate("document.getElementById('duration').textContent");
    check(choice.length === 2 && /^1 of 2 \(order 0, 0:00\.9\)$/.test(choice[0]) && /^2 of 2 \(order 1, 0:16\.3\)$/.test(choice[1]) &&
      firstSong === '0:00.9' && secondSong === '0:16.3' && s.heard.order >= 1 && s.heard.time < 3 && /\/ 0:16\.3$/.test(s.time),
      `two songs in one order list: ${JSON.stringify(choice)}; ↓ on the list plays the second from its start (${s.time}, order ${s.heard.order})`);
    await evaluate('document.activeElement.blur()');
    await click('loop'); // on again, for the reload below

    // Settings survive a reload: volume, stereo, interpolation and loop (on, from above).
    await evaluate(`(() => { for (const [id, v] of [['volume', '40'], ['separation', '150']]) { const e = document.getElementById(id);
      e.value = v; e.dispatchEvent(new Event('input', { bubbles: true })); }
      const i = document.getElementById('interpolation'); i.value = '1'; i.dispatchEvent(new Event('change', { bubbles: true })); })()`);
    await start(url);
    const kept = await evaluate(`({ volume: document.getElementById('volume').value, text: document.getElementById('volume-text').textContent,
      separation: document.getElementById('separation').value, interpolation: document.getElementById('interpolation').value,
      loop: document.getElementById('loop').checked })`);
    await click('example');
    await until("mivoxmPage.state === 'playing' && mivoxmPage.player()", 10000);
    const applied = await evaluate('(() => { const p = mivoxmPage.player(); return { gain: p.gain, separation: p.separation, interpolation: p.interpolation, loop: p.loop }; })()');
    check(kept.volume === '40' && kept.text === '40 %' && kept.separation === '150' && kept.interpolation === '1' && kept.loop &&
      applied.gain === 0.4 && applied.separation === 150 && applied.interpolation === 1 && applied.loop,
      `after a reload the settings are as left: ${JSON.stringify(kept)}, and the player has them: ${JSON.stringify(applied)}`);
    await evaluate('localStorage.clear()');

    // Links: ?url= and # open a module; one that cannot be fetched says why. Opened with no
    // gesture, the browser holds the sound: the status says so, and a click starts it.
    await start(`${url}?url=monday.mod`);
    await until("mivoxmPage.state === 'playing'", 10000);
    await sleep(500);
    s = await snapshot();
    const heldNote = s.status;
    check(s.title === 'monday' && /has not let the sound start/.test(heldNote) && /^suspended/.test(s.clock),
      `?url=monday.mod opens it; the browser holds the sound, and the status says so (“${heldNote}”; the clock ${s.clock})`);
    // With no block asked for, the seek copies cannot be made: a seek is done at once, not
    // left waiting for them.
    const heldSeek = await evaluate(`Promise.race([mivoxmPage.player().seek(150).then(() => 'done'),
      new Promise((r) => setTimeout(() => r('still waiting'), 5000))])`);
    check(heldSeek === 'done', `a far seek while the browser holds the sound is done at once (${heldSeek})`);
    await mouse('mousePressed', 450, 20);
    await mouse('mouseReleased', 450, 20);
    await until("mivoxmPage.clock().startsWith('running') && /^Playing/.test(document.getElementById('status').textContent)", 5000);
    s = await snapshot();
    check(/^running/.test(s.clock) && /^Playing “monday\.mod”/.test(s.status), `a click on the page starts it (${s.status}; ${s.clock})`);
    await start(`${url}#monday.mod`);
    await until("mivoxmPage.loads === 1", 10000);
    s = await snapshot();
    check(s.title === 'monday' && s.list.join() === 'monday.mod', `#monday.mod opens it (${s.title})`);
    await start(`${url}?url=no-such-song.mod`);
    const failed = await until("document.getElementById('status').classList.contains('error') && document.getElementById('status').textContent", 10000);
    check(/no-such-song\.mod.*could not be fetched: the server answered 404/.test(failed || '') && (await evaluate('mivoxmPage.state')) === 'ready',
      `a link that fails says why (“${failed}”)`);

    // A page without an AudioWorklet (browsers give none to insecure addresses): a click on
    // the example says why there is no sound.
    const noWorklet = await send('Page.addScriptToEvaluateOnNewDocument', {
      source: "Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined });" });
    await start(url);
    await click('example');
    const why = await until("document.getElementById('status').classList.contains('error') && document.getElementById('status').textContent", 5000);
    check(/^Sound cannot start here: this browser gives the page no AudioWorklet/.test(why || '') && (await evaluate('mivoxmPage.state')) === 'ready',
      `without an AudioWorklet: “${why}”`);
    await send('Page.removeScriptToEvaluateOnNewDocument', { identifier: noWorklet.result.identifier });

    const pageErrors = await evaluate('mivoxmPage.errors');
    check(consoleErrors.filter((e) => !/404/.test(e)).length === 0 && pageErrors.length === 0, `no error on the console ${JSON.stringify(consoleErrors.concat(pageErrors))}`);
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  process.exit(failures ? 1 : 0);
}
main().catch((e) => {
  console.log(`FAIL ${e.stack || e.message}`);
  process.exit(1);
});
