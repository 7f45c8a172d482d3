// The page: loads a module into the WebAssembly engine (engine.js), renders it on this thread
// a little ahead of what is heard, and hands the blocks to the audio thread (an AudioWorklet,
// or a ScriptProcessorNode where there is none: audio-out.js, shared with the show's page).
// Every stretch of STEP frames is stamped with the song's position and time at its first
// frame and the channels' levels over it; the audio side tells which frame is heard now
// (by the audio clock, after the output's latency), and the page shows the stamp of that
// frame, not of the one last rendered: the time and the progress bar (progress.js), the
// position, the order list, the pattern view and the levels (pattern-view.js).
'use strict';

(async () => {
  const RATE = 44100;          // the engine's and the tool's rate
  const BLOCK = 1024;          // frames a block handed to the audio side: 23 ms
  const STEP = 256;            // frames a stamp: 5.8 ms
  const AHEAD = RATE * 0.35;   // frames rendered ahead of what is heard
  const FRAME_MS = 1000 / 25;  // the display changes at most 25 times a second while playing (each change
                               // costs the browser a frame to composite: more than all the rest)
  const SEEK_STEP = 5;         // seconds the arrow keys move
  const LONGEST = 3 * 3600;    // seconds a song that does not end can be sought in
  const $ = (id) => document.getElementById(id);
  const T = window.MivoXMTexts;

  // What the page does, for people who look and for the tests. state: starting, ready (no
  // song), playing, paused, stopped (at the start) or ended.
  const page = window.mivoxmPage = {
    state: 'starting', rendered: 0, played: 0, missing: 0, reports: 0, heard: null, view: null, audioPath: '',
    errors: [], error: '', loads: 0, name: '',
  };
  window.addEventListener('error', (e) => page.errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => page.errors.push(String(e.reason)));

  const m = await createMivoXM();
  const engine = new MivoXMEngine(m, RATE);
  // The file chooser offers the formats the engine reads (their names are the extensions).
  const formats = [];
  for (let f = 1, name; (name = m._mivoxm_format_name(f)); ++f) formats.push(m.UTF8ToString(name).toLowerCase());
  $('file').accept = formats.flatMap((x) => ['.' + x, '.' + x.toUpperCase()]).join(',');
  const settings = { interpolation: 3, repeat: 0, gain: 0, separation: 100 };
  let bytes = null;            // the song's file, for finding where a loop comes back to
  let stamps = [];             // { start, order, row, seconds, levels } of the frames not yet heard
  let endFrame = Infinity;     // the frame (as `rendered` counts) where the song ended, once it has
  let loopStart = null;        // seconds: where the song plays on after its end (found when needed)
  let pumping = 0, drawing = 0;
  const output = new MivoXMAudioOut({
    rate: RATE,
    onHeard: (played, missing) => {
      page.played = played;
      page.missing = missing;
      page.reports = output.reports;
    },
  });
  const view = new MivoXMPatternView($('pattern'), $('levels'), T);
  const progress = new MivoXMProgress($('progress'), $('time'), T, (s) => seek(s));
  const mix = new Int16Array(BLOCK * 2);

  function say(text, error = false) {
    $('status').textContent = text;
    $('status').classList.toggle('error', error);
  }
  const setText = (id, text) => {
    if ($(id).textContent !== text) $(id).textContent = text;
  };
  const duration = () => (engine.info ? engine.info.duration : 0);

  // The status line, as things are now; an error from the last load stays in front until
  // the listener does something.
  function status() {
    const name = `“${page.name}”`;
    if (page.error) {
      const still = { playing: `Still playing ${name}.`, paused: `${name} is still paused.` }[page.state] ||
        (page.state === 'ready' ? '' : `${name} is still loaded.`);
      say(`${page.error} ${still}`.trim(), true);
      return;
    }
    say({
      ready: 'Open a module, drop one here, or play the example.',
      playing: `Playing ${name}.`,
      paused: `Paused: ${name}.`,
      stopped: `Stopped: ${name}.`,
      ended: `${name} has ended.`,
    }[page.state] || '');
  }
  function setState(state) {
    page.state = state;
    page.error = '';
    status();
  }

  // Where the song plays on after its end (the repeat's start), in seconds from its start,
  // for the time shown once the loop has gone round: a silent play of the song on a second
  // player (mono, no interpolation) noting when each row is first heard, done in slices of a
  // few milliseconds between the page's other work (the whole of it at once would hold up
  // the rendering long enough to be heard). Started when the loop is switched on.
  let scout = null, scouting = 0;
  function stopScout() {
    clearTimeout(scouting);
    scouting = 0;
    if (scout) scout.close();
    scout = null;
  }
  function scoutLoop() {
    if (scout || loopStart !== null || !bytes || !(duration() > 0)) return;
    scout = new MivoXMEngine(m, RATE, 1);
    if (scout.load(bytes, { interpolation: 0 }) !== 0) {
      stopScout();
      loopStart = 0;
      return;
    }
    const first = new Map();
    let frames = 0;
    const slice = () => {
      for (const until = performance.now() + 4; performance.now() < until;) {
        const p = scout.position();
        const key = p.order * 1024 + p.row;
        if (!first.has(key)) first.set(key, frames / RATE);
        const n = scout.render(STEP).length;
        frames += n;
        if (n < STEP) {
          const back = scout.position();
          loopStart = first.get(back.order * 1024 + back.row) ?? 0;
          stopScout();
          return;
        }
      }
      scouting = setTimeout(slice, 8);
    };
    scouting = setTimeout(slice, 0);
  }

  // The engine's time (which runs on through repeats) as the song's own time. Only frames
  // past the end wrap: the time of the end itself (give or take the rounding) is the end.
  function songTime(t) {
    const d = duration();
    if (!(d > 0) || t < d + 1 / RATE) return d > 0 ? Math.min(t, d) : t;
    if (loopStart === null) { // not known yet: the end, for the moment
      scoutLoop();
      return d;
    }
    const length = d - loopStart;
    return length > 0 ? loopStart + ((t - d) % length) : d;
  }

  // Starts or holds the audio clock; one change after the other, so that a resume asked for
  // while a suspend is under way is not overtaken by it.
  let clockChange = Promise.resolve();
  function sound(on) {
    if (!output.ctx) return clockChange;
    clockChange = clockChange.then(() => (on ? output.ctx.resume() : output.ctx.suspend())).catch((e) => page.errors.push(String(e)));
    return clockChange;
  }

  async function audio() {
    await output.open();
    page.audioPath = output.path;
    setText('path', page.audioPath);
  }

  // Renders BLOCK frames in stretches of STEP, stamping each.
  function renderBlock(frames) {
    let done = 0;
    while (done < frames) {
      const n = Math.min(STEP, frames - done);
      const p = engine.position();
      const stamp = { start: output.rendered + done, order: p.order, row: p.row, seconds: p.seconds, levels: null };
      const got = engine.render(n);
      mix.set(got, done * 2);
      stamp.levels = engine.levels();
      stamps.push(stamp);
      done += got.length >> 1;
      if (got.length >> 1 < n) break;
    }
    return mix.subarray(0, done * 2);
  }

  // Renders until AHEAD frames wait to be heard.
  function pump() {
    if (!engine.player || page.state !== 'playing' || endFrame !== Infinity) return;
    if (!output.fill(AHEAD, BLOCK, renderBlock)) endFrame = output.rendered;
    page.rendered = output.rendered;
  }

  // What is heard now: the stamp of the frame at the audio clock.
  function heardNow() {
    const frame = output.heard();
    while (stamps.length > 1 && stamps[1].start <= frame) stamps.shift();
    const s = stamps[0];
    if (!s) return page.heard;
    const time = songTime(s.seconds + Math.max(0, frame - s.start) / RATE);
    return { frame, order: s.order, row: s.row, time, levels: s.levels };
  }

  // The display follows what is heard; it runs FRAME_MS apart while playing and draws only
  // what changed (the progress bar's text a tenth of a second, the pattern view a row, a
  // level bar a pixel).
  function show() {
    drawing = 0;
    const h = heardNow();
    if (h) {
      page.heard = h;
      progress.setElapsed(h.time);
      view.show(h.order, h.row);
      setText('position', `order ${h.order} (pattern ${view.shown.pattern}), row ${h.row}`);
      view.drawLevels(page.state === 'playing' ? h.levels : h.levels.map(() => 0));
      page.view = view.shown && { order: view.shown.order, row: view.shown.row };
      const select = $('seek');
      if (document.activeElement !== select && select.value !== String(h.order)) select.value = String(h.order);
    }
    if (page.state === 'playing' && h && h.frame >= endFrame) {
      clearInterval(pumping);
      pumping = 0;
      sound(false);
      setState('ended');
      view.drawLevels(h.levels.map(() => 0));
    }
    if (page.state === 'playing') drawing = setTimeout(show, FRAME_MS);
  }
  function redraw() {
    if (!drawing) drawing = setTimeout(show, 0);
  }

  // Empties the audio side and stands the display where the engine stands.
  function restartOutput() {
    output.clear();
    page.rendered = page.played = page.missing = 0;
    const p = engine.position();
    stamps = [{ start: 0, order: p.order, row: p.row, seconds: p.seconds, levels: new Array(engine.channels).fill(0) }];
    endFrame = Infinity;
  }

  async function play() {
    if (!engine.player || page.state === 'playing') return;
    if (page.state === 'ended' && settings.repeat === 0) {
      engine.rewind();
      restartOutput();
    }
    setState('playing');
    await audio();
    if (page.state !== 'playing') return; // paused or stopped while the audio side opened
    // Not waited for: the display and the rendering go on while the clock starts (the
    // browser may take its time, or answer late after a suspend), showing the frame heard.
    sound(true);
    if (!pumping) pumping = setInterval(pump, 20);
    pump();
    redraw();
  }
  async function pause() {
    if (page.state !== 'playing') return;
    clearInterval(pumping);
    pumping = 0;
    setState('paused');
    redraw();
    await sound(false);
    redraw(); // where the clock stood still
  }
  function stop() {
    if (!engine.player) return;
    sound(false);
    clearInterval(pumping);
    pumping = 0;
    engine.rewind();
    restartOutput();
    page.heard = null;
    setState('stopped');
    redraw();
  }
  function togglePlay() {
    if (page.state === 'playing') pause();
    else play();
  }

  // Plays on from `seconds` of the song (exactly: the engine's seek by time); from a song at
  // rest it waits there, paused.
  function seek(seconds) {
    if (!engine.player) return false;
    const d = duration();
    const to = Math.min(Math.max(0, seconds), d > 0 ? d : LONGEST);
    if (engine.seekSeconds(to) !== 0) return false;
    restartOutput();
    if (page.state === 'playing') pump();
    else setState('paused');
    redraw();
    return true;
  }
  function seekOrder(order) {
    if (!engine.player || engine.seekOrder(order) !== 0) return;
    restartOutput();
    if (page.state === 'playing') pump();
    else setState('paused');
    redraw();
  }

  function showSong(name) {
    const info = engine.info;
    const title = info.title.trim() ? info.title : name;
    $('title').textContent = title;
    document.title = `${title} — MivoXM`;
    $('format').textContent = info.format;
    $('channels').textContent = String(info.channels);
    $('duration').textContent = info.duration < 0 ? 'plays on for ever' : T.clock(info.duration);
    progress.setTotal(info.duration);
    $('seek').replaceChildren(...Array.from({ length: info.songLength }, (_, k) => new Option(String(k), String(k))));
    for (const id of ['play', 'pause', 'stop', 'seek']) $(id).disabled = false;
    const orders = engine.orders();
    view.setSong({ format: info.format, channels: info.channels, orders, pattern: (n) => engine.pattern(n) });
    const { message, instruments } = engine.texts();
    $('message').textContent = message.trim() ? message : '(none)';
    $('instruments').replaceChildren(...instruments.map(({ number, name: instrumentName, samples }) => {
      const li = document.createElement('li');
      li.value = number;
      li.textContent = instrumentName;
      if (samples.length) {
        const small = document.createElement('small');
        small.textContent = ` (${samples.join(', ')})`;
        li.append(small);
      }
      return li;
    }));
  }

  // Answers whether the bytes are a module the engine plays. If not, the song loaded before
  // (if any) plays on as it was and the status line says why the new one was refused.
  async function load(data, name) {
    const code = engine.load(data, settings);
    if (code !== 0) {
      page.error = `“${name}” cannot be played: ${MivoXMEngine.errorText(m, code)}.`;
      status();
      return false;
    }
    page.loads++;
    page.name = name;
    bytes = data;
    loopStart = null;
    stopScout();
    if (settings.repeat) scoutLoop();
    sound(false);
    clearInterval(pumping);
    pumping = 0;
    page.heard = null;
    showSong(name);
    restartOutput();
    page.state = 'stopped';
    await play();
    return true;
  }
  page.load = load;

  async function loadFile(file) {
    try {
      await load(new Uint8Array(await file.arrayBuffer()), file.name);
    } catch (e) {
      page.error = `“${file.name}” cannot be read: ${e}.`;
      status();
    }
  }

  // The file chooser forgets its file once read, so that choosing the same file again
  // loads it again.
  $('file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (file) loadFile(file);
  });
  $('example').addEventListener('click', async () => {
    const response = await fetch('monday.mod');
    await load(new Uint8Array(await response.arrayBuffer()), 'Monday (monday.mod)');
  });
  $('play').addEventListener('click', play);
  $('pause').addEventListener('click', pause);
  $('stop').addEventListener('click', stop);
  $('seek').addEventListener('change', (e) => seekOrder(Number(e.target.value)));
  $('interpolation').addEventListener('change', (e) => {
    settings.interpolation = Number(e.target.value);
    engine.apply({ interpolation: settings.interpolation });
  });
  $('loop').addEventListener('change', (e) => {
    settings.repeat = e.target.checked ? -1 : 0;
    engine.apply({ repeat: settings.repeat });
    if (settings.repeat) scoutLoop();
    if (page.state === 'ended' && settings.repeat) { // plays on from the end
      endFrame = Infinity;
      stamps = stamps.slice(-1);
      play();
    }
  });
  // Volume: 0..200 % of the amplitude, as millibels for the engine (0 % silent).
  $('volume').addEventListener('input', (e) => {
    const percent = Number(e.target.value);
    settings.gain = percent > 0 ? Math.max(-10000, Math.min(600, Math.round(2000 * Math.log10(percent / 100)))) : -10000;
    engine.apply({ gain: settings.gain });
    $('volume-text').textContent = `${percent} %`;
  });
  $('separation').addEventListener('input', (e) => {
    settings.separation = Number(e.target.value);
    engine.apply({ separation: settings.separation });
    $('separation-text').textContent = `${settings.separation} %`;
  });

  // Keys: Space play / pause, the arrows 5 s back or on, Home the start; not while a list,
  // a slider or a text field has them for itself. Handled keys do nothing else: Space does
  // not also press the button that has the focus.
  const ownsArrows = (t) => t instanceof HTMLSelectElement || (t instanceof HTMLInputElement && t.type !== 'checkbox') ||
    t instanceof HTMLTextAreaElement;
  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey || !engine.player) return;
    const t = e.target;
    if (e.key === ' ' && !(t instanceof HTMLSelectElement) && !(t instanceof HTMLTextAreaElement)) {
      if (!e.repeat) togglePlay();
    } else if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && !ownsArrows(t)) {
      const now = page.heard ? page.heard.time : 0;
      seek(now + (e.key === 'ArrowLeft' ? -SEEK_STEP : SEEK_STEP));
    } else if (e.key === 'Home' && !ownsArrows(t)) {
      seek(0);
    } else {
      return;
    }
    e.preventDefault();
  });
  let resizing = 0;
  window.addEventListener('resize', () => {
    clearTimeout(resizing);
    resizing = setTimeout(() => view.relayout(), 100);
  });
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer.files[0]) loadFile(e.dataTransfer.files[0]);
  });

  // For the tests: the engine's own word on where it stands (after the frames rendered).
  page.enginePosition = () => engine.player && engine.position();
  page.clock = () => (output.ctx ? `${output.ctx.state} at ${output.ctx.currentTime.toFixed(2)} s` : 'not open');
  setState('ready');
})();
