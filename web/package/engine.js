// The MivoXM engine as WebAssembly (mivoxm.wasm, the library's C interface compiled with
// emscripten), with no glue of emscripten's: this module instantiates it and wraps a player
// in plain calls. It runs wherever WebAssembly does: node, a page, a worker, an AudioWorklet.
// Everything here is synchronous once instantiated; one Song is driven from one thread.

const RATE = 44100;

// The few functions the C library asks of its host (memory growth, a copy, abort): answered
// here, so the engine needs no emscripten glue. Anything else it asks for would be a build
// made with more of libc than the engine uses: it fails at instantiation, with its name.
function hostImports(module, memoryRef) {
  const known = {
    emscripten_memcpy_big: (dest, src, n) => { memoryRef.u8().copyWithin(dest, src, src + n); },
    emscripten_resize_heap: (size) => {
      const memory = memoryRef.memory;
      const page = 65536;
      const wanted = Math.ceil((size >>> 0) / page) * page;
      const have = memory.buffer.byteLength;
      if (wanted <= have) return 1;
      try {
        memory.grow((wanted - have) / page);
        return 1;
      } catch {
        return 0;
      }
    },
    emscripten_notify_memory_growth: () => {},
    abort: () => { throw new Error('mivoxm.wasm aborted'); },
    __assert_fail: () => { throw new Error('mivoxm.wasm: assertion failed'); },
    proc_exit: (code) => { throw new Error(`mivoxm.wasm exited (${code})`); },
    clock_time_get: (id, precision, at) => { // nanoseconds, for the library's clocks
      new DataView(memoryRef.memory.buffer).setBigUint64(at, BigInt(Math.round(Date.now() * 1e6)), true);
      return 0;
    },
    setTempRet0: () => {},
    getTempRet0: () => 0,
  };
  const imports = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind !== 'function' || !(name in known)) throw new Error(`mivoxm.wasm asks for ${from}.${name}, which this loader does not give`);
    (imports[from] ||= {})[name] = known[name];
  }
  return imports;
}

// UTF-8 from the heap (the library's strings are UTF-8); TextDecoder where the scope has
// one (an AudioWorklet's has none).
const decoder = typeof TextDecoder !== 'undefined' ? new TextDecoder() : null;
function utf8(u8, at) {
  let end = at;
  while (u8[end]) end++;
  if (decoder) return decoder.decode(u8.subarray(at, end));
  let s = '';
  for (let i = at; i < end;) {
    const b = u8[i++];
    let c;
    if (b < 0x80) c = b;
    else if (b < 0xE0) c = ((b & 0x1F) << 6) | (u8[i++] & 0x3F);
    else if (b < 0xF0) c = ((b & 0x0F) << 12) | ((u8[i++] & 0x3F) << 6) | (u8[i++] & 0x3F);
    else c = ((b & 0x07) << 18) | ((u8[i++] & 0x3F) << 12) | ((u8[i++] & 0x3F) << 6) | (u8[i++] & 0x3F);
    s += String.fromCodePoint(c);
  }
  return s;
}

// The engine: a WebAssembly.Module instantiated once; songs are made from it.
// Engine.create instantiates asynchronously (as browsers want large modules instantiated on
// a page's thread); Engine.createSync at once (an AudioWorklet's constructor must).
export class Engine {
  constructor(instance) {
    const x = instance.exports;
    this.x = x;
    this.memory = x.memory;
    if (x.__wasm_call_ctors) x.__wasm_call_ctors();
    else if (x._initialize) x._initialize();
    this.version = x.mivoxm_version();
  }
  static createSync(module) {
    const ref = { memory: null, u8: () => new Uint8Array(ref.memory.buffer) };
    const instance = new WebAssembly.Instance(module, hostImports(module, ref));
    ref.memory = instance.exports.memory;
    return new Engine(instance);
  }
  static async create(module) {
    const ref = { memory: null, u8: () => new Uint8Array(ref.memory.buffer) };
    const instance = await WebAssembly.instantiate(module, hostImports(module, ref));
    ref.memory = instance.exports.memory;
    return new Engine(instance);
  }

  get u8() { return new Uint8Array(this.memory.buffer); }
  get i32() { return new Int32Array(this.memory.buffer); }
  string(at) { return at ? utf8(this.u8, at) : ''; }
  errorText(code) { return this.string(this.x.mivoxm_error_string(code)); }
  malloc(n) { return this.x.malloc(n); }
  free(at) { this.x.free(at); }

