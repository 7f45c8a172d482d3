// The player's audio side: an AudioWorkletProcessor that runs the engine itself, rendering
// each block of 128 frames as the audio thread asks for it. Nothing is rendered ahead, so
// every control (volume, stereo, interpolation, loop, a seek) is heard from the next block;
// the page's thread does no rendering and no seeking, and never waits for the engine.
//
// Seeks: a seek renders from the nearest of the library's seek copies before its time. The
// copies are made here, after each load (and subsong or interpolation change), in slices
// between blocks (mivoxm_prepare_seeking_step, as many frames a block as about a quarter of
// the block's time renders): a few seconds for a long song. A seek to a time the copies have
// reached is done at once (well under a millisecond); one beyond them waits, while the song
// plays on where it was and the slices take more of the time (about 60 %), until the copies
// reach it: no block ever waits for a whole render of the song, so the sound never stops. A
// seek by order waits for every copy. (While the context is suspended no block is asked
// for: a seek is then done at once.)
//
// Messages from the page (MivoXMPlayer, player.js): { id, type, ... } with type load
// (bytes), play, pause, stop, seek (seconds), seekOrder (order), subsong (n), set
// (interpolation, repeat, gain in millibels, separation), timings (the longest block, the
// longest gap between blocks and the longest slice of seek copies since the last ask, in ms);
// each answered { id, ok, ... }. Unasked, it sends { type: 'stamps', stamps } a few blocks apart: for each block, the audio clock's frame at
// its start, the song's position and time there, the channels' levels over it, and whether
// it played; and { type: 'ended' } at the song's end.
import { Engine } from './engine.js';

const REPORT = 4; // blocks a report
const SHARE = 0.25, SHARE_WAITING = 0.6; // of the audio thread's time for the seek copies
const now = globalThis.performance && performance.now ? () => performance.now() : () => Date.now();

class MivoXMProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.engine = Engine.createSync(options.processorOptions.module);
    this.song = null;
    this.playing = false;
    this.settings = { interpolation: 3, repeat: 0, gain: 0, separation: 100 };
    this.stamps = [];
    this.port.onmessage = (e) => this.command(e.data);
    // The seek copies: whether slices are left, the time they reach, a seek waiting for them,
    // and what slices cost.
    this.preparing = false;
    this.ready = 0;
    this.waiting = null;
    this.cost = { ms: 1, frames: 1024 }; // a slice's cost so far
    this.lastSlice = 256;
    this.timings = { longest: 0, gap: 0, slice: 0, last: 0 };
  }

  // The copies start afresh (a load, a subsong, another interpolation).
  prepare() {
    this.preparing = !!this.song;
    this.ready = 0;
  }
  // A seek waiting for the copies answered without being done (another load, stop, seek).
  dropWaiting(why) {
    if (!this.waiting) return;
    this.reply(this.waiting.id, { ok: true, ms: 0, dropped: why });
    this.waiting = null;
  }
  seekNow(c, waited = 0) {
    const song = this.song;
    const t0 = now();
    const status = c.type === 'seek' ? song.seek(c.seconds) : song.seekOrder(c.order);
    const ms = Math.round((now() - t0) * 10) / 10;
    if (status !== 0) return this.reply(c.id, { ok: false, error: this.engine.errorText(status), code: status, ms, waited });
    this.ended = false;
    this.stamp(currentFrame, new Array(song.channels).fill(0), false);
    this.flush();
    this.reply(c.id, { ok: true, ms, waited });
  }
  // Between blocks: a slice of the copies (as many frames as fit in its share of a block's
  // time, from the cost per frame measured so far), and a waiting seek once they reach it.
  work() {
    if (this.preparing) {
      // The clock here may tick in whole milliseconds: a cheap slice often reads 0 ms, so the
      // slices grow by a quarter at most from one to the next, and the measure catches up
      // before they take more than their share.
      const c = this.cost, share = this.waiting ? SHARE_WAITING : SHARE;
      const fit = Math.round(share * (128000 / sampleRate) / (c.ms / c.frames));
      const frames = Math.max(256, Math.min(1 << 14, Math.round(this.lastSlice * 1.25), fit));
      this.lastSlice = frames;
      const t0 = now();
      let r;
      try {
        r = this.song.prepareSeekingStep(frames);
      } catch { // no memory for the copies: the seeks make their own as before
        r = { more: false, ready: 0 };
      }
      const took = now() - t0;
      this.timings.slice = Math.max(this.timings.slice, took);
      c.ms = c.ms * 0.95 + took; // sums that forget slowly (the clock may tick in whole ms)
      c.frames = c.frames * 0.95 + frames;
      this.preparing = r.more;
      this.ready = r.ready;
    }
    const w = this.waiting;
    if (w && (!this.preparing || (w.type === 'seek' && w.seconds <= this.ready))) {
      this.waiting = null;
      this.seekNow(w, Math.round(Date.now() - w.since));
    }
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
        this.dropWaiting('another song loaded');
        this.song = loaded;
        this.prepare();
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
        this.dropWaiting('stopped');
        this.playing = false;
        this.ended = false;
        if (song) song.rewind();
        break;
      case 'seek':
      case 'seekOrder': {
        if (!song) return this.reply(c.id, { ok: false, error: 'no song loaded' });
        this.dropWaiting('another seek');
        // Done between blocks once the copies reach it; at once while no block is asked for
        // (a context suspended: no sound to stop, and no slices to wait for).
        const running = this.timings.last && now() - this.timings.last < 200;
        if (running && this.preparing && (c.type !== 'seek' || c.seconds > this.ready)) {
          this.waiting = { ...c, since: Date.now() };
          return;
        }
        return this.seekNow(c);
      }
      case 'timings': {
        const t = this.timings;
        const answer = { ok: true, longest: t.longest, gap: t.gap, slice: t.slice, preparing: this.preparing, ready: this.ready, msPerSecond: this.cost.ms / this.cost.frames * sampleRate, clock: globalThis.performance ? 'performance' : 'Date' };
        t.longest = t.gap = t.slice = 0;
        return this.reply(c.id, answer);
      }
      case 'subsong': {
        if (!song) return this.reply(c.id, { ok: false, error: 'no song loaded' });
        this.dropWaiting('another subsong');
        const status = song.selectSubsong(c.subsong);
        if (status !== 0) return this.reply(c.id, { ok: false, error: this.engine.errorText(status), code: status });
        this.prepare();
        this.ended = false;
        this.stamp(currentFrame, new Array(song.channels).fill(0), false);
        this.flush();
        return this.reply(c.id, { ok: true, duration: song.info.duration });
      }
      case 'set': {
        for (const k of ['interpolation', 'repeat', 'gain', 'separation']) if (c[k] !== undefined) this.settings[k] = c[k];
        if (song) song.set(c);
        if (song && c.interpolation !== undefined) this.prepare(); // copies of its own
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
    const t0 = now(), t = this.timings;
    if (t.last) t.gap = Math.max(t.gap, t0 - t.last);
    this.block(outputs);
    if (this.song) this.work();
    t.last = now();
    t.longest = Math.max(t.longest, t.last - t0);
    return true;
  }

  block(outputs) {
    const [left, right] = outputs[0];
    const song = this.song;
    if (!song || !this.playing) return;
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
  }
}
registerProcessor('mivoxm-player', MivoXMProcessor);
