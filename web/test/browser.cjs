// The page in headless Chromium, served on 127.0.0.1, driven as a listener drives it: it
// plays the example "monday" in real time (the audio clock advances, blocks are pulled at
// real-time pace, nothing goes missing), the pattern view highlights the row being heard
// (checked against a second engine, in node, asked where the song is at the time heard),
// the progress bar seeks where it is clicked and dragged to (the time shown and the song's
// position agree), pause stops the status and the position heard, Space plays and pauses,
// the arrows and Home seek, the song ends and plays again, the loop plays on past the end,
// volume and stereo separation reach the sound, the same file opens again, a file that is
// no module leaves the song playing with its message shown, a title in the trackers' code
// page shows right, no error reaches the console, and a screenshot holds the page's parts.
// Every wait polls with a generous limit: nothing here depends on the machine's speed.
//   node --experimental-websocket browser.cjs URL SCREENSHOT.png WEB_DIR
// (WEB_DIR: build/web, for the engine in node and the example's file)
const fs = require('fs');
const path = require('path');
const { launch, sleep } = require('./cdp.cjs');

const [url, shot, webDir] = process.argv.slice(2);
const RATE = 44100, STEP = 256;
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// The engine in node, for where the example is at a given time: a seek by time, then the
// position (the frames from there on are those of a play from the start).
async function referenceEngine() {
  const createMivoXM = require(path.resolve(webDir, 'mivoxm.js'));
  const m = await createMivoXM({ wasmBinary: fs.readFileSync(path.resolve(webDir, 'mivoxm.wasm')) });
  const bytes = fs.readFileSync(path.resolve(webDir, 'monday.mod'));
  const player = m._mivoxm_create(RATE, 2);
  const data = m._malloc(bytes.length);
  m.HEAPU8.set(bytes, data);
  if (m._mivoxm_load_memory(player, data, bytes.length) !== 0) throw new Error('monday.mod does not load in node');
  const at = m._malloc(8);
  // The first seek renders the song up to where it goes (keeping copies on the way): once,
  // here, rather than while the page plays, which it would starve of the processor.
  m._mivoxm_seek_seconds(player, m._mivoxm_get_duration(player));
  return {
    duration: m._mivoxm_get_duration(player),
    positionAt(seconds) {
      if (m._mivoxm_seek_seconds(player, Math.max(0, seconds)) !== 0) return null;
      m._mivoxm_get_position(player, at, at + 4);
      return { order: m.HEAP32[at >> 2], row: m.HEAP32[(at >> 2) + 1] };
    },
  };
}

// A 4-channel MOD (speed 6, tempo 125: a row lasts 0.12 s) with the given title and first
// sample's name (bytes), order list and effects: [pattern, row, channel, effect, parameter].
function mod({ title = [], sampleName = [], orders = [0], effects = [] }) {
  const patterns = Math.max(...orders) + 1;
  const bytes = Buffer.alloc(1084 + patterns * 1024 + 64);
  Buffer.from(title).copy(bytes, 0);
  Buffer.from(sampleName).copy(bytes, 20);
  bytes.writeUInt16BE(32, 20 + 22); // 64 bytes of sample data
  bytes[20 + 25] = 64;
  bytes.writeUInt16BE(1, 20 + 28);
  bytes[950] = orders.length;
  bytes[951] = 127;
  orders.forEach((o, k) => { bytes[952 + k] = o; });
  bytes.write('M.K.', 1080, 'latin1');
  for (const [pattern, row, channel, effect, parameter] of effects) {
    const at = 1084 + pattern * 1024 + row * 16 + channel * 4;
    bytes[at + 2] = effect;
    bytes[at + 3] = parameter;
  }
  return [...bytes];
}
// The title and the first sample's name in the trackers' code page (437): "Café Söng", "Überß".
const cp437Mod = () => mod({ title: [0x43, 0x61, 0x66, 0x82, 0x20, 0x53, 0x94, 0x6E, 0x67], sampleName: [0x9A, 0x62, 0x65, 0x72, 0xE1] });
// Two patterns; the second ends with a jump back to it (B01): the song lasts 128 rows, 15.36 s,
// and a loop plays on from its second pattern, 7.68 s in.
const loopMod = () => mod({ title: [...Buffer.from('loop')], orders: [0, 1], effects: [[1, 63, 0, 0x0B, 0x01]] });

