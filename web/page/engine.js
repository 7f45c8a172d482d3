// The WebAssembly engine (mivoxm.js) as the page uses it: one player of the C interface
// (include/mivoxm/mivoxm.h) behind plain JavaScript calls, its structs read from the heap.
// Everything runs on the page's thread; nothing here keeps state of the page's own.
'use strict';

class MivoXMEngine {
  // m: the module createMivoXM() answered; outputs: 2 for stereo, 1 for mono.
  constructor(m, rate, outputs = 2) {
    this.m = m;
    this.rate = rate;
    this.outputs = outputs;
    this.player = 0;
    this.channels = 0;
    this.out = 0;        // the render buffer, `outFrames` stereo frames
    this.outFrames = 0;
    this.scratch = m._malloc(32); // the structs below, and the position's two ints
    this.info = null;
  }

  static errorText(m, code) {
    return m.UTF8ToString(m._mivoxm_error_string(code));
  }

  // Loads the bytes into a new player; answers 0 or the error code, and on failure keeps the
  // player it had (the song playing goes on).
  load(bytes, settings) {
    const { m } = this;
    const player = m._mivoxm_create(this.rate, this.outputs);
    if (!player) return -4;
    const data = m._malloc(Math.max(bytes.length, 1));
    if (!data) {
      m._mivoxm_destroy(player);
      return -4;
    }
    m.HEAPU8.set(bytes, data);
    const status = m._mivoxm_load_memory(player, data, bytes.length);
    m._free(data);
    if (status !== 0) {
      m._mivoxm_destroy(player);
      return status;
    }
    if (this.player) m._mivoxm_destroy(this.player);
    this.player = player;
    this.readInfo();
    this.apply(settings);
    return 0;
  }

  apply({ interpolation, repeat, gain, separation }) {
    const { m, player } = this;
    if (!player) return;
    if (interpolation !== undefined) m._mivoxm_set_interpolation(player, interpolation);
    if (repeat !== undefined) m._mivoxm_set_repeat(player, repeat);
    if (gain !== undefined) m._mivoxm_set_gain_millibel(player, gain);
    if (separation !== undefined) m._mivoxm_set_stereo_separation(player, separation);
  }

  readInfo() {
    const { m } = this;
    const at = this.scratch;
    m._mivoxm_get_module_info(this.player, at);
    const i = at >> 2;
    this.info = {
      title: m.UTF8ToString(m.HEAP32[i]),
      format: m.UTF8ToString(m.HEAP32[i + 1]),
      channels: m.HEAP32[i + 2],
      patterns: m.HEAP32[i + 3],
      instruments: m.HEAP32[i + 4],
      samples: m.HEAP32[i + 5],
      songLength: m.HEAP32[i + 6],
      duration: m._mivoxm_get_duration(this.player),
    };
    this.channels = this.info.channels;
  }

  // The message and the names of the instruments with their samples' names where those
  // differ: [{ number, name, samples: [names] }], only the instruments that have a name.
  texts() {
    const { m, player } = this;
    const str = (p) => (p ? m.UTF8ToString(p) : '');
    const instruments = [];
    for (let k = 1; k <= Math.min(255, Math.max(this.info.instruments, 0)); k++) {
      const name = str(m._mivoxm_get_instrument_name(player, k));
      const count = Math.max(0, m._mivoxm_get_sample_count(player, k));
      const samples = [];
      for (let s = 0; s < count; s++) {
        const sample = str(m._mivoxm_get_sample_name(player, k, s));
        if (sample.trim() && sample !== name) samples.push(sample);
      }
      if (name.trim() || samples.length) instruments.push({ number: k, name, samples });
    }
    return { message: str(m._mivoxm_get_message(player)), instruments };
  }

  // The order list's pattern numbers, and a pattern's cells as an Int32Array of rows x
  // channels x [note, instrument, volume, effect, parameter].
  orders() {
    return Array.from({ length: this.info.songLength }, (_, k) => this.m._mivoxm_get_order(this.player, k));
  }
  pattern(number) {
    const { m, player, channels } = this;
    const rows = Math.max(0, m._mivoxm_get_pattern_rows(player, number));
    const cells = new Int32Array(rows * channels * 5);
    const at = this.scratch, i = at >> 2;
    for (let r = 0; r < rows; r++)
      for (let c = 0; c < channels; c++) {
        m.HEAP32[i] = 24; // struct_size of mivoxm_pattern_cell here (wasm32: size_t and five ints)
        if (m._mivoxm_get_pattern_cell(player, number, r, c, at) !== 0) continue;
        cells.set(m.HEAP32.subarray(i + 1, i + 6), (r * channels + c) * 5);
      }
    return { rows, cells };
  }

  position() {
    const { m } = this;
    const at = this.scratch;
    m._mivoxm_get_position(this.player, at, at + 4);
    return { order: m.HEAP32[at >> 2], row: m.HEAP32[(at >> 2) + 1], seconds: m._mivoxm_get_position_seconds(this.player) };
  }

  // Frames into the render buffer; answers the Int16Array of what was rendered (a view of
  // the heap, valid until the next call into the engine).
  render(frames) {
    const { m } = this;
    if (frames > this.outFrames) {
      if (this.out) m._free(this.out);
      this.out = m._malloc(frames * 2 * this.outputs);
      this.outFrames = frames;
    }
    const n = Math.max(0, m._mivoxm_render_s16(this.player, this.out, frames));
    return new Int16Array(m.HEAPU8.buffer, this.out, n * this.outputs);
  }

  // Gives the player and the buffers back; the object is not used after.
  close() {
    const { m } = this;
    if (this.player) m._mivoxm_destroy(this.player);
    if (this.out) m._free(this.out);
    m._free(this.scratch);
    this.player = this.out = this.scratch = 0;
  }

  // The peak each channel's voice reached over the frames rendered last, 0..32767.
  levels() {
    const levels = new Array(this.channels);
    for (let c = 0; c < this.channels; c++) levels[c] = Math.max(0, this.m._mivoxm_get_channel_level(this.player, c));
    return levels;
  }

  seekSeconds(seconds) {
    return this.m._mivoxm_seek_seconds(this.player, seconds);
  }
  seekOrder(order) {
    return this.m._mivoxm_seek_order(this.player, order);
  }
  rewind() {
    return this.m._mivoxm_rewind(this.player);
  }
}
window.MivoXMEngine = MivoXMEngine;
