// The pattern view: the pattern being heard drawn on a canvas as a tracker shows it, the
// row heard in the middle and highlighted, the rows around it scrolling by; above it, on a
// canvas of its own, a level bar per channel. Both draw only when what they show changed:
// the pattern view when the row heard moves, the levels when a bar's length changes, so a
// song at rest costs nothing and a playing one a redraw a row.
'use strict';

class MivoXMPatternView {
  // patternCanvas, levelCanvas: the two canvases; texts: MivoXMTexts.
  constructor(patternCanvas, levelCanvas, texts) {
    this.canvas = patternCanvas;
    this.levelCanvas = levelCanvas;
    // Both drawn by the processor, in memory (what willReadFrequently asks for): a few lines
    // of text and bars a redraw, which costs less so than the setting up of a canvas on the
    // graphics card (with a software one, as headless browsers have, that took long enough
    // to starve the audio thread when the song started).
    const context = (c) => c.getContext('2d', { willReadFrequently: true });
    this.ctx = context(patternCanvas);
    this.levelCtx = context(levelCanvas);
    this.texts = texts;
    this.song = null;
    this.shown = null;       // { order, row } highlighted now, null when nothing is drawn
    this.bars = [];          // the level bars drawn, in pixels
    this.font = '12px ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace';
    this.lineHeight = 15;
    this.visibleRows = 17;   // odd: the row heard in the middle
  }

  // format, channels, orders (pattern numbers) and pattern(n) -> { rows, cells } of the song
  // loaded; null for none.
  setSong(song) {
    this.song = song && { ...song, rowTexts: new Map() };
    this.shown = null;
    this.bars = [];
    if (!song) {
      this.clear();
      return;
    }
    this.layout();
    this.drawLevels(new Array(song.channels).fill(0), true);
    this.draw(0, 0);
  }

  // After the room changed (the window's width): the cells' form and the canvases anew.
  relayout() {
    if (!this.song) return;
    const shown = this.shown;
    this.song.rowTexts.clear();
    this.layout();
    this.drawLevels(this.bars.length ? this.bars.map(() => 0) : new Array(this.song.channels).fill(0), true);
    this.draw(shown ? shown.order : 0, shown ? shown.row : 0);
  }

  clear() {
    this.ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
    this.levelCtx.clearRect(0, 0, this.levelCanvas.width, this.levelCanvas.height);
  }

  // Chooses how much of a cell fits the width there is (all of it; note and instrument; the
  // note alone) and sizes both canvases; past the narrowest form the view scrolls sideways.
  layout() {
    const { song } = this;
    const ctx = this.ctx;
    ctx.font = this.font;
    this.charWidth = ctx.measureText('0').width;
    const room = (this.canvas.parentElement && this.canvas.parentElement.clientWidth) || 700;
    const rowDigits = 3;
    const sample = { note: 49, instrument: 1, volume: 0x150, effect: 1, parameter: 0 };
    const forms = [['note', 'instrument', 'volume', 'effect'], ['note', 'instrument'], ['note']];
    let parts = forms[forms.length - 1], cellChars = 0;
    for (const form of forms) {
      parts = form;
      cellChars = this.texts.cell(song.format, sample, form).length;
      if ((rowDigits + 1 + song.channels * (cellChars + 3)) * this.charWidth + 4 <= room) break;
    }
    // Columns a channel takes: two spaces, the cell and a space, more where the room allows.
    const fits = Math.floor(((room - 4) / this.charWidth - rowDigits - 1) / song.channels);
    const pitch = Math.max(cellChars + 3, Math.min(cellChars + 12, fits));
    Object.assign(song, { parts, cellChars, rowDigits, pitch });
    const width = Math.ceil((rowDigits + 1 + song.channels * pitch) * this.charWidth) + 4;
    const ratio = window.devicePixelRatio || 1;
    const size = (c, ctx, h) => {
      c.style.width = `${width}px`;
      c.style.height = `${h}px`;
      c.width = Math.round(width * ratio);
      c.height = Math.round(h * ratio);
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    };
    size(this.canvas, this.ctx, this.visibleRows * this.lineHeight);
    size(this.levelCanvas, this.levelCtx, 22);
    this.width = width;
  }

