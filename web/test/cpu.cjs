// What the player's page costs while it plays: headless Chromium, served on 127.0.0.1, plays
// the example and, over a fixed length of audio heard (the song's time as heard),
// takes the CPU time the browser used: the page's renderer process (the DevTools protocol's
// Performance metric ProcessTime: its main thread, the audio thread that runs the engine,
// the compositor) and all
// of Chromium's processes together (the GPU and browser processes too, from /proc). Prints
// both as milliseconds of CPU per second of audio. A figure to read, not a test: it depends on
// the machine and on what else runs on it.
//   node --experimental-websocket cpu.cjs URL [SECONDS_OF_AUDIO=20]
const fs = require('fs');
const { launch, sleep } = require('./cdp.cjs');

const [url, secondsArg = '20'] = process.argv.slice(2);
const seconds = Number(secondsArg);

// CPU seconds of every process in the process group (Chromium is started as its leader), by
// the kind of process (its --type: renderer, gpu-process, utility; the browser has none).
function groupCpu(group) {
  const tick = 100; // USER_HZ on Linux
  const sums = { all: 0 };
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(f[2]) !== group) continue; // pgrp
      const type = (/--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1')) || [, 'browser'])[1];
      const cpu = (Number(f[11]) + Number(f[12])) / tick; // utime, stime
      sums[type] = (sums[type] || 0) + cpu;
      sums.all += cpu;
    } catch {}
  }
  return sums;
}

async function main() {
  const browser = await launch({ width: 900, height: 1000 });
  const { send, evaluate, until } = browser;
  try {
    await send('Performance.enable', { timeDomain: 'threadTicks' });
    await send('Page.navigate', { url });
    if ((await until("window.mivoxmPage && mivoxmPage.state === 'ready'", 20000)) !== true) throw new Error('the page did not start');
    await evaluate("document.getElementById('example').click()", true);
    if (!(await until("mivoxmPage.state === 'playing' && mivoxmPage.heard && mivoxmPage.heard.time > 1", 20000))) throw new Error('no sound');
    await sleep(1000); // past the start
    const metric = async () => {
      const m = (await send('Performance.getMetrics')).result.metrics;
      return Object.fromEntries(m.map((x) => [x.name, x.value]));
    };
    const a = await metric(), ga = groupCpu(browser.pid), pa = await evaluate('mivoxmPage.heard.time');
    await until(`mivoxmPage.heard.time >= ${pa} + ${seconds}`, seconds * 3000);
    const b = await metric(), gb = groupCpu(browser.pid), pb = await evaluate('mivoxmPage.heard.time');
    const audio = pb - pa;
    const per = (v) => `${(v / audio * 1000).toFixed(1)} ms`;
    console.log(`${audio.toFixed(1)} s of audio heard; CPU per second of audio: the page's renderer process ` +
      `${per(b.ProcessTime - a.ProcessTime)} (its main thread ${per(b.ThreadTime - a.ThreadTime)}, ` +
      `of which scripts ${per(b.ScriptDuration - a.ScriptDuration)}), all of Chromium's processes ${per(gb.all - ga.all)} (` +
      Object.keys(gb).filter((k) => k !== 'all').map((k) => `${k} ${per(gb[k] - (ga[k] || 0))}`).join(', ') + ')');
  } finally {
    await browser.close();
  }
}
main().catch((e) => {
  console.log(`FAIL ${e.message}`);
  process.exit(1);
});
