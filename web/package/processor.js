// The player's audio side: an AudioWorkletProcessor that runs the engine itself, rendering
// each block of 128 frames as the audio thread asks for it. Nothing is rendered ahead, so
// every control (volume, stereo, interpolation, loop, a seek) is heard from the next block;
// the page's thread does no rendering and no seeking, and never waits for the engine.
//
// Messages from the page (MivoXMPlayer, player.js): { id, type, ... } with type load
// (bytes), play, pause, stop, seek (seconds), seekOrder (order), subsong (n), set
// (interpolation, repeat, gain in millibels, separation); each answered { id, ok, ... }. Unasked, it sends
// { type: 'stamps', stamps } a few blocks apart: for each block, the audio clock's frame at
// its start, the song's position and time there, the channels' levels over it, and whether
// it played; and { type: 'ended' } at the song's end.
import { Engine } from './engine.js';

const REPORT = 4; // blocks a report

class MivoXMProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.engine = Engine.createSync(options.processorOptions.module);
    this.song = null;
    this.playing = false;
    this.settings = { interpolation: 3, repeat: 0, gain: 0, separation: 100 };
    this.stamps = [];
    this.port.onmessage = (e) => this.command(e.data);
  }

  reply(id, answer) {
    this.port.postMessage({ type: 'reply', id, ...answer });
  }

  // A stamp of where the song stands (for the block about to be rendered, or after a seek).
  stamp(frame, levels, playing) {
    const p = this.song.position();
    this.stamps.push({ frame, order: p.order, row: p.row, seconds: p.seconds, levels, playing });
  }
  flush() {
    if (!this.stamps.length) return;
    this.port.postMessage({ type: 'stamps', stamps: this.stamps });
    this.stamps = [];
  }

  command(c) {
    const song = this.song;
    switch (c.type) {
      case 'load': {
        let loaded;
        try {
          loaded = this.engine.song(new Uint8Array(c.bytes), { rate: sampleRate, ...this.settings });
        } catch (e) {
          return this.reply(c.id, { ok: false, error: e.message, code: e.code });
        }
        if (song) song.close();
        this.song = loaded;
        this.playing = !!c.play;
        this.stamp(currentFrame, new Array(loaded.channels).fill(0), false);
        this.flush();
        return this.reply(c.id, { ok: true, info: { ...loaded.info, subsongs: loaded.subsongs() } });
      }
      case 'play':
        if (song && this.ended && this.settings.repeat === 0) song.rewind();
        this.ended = false;
        this.playing = !!song;
        break;
      case 'pause':
        this.playing = false;
        break;
      case 'stop':
        this.playing = false;
        this.ended = false;
        if (song) song.rewind();
        break;
      case 'seek':
      case 'seekOrder': {
        if (!song) return this.reply(c.id, { ok: false, error: 'no song loaded' });
        const t0 = Date.now();
        const status = c.type === 'seek' ? song.seek(c.seconds) : song.seekOrder(c.order);
        const ms = Date.now() - t0;
        if (status !== 0) return this.reply(c.id, { ok: false, error: this.engine.errorText(status), code: status, ms });
        this.ended = false;
        this.stamp(currentFrame, new Array(song.channels).fill(0), false);
        this.flush();
        return this.reply(c.id, { ok: true, ms });
      }
      case 'subsong': {
        if (!song) return this.reply(c.id, { ok: false, error: 'no song loaded' });
        const status = song.selectSubsong(c.subsong);
        if (status !== 0) return this.reply(c.id, { ok: false, error: this.engine.errorText(status), code: status });
        this.ended = false;
        this.stamp(currentFrame, new Array(song.channels).fill(0), false);
        this.flush();
        return this.reply(c.id, { ok: true, duration: song.info.duration });
      }
      case 'set': {
        for (const k of ['interpolation', 'repeat', 'gain', 'separation']) if (c[k] !== undefined) this.settings[k] = c[k];
        if (song) song.set(c);
        if (c.repeat && this.ended) { // the loop switched on at the end: plays on from there
          this.ended = false;
          if (c.resume) this.playing = true;
        }
        break;
      }
      default:
        return this.reply(c.id, { ok: false, error: `unknown command ${c.type}` });
    }
    if (song) {
      this.stamp(currentFrame, new Array(song.channels).fill(0), false);
      this.flush();
    }
    this.reply(c.id, { ok: true, frame: currentFrame }); // the audio clock's frame from which it is heard
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    const song = this.song;
    if (!song || !this.playing) return true;
    const frames = left.length;
    const p = song.position();
    const samples = song.renderFloat(frames);
    const n = samples.length >> 1;
    for (let i = 0; i < n; i++) {
      left[i] = samples[2 * i];
      right[i] = samples[2 * i + 1];
    }
    this.stamps.push({ frame: currentFrame, order: p.order, row: p.row, seconds: p.seconds, levels: song.levels(), playing: n > 0 });
    if (n < frames) { // the song's end: silence from here, and a stamp of where it stands
      this.playing = false;
      this.ended = true;
      this.stamp(currentFrame + n, new Array(song.channels).fill(0), false);
      this.flush();
      this.port.postMessage({ type: 'ended', frame: currentFrame + n });
    } else if (this.stamps.length >= REPORT) {
      this.flush();
    }
    return true;
  }
}
registerProcessor('mivoxm-player', MivoXMProcessor);
