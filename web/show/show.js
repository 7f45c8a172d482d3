// The show's page: a cover ("click to start": browsers start sound only after a gesture),
// then the show (demo/WebMain.cpp) drawing on the canvas at the display's rate while this
// page renders its music a little ahead of what is heard and hands it to the audio side it
// shares with the player (audio-out.js). The show's light bars and beats read the channels
// as stamped on the block being heard: the page tells it how far the hearing has got.
//   ?seed=N            the city of `zorvik --seed N`
//   ?seed=N&t=SECONDS  that moment alone, the frame `zorvik --capture F.ppm --seconds S` draws
//                      (at most STILL_LONGEST seconds in: the page steps the show's clock there
//                      as the native capture does, every 0.01 s step of it)
// While the page is hidden the music stands still with the picture (browsers stop drawing a
// hidden page); both go on together when it is shown again.
'use strict';

(async () => {
  const RATE = 44100;
  const BLOCK = 882;          // frames a block: 0.02 s, two of the show's 0.01 s steps
  // Frames rendered ahead of what is heard: enough to outlast a slow frame of a software
  // renderer (the page's thread renders both). The show reads what is heard, so its beats do
  // not lag by this much.
  const AHEAD = RATE * 1.0;
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const seed = params.has('seed') ? Number(params.get('seed')) >>> 0 : null;
  const STILL_LONGEST = 180; // about one pass of the soundtrack (2:56.6)
  const stillText = params.get('t');
  const stillValue = stillText === null ? null : Number(stillText.trim() === '' ? NaN : stillText);
  const stillOk = stillValue === null || (Number.isFinite(stillValue) && stillValue >= 0 && stillValue <= STILL_LONGEST);
  const still = stillOk ? stillValue : null;

  // What the page does, for people who look and for the tests.
  const page = window.zorvikPage = { state: 'loading', errors: [], audioPath: '', played: 0, missing: 0, reports: 0, rendered: 0, runs: 0 };
  window.addEventListener('error', (e) => page.errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => page.errors.push(String(e.reason)));

  const fullscreen = () => $('stage').requestFullscreen().catch(() => {});
  const m = await createZorvik({ onStopped: () => stopped(), onFullscreen: fullscreen });
  page.probe = () => JSON.parse(m.UTF8ToString(m._zorvik_probe()));
  const screen = (id) => { for (const s of ['cover', 'stopped', 'failed']) $(s).hidden = s !== id; };
  function fail(text) {
    $('why').textContent = text;
    screen('failed');
    $('controls').hidden = true;
    page.state = 'failed';
  }

  if (!stillOk) {
    return fail(`“t=${stillText}” is not a moment of the show: give a number of seconds from 0 to ${STILL_LONGEST}, ` +
      'for example ?seed=5&t=16.');
  }
  if (still !== null) {
    document.body.classList.add('still');
    screen(null);
    const t0 = performance.now();
    if (!m._zorvik_still(seed ?? 1, still)) return fail(`The show cannot be drawn here: ${m.UTF8ToString(m._zorvik_failure())}.`);
    page.stillMs = performance.now() - t0;
    requestAnimationFrame(() => requestAnimationFrame(() => { page.state = 'still'; }));
    return;
  }

  const out = new MivoXMAudioOut({
    rate: RATE,
    onHeard: (played, missing) => {
      page.played = played;
      page.missing = missing;
      page.reports = out.reports;
      m._zorvik_set_played(played);
    },
  });
  let pumping = 0;
  function pump() {
    out.fill(AHEAD, BLOCK, (frames) => {
      const at = m._zorvik_render_audio(frames);
      return at ? new Int16Array(m.HEAPU8.buffer, at, frames * 2) : null;
    });
    page.rendered = out.rendered;
  }

  async function start() {
    screen(null);
    try {
      await out.open();
      page.audioPath = out.path;
      out.clear();
      await out.ctx.resume();
    } catch (e) {
      page.errors.push(`no sound: ${e}`);
    }
    // The address's seed makes the first city; starting again always makes a new one.
    const seeded = seed !== null && page.runs === 0;
    page.runs++;
    if (!m._zorvik_start(seeded ? seed : 0, seeded ? 1 : 0))
      return fail(`The show cannot run here: ${m.UTF8ToString(m._zorvik_failure())}.`);
    page.state = 'running';
    $('controls').hidden = false;
    pump();
    if (!pumping) pumping = setInterval(pump, 20);
    $('canvas').focus();
  }

  function stopped() {
    clearInterval(pumping);
    pumping = 0;
    if (out.ctx) out.ctx.suspend();
    out.clear();
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    $('controls').hidden = true;
    screen('stopped');
    page.state = 'stopped';
  }

  // A hidden page draws no frames, so the show's clock stands; the music stands with it (the
  // audio clock held, nothing rendered) and both go on when the page is shown again.
  document.addEventListener('visibilitychange', () => {
    if (page.state !== 'running' && page.state !== 'hidden') return;
    if (document.hidden) {
      page.state = 'hidden';
      clearInterval(pumping);
      pumping = 0;
      if (out.ctx) out.ctx.suspend().catch((e) => page.errors.push(String(e)));
    } else {
      page.state = 'running';
      if (out.ctx) out.ctx.resume().catch((e) => page.errors.push(String(e)));
      pump();
      if (!pumping) pumping = setInterval(pump, 20);
    }
  });

  $('start').addEventListener('click', start);
  $('again').addEventListener('click', start);
  $('stop').addEventListener('click', () => m._zorvik_stop());
  $('fullscreen').addEventListener('click', fullscreen);
  page.audioClock = () => (out.ctx ? out.ctx.state : 'not open');
  page.state = 'cover';
})();
