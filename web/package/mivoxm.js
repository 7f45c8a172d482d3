// mivoxm: MOD, XM, S3M and IT modules played by the MivoXM engine (WebAssembly).
//   loadEngine()                 the engine on this thread: songs to render, inspect, seek
//   render(bytes, options)       a whole song rendered offline (node or a page), 16-bit stereo
//   toWav(rendered)              that as the bytes of a WAV file
//   MivoXMPlayer.create(context) a player in a page, on an AudioWorkletNode
import { loadEngine } from './engine.js';

export { Engine, Song, loadEngine, compileEngine } from './engine.js';
export { MivoXMPlayer, gainToMillibel } from './player.js';

let shared = null;

// Renders a module as `mivoxm render` does (44100 Hz, stereo, windowed sinc, to the song's
// end or `seconds`, 180 by default): the same samples, byte for byte.
export async function render(bytes, { rate = 44100, channels = 2, interpolation = 3, seconds = 180, repeat = 0,
  gain = 0, separation = 100, engine } = {}) {
  const e = engine || (shared ||= loadEngine());
  const song = (await e).song(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes), { rate, channels, interpolation, repeat, gain, separation });
  try {
    const limit = Math.round(Math.max(0, seconds) * rate), block = 4096;
    const parts = [];
    let frames = 0;
    while (frames < limit) {
      const wanted = Math.min(block, limit - frames);
      const got = song.render(wanted);
      parts.push(got.slice());
      frames += got.length / channels;
      if (got.length / channels < wanted) break;
    }
    const samples = new Int16Array(frames * channels);
    let at = 0;
    for (const p of parts) {
      samples.set(p, at);
      at += p.length;
    }
    return { rate, channels, frames, samples, info: song.info, endReason: song.endReason() };
  } finally {
    song.close();
  }
}

// A rendering as a 16-bit PCM WAV file's bytes.
export function toWav({ rate, channels, samples }) {
  const data = samples.length * 2;
  const out = new Uint8Array(44 + data);
  const v = new DataView(out.buffer);
  const text = (at, s) => { for (let i = 0; i < s.length; i++) out[at + i] = s.charCodeAt(i); };
  text(0, 'RIFF');
  v.setUint32(4, 36 + data, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  v.setUint32(16, 16, true);
  v.setUint16(20, 1, true);
  v.setUint16(22, channels, true);
  v.setUint32(24, rate, true);
  v.setUint32(28, rate * channels * 2, true);
  v.setUint16(32, channels * 2, true);
  v.setUint16(34, 16, true);
  text(36, 'data');
  v.setUint32(40, data, true);
  for (let i = 0; i < samples.length; i++) v.setInt16(44 + 2 * i, samples[i], true);
  return out;
}
