// Plays the blocks the page renders: a queue of stereo Float32 blocks, and a count of the
// frames played, reported back so that the page can show the position being heard. Each
// report says at which frame of the audio clock (currentFrame) the last frame played will
// have gone out, and carries the number of the clear it counts from, so that a report sent
// before a clear is not taken for one after it.
class MivoXMOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];   // {left, right} of the rendering's blocks, in order
    this.offset = 0;    // frames of the first block already played
    this.played = 0;    // frames played since the last clear
    this.missing = 0;   // frames of silence since then because no block was there in time
    this.reported = 0;
    this.serial = 0;    // the clear these counts start from
    this.port.onmessage = (e) => {
      if (e.data.clear) {
        this.blocks = [];
        this.offset = 0;
        this.played = 0;
        this.missing = 0;
        this.reported = 0;
        this.serial = e.data.serial || 0;
      } else {
        this.blocks.push(e.data);
      }
    };
  }
  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let i = 0;
    while (i < left.length && this.blocks.length > 0) {
      const b = this.blocks[0];
      const n = Math.min(left.length - i, b.left.length - this.offset);
      left.set(b.left.subarray(this.offset, this.offset + n), i);
      right.set(b.right.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      this.played += n;
      if (this.offset === b.left.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    if (i < left.length && this.played > 0)
      this.missing += left.length - i; // an underrun (or the song's end)
    left.fill(0, i);
    right.fill(0, i);
    if (this.played - this.reported >= 1024 || (i < left.length && this.played !== this.reported)) {
      this.reported = this.played;
      // eslint-disable-next-line no-undef
      this.port.postMessage({ played: this.played, missing: this.missing, at: currentFrame + i, serial: this.serial });
    }
    return true;
  }
}
registerProcessor('mivoxm-output', MivoXMOutput);
