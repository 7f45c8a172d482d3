// The progress bar: elapsed and total time, and a seek by time where it is clicked or
// dragged to (the seek happens when the button is let go; while dragging the bar and the
// time show where it will go). Also a slider for the keyboard's users (arrows, Home, End,
// when it has the focus).
'use strict';

class MivoXMProgress {
  // bar: the track element (its child .fill grows); label: where "elapsed / total" goes;
  // texts: MivoXMTexts; onSeek(seconds): the seek asked for.
  constructor(bar, label, texts, onSeek) {
    this.bar = bar;
    this.fill = bar.querySelector('.fill');
    this.label = label;
    this.texts = texts;
    this.onSeek = onSeek;
    this.total = 0;        // seconds; 0 when there is nothing to seek in
    this.elapsed = 0;
    this.dragging = null;  // the seconds dragged to
    this.drawn = '';
    const at = (e) => {
      const r = bar.getBoundingClientRect();
      return Math.min(1, Math.max(0, (e.clientX - r.left) / Math.max(1, r.width))) * this.total;
    };
    bar.addEventListener('pointerdown', (e) => {
      if (!this.total || e.button !== 0) return;
      bar.setPointerCapture(e.pointerId);
      this.dragging = at(e);
      this.draw();
    });
    bar.addEventListener('pointermove', (e) => {
      if (this.dragging === null) return;
      this.dragging = at(e);
      this.draw();
    });
    const release = (e, seek) => {
      if (this.dragging === null) return;
      const to = seek ? at(e) : null;
      this.dragging = null;
      if (to !== null) this.onSeek(to);
      this.draw();
    };
    bar.addEventListener('pointerup', (e) => release(e, true));
    bar.addEventListener('pointercancel', (e) => release(e, false));
    bar.addEventListener('keydown', (e) => {
      const step = { ArrowLeft: -5, ArrowRight: 5, PageDown: -30, PageUp: 30 }[e.key];
      if (!this.total) return;
      if (step !== undefined) this.onSeek(Math.min(this.total, Math.max(0, this.elapsed + step)));
      else if (e.key === 'Home') this.onSeek(0);
      else if (e.key === 'End') this.onSeek(this.total);
      else return;
      e.preventDefault();
      e.stopPropagation();
    });
  }

  // total: the song's length in seconds, or 0 for one that does not end (no seeking then).
  setTotal(total) {
    this.total = total > 0 ? total : 0;
    this.bar.classList.toggle('disabled', !this.total);
    this.bar.setAttribute('aria-disabled', String(!this.total));
    this.bar.setAttribute('aria-valuemax', String(Math.floor(this.total)));
    this.draw();
  }

  setElapsed(seconds) {
    this.elapsed = seconds;
    this.draw();
  }

  // Rewrites the label and the bar only when their text changed (a tenth of a second).
  draw() {
    const t = this.dragging ?? this.elapsed;
    const text = this.total ? `${this.texts.clock(t)} / ${this.texts.clock(this.total)}` : this.texts.clock(t);
    if (text === this.drawn) return;
    this.drawn = text;
    this.label.textContent = text;
    this.fill.style.width = this.total ? `${Math.min(100, (t / this.total) * 100).toFixed(2)}%` : '0';
    this.bar.setAttribute('aria-valuenow', String(Math.floor(t)));
    this.bar.setAttribute('aria-valuetext', text);
  }
}
window.MivoXMProgress = MivoXMProgress;
