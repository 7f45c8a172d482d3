// The WebAssembly engine in node: renders each module named on the command line with the
// tool's defaults (44100 Hz stereo, windowed sinc, to the song's end or 180 s) and compares
// the samples with the WAV file the native `mivoxm render` wrote beside it (NAME.wav).
//   node --no-experimental-fetch render.cjs MIVOXM_JS FILE... 
const fs = require('fs');
const path = require('path');

async function main() {
  const [script, ...files] = process.argv.slice(2);
  const createMivoXM = require(path.resolve(script));
  const m = await createMivoXM();
  let failed = 0;
  for (const file of files) {
    const bytes = fs.readFileSync(file);
    const player = m._mivoxm_create(44100, 2);
    const data = m._malloc(bytes.length);
    m.HEAPU8.set(bytes, data);
    const status = m._mivoxm_load_memory(player, data, bytes.length);
    m._free(data);
    if (status !== 0) {
      console.log(`FAIL ${file}: ${m.UTF8ToString(m._mivoxm_error_string(status))}`);
      failed++;
      continue;
    }
    const limit = 180 * 44100, chunk = 4096;
    const out = m._malloc(chunk * 4);
    const parts = [];
    let frames = 0;
    const started = process.hrtime.bigint();
    while (frames < limit) {
      const wanted = Math.min(chunk, limit - frames);
      const n = m._mivoxm_render_s16(player, out, wanted);
      parts.push(Buffer.from(m.HEAPU8.slice(out, out + n * 4)));
      frames += n;
      if (n < wanted) break; // the song's end
    }
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    m._free(out);
    m._mivoxm_destroy(player);
    const got = Buffer.concat(parts);
    const wav = fs.readFileSync(file + '.wav').subarray(44);
    const same = got.equals(wav);
    console.log(`${same ? 'same' : 'FAIL'} ${path.basename(file)}: ${(frames / 44100).toFixed(2)} s of sound,` +
                ` ${(frames / 44100 / seconds).toFixed(0)} x real time`);
    if (!same) failed++;
  }
  process.exit(failed ? 1 : 0);
}
main();
