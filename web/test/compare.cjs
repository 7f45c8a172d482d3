// Compares two pictures of the same size (any format ImageMagick reads): the mean absolute
// difference of each colour channel as a share of full scale, and the layout: the share of
// cells of a 32 x 24 grid whose mean colours differ by more than a quarter of full scale in
// some channel (a block, the car or a text moved, or is missing).
//   node compare.cjs A B [LIMIT_MEAN LIMIT_CELLS]   exit status 1 when over the limits
const { execFileSync } = require('child_process');

function rgb(path) {
  const size = execFileSync('identify', ['-format', '%w %h', path]).toString().trim().split(' ').map(Number);
  const data = execFileSync('convert', [path, '-depth', '8', 'rgb:-'], { maxBuffer: 64 << 20 });
  return { width: size[0], height: size[1], data };
}

function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height) return null;
  const sums = [0, 0, 0];
  for (let i = 0; i < a.data.length; i++) sums[i % 3] += Math.abs(a.data[i] - b.data[i]);
  const pixels = a.width * a.height;
  const mean = sums.map((s) => s / pixels / 255);
  const cols = 32, rows = 24, cell = (img, cx, cy) => {
    const c = [0, 0, 0];
    let n = 0;
    for (let y = Math.floor(cy * img.height / rows); y < Math.floor((cy + 1) * img.height / rows); y++)
      for (let x = Math.floor(cx * img.width / cols); x < Math.floor((cx + 1) * img.width / cols); x++, n++)
        for (let k = 0; k < 3; k++) c[k] += img.data[(y * img.width + x) * 3 + k];
    return c.map((v) => v / n / 255);
  };
  let moved = 0;
  for (let y = 0; y < rows; y++)
    for (let x = 0; x < cols; x++) {
      const p = cell(a, x, y), q = cell(b, x, y);
      if (p.some((v, k) => Math.abs(v - q[k]) > 0.25)) moved++;
    }
  return { mean, cells: moved / (cols * rows) };
}

module.exports = { rgb, compare };

if (require.main === module) {
  const [a, b, limitMean = '0.03', limitCells = '0.03'] = process.argv.slice(2);
  const r = compare(rgb(a), rgb(b));
  if (!r) {
    console.log('the pictures differ in size');
    process.exit(1);
  }
  console.log(`mean absolute difference R ${(r.mean[0] * 100).toFixed(2)} % G ${(r.mean[1] * 100).toFixed(2)} % ` +
    `B ${(r.mean[2] * 100).toFixed(2)} %; cells that differ: ${(r.cells * 100).toFixed(1)} %`);
  process.exit(Math.max(...r.mean) <= Number(limitMean) && r.cells <= Number(limitCells) ? 0 : 1);
}
