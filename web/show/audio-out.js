// The audio side of the show's page: an AudioContext at 44100 Hz
// (the device's rate where the browser refuses that; it then resamples), an AudioWorklet
// (worklet.js) fed blocks from the page's thread through its message port, or a
// ScriptProcessorNode where there is none; the count of frames heard, reported back by the
// audio side. The page renders the music on its own thread a little ahead of what is heard
// (fill), so the engine needs no thread of its own; heard() tells which of its frames is
// coming out of the loudspeaker now, by the audio clock.
'use strict';

class MivoXMAudioOut {
  // onHeard(played, missing): the frames played since the last clear, and how many frames of
  // silence went out meanwhile because no block was there in time.
  constructor({ rate = 44100, worklet = 'worklet.js', onHeard = () => {} } = {}) {
    this.rate = rate;
    this.worklet = worklet;
    this.onHeard = onHeard;
    this.ctx = null;
    this.opening = null;
    this.path = '';
    this.rendered = 0; // frames handed to the audio side since the last clear
    this.played = 0;
    this.missing = 0;
    this.reports = 0;
    this.reportAt = null; // the audio clock's frame at which the `played`-th frame goes out
    this.serial = 0;      // clears so far: reports counted before the last one are dropped
    this.heardLast = 0;
    this.post = null;
    this.clearSide = null;
  }

  // Made on the first gesture that starts sound (browsers start it only after one); a call
  // while it opens waits for the same opening.
  open() {
    if (!this.opening) this.opening = this.openNow();
    return this.opening;
  }

  async openNow() {
    try {
      this.ctx = new AudioContext({ sampleRate: this.rate });
    } catch {
      this.ctx = new AudioContext();
    }
    const heard = (played, missing, at, serial) => {
      if (serial !== this.serial) return;
      this.played = played;
      this.reportAt = at;
      this.missing = missing;
      this.reports++;
      this.onHeard(played, missing);
    };
    if (this.ctx.audioWorklet && window.AudioWorkletNode) {
      await this.ctx.audioWorklet.addModule(this.worklet);
      const node = new AudioWorkletNode(this.ctx, 'mivoxm-output', { numberOfInputs: 0, outputChannelCount: [2] });
      node.port.onmessage = (e) => heard(e.data.played, e.data.missing, e.data.at, e.data.serial);
      this.post = (block) => node.port.postMessage(block, [block.left.buffer, block.right.buffer]);
      this.clearSide = () => node.port.postMessage({ clear: true, serial: this.serial });
      node.connect(this.ctx.destination);
      this.path = 'AudioWorklet, fed from the page through its message port';
    } else {
      const queue = [];
      let offset = 0, played = 0, missing = 0;
      const node = this.ctx.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = (e) => {
        const left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
        let i = 0;
        while (i < left.length && queue.length) {
          const b = queue[0], n = Math.min(left.length - i, b.left.length - offset);
          left.set(b.left.subarray(offset, offset + n), i);
          right.set(b.right.subarray(offset, offset + n), i);
          i += n; offset += n; played += n;
          if (offset === b.left.length) { queue.shift(); offset = 0; }
        }
        if (i < left.length && played > 0) missing += left.length - i;
        left.fill(0, i);
        right.fill(0, i);
        heard(played, missing, Math.round(e.playbackTime * this.ctx.sampleRate) + i, this.serial);
      };
      this.post = (block) => queue.push(block);
      this.clearSide = () => { queue.length = 0; offset = 0; played = missing = 0; };
      node.connect(this.ctx.destination);
      this.path = 'ScriptProcessorNode (no AudioWorklet here)';
    }
    this.clearSide(); // the audio side counts from the clear made last, even one made before it opened
  }

  // Hands frames of 16-bit interleaved stereo (an Int16Array, read at once) to the audio side.
  postS16(samples) {
    const n = samples.length >> 1;
    if (!n || !this.post) return;
    const left = new Float32Array(n), right = new Float32Array(n);
    for (let i = 0; i < n; i++) {
      left[i] = samples[2 * i] / 32768;
      right[i] = samples[2 * i + 1] / 32768;
    }
    this.post({ left, right });
    this.rendered += n;
  }

  // Renders blocks of `block` frames with render(frames) -> Int16Array (or null: nothing
  // more) until `ahead` frames wait to be heard. Answers false when the music has ended (a
  // short or no block).
  fill(ahead, block, render) {
    if (!this.post) return true; // not open yet: nothing would count as handed over
    while (this.rendered - this.played < ahead) {
      const samples = render(block);
      if (!samples) return false;
      this.postS16(samples);
      if (samples.length >> 1 < block) return false;
    }
    return true;
  }

  clear() {
    this.serial++;
    if (this.clearSide) this.clearSide();
    this.rendered = this.played = this.missing = this.heardLast = 0;
    this.reportAt = null;
  }

  // The frame (counted as `played` is, since the last clear) the listener hears now: the
  // frames played at the last report, moved on by the audio clock since then (the frame the
  // output device is at, which the browser's output timestamp tells with its latency), never
  // back, never past what was handed over. 0 before the first report.
  heard() {
    const ctx = this.ctx;
    if (!ctx || this.reportAt === null) return this.heardLast;
    let now = ctx.currentTime - (ctx.outputLatency || ctx.baseLatency || 0);
    const stamp = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
    if (stamp && stamp.contextTime > 0) {
      now = stamp.contextTime;
      if (ctx.state === 'running') // the stamp is taken once a render quantum: on by the wall clock since
        now = Math.min(ctx.currentTime, now + Math.max(0, performance.now() - stamp.performanceTime) / 1000);
    }
    const frame = this.played + Math.round(now * ctx.sampleRate) - this.reportAt;
    this.heardLast = Math.max(this.heardLast, Math.min(frame, this.rendered));
    return this.heardLast;
  }
}
window.MivoXMAudioOut = MivoXMAudioOut;