async function main() {
  const reference = await referenceEngine();
  const browser = await launch({ width: 900, height: 1300 });
  const { send, evaluate, until } = browser;
  const consoleErrors = browser.errors;
  const snapshot = () => evaluate(`({ state: mivoxmPage.state, heard: mivoxmPage.heard && { order: mivoxmPage.heard.order,
      row: mivoxmPage.heard.row, time: mivoxmPage.heard.time, frame: mivoxmPage.heard.frame,
      levels: mivoxmPage.heard.levels }, view: mivoxmPage.view, played: mivoxmPage.played,
      rendered: mivoxmPage.rendered, engine: mivoxmPage.enginePosition(), missing: mivoxmPage.missing,
      time: document.getElementById('time').textContent, status: document.getElementById('status').textContent,
      title: document.getElementById('title').textContent, tab: document.title, loads: mivoxmPage.loads,
      clock: mivoxmPage.clock() })`);
  const heardTime = async () => (await snapshot()).heard.time;
  const shownSeconds = (text) => {
    const [, min, sec] = /^(\d+):(\d\d\.\d)/.exec(text) || [];
    return min === undefined ? NaN : Number(min) * 60 + Number(sec);
  };
  const key = async (k, code, keyCode) => {
    const base = { key: k, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
    await send('Input.dispatchKeyEvent', { type: 'keyDown', ...base, text: k === ' ' ? ' ' : undefined });
    await send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
  };
  const mouse = (type, x, y) => send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1 });
  const duration = reference.duration;
  // The row highlighted matches where the song is at the time heard (the stamp it shows is
  // at most one stretch of STEP frames older than that time).
  const viewMatches = (s) => {
    const a = reference.positionAt(s.heard.time), b = reference.positionAt(s.heard.time - STEP / RATE);
    const same = (p) => p && s.view && p.order === s.view.order && p.row === s.view.row;
    return { ok: same(a) || same(b), expected: a };
  };

  try {
    await send('Emulation.setDeviceMetricsOverride', { width: 900, height: 1300, deviceScaleFactor: 1, mobile: false });
    await send('Page.navigate', { url });
    check((await until("window.mivoxmPage && mivoxmPage.state === 'ready'", 20000)) === true, 'the page starts');

    // A file that is no module with no song loaded: the reason, and nothing to play.
    const early = await evaluate(`mivoxmPage.load(new Uint8Array(100).fill(7), 'notes.txt').then((ok) => ({ ok,
      state: mivoxmPage.state, status: document.getElementById('status').textContent,
      play: document.getElementById('play').disabled, title: document.getElementById('title').textContent }))`);
    check(!early.ok && early.state === 'ready' && early.play && early.title === '–' &&
      /^“notes\.txt” cannot be played: not a MOD, XM, S3M or IT module/.test(early.status), `refused with no song loaded: ${early.status}`);

    await evaluate("document.getElementById('example').click()");
    await until("mivoxmPage.state === 'playing' && mivoxmPage.reports > 0 && !!mivoxmPage.heard && mivoxmPage.heard.time > 0.2", 20000);
    const first = await evaluate(`({ time: performance.now(), played: mivoxmPage.played, reports: mivoxmPage.reports,
      path: mivoxmPage.audioPath, s: mivoxmPage.heard && mivoxmPage.heard.time })`);
    const levelsSeen = new Set();
    const matches = [];
    for (let k = 0; k < 12; k++) {
      await sleep(250);
      const s = await snapshot();
      levelsSeen.add(JSON.stringify(s.heard.levels));
      matches.push({ ...viewMatches(s), s });
    }
    const second = await evaluate(`({ time: performance.now(), played: mivoxmPage.played, reports: mivoxmPage.reports })`);
    const s2 = await snapshot();
    const seconds = (second.time - first.time) / 1000;
    const pace = (second.played - first.played) / RATE / seconds;
    console.log(`audio path: ${first.path}; ${seconds.toFixed(2)} s of real time, ${((second.played - first.played) / RATE).toFixed(2)} s heard`);
    check(s2.state === 'playing' && /^Playing “Monday/.test(s2.status), `the example plays (${s2.status})`);
    check(second.reports > first.reports && second.played > first.played, 'the audio side pulls blocks');
    check(pace > 0.8 && pace < 1.2, `blocks are pulled at real-time pace (${pace.toFixed(2)} x)`);
    check(s2.missing === 0, `no frame of the song went missing (${s2.missing} frames of silence)`);
    check(s2.heard.time > first.s + 2, `the time heard advances (${first.s.toFixed(2)} s, then ${s2.heard.time.toFixed(2)} s)`);
    check(s2.title === 'monday' && /^monday — MivoXM$/.test(s2.tab), `the title is shown, and in the tab (${s2.title}; ${s2.tab})`);
    const bad = matches.filter((x) => !x.ok);
    check(bad.length === 0, `the pattern view highlights the row heard, ${matches.length} times over 3 s` +
      (bad.length ? `: ${bad.map((x) => `at ${x.s.heard.time.toFixed(3)} s shown ${JSON.stringify(x.s.view)}, heard ${JSON.stringify(x.expected)}`).join('; ')}` : ''));
    check(matches.every((x) => x.s.engine.seconds - x.s.heard.time > 0.1), 'the row shown is the one heard, not the one rendered last ' +
      `(the engine is ${(s2.engine.seconds - s2.heard.time).toFixed(2)} s ahead of the ear)`);
    check(matches.every((x) => Math.abs(shownSeconds(x.s.time) - x.s.heard.time) < 0.15), `the time shown is the time heard (${s2.time})`);
    check(levelsSeen.size >= 6 && [...levelsSeen].some((l) => JSON.parse(l).some((v) => v > 1000)),
      `the channels' levels move with the sound (${levelsSeen.size} different sets in 12 looks)`);

    // The progress bar: a click at the middle, then a drag from a fifth to 70 %.
    const bar = await evaluate("(() => { const r = document.getElementById('progress').getBoundingClientRect(); return { x: r.x, y: r.y + r.height / 2, w: r.width }; })()");
    await mouse('mousePressed', bar.x + bar.w * 0.5, bar.y);
    await mouse('mouseReleased', bar.x + bar.w * 0.5, bar.y);
    await until(`mivoxmPage.heard && Math.abs(mivoxmPage.heard.time - ${duration * 0.5}) < 3 && mivoxmPage.reports > 0`, 10000);
    await sleep(500);
    let s = await snapshot();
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
    await evaluate("document.getElementById('pause').click()");
    await until("mivoxmPage.state === 'paused'", 5000);
    // Once the audio clock has stopped (the browser takes a moment), nothing more is played.
    for (let k = 0, last = -1; k < 30; k++, await sleep(200)) {
      const played = await evaluate('mivoxmPage.played');
      if (played === last) break;
      last = played;
    }
    const p1 = await snapshot();
    await sleep(1500);
    const p2 = await snapshot();
    check(p2.state === 'paused' && /^Paused: “Monday/.test(p2.status), `paused: the status says so (${p2.status})`);
    check(p2.played === p1.played && p2.heard.time === p1.heard.time && p2.time === p1.time && p2.view.row === p1.view.row &&
      p2.heard.frame <= p2.played && p2.played - p2.heard.frame < 4096, `paused: the audio and the position heard stand (${p1.time}, then ${p2.time}; frame heard ${p2.heard.frame}, played ${p2.played})`);
    // A seek while paused moves the position shown and stays paused.
    await key('ArrowRight', 'ArrowRight', 39);
    await until(`mivoxmPage.heard.time > ${p2.heard.time + 4}`, 5000);
    const p2b = await snapshot();
    check(p2b.state === 'paused' && Math.abs(p2b.heard.time - p2.heard.time - 5) < 0.05 && Math.abs(shownSeconds(p2b.time) - p2b.heard.time) < 0.15,
      `→ while paused: ${p2.time}, then ${p2b.time}, still paused`);
    await key('ArrowLeft', 'ArrowLeft', 37);
    await until(`mivoxmPage.heard.time < ${p2.heard.time + 1}`, 5000);
    await key(' ', 'Space', 32);
    await until("mivoxmPage.state === 'playing'", 5000);
    await sleep(1500);
    const p3 = await snapshot();
    check(p3.state === 'playing' && /^Playing/.test(p3.status) && p3.heard.time > p2.heard.time + 0.5 &&
      p3.heard.time < p2.heard.time + 5, `Space plays on from there (${p2.time}, then ${p3.time})`);
    // With the focus on the Play button, Space pauses and the button is not pressed as well.
    await evaluate("document.getElementById('play').focus()");
    await key(' ', 'Space', 32);
    await until("mivoxmPage.state === 'paused'", 5000);
    await sleep(500);
    check((await snapshot()).state === 'paused', 'Space pauses, also with the focus on the Play button');
    await key(' ', 'Space', 32);
    await until("mivoxmPage.state === 'playing'", 5000);
    await evaluate('document.activeElement.blur()');

    // The arrows: 5 s on, 5 s back; Home: the start.
    let before = await heardTime();
    await key('ArrowRight', 'ArrowRight', 39);
    await until(`mivoxmPage.heard.time > ${before + 4}`, 5000);
    let after = await heardTime();
    check(after > before + 4 && after < before + 7, `→ seeks 5 s on (${before.toFixed(2)} s, then ${after.toFixed(2)} s)`);
    before = after;
    await key('ArrowLeft', 'ArrowLeft', 37);
    await until(`mivoxmPage.heard.time < ${before - 3}`, 5000);
    after = await heardTime();
    check(after < before - 3 && after > before - 6, `← seeks 5 s back (${before.toFixed(2)} s, then ${after.toFixed(2)} s)`);
    await key('Home', 'Home', 36);
    await until('mivoxmPage.heard.time < 1.5', 5000);
    s = await snapshot();
    check(s.heard.time < 1.5 && s.state === 'playing', `Home goes to the start (${s.time})`);

    // Volume and stereo separation reach the sound: the blocks handed to the audio side.
    await evaluate(`(() => {
      const post = MivoXMAudioOut.prototype.postS16;
      window.blocksSeen = [];
      MivoXMAudioOut.prototype.postS16 = function (samples) { window.blocksSeen.push(Array.from(samples)); return post.call(this, samples); };
    })()`);
    const setSlider = (id, value) => evaluate(`(() => { const e = document.getElementById('${id}'); e.value = '${value}';
      e.dispatchEvent(new Event('input', { bubbles: true })); window.blocksSeen = []; })()`);
    // The blocks rendered after a change (from the next tick on: the first few blocks skipped).
    const blocks = async () => {
      await until('window.blocksSeen.length >= 25', 10000);
      return evaluate('window.blocksSeen.slice(5)');
    };
    await setSlider('separation', 0);
    const mono = await blocks();
    await setSlider('separation', 100);
    const stereo = await blocks();
    const sides = (bs) => bs.reduce((n, b) => n + b.filter((x, i) => i % 2 === 0 && x !== b[i + 1]).length, 0);
    check(sides(mono) === 0 && sides(stereo) > 1000, `stereo 0 %: left and right alike (${sides(mono)} frames differ); 100 %: ${sides(stereo)} frames differ`);
    await setSlider('volume', 0);
    const silent = await blocks();
    await setSlider('volume', 100);
    const loud = await blocks();
    const peak = (bs) => bs.reduce((p, b) => b.reduce((q, x) => Math.max(q, Math.abs(x)), p), 0);
    check(peak(silent) === 0 && peak(loud) > 1000, `volume 0 % is silent (peak ${peak(silent)}), 100 % is not (peak ${peak(loud)})`);

    // The song's end, and a play after it; the loop plays on past the end.
    await mouse('mousePressed', bar.x + bar.w - 1, bar.y);
    await mouse('mouseReleased', bar.x + bar.w - 1, bar.y);
    const ended = await until("mivoxmPage.state === 'ended'", 15000);
    s = await snapshot();
    check(ended === true && /has ended/.test(s.status) && s.time === '2:56.6 / 2:56.6', `the song ends: ${s.status} (${s.time})`);
    await evaluate("document.getElementById('play').click()");
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard.time > 0.5", 10000);
    s = await snapshot();
    check(s.state === 'playing' && s.heard.time > 0.5 && s.heard.time < 5, `Play after the end plays from the start (${s.time}; ${s.state}, ${s.status}, the audio clock ${s.clock})`);
    await evaluate("document.getElementById('loop').click()");
    await mouse('mousePressed', bar.x + bar.w - 2, bar.y);
    await mouse('mouseReleased', bar.x + bar.w - 2, bar.y);
    await until(`mivoxmPage.heard.time > ${duration - 3}`, 10000);
    const looped = await until(`mivoxmPage.heard.time < ${duration - 3} && mivoxmPage.heard.time > 0.5`, 15000);
    s = await snapshot();
    check(looped === true && s.state === 'playing' && shownSeconds(s.time) <= duration, `with the loop on it plays on past the end (${s.time}, ${s.status})`);
    await evaluate("document.getElementById('loop').click()");

    // The same file opened twice loads twice; a file that is no module leaves the song playing.
    const doc = await send('DOM.getDocument');
    const input = await send('DOM.querySelector', { nodeId: doc.result.root.nodeId, selector: '#file' });
    const file = path.resolve(webDir, 'monday.mod');
    for (const k of [1, 2]) {
      await key('ArrowRight', 'ArrowRight', 39);
      await key('ArrowRight', 'ArrowRight', 39);
      await until('mivoxmPage.heard.time > 8', 5000);
      const loads = (await snapshot()).loads;
      await send('DOM.setFileInputFiles', { nodeId: input.result.nodeId, files: [file] });
      await until(`mivoxmPage.loads === ${loads + 1} && mivoxmPage.state === 'playing' && mivoxmPage.heard && mivoxmPage.heard.time < 3`, 10000);
      s = await snapshot();
      check(s.loads === loads + 1 && s.heard.time < 3 && s.state === 'playing' && (await evaluate("document.getElementById('file').value")) === '',
        `opening monday.mod from the file chooser, time ${k}: it loads again and plays from the start (${s.time})`);
    }
    const refused = await evaluate(`mivoxmPage.load(new Uint8Array(3000).fill(65), 'not-a-song.xm')
      .then((ok) => ({ ok, status: document.getElementById('status').textContent, state: mivoxmPage.state }))`);
    const r1 = await snapshot();
    await sleep(1000);
    const r2 = await snapshot();
    check(!refused.ok && refused.state === 'playing', 'a file that is no module is refused, the song playing plays on');
    check(/not-a-song\.xm.*cannot be played: not a MOD, XM, S3M or IT module.*Still playing “monday\.mod”/.test(refused.status) &&
      (await evaluate("document.getElementById('status').classList.contains('error')")), `with its message (${refused.status})`);
    check(r2.heard.time > r1.heard.time + 0.5 && r2.title === 'monday' && !(await evaluate("document.getElementById('pause').disabled")),
      `the song's facts and controls stay, and it plays on (${r1.time}, then ${r2.time})`);

    // Stop, then the screenshot of the page playing; then a title in code page 437.
    await evaluate("document.getElementById('stop').click()");
    await sleep(300);
    s = await snapshot();
    check(s.state === 'stopped' && /^Stopped/.test(s.status) && s.time === '0:00.0 / 2:56.6', `Stop: ${s.status} (${s.time})`);
    await evaluate("document.getElementById('play').click()");
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard.time > 6", 15000);
    await evaluate('document.activeElement && document.activeElement.blur()');
    const shotData = await send('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(shotData.result.data, 'base64');
    fs.writeFileSync(shot, png);
    const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
    check(png.toString('latin1', 1, 4) === 'PNG' && width === 900 && height === 1300, `a screenshot of ${width} x ${height}`);
    const parts = await evaluate(`['open', 'example', 'status', 'title', 'format', 'channels', 'duration', 'position',
      'time', 'progress', 'play', 'pause', 'stop', 'seek', 'loop', 'volume', 'separation', 'interpolation', 'levels',
      'pattern', 'message', 'instruments'].filter((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return !(r.width > 0 && r.height > 0 && r.bottom <= ${height} && r.right <= ${width});
      })`);
    check(parts.length === 0, `the screenshot holds the page's parts ${parts.length ? '(missing: ' + parts.join(', ') + ')' : ''}`);

    // A narrower window: the pattern view takes the room there is.
    const fits = "(() => { const c = document.getElementById('pattern').getBoundingClientRect().width; return c <= document.getElementById('view').clientWidth && c; })()";
    const wide = await evaluate(fits);
    await send('Emulation.setDeviceMetricsOverride', { width: 560, height: 1300, deviceScaleFactor: 1, mobile: false });
    const narrow = await until(fits, 5000);
    check(wide > 560 && narrow > 300 && narrow < 530, `the pattern view fits the window: ${wide} px wide at 900, ${narrow} px at 560`);
    await send('Emulation.setDeviceMetricsOverride', { width: 900, height: 1300, deviceScaleFactor: 1, mobile: false });

    const text = await evaluate(`mivoxmPage.load(new Uint8Array(${JSON.stringify(cp437Mod())}), 'cafe.mod').then((ok) => ({ ok,
      title: document.getElementById('title').textContent, tab: document.title,
      first: document.querySelector('#instruments li') && document.querySelector('#instruments li').textContent }))`);
    check(text.ok && text.title === 'Café Söng' && text.tab === 'Café Söng — MivoXM' && text.first === 'Über\u00DF',
      `a title and a name in the trackers' code page (${text.title}; ${text.first})`);

    // Round the loop, the time shown goes back to where the song goes back to, not to its start.
    await evaluate("document.getElementById('loop').click()");
    const loop = await evaluate(`mivoxmPage.load(new Uint8Array(${JSON.stringify(loopMod())}), 'loop.mod')`);
    await until("mivoxmPage.state === 'playing' && mivoxmPage.heard && mivoxmPage.heard.time > 0.2", 10000);
    await mouse('mousePressed', bar.x + bar.w * 0.93, bar.y);
    await mouse('mouseReleased', bar.x + bar.w * 0.93, bar.y);
    await until('mivoxmPage.heard.time > 14', 10000);
    const times = [];
    for (const end = Date.now() + 4000; Date.now() < end; await sleep(100)) times.push(await heardTime());
    s = await snapshot();
    const wrapped = times.findIndex((t, k) => k > 0 && t < times[k - 1]);
    check(loop && wrapped > 0 && times.slice(wrapped).every((t) => t >= 7.6 && t <= 15.36) && s.state === 'playing',
      `a loop back to the second pattern: the time goes from ${times[wrapped - 1] && times[wrapped - 1].toFixed(2)} s ` +
      `to ${times[wrapped] && times[wrapped].toFixed(2)} s (the second pattern starts at 7.68 s), and on (${s.time})`);
    await evaluate("document.getElementById('loop').click()");

    const pageErrors = await evaluate('mivoxmPage.errors');
    check(consoleErrors.length === 0 && pageErrors.length === 0, `no error on the console ${JSON.stringify(consoleErrors.concat(pageErrors))}`);
  } finally {
    await browser.close();
  }
  process.exit(failures ? 1 : 0);
}
main().catch((e) => {
  console.log(`FAIL ${e.stack || e.message}`);
  process.exit(1);
});
