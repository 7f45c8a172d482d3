// The page: loads a module into the WebAssembly engine, renders it on this thread a little
// ahead of what is heard, and hands the blocks to the audio thread (an AudioWorklet, or a
// ScriptProcessorNode where there is none: audio-out.js, shared with the show's page). Every block is stamped with the position and
// the channels' levels at its first frame; the audio side reports the frames it has played,
// and the page shows the stamp of the block being heard, not of the one being rendered.
'use strict';

(async () => {
  const RATE = 44100;          // the engine's and the tool's rate
  const BLOCK = 1024;          // frames a block: 23 ms
  const AHEAD = RATE * 0.35;   // frames rendered ahead of what is heard
  const $ = (id) => document.getElementById(id);

  // What the page does, for people who look and for the tests.
  const page = window.mivoxmPage = {
    state: 'starting', rendered: 0, played: 0, missing: 0, reports: 0, heard: null, audioPath: '', errors: [],
  };
  window.addEventListener('error', (e) => page.errors.push(String(e.message)));
  window.addEventListener('unhandledrejection', (e) => page.errors.push(String(e.reason)));

  const m = await createMivoXM();
  const out = m._malloc(BLOCK * 4);
  const infoAt = m._malloc(32);   // mivoxm_module_info: two pointers, five ints
  const stateAt = m._malloc(24);  // mivoxm_channel_state: six ints
  const positionAt = m._malloc(8);
  let player = 0, channels = 0, stamps = [], ended = false, endFrame = Infinity, pumping = 0;
  // The audio side, shared with the show's page: opened on the first play.
  const output = new MivoXMAudioOut({
    rate: RATE,
    onHeard: (played, missing) => {
      page.played = played;
      page.missing = missing;
      page.reports = output.reports;
    },
  });

  function say(text, error = false) {
    $('status').textContent = text;
    $('status').classList.toggle('error', error);
  }
  function clock(seconds) {
    const s = Math.max(0, seconds);
    return `${Math.floor(s / 60)}:${(s % 60).toFixed(1).padStart(4, '0')}`;
  }
  function enable(on) {
    for (const id of ['play', 'pause', 'stop', 'seek']) $(id).disabled = !on;
  }

  async function audio() {
    await output.open();
    page.audioPath = output.path;
    $('path').textContent = page.audioPath;
  }

  // Renders until AHEAD frames wait to be heard, stamping every block.
  function pump() {
    const h16 = () => new Int16Array(m.HEAPU8.buffer); // the heap may grow while rendering
    if (!player || ended) return;
    const going = output.fill(AHEAD, BLOCK, (frames) => {
      m._mivoxm_get_position(player, positionAt, positionAt + 4);
      const at = positionAt >> 2;
      const levels = [];
      for (let c = 0; c < channels; c++) {
        m._mivoxm_get_channel_state(player, c, stateAt);
        levels.push(m.HEAP32[(stateAt >> 2) + 3]);
      }
      stamps.push({ start: output.rendered, order: m.HEAP32[at], row: m.HEAP32[at + 1], levels });
      const n = m._mivoxm_render_s16(player, out, frames);
      return h16().subarray(out >> 1, (out >> 1) + Math.max(n, 0) * 2);
    });
    page.rendered = output.rendered;
    if (!going) {
      ended = true;
      endFrame = output.rendered;
    }
  }

  // The display follows what is heard.
  function show() {
    while (stamps.length > 1 && stamps[1].start <= page.played) stamps.shift();
    const s = stamps[0];
    if (s && page.state === 'playing') {
      page.heard = { order: s.order, row: s.row, time: page.played / RATE };
      $('position').textContent = `order ${s.order}, row ${s.row}`;
      $('time').textContent = clock(page.played / RATE);
      const bars = $('meters').children;
      for (let c = 0; c < bars.length; c++)
        bars[c].firstChild.style.height = `${Math.min(100, (s.levels[c] || 0) / 40.96)}%`;
    }
    if (ended && page.played >= endFrame && page.state === 'playing') {
      stop();
      say('The song has ended.');
    }
    requestAnimationFrame(show);
  }

  function restartOutput() {
    output.clear();
    page.rendered = page.played = page.missing = 0;
    stamps = [];
    ended = false;
    endFrame = Infinity;
  }

  async function play() {
    if (!player) return;
    await audio();
    await output.ctx.resume();
    page.state = 'playing';
    if (!pumping) pumping = setInterval(pump, 20);
    pump();
  }
  async function pause() {
    if (!output.ctx || page.state !== 'playing') return;
    page.state = 'paused';
    await output.ctx.suspend();
  }
  function stop() {
    if (!player) return;
    if (output.ctx) output.ctx.suspend();
    clearInterval(pumping);
    pumping = 0;
    m._mivoxm_rewind(player);
    restartOutput();
    page.state = 'stopped';
    $('position').textContent = 'order 0, row 0';
    $('time').textContent = clock(0);
  }
  function seek(order) {
    if (!player || m._mivoxm_seek_order(player, order) !== 0) return;
    restartOutput();
    if (page.state === 'playing') pump();
  }

  // Answers whether the bytes are a module the engine plays; otherwise says why.
  async function load(bytes, name) {
    stop();
    if (player) m._mivoxm_destroy(player);
    player = m._mivoxm_create(RATE, 2);
    m._mivoxm_set_interpolation(player, Number($('interpolation').value));
    const data = m._malloc(Math.max(bytes.length, 1));
    m.HEAPU8.set(bytes, data);
    const status = m._mivoxm_load_memory(player, data, bytes.length);
    m._free(data);
    if (status !== 0) {
      m._mivoxm_destroy(player);
      player = 0;
      page.state = 'error';
      enable(false);
      say(`“${name}” cannot be played: ${m.UTF8ToString(m._mivoxm_error_string(status))}.`, true);
      return false;
    }
    m._mivoxm_get_module_info(player, infoAt);
    const i = infoAt >> 2;
    const title = m.UTF8ToString(m.HEAP32[i]);
    channels = m.HEAP32[i + 2];
    const songLength = m.HEAP32[i + 6];
    const duration = m._mivoxm_get_duration(player);
    $('title').textContent = title || name;
    $('format').textContent = m.UTF8ToString(m.HEAP32[i + 1]);
    $('channels').textContent = String(channels);
    $('duration').textContent = duration < 0 ? 'plays on for ever' : clock(duration);
    $('seek').replaceChildren(...Array.from({ length: songLength }, (_, k) => new Option(String(k), String(k))));
    $('meters').replaceChildren(...Array.from({ length: channels }, () => {
      const bar = document.createElement('div');
      bar.className = 'meter';
      bar.append(document.createElement('i'));
      return bar;
    }));
    enable(true);
    say(`Playing ${name}.`);
    restartOutput();
    await play();
    return true;
  }
  page.load = load;

  async function loadFile(file) {
    try {
      await load(new Uint8Array(await file.arrayBuffer()), file.name);
    } catch (e) {
      say(`“${file.name}” cannot be read: ${e}`, true);
    }
  }

  $('file').addEventListener('change', (e) => e.target.files[0] && loadFile(e.target.files[0]));
  $('example').addEventListener('click', async () => {
    const response = await fetch('monday.mod');
    await load(new Uint8Array(await response.arrayBuffer()), 'Monday (monday.mod)');
  });
  $('play').addEventListener('click', play);
  $('pause').addEventListener('click', pause);
  $('stop').addEventListener('click', stop);
  $('seek').addEventListener('change', (e) => seek(Number(e.target.value)));
  $('interpolation').addEventListener('change', (e) => player && m._mivoxm_set_interpolation(player, Number(e.target.value)));
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer.files[0]) loadFile(e.dataTransfer.files[0]);
  });

  page.state = 'ready';
  say('Open a module, drop one here, or play the example.');
  requestAnimationFrame(show);
})();
