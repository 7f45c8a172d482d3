// The page, built on the mivoxm package (mivoxm/): the music is rendered on the audio thread
// by the package's player (an AudioWorkletNode running the engine), so every control is
// heard from the next audio block and no seek holds up this thread. This thread keeps a
// second copy of the song in an engine of its own, for what the page shows (the facts, the
// texts, the patterns) and for finding where a loop comes back to. The display follows the
// stamps the audio side sends: the time, the progress bar (progress.js), the position, the
// order list, the pattern view and the levels (pattern-view.js) are those of the frame heard.
// Songs come from the file chooser, drops, the example and the page's address (?url=… or
// #…), and go into a playlist kept for the page's life.
import { compileEngine, Engine, MivoXMPlayer, gainToMillibel } from './mivoxm/mivoxm.js';

const RATE = 44100;          // the rate asked of the audio side (the engine's and the tool's)
const FRAME_MS = 1000 / 25;  // the display changes at most 25 times a second while playing
const SEEK_STEP = 5;         // seconds the arrow keys move
const END_STEP = 5;          // End goes to this many seconds before the end
const LONGEST = 3 * 3600;    // seconds a song that does not end can be sought in
const SETTINGS_KEY = 'mivoxm.settings';
const $ = (id) => document.getElementById(id);
const T = window.MivoXMTexts;

// What the page does, for people who look and for the tests. state: starting, ready (no
// song), playing, paused, stopped (at the start) or ended.
const page = window.mivoxmPage = {
  state: 'starting', heard: null, view: null, errors: [], error: '', loads: 0, name: '', seeks: [], playlist: [],
  current: -1, clockNote: '',
};
window.addEventListener('error', (e) => page.errors.push(String(e.message)));
window.addEventListener('unhandledrejection', (e) => page.errors.push(String(e.reason)));

