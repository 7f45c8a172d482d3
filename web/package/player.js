// MivoXMPlayer: modules played in a page through an AudioWorkletNode whose processor runs
// the engine (processor.js). The page's thread only sends commands and reads the stamps the
// audio side sends back, so nothing the player does blocks it: not the load, not a seek.
import { compileEngine } from './engine.js';

const MILLIBEL_MIN = -10000;

// A linear gain (1 as the song is; 0 silent; up to about 2) as the engine's millibels.
export function gainToMillibel(gain) {
  if (!(gain > 0)) return MILLIBEL_MIN;
  return Math.max(MILLIBEL_MIN, Math.min(600, Math.round(2000 * Math.log10(gain))));
}

export class MivoXMPlayer extends EventTarget {
  // context: an AudioContext (its rate is the engine's); options.wasm: the engine's
  // WebAssembly.Module, bytes or address (default: mivoxm.wasm beside this file);
  // options.processor: the address of processor.js (default: beside this file).
  static async create(context, { wasm, processor } = {}) {
    const module = await compileEngine(wasm);
    await context.audioWorklet.addModule(processor ? String(processor) : new URL('./processor.js', import.meta.url).href);
    const node = new AudioWorkletNode(context, 'mivoxm-player', {
      numberOfInputs: 0, outputChannelCount: [2], processorOptions: { module },
    });
    return new MivoXMPlayer(context, node);
  }

  constructor(context, node) {
    super();
    this.context = context;
    this.node = node;
    this.info = null;
    this.state = 'empty'; // empty, playing, paused, ended
    this.stamps = [];     // the audio side's stamps, oldest first, the last second or so
    this.asked = new Map();
    this.serial = 0;
    this.settings = { interpolation: 3, loop: false, gain: 1, separation: 100 };
    this.heardLast = null;
    this.lastSeek = null;
    node.port.onmessage = (e) => this.received(e.data);
  }

  connect(destination = this.context.destination) {
    this.node.connect(destination);
    return this;
  }
  disconnect() {
    this.node.disconnect();
  }

  received(m) {
    if (m.type === 'reply') {
      const done = this.asked.get(m.id);
      this.asked.delete(m.id);
      if (done) done(m);
    } else if (m.type === 'stamps') {
      this.stamps.push(...m.stamps);
      const keep = this.context.sampleRate * 2;
      const last = this.stamps[this.stamps.length - 1].frame;
      let drop = 0;
      while (drop < this.stamps.length - 1 && this.stamps[drop + 1].frame < last - keep) drop++;
      if (drop) this.stamps.splice(0, drop);
    } else if (m.type === 'ended') {
      this.state = 'ended';
      this.endFrame = m.frame;
      this.dispatchEvent(new Event('ended'));
    }
  }

  ask(command, transfer = []) {
    const id = ++this.serial;
    return new Promise((resolve) => {
      this.asked.set(id, resolve);
      this.node.port.postMessage({ ...command, id }, transfer);
    });
  }
  async command(command, transfer) {
    const r = await this.ask(command, transfer);
    if (!r.ok) throw Object.assign(new Error(r.error), { code: r.code });
    return r;
  }

