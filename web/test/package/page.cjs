// The package alone in headless Chromium: a small page in the scratch project that installed
// the packed tarball (page.html, importing node_modules/mivoxm) is served on 127.0.0.1; a real
// click creates the AudioContext and the player, which loads and plays a module. The player's
// position runs at real-time pace, its levels move, a seek by time goes there, pause holds
// it, gain 0 silences the sound leaving its node, and the song's end is announced.
//   node --experimental-websocket page.cjs URL
const { launch, sleep } = require('../cdp.cjs');

const [url] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

async function main() {
  const b = await launch({ width: 600, height: 400 });
  try {
    await b.send('Page.navigate', { url });
    await b.until("window.trial && trial.state === 'ready'", 20000);
    const [x, y] = await b.evaluate("(() => { const r = document.getElementById('go').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    const t0 = Date.now();
    await b.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await b.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
    const playing = await b.until("trial.state === 'playing' && trial.player.position && trial.player.position.seconds > 0.1", 20000);
    const firstSound = (Date.now() - t0) / 1000;
    const info = await b.evaluate('trial.info');
    check(playing === true && info.format === 'MOD' && info.channels === 4 && info.duration > 100,
      `a click, and the package's player plays the module (${info.title}, ${info.format}, ${info.duration.toFixed(1)} s; heard ${firstSound.toFixed(2)} s after the click)`);
    const a = await b.evaluate('({ t: performance.now(), s: trial.player.position.seconds })');
    const levels = new Set();
    for (let k = 0; k < 8; k++) {
      await sleep(250);
      levels.add(JSON.stringify(await b.evaluate('trial.player.levels')));
    }
    const c = await b.evaluate('({ t: performance.now(), s: trial.player.position.seconds })');
    const pace = (c.s - a.s) / ((c.t - a.t) / 1000);
    check(pace > 0.8 && pace < 1.2 && levels.size >= 4, `its position runs at ${pace.toFixed(2)} x real time; its levels move (${levels.size} sets in 8 looks)`);
    const ms = await b.evaluate('trial.player.seek(100)');
    await b.until('trial.player.position.seconds >= 100', 5000);
    await sleep(500);
    const at = await b.evaluate('trial.player.position');
    check(at.seconds > 100 && at.seconds < 102, `seek(100) goes there (${at.seconds.toFixed(2)} s, order ${at.order}, row ${at.row}; ${ms} ms on the audio side)`);
    await b.evaluate('trial.player.pause()');
    await sleep(400);
    const p1 = await b.evaluate('trial.player.position.seconds');
    await sleep(600);
    const p2 = await b.evaluate('trial.player.position.seconds');
    check(p1 === p2 && (await b.evaluate('trial.player.state')) === 'paused', `pause holds it (${p1.toFixed(2)} s, then ${p2.toFixed(2)} s)`);
    await b.evaluate(`(() => { const p = trial.player, a = p.context.createAnalyser(); a.fftSize = 2048; p.node.connect(a);
      window.peak = () => { const d = new Float32Array(2048); a.getFloatTimeDomainData(d); return d.reduce((m, x) => Math.max(m, Math.abs(x)), 0); }; })()`);
    await b.evaluate('trial.player.play()');
    await sleep(400);
    const loud = await b.evaluate('peak()');
    await b.evaluate('trial.player.gain = 0');
    await sleep(300);
    const quiet = await b.evaluate('peak()');
    await b.evaluate('trial.player.gain = 1');
    check(loud > 0.05 && quiet === 0, `gain 0 silences what leaves the node (peak ${loud.toFixed(3)}, then ${quiet})`);
    await b.evaluate(`trial.player.seek(trial.info.duration - 0.5)`);
    const ended = await b.until('trial.ended === true', 5000);
    check(ended === true && (await b.evaluate('trial.player.state')) === 'ended', 'the end of the song is announced (an "ended" event)');
    const errors = await b.evaluate('trial.errors');
    check(errors.length === 0 && b.errors.length === 0, `no error on the console ${JSON.stringify(errors.concat(b.errors))}`);
  } finally {
    await b.close();
  }
  process.exit(failures ? 1 : 0);
}
main().catch((e) => {
  console.log(`FAIL ${e.stack}`);
  process.exit(1);
});