// Volume (percent of the amplitude), stereo separation, interpolation and loop, as the
// listener left them last time (this browser's local storage).
const settings = { volume: 100, separation: 100, interpolation: 3, loop: false };
try {
  Object.assign(settings, JSON.parse(localStorage.getItem(SETTINGS_KEY) || '{}'));
} catch {}
function keepSettings() {
  try {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {}
}

const wasm = await compileEngine();
const reader = await Engine.create(wasm);  // the page's own copy of each song
let song = null;                          // that copy
let ctx = null, player = null, opening = null;
let loopStart = null;                     // seconds where a looped song plays on after its end
let drawing = 0;
const view = new MivoXMPatternView($('pattern'), $('levels'), T);
const progress = new MivoXMProgress($('progress'), $('time'), T, (s) => seek(s));

function say(text, error = false) {
  $('status').textContent = text;
  $('status').classList.toggle('error', error);
}
const setText = (id, text) => {
  if ($(id).textContent !== text) $(id).textContent = text;
};
const duration = () => (song ? song.info.duration : 0);

// The status line, as things are now; an error from the last load stays in front until the
// listener does something. A browser that holds the audio clock is named.
function status() {
  const name = `“${page.name}”`;
  if (page.error) {
    const still = { playing: `Still playing ${name}.`, paused: `${name} is still paused.` }[page.state] ||
      (page.state === 'ready' ? '' : `${name} is still loaded.`);
    say(`${page.error} ${still}`.trim(), true);
    return;
  }
  const held = page.state === 'playing' && ctx && ctx.state !== 'running';
  page.clockNote = held ? 'held' : '';
  if (held) {
    say(`${name} is ready, but this browser has not let the sound start: press Play (or any key) to hear it.`, true);
    return;
  }
  say({
    ready: 'Open modules, drop them here, or play the example.',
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

// The audio side, made on the first gesture that asks for sound (browsers start sound only
// after one); a call while it opens waits for the same opening.
function audio() {
  if (!opening) opening = (async () => {
    try {
      ctx = new AudioContext({ sampleRate: RATE, latencyHint: 'interactive' });
    } catch {
      ctx = new AudioContext({ latencyHint: 'interactive' });
    }
    ctx.addEventListener('statechange', () => status());
    // The engine plays in an AudioWorklet, which browsers give only to secure pages (https, or
    // this computer's own addresses).
    if (!ctx.audioWorklet) throw new Error('this browser gives the page no AudioWorklet (it needs an https:// or localhost address)');
    player = await MivoXMPlayer.create(ctx, { wasm });
    player.connect();
    player.gain = settings.volume / 100;
    player.separation = settings.separation;
    player.interpolation = settings.interpolation;
    player.loop = settings.loop;
    player.addEventListener('ended', () => redraw());
  })();
  return opening;
}
// Starts the audio clock (a browser may refuse until a gesture: the status then says so).
function sound() {
  if (ctx && ctx.state !== 'running') ctx.resume().then(status, (e) => page.errors.push(String(e)));
}

// Where the song plays on after its end (the repeat's start), in seconds from its start, for
// the time shown once a loop has gone round: the page's copy played silently (mono, no
// interpolation) noting when each row is first heard, in slices of a few milliseconds.
let scout = null, scouting = 0;
function stopScout() {
  clearTimeout(scouting);
  scouting = 0;
  if (scout) scout.close();
  scout = null;
}
function scoutLoop() {
  if (scout || loopStart !== null || !page.bytes || !(duration() > 0)) return;
  try {
    scout = reader.song(page.bytes, { rate: RATE, channels: 1, interpolation: 0 });
    if (page.subsong) scout.selectSubsong(page.subsong);
  } catch {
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
      const n = scout.render(256).length;
      frames += n;
      if (n < 256) {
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

// The engine's time (which runs on through repeats) as the song's own time.
function songTime(t) {
  const d = duration();
  if (!(d > 0) || t < d + 1 / RATE) return d > 0 ? Math.min(t, d) : t;
  if (loopStart === null) {
    scoutLoop();
    return d;
  }
  const length = d - loopStart;
  return length > 0 ? loopStart + ((t - d) % length) : d;
}

// The display follows what is heard; it runs FRAME_MS apart while playing and draws only
// what changed.
function show() {
  drawing = 0;
  const p = player && player.position;
  if (p && song) {
    const h = { order: p.order, row: p.row, time: songTime(p.seconds), levels: p.levels, frame: player.heardFrame() };
    page.heard = h;
    progress.setElapsed(seekingTo ?? h.time); // a seek waiting on the audio side shows where it goes
    view.show(h.order, h.row);
    setText('position', `order ${h.order} (pattern ${view.shown.pattern}), row ${h.row}`);
    view.drawLevels(page.state === 'playing' && p.playing ? h.levels : h.levels.map(() => 0));
    page.view = view.shown && { order: view.shown.order, row: view.shown.row };
    const select = $('seek');
    if (document.activeElement !== select && select.value !== String(h.order)) select.value = String(h.order);
    if (page.state === 'playing' && player.state === 'ended' && h.frame >= player.endFrame) {
      setState('ended');
      view.drawLevels(h.levels.map(() => 0));
      if (page.current >= 0 && page.current + 1 < page.playlist.length) choose(page.current + 1);
    }
  }
  // While playing, and for a moment after any change (until what is heard has caught up).
  if (page.state === 'playing' || performance.now() < settling) drawing = setTimeout(show, FRAME_MS);
}
let settling = 0;
function redraw() {
  settling = performance.now() + 600;
  if (!drawing) drawing = setTimeout(show, 0);
}

async function play() {
  if (!song || page.state === 'playing' || !player) return;
  sound();
  await audio();
  sound();
  if (page.state === 'ended' && !settings.loop) await player.stop();
  await player.play();
  setState('playing');
  redraw();
}
async function pause() {
  if (page.state !== 'playing') return;
  setState('paused');
  await player.pause();
  redraw();
}
async function stop() {
  if (!song || !player) return;
  await player.stop();
  setState('stopped');
  redraw();
}
function togglePlay() {
  if (page.state === 'playing') pause();
  else play();
}

// Plays on from `seconds` of the song; from a song at rest it waits there, paused. The seek
// happens on the audio side: this thread goes on drawing meanwhile.
let seekingTo = null, seekSerial = 0; // the seek last asked for, while it waits
async function seek(seconds) {
  if (!song || !player) return false;
  const d = duration();
  const to = Math.min(Math.max(0, seconds), d > 0 ? d : LONGEST);
  if (page.state !== 'playing') setState('paused');
  progress.setElapsed(to);
  const mine = ++seekSerial;
  seekingTo = to;
  try {
    const ms = await player.seek(to);
    page.seeks.push({ to, ms, waited: player.lastSeek.waited });
  } catch (e) {
    page.errors.push(`seek: ${e.message}`);
    return false;
  } finally {
    if (mine === seekSerial) seekingTo = null;
  }
  redraw();
  return true;
}
async function seekOrder(order) {
  if (!song || !player) return;
  if (page.state !== 'playing') setState('paused');
  await player.seekOrder(order);
  redraw();
}

function showSong(name) {
  const info = song.info;
  const title = info.title.trim() ? info.title : name;
  $('title').textContent = title;
  document.title = `${title} — MivoXM`;
  $('format').textContent = info.format;
  $('channels').textContent = String(info.channels);
  $('duration').textContent = info.duration < 0 ? 'plays on for ever' : T.clock(info.duration);
  progress.setTotal(info.duration);
  $('seek').replaceChildren(...Array.from({ length: info.songLength }, (_, k) => new Option(String(k), String(k))));
  for (const id of ['play', 'pause', 'stop', 'seek']) $(id).disabled = false;
  const current = song;
  view.setSong({ format: info.format, channels: info.channels, orders: song.orders(), pattern: (n) => current.pattern(n) });
  viewHint();
  // The songs the order list holds (several in some game and demo modules): a list to choose.
  const subsongs = song.subsongs();
  $('subsong-label').hidden = subsongs.length < 2;
  $('subsong').replaceChildren(...subsongs.map((x, k) => new Option(
    `${k + 1} of ${subsongs.length} (order ${x.startOrder}, ${x.duration < 0 ? 'no end' : T.clock(x.duration)})`, String(k))));
  const { message, instruments } = song.texts();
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

// Under the pattern view: which channels it shows when they do not all fit (it scrolls
// sideways for the rest).
function viewHint() {
  const box = $('view'), hint = $('view-hint');
  if (!song || box.scrollWidth <= box.clientWidth + 1) {
    hint.hidden = true;
    return;
  }
  const channels = song.info.channels;
  const per = box.scrollWidth / channels;
  const first = Math.min(channels, Math.floor(box.scrollLeft / per) + 1);
  const last = Math.min(channels, Math.floor((box.scrollLeft + box.clientWidth) / per));
  hint.textContent = `Channels ${first}–${last} of ${channels} shown: scroll the pattern sideways for the others.`;
  hint.hidden = false;
}
$('view').addEventListener('scroll', viewHint);

// Loads the bytes and plays them. If they are no module the engine plays, the song loaded
// before (if any) plays on as it was and the status line says why the new one was refused.
async function load(data, name) {
  let copy;
  try {
    copy = reader.song(data, { rate: RATE });
  } catch (e) {
    page.error = `“${name}” cannot be played: ${e.message}.`;
    status();
    return false;
  }
  sound();
  try {
    await audio();
  } catch (e) {
    copy.close();
    opening = null;
    page.error = `Sound cannot start here: ${e.message || e}.`;
    status();
    return false;
  }
  sound();
  try {
    await player.load(data, { play: true });
  } catch (e) {
    copy.close();
    page.error = `“${name}” cannot be played: ${e.message}.`;
    status();
    return false;
  }
  if (song) song.close();
  song = copy;
  page.loads++;
  page.name = name;
  page.bytes = data;
  page.subsong = 0;
  page.heard = null;
  loopStart = null;
  stopScout();
  if (settings.loop) scoutLoop();
  showSong(name);
  setState('playing');
  redraw();
  return true;
}
page.load = load;

// The playlist: every song opened, for the page's life; the one playing is marked.
function drawList() {
  $('list').hidden = page.playlist.length < 2;
  $('playlist').replaceChildren(...page.playlist.map((entry, k) => {
    const li = document.createElement('li');
    li.classList.toggle('current', k === page.current);
    const name = document.createElement('button');
    name.type = 'button';
    name.className = 'name';
    name.textContent = entry.name;
    name.setAttribute('aria-current', String(k === page.current));
    name.addEventListener('click', () => choose(k));
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'Remove';
    remove.setAttribute('aria-label', `remove “${entry.name}” from the playlist`);
    remove.addEventListener('click', () => removeEntry(k));
    li.append(name, remove);
    return li;
  }));
  $('previous').disabled = page.current <= 0;
  $('next').disabled = page.current < 0 || page.current + 1 >= page.playlist.length;
}
async function choose(k) {
  const entry = page.playlist[k];
  if (!entry) return;
  if (await load(entry.bytes, entry.name)) page.current = k;
  drawList();
}
function removeEntry(k) {
  page.playlist.splice(k, 1);
  if (k < page.current) page.current--;
  else if (k === page.current) page.current = -1; // the song plays on, out of the list
  drawList();
}
// Reads files into the playlist (those that are modules) and plays the first of them.
async function addFiles(files) {
  let first = -1;
  const refused = [];
  for (const file of files) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      refused.push(`“${file.name}” cannot be read: ${e.message || e}.`);
      continue;
    }
    if (!reader.probe(bytes)) {
      refused.push(`“${file.name}” cannot be played: not a MOD, XM, S3M or IT module.`);
      continue;
    }
    page.playlist.push({ name: file.name, bytes });
    if (first < 0) first = page.playlist.length - 1;
  }
  if (first >= 0) await choose(first);
  else drawList();
  if (refused.length) {
    page.error = refused.join(' ');
    status();
  }
}

// A module named by the page's address: ?url=ADDRESS or #ADDRESS (relative to the page, or
// another site's that allows it).
async function openAddress(address, how) {
  let url;
  try {
    url = new URL(address, location.href);
  } catch {
    page.error = `“${address}” is not an address.`;
    status();
    return false;
  }
  const name = decodeURIComponent(url.pathname.split('/').pop() || url.host);
  say(`Fetching “${name}”…`);
  let bytes;
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`the server answered ${response.status} ${response.statusText}`.trim());
    bytes = new Uint8Array(await response.arrayBuffer());
  } catch (e) {
    const why = e instanceof TypeError ? 'it cannot be reached, or its server does not let other sites read it' : e.message;
    page.error = `“${url.href}” (${how}) could not be fetched: ${why}.`;
    status();
    return false;
  }
  page.playlist.push({ name, bytes });
  await choose(page.playlist.length - 1);
  return true;
}
function fromAddress() {
  const params = new URLSearchParams(location.search);
  if (params.get('url')) return openAddress(params.get('url'), 'from the page address');
  const hash = decodeURIComponent(location.hash.slice(1));
  if (hash) return openAddress(hash, 'from the page address');
  return null;
}
window.addEventListener('hashchange', fromAddress);

$('open-file').addEventListener('click', () => $('file').click());
// The file chooser forgets its files once read, so that choosing the same file again loads
// it again.
$('file').addEventListener('change', (e) => {
  const files = [...e.target.files];
  e.target.value = '';
  if (files.length) addFiles(files);
});
$('example').addEventListener('click', async () => {
  const response = await fetch('monday.mod');
  const bytes = new Uint8Array(await response.arrayBuffer());
  page.playlist.push({ name: 'Monday (monday.mod)', bytes });
  await choose(page.playlist.length - 1);
});
$('play').addEventListener('click', play);
$('pause').addEventListener('click', pause);
$('stop').addEventListener('click', stop);
$('previous').addEventListener('click', () => choose(page.current - 1));
$('next').addEventListener('click', () => choose(page.current + 1));
$('seek').addEventListener('change', (e) => seekOrder(Number(e.target.value)));
// Another song of the order list: played from its start; the time, the bar and the loop's
// return are its own.
$('subsong').addEventListener('change', async (e) => {
  const n = Number(e.target.value);
  if (!song || !player || song.selectSubsong(n) !== 0) return;
  await player.selectSubsong(n);
  loopStart = null;
  stopScout();
  if (settings.loop) scoutLoop();
  const d = song.info.duration;
  $('duration').textContent = d < 0 ? 'plays on for ever' : T.clock(d);
  progress.setTotal(d);
  page.subsong = n;
  if (page.state !== 'playing') await play();
  redraw();
});

// The controls, as remembered, and their changes: heard from the next audio block.
$('volume').value = String(settings.volume);
$('separation').value = String(settings.separation);
$('interpolation').value = String(settings.interpolation);
$('loop').checked = !!settings.loop;
$('volume-text').textContent = `${settings.volume} %`;
$('separation-text').textContent = `${settings.separation} %`;
$('interpolation').addEventListener('change', (e) => {
  settings.interpolation = Number(e.target.value);
  if (player) player.interpolation = settings.interpolation;
  keepSettings();
});
$('loop').addEventListener('change', (e) => {
  settings.loop = e.target.checked;
  keepSettings();
  if (!player) return;
  const wasEnded = page.state === 'ended';
  player.loop = settings.loop;
  if (settings.loop) scoutLoop();
  if (wasEnded && settings.loop) { // plays on from the end
    setState('playing');
    redraw();
  }
});
$('volume').addEventListener('input', (e) => {
  settings.volume = Number(e.target.value);
  if (player) player.gain = settings.volume / 100;
  $('volume-text').textContent = `${settings.volume} %`;
  keepSettings();
});
$('separation').addEventListener('input', (e) => {
  settings.separation = Number(e.target.value);
  if (player) player.separation = settings.separation;
  $('separation-text').textContent = `${settings.separation} %`;
  keepSettings();
});

// Page-wide keys: Space play / pause, the arrows 5 s back or on, Home the start, End the last
// seconds. Not where the focus is on a control that has its own use for the key: Space
// presses a button, ticks a box, opens a list; the arrows, Home and End move a slider, a
// list or a text field. Handled keys do nothing else.
const spaceOwner = (t) => t instanceof HTMLButtonElement || t instanceof HTMLSelectElement ||
  t instanceof HTMLTextAreaElement || t instanceof HTMLAnchorElement || t instanceof HTMLInputElement;
const arrowOwner = (t) => t instanceof HTMLSelectElement || t instanceof HTMLTextAreaElement ||
  (t instanceof HTMLInputElement && !['checkbox', 'radio', 'button', 'submit', 'reset', 'file'].includes(t.type)) ||
  (t instanceof HTMLElement && t.getAttribute('role') === 'slider');
document.addEventListener('keydown', (e) => {
  if (ctx && ctx.state !== 'running' && page.state === 'playing') sound(); // a key is a gesture
  const t = e.target;
  if (e.key === 'Enter' && t instanceof HTMLInputElement && t.type === 'checkbox') { // Enter ticks a box too
    t.click();
    e.preventDefault();
    return;
  }
  if (e.ctrlKey || e.altKey || e.metaKey || !song) return;
  if (e.key === ' ' && !spaceOwner(t)) {
    if (!e.repeat) togglePlay();
  } else if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && !arrowOwner(t)) {
    const now = page.heard ? page.heard.time : 0;
    seek(now + (e.key === 'ArrowLeft' ? -SEEK_STEP : SEEK_STEP));
  } else if (e.key === 'Home' && !arrowOwner(t)) {
    seek(0);
  } else if (e.key === 'End' && !arrowOwner(t) && duration() > 0) {
    seek(Math.max(0, duration() - END_STEP));
  } else {
    return;
  }
  e.preventDefault();
});
document.addEventListener('pointerdown', () => {
  if (ctx && ctx.state !== 'running' && page.state === 'playing') sound();
});
let resizing = 0;
window.addEventListener('resize', () => {
  clearTimeout(resizing);
  resizing = setTimeout(() => {
    view.relayout();
    viewHint();
  }, 100);
});
document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dragging');
  if (e.dataTransfer.files.length) addFiles([...e.dataTransfer.files]);
});

// For the tests.
page.player = () => player;
page.clock = () => (ctx ? `${ctx.state} at ${ctx.currentTime.toFixed(2)} s` : 'not open');
page.settings = settings;
setState('ready');
fromAddress();
