// The show's page in headless Chromium (software WebGL 2), served on 127.0.0.1:
// - still mode (?seed=5&t=T at 2, 16 and 40 s): the page shows that one frame, the one the
//   native `zorvik --capture F.ppm --seconds T --seed 5` draws: the same layout and a mean
//   absolute difference of at most 3 % of full scale in each colour channel;
// - live, after the start click: frames are drawn, the music is pulled at real-time pace
//   without gaps, the light bars move with it, a held mouse button takes the wheel, resizing
//   the window keeps the picture 4:3, a hidden page holds the music with the picture and both
//   go on together when it is shown again, Escape stops the show and "start again" builds a
//   new city; no error on the console;
// - a moment past the show's bound, or no number, is refused at once with a clear message;
// - on a touch screen the cover names no keys and the buttons are clear and large.
//   node --experimental-websocket show.cjs URL NATIVE_FRAMES_DIR OUT_DIR
const fs = require('fs');
const path = require('path');
const { launch, sleep } = require('./cdp.cjs');
const { rgb, compare } = require('./compare.cjs');

const [url, nativeDir, outDir] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

async function still(b, t) {
  await b.send('Page.navigate', { url: `${url}?seed=5&t=${t}` });
  const t0 = Date.now();
  const state = await b.until("window.zorvikPage && ['still', 'failed'].includes(zorvikPage.state) && zorvikPage.state", 20000);
  const drawn = (Date.now() - t0) / 1000;
  check(state === 'still', `still mode at ${t} s: drawn (${state}) in ${drawn.toFixed(2)} s of which the show ${(await b.evaluate('zorvikPage.stillMs') / 1000).toFixed(2)} s`);
  const layout = await b.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
    const shown = [...document.querySelectorAll('.screen, #controls')].filter((e) => e.offsetParent !== null).length;
    return { x: r.x, y: r.y, w: r.width, h: r.height, shown }; })()`);
  check(layout.x === 0 && layout.y === 0 && layout.w === 1024 && layout.h === 768 && layout.shown === 0,
    `the frame alone fills the 1024 x 768 window ${JSON.stringify(layout)}`);
  const shot = await b.send('Page.captureScreenshot', { format: 'png' });
  const file = path.join(outDir, `still-${t}.png`);
  fs.writeFileSync(file, Buffer.from(shot.result.data, 'base64'));
  const r = compare(rgb(file), rgb(path.join(nativeDir, `native-${t}.ppm`)));
  const worst = r ? Math.max(...r.mean) : 1;
  check(r && worst <= 0.03 && r.cells <= 0.03, `at ${t} s it is the native capture's frame: mean absolute difference ` +
    `${r ? r.mean.map((v) => (v * 100).toFixed(2) + ' %').join(' / ') : '(sizes differ)'}, cells apart ${r ? (r.cells * 100).toFixed(1) : '-'} %`);
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const b = await launch();
  try {
    await b.send('Emulation.setDeviceMetricsOverride', { width: 1024, height: 768, deviceScaleFactor: 1, mobile: false });
    for (const t of [2, 16, 40]) await still(b, t);

    // A moment too far, or no number: refused at once, saying what is wanted.
    for (const t of ['100000', 'soon', '-3']) {
      await b.send('Page.navigate', { url: `${url}?seed=5&t=${t}` });
      const t0 = Date.now();
      const state = await b.until("window.zorvikPage && ['still', 'failed'].includes(zorvikPage.state) && zorvikPage.state", 20000);
      const why = await b.evaluate("document.getElementById('failed').hidden ? '' : document.getElementById('why').textContent");
      check(state === 'failed' && new RegExp(`“t=${t}” is not a moment of the show: give a number of seconds from 0 to 180`).test(why),
        `?t=${t} is refused in ${((Date.now() - t0) / 1000).toFixed(2)} s: “${why}”`);
    }

    // Live.
    const navigated = Date.now();
    await b.send('Page.navigate', { url: `${url}?seed=5` });
    check(await b.until("window.zorvikPage && zorvikPage.state === 'cover'") , 'the cover asks for a click');
    const click = async (x, y, type = 'both') => {
      for (const t of type === 'both' ? ['mousePressed', 'mouseReleased'] : [type])
        await b.send('Input.dispatchMouseEvent', { type: t, x, y, button: 'left', clickCount: 1 });
    };
    const centre = async (id) => b.evaluate(`(() => { const r = document.getElementById('${id}').getBoundingClientRect();
      return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    await click(...await centre('start'));
    check(await b.until("zorvikPage.state === 'running' && zorvikPage.probe().frames > 0"), 'after the click the show runs and draws');
    console.log(`first frame ${((Date.now() - navigated) / 1000).toFixed(2)} s after the page was opened (including the click)`);
    await sleep(1000);
    const at = async () => b.evaluate('({ now: performance.now(), ...zorvikPage.probe(), audio: { played: zorvikPage.played, missing: zorvikPage.missing, reports: zorvikPage.reports, path: zorvikPage.audioPath } })');
    const first = await at();
    await sleep(3000);
    const second = await at();
    const seconds = (second.now - first.now) / 1000;
    const fps = (second.frames - first.frames) / seconds;
    const pace = (second.audio.played - first.audio.played) / 44100 / seconds;
    console.log(`audio path: ${first.audio.path}; ${fps.toFixed(1)} frames a second; show clock ${first.time} -> ${second.time} s`);
    check(second.frames > first.frames, `requestAnimationFrame draws frames (${first.frames} -> ${second.frames})`);
    check(pace > 0.8 && pace < 1.2, `the music is pulled at real-time pace (${pace.toFixed(2)} x)`);
    check(second.audio.missing === 0, `without gaps (${second.audio.missing} frames of silence)`);
    // The clock catches up with real time at each frame, so either reading may lag it by up to one
    // frame's interval: a slow machine's frame interval is allowed on top of the wall time.
    const slack = 1 / Math.max(fps, 1) + 0.05;
    check(second.time > first.time && second.time - first.time <= seconds + slack, `the show clock advances, not faster than real time (${(second.time - first.time).toFixed(2)} s in ${seconds.toFixed(2)} s, ${slack.toFixed(2)} s for a frame's lag)`);
    // The bars in 8 frames, one sample a frame: a bar whose channel plays a note (in the music
    // being heard, as the frame's last step read it) stands at the note's volume / 40, less
    // that step's fall of 0.04; and what is heard moves on.
    const samples = [];
    for (let last = second.frames, end = Date.now() + 60000; samples.length < 8 && Date.now() < end; await sleep(20)) {
      const p = await b.evaluate('zorvikPage.probe()');
      if (p.frames === last) continue;
      last = p.frames;
      samples.push(p);
    }
    const off = [];
    for (const p of samples)
      p.heard.forEach((c, k) => {
        if (c && c[1] !== 0 && Math.abs(p.bars[k] - (c[2] > 0 ? c[2] / 40 - 0.04 : 0)) > 1e-3) off.push(`bar ${k + 1} ${p.bars[k]} for volume ${c[2]}`);
      });
    const notes = samples.reduce((n, p) => n + p.heard.filter((c) => c && c[1] !== 0).length, 0);
    const heardStates = new Set(samples.map((p) => JSON.stringify(p.heard))).size;
    const barStates = new Set(samples.map((p) => p.bars.join())).size;
    check(samples.length === 8 && notes > 0 && off.length === 0 && heardStates >= 2 && barStates >= 2,
      `the light bars follow the music heard (${notes} notes seen in ${samples.length} frames, ${heardStates} states heard, ` +
      `${barStates} of the bars${off.length ? '; off: ' + off.join(', ') : ''})`);
    const shot = await b.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(path.join(outDir, 'live.png'), Buffer.from(shot.result.data, 'base64'));

    // A held mouse button takes the wheel: the automatic steering stops and the car keeps
    // turning as it was steered; letting go gives it back.
    const [cx, cy] = await centre('canvas');
    await click(cx, cy, 'mousePressed');
    await sleep(200);
    const held1 = await b.evaluate('zorvikPage.probe()');
    await sleep(500);
    const held2 = await b.evaluate('zorvikPage.probe()');
    await click(cx, cy, 'mouseReleased');
    await sleep(200);
    const free = await b.evaluate('zorvikPage.probe()');
    // The heading as an angle: compared modulo a full turn.
    const apart = (a, b) => Math.abs(((a - b) % 360 + 540) % 360 - 180);
    const expected = held1.heading + held1.steer * 400 * (held2.time - held1.time);
    check(!held1.autoSteer && !held2.autoSteer && held2.time > held1.time && apart(held1.heading, held2.heading) > 0.5 &&
      (held1.steer !== held2.steer || apart(held2.heading, expected) < 1),
      `a held mouse button takes the wheel (steer ${held1.steer}, heading ${held1.heading.toFixed(1)} -> ${held2.heading.toFixed(1)})`);
    check(free.autoSteer, 'letting go gives the wheel back');
    await b.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: cx, y: cy }] });
    await sleep(200);
    const touched = await b.evaluate('zorvikPage.probe()');
    await b.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await sleep(200);
    check(!touched.autoSteer && (await b.evaluate('zorvikPage.probe()')).autoSteer, 'a finger on the picture takes the wheel too');

    // Resizing keeps 4:3.
    for (const [w, h] of [[800, 900], [1400, 600], [1024, 768]]) {
      await b.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 1, mobile: false });
      await sleep(200);
      const r = await b.evaluate(`(() => { const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height, iw: innerWidth, ih: innerHeight }; })()`);
      check(Math.abs(r.w / r.h - 4 / 3) < 0.01 && r.w <= r.iw + 0.5 && r.h <= r.ih + 0.5 && (Math.abs(r.w - r.iw) < 1 || Math.abs(r.h - r.ih) < 1),
        `a ${w} x ${h} window shows the picture at ${r.w.toFixed(0)} x ${r.h.toFixed(0)} (4:3, as large as fits)`);
    }

    // F asks for full screen (the page's stage); leaving it keeps the picture 4:3.
    await b.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'f', code: 'KeyF', windowsVirtualKeyCode: 70 });
    await b.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'f', code: 'KeyF', windowsVirtualKeyCode: 70 });
    check(await b.until("document.fullscreenElement && document.fullscreenElement.id === 'stage'", 3000), 'F shows the stage full screen');
    await b.evaluate('document.exitFullscreen().catch(() => {})');
    await b.until('!document.fullscreenElement', 3000);

    // Hidden (another tab in front) for 4 s: the music stands with the picture; shown again,
    // both go on together. The music heard minus the show's clock stays as it was.
    const apartNow = async () => {
      const p = await b.evaluate('zorvikPage.probe()');
      return { apart: p.played / 44100 - p.time, time: p.time, played: p.played / 44100 };
    };
    await sleep(500);
    const before = await apartNow();
    const other = await b.send('Target.createTarget', { url: 'about:blank' });
    const hidden = await b.until("document.hidden && zorvikPage.state === 'hidden'", 5000);
    await sleep(4000);
    const during = await b.evaluate("({ clock: zorvikPage.audioClock(), probe: zorvikPage.probe() })");
    await b.send('Target.activateTarget', { targetId: b.targetId });
    await b.send('Target.closeTarget', { targetId: other.result.targetId });
    const shown = await b.until("!document.hidden && zorvikPage.state === 'running'", 5000);
    await sleep(2500);
    const after = await apartNow();
    check(hidden === true && during.clock === 'suspended' && shown === true && Math.abs(after.apart - before.apart) < 0.5 && after.time > before.time + 1,
      `hidden 4 s: the audio clock ${during.clock}; shown again the music and the picture go on together (music - show clock: ` +
      `${before.apart.toFixed(2)} s before, ${after.apart.toFixed(2)} s after; show clock ${before.time.toFixed(2)} -> ${after.time.toFixed(2)} s)`);

    // Escape stops the show; "start again" builds a new city.
    await b.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    await b.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 });
    check(await b.until("zorvikPage.state === 'stopped' && !document.getElementById('stopped').hidden", 3000), 'Escape stops the show: the stopped screen');
    const stoppedFrames = (await b.evaluate('zorvikPage.probe()')).frames;
    await sleep(300);
    check((await b.evaluate('zorvikPage.probe()')).frames === stoppedFrames, 'no frames are drawn while stopped');
    await click(...await centre('again'));
    check(await b.until("zorvikPage.state === 'running' && zorvikPage.probe().time > 0.5", 5000), 'start again: the show runs anew');

    // A touch screen: the cover names no keys; the buttons are opaque and a finger wide.
    await b.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 600, deviceScaleFactor: 2, mobile: true });
    await b.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await b.send('Page.navigate', { url: `${url}?seed=5` });
    await b.until("window.zorvikPage && zorvikPage.state === 'cover'", 20000);
    const cover = await b.evaluate(`({ text: document.getElementById('cover').innerText, start: document.getElementById('start').textContent })`);
    await b.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: (await centre('start'))[0], y: (await centre('start'))[1] }] });
    await b.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await b.until("zorvikPage.state === 'running'", 10000);
    const buttons = await b.evaluate(`[...document.querySelectorAll('#controls button')].map((e) => { const r = e.getBoundingClientRect();
      return { w: r.width, h: r.height, opacity: getComputedStyle(document.getElementById('controls')).opacity }; })`);
    check(!/click|Escape|\bF\b/i.test(cover.text) && buttons.length === 2 && buttons.every((x) => x.opacity === '1' && x.h >= 44 && x.w >= 44),
      `on a touch screen the cover says “${cover.text.replace(/\s+/g, ' ').trim()}”; a tap starts the show; its buttons ${JSON.stringify(buttons)}`);
    await b.send('Emulation.setTouchEmulationEnabled', { enabled: false });

    const pageErrors = await b.evaluate('zorvikPage.errors');
    check(b.errors.length === 0 && pageErrors.length === 0, `no error on the console ${JSON.stringify(b.errors.concat(pageErrors))}`);
  } finally {
    await b.close();
  }
  process.exit(failures ? 1 : 0);
}
main().catch((e) => {
  console.log(`FAIL ${e.stack}`);
  process.exit(1);
});