  // What the bytes are, from their headers alone: 'MOD', 'XM', 'S3M', 'IT' or '' (none).
  probe(bytes) {
    const at = this.malloc(Math.max(bytes.length, 1));
    this.u8.set(bytes, at);
    const f = this.x.mivoxm_probe(at, bytes.length);
    this.free(at);
    return ['', 'MOD', 'XM', 'S3M', 'IT'][f] || '';
  }

  // A song: the bytes loaded into a new player. Throws an Error (its `code` the library's)
  // when they are not a module it plays.
  song(bytes, options = {}) {
    return new Song(this, bytes, options);
  }
}

export class Song {
  constructor(engine, bytes, { rate = RATE, channels = 2, interpolation = 3, repeat = 0, gain = 0, separation = 100 } = {}) {
    const { x } = engine;
    this.engine = engine;
    this.rate = rate;
    this.outputs = channels;
    this.player = x.mivoxm_create(rate, channels);
    if (!this.player) throw Object.assign(new Error(`no player at ${rate} Hz and ${channels} channels`), { code: -2 });
    this.scratch = engine.malloc(32);
    this.out = 0;
    this.outFrames = 0;
    this.outFloat = false;
    const data = engine.malloc(Math.max(bytes.length, 1));
    engine.u8.set(bytes, data);
    const status = x.mivoxm_load_memory(this.player, data, bytes.length);
    engine.free(data);
    if (status !== 0) {
      const text = engine.errorText(status);
      this.close();
      throw Object.assign(new Error(text), { code: status });
    }
    this.set({ interpolation, repeat, gain, separation });
    const i = this.scratch >> 2;
    x.mivoxm_get_module_info(this.player, this.scratch);
    const h = engine.i32;
    this.info = {
      title: engine.string(h[i]),
      format: engine.string(h[i + 1]),
      channels: h[i + 2],
      patterns: h[i + 3],
      instruments: h[i + 4],
      samples: h[i + 5],
      songLength: h[i + 6],
      duration: x.mivoxm_get_duration(this.player),
    };
    this.channels = this.info.channels;
  }

  // interpolation 0 none, 1 linear, 2 cubic, 3 windowed sinc; repeat 0 stop at the end, -1
  // for ever, n more times; gain in millibels (-10000..600); separation 0..200 %.
  set({ interpolation, repeat, gain, separation }) {
    const { x } = this.engine, p = this.player;
    if (interpolation !== undefined) x.mivoxm_set_interpolation(p, interpolation);
    if (repeat !== undefined) x.mivoxm_set_repeat(p, repeat);
    if (gain !== undefined) x.mivoxm_set_gain_millibel(p, Math.max(-10000, Math.min(600, Math.round(gain))));
    if (separation !== undefined) x.mivoxm_set_stereo_separation(p, separation);
  }

  buffer(frames, float) {
    if (frames > this.outFrames || float !== this.outFloat) {
      if (this.out) this.engine.free(this.out);
      this.out = this.engine.malloc(frames * this.outputs * (float ? 4 : 2));
      this.outFrames = frames;
      this.outFloat = float;
    }
    return this.out;
  }

  // The next frames as 16-bit interleaved samples: an Int16Array of frames * channels values
  // (fewer at the song's end, none after it). A view of the engine's memory, valid until the
  // next call: copy it to keep it.
  render(frames) {
    const at = this.buffer(frames, false);
    const n = this.engine.x.mivoxm_render_s16(this.player, at, frames);
    return new Int16Array(this.engine.memory.buffer, at, n * this.outputs);
  }
  // The same as floats (the 16-bit values / 32768, before clipping).
  renderFloat(frames) {
    const at = this.buffer(frames, true);
    const n = this.engine.x.mivoxm_render_float(this.player, at, frames);
    return new Float32Array(this.engine.memory.buffer, at, n * this.outputs);
  }

  position() {
    const { x } = this.engine;
    x.mivoxm_get_position(this.player, this.scratch, this.scratch + 4);
    const h = this.engine.i32, i = this.scratch >> 2;
    return { order: h[i], row: h[i + 1], seconds: x.mivoxm_get_position_seconds(this.player) };
  }
  // The peak of each channel over the frames rendered last, 0..32767.
  levels() {
    const out = new Array(this.channels);
    for (let c = 0; c < this.channels; c++) out[c] = Math.max(0, this.engine.x.mivoxm_get_channel_level(this.player, c));
    return out;
  }
  // The songs the order list holds (1.2): [{ startOrder, duration }], the first at order 0.
  subsongs() {
    const { x } = this.engine, p = this.player;
    const count = Math.max(0, x.mivoxm_get_subsong_count(p));
    const out = [];
    for (let k = 0; k < count; k++) {
      const at = this.scratch; // mivoxm_subsong_info on wasm32: size_t, int, double (at 8)
      this.engine.i32[at >> 2] = 16;
      if (x.mivoxm_get_subsong_info(p, k, at) !== 0) continue;
      out.push({ startOrder: this.engine.i32[(at >> 2) + 1], duration: new Float64Array(this.engine.memory.buffer, at + 8, 1)[0] });
    }
    return out;
  }
  // Plays subsong n from its start (duration, seeks and the end then act within it); answers
  // 0 or the library's negative code.
  selectSubsong(n) {
    const status = this.engine.x.mivoxm_select_subsong(this.player, n);
    if (status === 0) this.info.duration = this.engine.x.mivoxm_get_duration(this.player);
    return status;
  }
  subsong() { return this.engine.x.mivoxm_get_subsong(this.player); }