  // Loads a module (bytes: an ArrayBuffer or a typed array, copied); answers its facts
  // { title, format, channels, patterns, instruments, samples, songLength, duration }. A
  // file that is no module is refused (an Error with the library's code) and the song
  // before plays on. With { play: true } it plays at once.
  async load(bytes, { play = false } = {}) {
    const copy = bytes instanceof ArrayBuffer ? bytes.slice(0) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength).slice().buffer;
    const r = await this.command({ type: 'load', bytes: copy, play }, [copy]);
    this.info = r.info;
    this.stamps = this.stamps.slice(-1);
    this.state = play ? 'playing' : 'paused';
    this.endFrame = undefined;
    return r.info;
  }
  async play() {
    if (!this.info) return;
    await this.command({ type: 'play' });
    this.state = 'playing';
  }
  async pause() {
    if (!this.info) return;
    await this.command({ type: 'pause' });
    if (this.state === 'playing') this.state = 'paused';
  }
  // Back to the start, paused.
  async stop() {
    if (!this.info) return;
    await this.command({ type: 'stop' });
    this.state = 'paused';
  }
  // Plays on from `seconds` of the song (exactly as a play from the start would be there);
  // answers the milliseconds the audio side took. Right after a load the audio side is still
  // making the seek copies: a seek beyond them waits for them while the song plays on where it
  // was (lastSeek.waited), and neither thread ever waits for a render of the song.
  async seek(seconds) {
    const r = await this.command({ type: 'seek', seconds });
    return this.sought(r);
  }
  async seekOrder(order) {
    const r = await this.command({ type: 'seekOrder', order });
    return this.sought(r);
  }
  sought(r) {
    this.lastSeek = { ms: r.ms, waited: r.waited || 0, ...(r.dropped ? { dropped: r.dropped } : {}) };
    if (!r.dropped && this.state === 'ended') this.state = 'paused';
    return r.ms;
  }

  // Plays subsong n (0 .. info.subsongs.length - 1) from its start, in the state the player
  // is in; answers its duration (info.duration becomes it).
  async selectSubsong(n) {
    const r = await this.command({ type: 'subsong', subsong: n });
    this.info.duration = r.duration;
    if (this.state === 'ended') this.state = 'paused';
    return r.duration;
  }

  // Settings, heard from the next block (2.9 ms at 44100 Hz) on; kept across loads. `applied`
  // tells the audio clock's frame from which the last one set is heard.
  set(name, command) {
    this.ask({ type: 'set', ...command }).then((r) => { this.applied = { name, frame: r.frame }; });
  }
  get gain() { return this.settings.gain; }
  set gain(v) { this.settings.gain = v; this.set('gain', { gain: gainToMillibel(v) }); }
  get separation() { return this.settings.separation; }
  set separation(v) { this.settings.separation = v; this.set('separation', { separation: v }); }
  get interpolation() { return this.settings.interpolation; }
  set interpolation(v) { this.settings.interpolation = v; this.set('interpolation', { interpolation: v }); }
  get loop() { return this.settings.loop; }
  set loop(on) {
    this.settings.loop = !!on;
    const resume = on && this.state === 'ended';
    this.set('loop', { repeat: on ? -1 : 0, resume });
    if (resume) this.state = 'playing';
  }

  // The frame of the audio clock being heard now (after the output's latency).
  heardFrame() {
    const ctx = this.context;
    let now = ctx.currentTime - (ctx.outputLatency || ctx.baseLatency || 0);
    const stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
    if (stamp && stamp.contextTime > 0) {
      now = stamp.contextTime;
      if (ctx.state === 'running') // the timestamp is taken once a block: on by the wall clock since
        now = Math.min(ctx.currentTime, now + Math.max(0, performance.now() - stamp.performanceTime) / 1000);
    }
    return Math.round(now * ctx.sampleRate);
  }

  // Where the song is as heard now: { order, row, seconds, levels, playing } (seconds runs on
  // through repeats, as the engine counts), or null before anything was loaded.
  get position() {
    if (!this.stamps.length) return this.heardLast;
    const frame = this.heardFrame();
    let k = this.stamps.length - 1;
    while (k > 0 && this.stamps[k].frame > frame) k--;
    const s = this.stamps[k];
    const on = s.playing ? Math.max(0, Math.min(frame - s.frame, 2048)) : 0;
    this.heardLast = { order: s.order, row: s.row, seconds: s.seconds + on / this.context.sampleRate, levels: s.levels, playing: s.playing };
    return this.heardLast;
  }
  get levels() {
    const p = this.position;
    return p ? p.levels : [];
  }
}
