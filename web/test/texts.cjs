// How the page writes times and pattern cells (web/page/texts.js), in node: tables of what a
// tracker of each format shows for a cell, and times at the edges of a minute.
//   node texts.cjs
const path = require('path');
const T = require(path.join(__dirname, '../page/texts.js'));

let failures = 0, passes = 0;
function expect(got, want, what) {
  const ok = got === want;
  if (ok) passes++;
  if (!ok) {
    console.log(`FAIL ${what}: ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
    failures++;
  }
  return ok;
}

// Times: cut to the tenth below, so that no minute shows 60 seconds.
const clocks = [
  [0, '0:00.0'], [0.05, '0:00.0'], [0.1, '0:00.1'], [9.99, '0:09.9'], [59.9, '0:59.9'], [59.96, '0:59.9'],
  [59.999, '0:59.9'], [60, '1:00.0'], [60.04, '1:00.0'], [119.95, '1:59.9'], [176.64, '2:56.6'], [3599.99, '59:59.9'],
  [3600, '60:00.0'], [-1, '0:00.0'], [NaN, '0:00.0'], [Infinity, '0:00.0'],
];
for (const [s, want] of clocks) expect(T.clock(s), want, `clock(${s})`);

// Cells: [format, note, instrument, volume, effect, parameter, the text].
const H = 0x100; // an S3M or IT cell's volume-column byte is there
const cells = [
  ['MOD', 0, 0, 0, 0, 0, '... .. ...'],
  ['MOD', 49, 1, 0, 0x0C, 0x20, 'C-4 01 C20'],
  ['MOD', 1, 31, 0, 0x0F, 0x06, 'C-0 1F F06'],
  ['MOD', 96, 0, 0, 0, 0x47, 'B-7 .. 047'],      // an arpeggio shows as 0xy
  ['MOD', 50, 0, 0, 0x0E, 0xC3, 'C#4 .. EC3'],
  ['XM', 97, 0, 0, 0, 0, '=== .. .. ...'],        // key off, as a 1.1 library gave it
  ['XM', 255, 0, 0, 0, 0, '=== .. .. ...'],       // key off, as every format's note off since 1.2
  ['XM', 61, 128, 0x50, 0x14, 0x02, 'C-5 80 40 K02'],   // effect 20 is K
  ['XM', 0, 0, 0x10, 0x1B, 0x11, '... .. 00 R11'],
  ['XM', 0, 0, 0x65, 0x21, 0x10, '... .. -5 X10'],
  ['XM', 0, 0, 0x7A, 0, 0, '... .. +A ...'],
  ['XM', 0, 0, 0xFF, 0x23, 0, '... .. MF Z00'],  // the last volume-column effect and letter
  ['XM', 0, 0, 0x5A, 0, 0, '... .. ?? ...'],     // no meaning in FastTracker 2
  ['S3M', 61, 12, H | 64, 1, 0x06, 'C-5 12 v64 A06'],
  ['S3M', 254, 0, 0, 0, 0, '^^^ .. ... ...'],
  ['S3M', 0, 0, H | 0, 19, 0xB1, '... .. v00 SB1'],   // volume 0 is shown, not "none"
  ['S3M', 0, 0, 0, 0, 0x33, '... .. ... ...'],        // a parameter without an effect
  ['IT', 120, 99, H | 65, 26, 0xFF, 'B-9 99 a00 ZFF'],
  ['IT', 255, 0, H | 84, 0, 0, '=== .. b09 ...'],
  ['IT', 253, 0, H | 85, 0, 0, '~~~ .. c00 ...'],
  ['IT', 1, 0, H | 104, 0, 0, 'C-0 .. d09 ...'],
  ['IT', 0, 0, H | 105, 0, 0, '... .. e00 ...'],
  ['IT', 0, 0, H | 124, 0, 0, '... .. f09 ...'],
  ['IT', 0, 0, H | 128, 0, 0, '... .. p00 ...'],
  ['IT', 0, 0, H | 192, 0, 0, '... .. p64 ...'],
  ['IT', 0, 0, H | 193, 0, 0, '... .. g00 ...'],
  ['IT', 0, 0, H | 212, 0, 0, '... .. h09 ...'],
  ['IT', 0, 0, H | 125, 0, 0, '... .. ??? ...'],     // between the slides and the panning
  ['IT', 121, 0, 0, 0, 0, '??? .. ... ...'],
];
for (const [format, note, instrument, volume, effect, parameter, want] of cells)
  expect(T.cell(format, { note, instrument, volume, effect, parameter }), want, `${format} cell ${[note, instrument, volume, effect, parameter]}`);

// Every cell of a format is as wide as every other, so that the columns line up.
for (const format of ['MOD', 'XM', 'S3M', 'IT']) {
  const widths = new Set(cells.filter((c) => c[0] === format).map(([, note, instrument, volume, effect, parameter]) =>
    T.cell(format, { note, instrument, volume, effect, parameter }).length));
  expect(widths.size, 1, `${format} cells are all of one width (${[...widths]})`);
}
// The narrower forms the pattern view falls back on.
expect(T.cell('IT', { note: 61, instrument: 3, volume: H | 32, effect: 8, parameter: 0x44 }, ['note', 'instrument']), 'C-5 03', 'note and instrument');
expect(T.cell('XM', { note: 61, instrument: 3, volume: 0x30, effect: 4, parameter: 0x44 }, ['note']), 'C-5', 'the note alone');

console.log(`texts: ${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
