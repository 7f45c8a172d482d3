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