  // The x of channel c's column (its first character).
  columnX(c) {
    const { song } = this;
    return (song.rowDigits + 3 + c * song.pitch) * this.charWidth + 2;
  }

  rowsOf(pattern) {
    const { song } = this;
    let texts = song.rowTexts.get(pattern);
    if (!texts) {
      const { rows, cells } = song.pattern(pattern);
      texts = [];
      const cell = { note: 0, instrument: 0, volume: 0, effect: 0, parameter: 0 };
      const after = ' '.repeat(song.pitch - song.cellChars - 2);
      for (let r = 0; r < rows; r++) {
        let line = String(r).padStart(song.rowDigits, '0') + ' ';
        for (let c = 0; c < song.channels; c++) {
          const k = (r * song.channels + c) * 5;
          cell.note = cells[k]; cell.instrument = cells[k + 1]; cell.volume = cells[k + 2];
          cell.effect = cells[k + 3]; cell.parameter = cells[k + 4];
          line += (c ? after : '') + '  ' + this.texts.cell(song.format, cell, song.parts);
        }
        texts.push(line);
      }
      song.rowTexts.set(pattern, texts);
    }
    return texts;
  }

  // Shows order position `order`, row `row` as the row heard; draws only when it moved.
  show(order, row) {
    if (!this.song || (this.shown && this.shown.order === order && this.shown.row === row)) return false;
    this.draw(order, row);
    return true;
  }

  draw(order, row) {
    const { song, lineHeight, visibleRows, ctx } = this;
    const height = visibleRows * lineHeight, middle = (visibleRows - 1) >> 1;
    ctx.fillStyle = '#1c2430';
    ctx.fillRect(0, 0, this.width, height);
    const pattern = order >= 0 && order < song.orders.length ? song.orders[order] : -1;
    const rows = pattern >= 0 ? this.rowsOf(pattern) : [];
    ctx.font = this.font;
    ctx.textBaseline = 'middle';
    // Every fourth row a little lighter, as trackers mark the beats; the row heard in the accent.
    for (let k = 0; k < visibleRows; k++) {
      const r = row - middle + k;
      if (r < 0 || r >= rows.length) continue;
      if (k === middle) {
        ctx.fillStyle = '#c0392b';
        ctx.fillRect(0, k * lineHeight, this.width, lineHeight);
      } else if (r % 4 === 0) {
        ctx.fillStyle = '#27303d';
        ctx.fillRect(0, k * lineHeight, this.width, lineHeight);
      }
      ctx.fillStyle = k === middle ? '#ffffff' : r % 4 === 0 ? '#e6dfcf' : '#a9b3bf';
      ctx.fillText(rows[r], 2, k * lineHeight + lineHeight / 2 + 0.5);
    }
    ctx.fillStyle = '#3a4554';
    for (let c = 0; c < song.channels; c++) ctx.fillRect(Math.round(this.columnX(c) - this.charWidth), 0, 1, height);
    this.shown = { order, row, pattern };
  }

  // The channels' levels (0..32767), drawn as bars over their columns on a scale of decibels
  // (-48 dB to full scale); redrawn only when a bar's length in pixels changed.
  drawLevels(levels, force = false) {
    const { song } = this;
    if (!song) return false;
    const span = song.cellChars * this.charWidth;
    const bars = levels.map((v) => (v > 0 ? Math.round(span * Math.max(0, 1 + Math.log10(v / 32767) * 20 / 48)) : 0));
    if (!force && bars.length === this.bars.length && bars.every((b, k) => b === this.bars[k])) return false;
    const ctx = this.levelCtx;
    ctx.fillStyle = '#fffdf8';
    ctx.fillRect(0, 0, this.width, 22);
    ctx.font = '10px system-ui, sans-serif';
    ctx.textBaseline = 'top';
    for (let c = 0; c < song.channels; c++) {
      const x = this.columnX(c);
      ctx.fillStyle = '#ece7dc';
      ctx.fillRect(x, 12, span, 8);
      ctx.fillStyle = bars[c] > span * 0.85 ? '#e67e22' : '#27ae60';
      ctx.fillRect(x, 12, bars[c], 8);
      ctx.fillStyle = '#6b6b6b';
      ctx.fillText(String(c + 1), x, 0);
    }
    this.bars = bars;
    return true;
  }
}
window.MivoXMPatternView = MivoXMPatternView;