  // The seek copies made ahead in a slice (mivoxm_prepare_seeking_step): renders on for about
  // `frames` frames of the song, to the next copy, leaving the play as it was; answers
  // { more, ready } (whether slices are left; the seconds up to which seeks are cheap now),
  // or throws an Error with the library's code.
  prepareSeekingStep(frames = 1) {
    const { x } = this.engine;
    const status = x.mivoxm_prepare_seeking_step(this.player, frames, this.scratch);
    if (status < 0) throw Object.assign(new Error(this.engine.errorText(status)), { code: status });
    return { more: status === 1, ready: new Float64Array(this.engine.memory.buffer, this.scratch, 1)[0] };
  }

  // Seeks answer 0 or the library's negative code.
  seek(seconds) { return this.engine.x.mivoxm_seek_seconds(this.player, seconds); }
  seekOrder(order) { return this.engine.x.mivoxm_seek_order(this.player, order); }
  rewind() { return this.engine.x.mivoxm_rewind(this.player); }
  endReason() { return this.engine.string(this.engine.x.mivoxm_get_end_reason(this.player)); }

  // The message and the instruments with a name (or samples named otherwise).
  texts() {
    const { x } = this.engine, p = this.player, str = (at) => this.engine.string(at);
    const instruments = [];
    for (let k = 1; k <= Math.min(255, Math.max(this.info.instruments, 0)); k++) {
      const name = str(x.mivoxm_get_instrument_name(p, k));
      const count = Math.max(0, x.mivoxm_get_sample_count(p, k));
      const samples = [];
      for (let s = 0; s < count; s++) {
        const sample = str(x.mivoxm_get_sample_name(p, k, s));
        if (sample.trim() && sample !== name) samples.push(sample);
      }
      if (name.trim() || samples.length) instruments.push({ number: k, name, samples });
    }
    return { message: str(x.mivoxm_get_message(p)), instruments };
  }
  orders() {
    return Array.from({ length: this.info.songLength }, (_, k) => this.engine.x.mivoxm_get_order(this.player, k));
  }
  // rows x channels x [note, instrument, volume, effect, parameter] as an Int32Array.
  pattern(number) {
    const { x } = this.engine, p = this.player, channels = this.channels;
    const rows = Math.max(0, x.mivoxm_get_pattern_rows(p, number));
    const cells = new Int32Array(rows * channels * 5);
    const i = this.scratch >> 2;
    for (let r = 0; r < rows; r++)
      for (let c = 0; c < channels; c++) {
        const h = this.engine.i32;
        h[i] = 24; // struct_size of mivoxm_pattern_cell (wasm32: size_t and five ints)
        if (x.mivoxm_get_pattern_cell(p, number, r, c, this.scratch) !== 0) continue;
        cells.set(this.engine.i32.subarray(i + 1, i + 6), (r * channels + c) * 5);
      }
    return { rows, cells };
  }

  close() {
    const e = this.engine;
    if (this.player) e.x.mivoxm_destroy(this.player);
    if (this.out) e.free(this.out);
    if (this.scratch) e.free(this.scratch);
    this.player = this.out = this.scratch = 0;
  }
}

// The compiled engine from `source`: a WebAssembly.Module, bytes, or where to fetch them
// (default: mivoxm.wasm beside this file; node reads it from disk).
export async function compileEngine(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) return WebAssembly.compile(source);
  const url = source ? new URL(String(source), import.meta.url) : new URL('./mivoxm.wasm', import.meta.url);
  if (url.protocol === 'file:' && typeof process !== 'undefined' && process.versions && process.versions.node) {
    const { readFile } = await import('node:fs/promises');
    return WebAssembly.compile(await readFile(url));
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return WebAssembly.compile(await response.arrayBuffer());
}

// An engine to use on this thread (node, a page, a worker).
export async function loadEngine(source) {
  return Engine.create(await compileEngine(source));
}
