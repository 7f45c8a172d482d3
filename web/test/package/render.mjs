// In a scratch project that installed the packed mivoxm tarball: renders each module named
// on the command line through the package alone (import 'mivoxm') and compares the WAV file's
// bytes with the one the native `mivoxm render` wrote beside it (NAME.wav).
//   node render.mjs FILE...
import { readFile } from 'node:fs/promises';
import { basename } from 'node:path';
import { render, toWav, loadEngine } from 'mivoxm';

let failed = 0;
const engine = loadEngine();
for (const file of process.argv.slice(2)) {
  const t0 = performance.now();
  const r = await render(await readFile(file), { engine });
  const ms = performance.now() - t0;
  const wav = toWav(r);
  const native = await readFile(`${file}.wav`);
  const same = Buffer.from(wav).equals(native);
  console.log(`${same ? 'same' : 'FAIL'} ${basename(file)} through the package: ${(r.frames / r.rate).toFixed(2)} s of sound ` +
    `(${r.info.format}, ended by ${r.endReason || 'the time limit'}), ${(r.frames / r.rate / (ms / 1000)).toFixed(0)} x real time`);
  if (!same) failed++;
}
// The seek copies made in slices between renders (Song.prepareSeekingStep, as the player's
// audio side makes them) change nothing heard: the last module renders the same with them,
// and a seek after them plays what the straight play plays there.
{
  const bytes = await readFile(process.argv[process.argv.length - 1]);
  const e = await engine;
  const plain = e.song(bytes), stepped = e.song(bytes), sought = e.song(bytes);
  let same = true, steps = 0, step = { more: true, ready: 0 }, frames = 0;
  for (let n = 1; n > 0 && same; frames += n) {
    const a = plain.render(1024).slice();
    const b = stepped.render(1024);
    n = b.length / 2;
    same = a.length === b.length && a.every((v, i) => v === b[i]);
    if (step.more) { step = stepped.prepareSeekingStep(2048); steps++; }
  }
  const at = Math.floor(frames / 2) / 44100;
  same &&= stepped.seek(at) === 0 && sought.seek(at) === 0;
  const a = stepped.render(4096).slice(), b = sought.render(4096);
  same &&= a.length === b.length && a.every((v, i) => v === b[i]);
  const ok = same && !step.more && step.ready === stepped.info.duration && steps > 1;
  console.log(`${ok ? 'ok  ' : 'FAIL'} the seek copies in ${steps} slices between renders change nothing heard, and a seek to ${at.toFixed(1)} s after them is exact`);
  if (!ok) failed++;
  for (const s of [plain, stepped, sought]) s.close();
}
// A file that is no module: refused with the library's reason.
try {
  await render(new Uint8Array(300).fill(7), { engine });
  console.log('FAIL a file that is no module was rendered');
  failed++;
} catch (e) {
  const ok = /not a MOD, XM, S3M or IT module/.test(e.message) && e.code < 0;
  console.log(`${ok ? 'ok  ' : 'FAIL'} a file that is no module is refused: ${e.message} (${e.code})`);
  if (!ok) failed++;
}
process.exit(failed ? 1 : 0);
