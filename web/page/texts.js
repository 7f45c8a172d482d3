// How the page writes times and pattern cells: a time as m:ss.t, and a cell as the tracker of
// its format shows it. The library hands cells over with notes alike in every format (since
// 1.2): 1..120 (C-0..B-9; MOD and XM use 1..96), 253 note fade, 254 note cut, 255 note off (an XM
// key off; a 1.1 library gave 97); MOD and XM with the XM volume-column byte and the XM effect numbers
// (0..F, then letters from 10 for A); S3M and IT with 0x100 | the volume-column byte (IT's encoding: 0..64 volume,
// 65..124 the slides, 128..192 panning, 193..212 portamento and vibrato) and effects 1..26 for
// the letters A..Z. Used by the page and, in node, by its tests.
'use strict';

(() => {
  const NAMES = ['C-', 'C#', 'D-', 'D#', 'E-', 'F-', 'F#', 'G-', 'G#', 'A-', 'A#', 'B-'];
  const hex = (v, digits) => v.toString(16).toUpperCase().padStart(digits, '0');
  const digits36 = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ';

  // Seconds as m:ss.t, cut (not rounded) to the tenth below so that 59.96 s is 0:59.9, never
  // 0:60.0; negative times and NaN as 0:00.0.
  function clock(seconds) {
    const tenths = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds * 10 + 1e-6) : 0;
    const s = tenths % 600;
    return `${Math.floor(tenths / 600)}:${String(Math.floor(s / 10)).padStart(2, '0')}.${s % 10}`;
  }

  const itStyle = (format) => format === 'S3M' || format === 'IT';

  function note(format, n) {
    if (n === 0) return '...';
    if (itStyle(format)) {
      if (n === 253) return '~~~';
      if (n === 254) return '^^^';
      if (n === 255) return '===';
      if (n > 120) return '???';
    } else {
      if (n === 97 || n === 255) return '===';
      if (n > 97) return '???';
    }
    return NAMES[(n - 1) % 12] + Math.floor((n - 1) / 12);
  }

  // FastTracker 2 and ProTracker number instruments in hex, Scream Tracker and Impulse
  // Tracker in decimal (up to 99).
  const instrument = (format, i) => (i === 0 ? '..' : itStyle(format) ? String(i).padStart(2, '0') : hex(i, 2));

  // The volume column: FastTracker 2's two characters for XM (the volume in hex, or a sign and
  // a digit), Impulse Tracker's letter and two digits for S3M and IT; MOD has none.
  const XM_VOLUME_SIGNS = ['-', '+', 'D', 'U', 'S', 'V', 'P', 'L', 'R', 'M']; // 0x6x .. 0xFx
  const IT_SLIDES = [['a', 65], ['b', 75], ['c', 85], ['d', 95], ['e', 105], ['f', 115]];
  function volume(format, v) {
    if (format === 'MOD') return '';
    if (format === 'XM') {
      if (v >= 0x10 && v <= 0x50) return hex(v - 0x10, 2);
      if (v >= 0x60 && v <= 0xFF) return XM_VOLUME_SIGNS[(v >> 4) - 6] + hex(v & 15, 1);
      return v < 0x10 ? '..' : '??';
    }
    if (!(v & 0x100)) return '...';
    const b = v & 0xFF;
    const two = (x) => String(x).padStart(2, '0');
    if (b <= 64) return 'v' + two(b);
    for (const [letter, from] of IT_SLIDES) if (b >= from && b < from + 10) return letter + two(b - from);
    if (b >= 128 && b <= 192) return 'p' + two(b - 128);
    if (b >= 193 && b <= 202) return 'g' + two(b - 193);
    if (b >= 203 && b <= 212) return 'h' + two(b - 203);
    return '???';
  }

  // The effect: XM's digit or letter and two hex digits (an arpeggio 0xy shows, 000 is none);
  // S3M and IT as letter and two hex digits.
  function effect(format, e, p) {
    if (itStyle(format)) return e >= 1 && e <= 26 ? String.fromCharCode(64 + e) + hex(p & 255, 2) : '...';
    if (e === 0 && p === 0) return '...';
    return (e >= 0 && e < 36 ? digits36[e] : '?') + hex(p & 255, 2);
  }

  // The whole cell, in the columns `parts` names ('note', 'instrument', 'volume', 'effect'),
  // one space between them.
  function cell(format, c, parts = ['note', 'instrument', 'volume', 'effect']) {
    const out = [];
    for (const part of parts) {
      if (part === 'note') out.push(note(format, c.note));
      else if (part === 'instrument') out.push(instrument(format, c.instrument));
      else if (part === 'volume') { const v = volume(format, c.volume); if (v) out.push(v); }
      else if (part === 'effect') out.push(effect(format, c.effect, c.parameter));
    }
    return out.join(' ');
  }

  const api = { clock, note, instrument, volume, effect, cell };
  if (typeof module !== 'undefined' && module.exports) module.exports = api;
  else window.MivoXMTexts = api;
})();
