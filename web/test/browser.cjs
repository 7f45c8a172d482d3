// The page in headless Chromium, served on 127.0.0.1: it loads the example "monday", plays a
// few seconds in real time (the audio clock advances, blocks are pulled at real-time pace,
// the position shown advances), refuses a file that is no module with its message, shows
// no error on the console, and a screenshot holds its parts.
//   node --experimental-websocket browser.cjs URL SCREENSHOT.png
const fs = require('fs');
const { launch, sleep } = require('./cdp.cjs');

const [url, shot] = process.argv.slice(2);
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

async function main() {
  const browser = await launch({ width: 900, height: 1000 });
  const { send, evaluate } = browser;
  const consoleErrors = browser.errors;
  try {
    await send('Page.navigate', { url });
    for (let k = 0; k < 100; k++) {
      await sleep(100);
      if ((await evaluate('window.mivoxmPage && window.mivoxmPage.state')) === 'ready') break;
    }
    check((await evaluate('window.mivoxmPage.state')) === 'ready', 'the page starts');

    await evaluate("document.getElementById('example').click()");
    // Until the audio side has reported (opening it takes a while on a busy machine).
    for (let k = 0; k < 200; k++) {
      if (await evaluate("mivoxmPage.state === 'playing' && mivoxmPage.reports > 0 && !!mivoxmPage.heard")) break;
      await sleep(50);
    }
    await sleep(500);
    const first = await evaluate(`({ time: window.mivoxmPage && performance.now(), played: mivoxmPage.played,
      reports: mivoxmPage.reports, heard: mivoxmPage.heard, state: mivoxmPage.state, path: mivoxmPage.audioPath })`);
    await sleep(3000);
    const second = await evaluate(`({ time: performance.now(), played: mivoxmPage.played, reports: mivoxmPage.reports,
      heard: mivoxmPage.heard, missing: mivoxmPage.missing, title: document.getElementById('title').textContent,
      meters: document.querySelectorAll('#meters .meter').length,
      duration: document.getElementById('duration').textContent })`);
    const seconds = (second.time - first.time) / 1000;
    const pace = (second.played - first.played) / 44100 / seconds;
    console.log(`audio path: ${first.path}; ${seconds.toFixed(2)} s of real time, ${((second.played - first.played) / 44100).toFixed(2)} s heard`);
    check(first.state === 'playing', 'the example plays');
    check(second.reports > first.reports && second.played > first.played, 'the audio side pulls blocks');
    check(pace > 0.8 && pace < 1.2, `blocks are pulled at real-time pace (${pace.toFixed(2)} x)`);
    check(second.missing === 0, `no frame of the song went missing (${second.missing} frames of silence)`);
    check(second.heard && first.heard && second.heard.time > first.heard.time + 2, 'the position heard advances');
    check(second.heard && (second.heard.order > 0 || second.heard.row > first.heard.row), `the row shown moves on (order ${second.heard && second.heard.order}, row ${second.heard && second.heard.row})`);
    check(second.title === 'monday' || second.title.toLowerCase().includes('monday'), `the title is shown (${second.title})`);
    check(second.meters === 4, 'a level meter for each of the 4 channels');
    check(/^\d+:\d\d\.\d$/.test(second.duration), `the duration is shown (${second.duration})`);

    // The screenshot, and the parts it must show: each on the screen, with a size.
    const shotData = await send('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(shotData.result.data, 'base64');
    fs.writeFileSync(shot, png);
    const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
    check(png.toString('latin1', 1, 4) === 'PNG' && width === 900 && height > 600, `a screenshot of ${width} x ${height}`);
    const parts = await evaluate(`['open', 'example', 'status', 'title', 'format', 'channels', 'duration', 'position',
      'time', 'play', 'pause', 'stop', 'seek', 'interpolation', 'meters'].filter((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return !(r.width > 0 && r.height > 0 && r.bottom <= ${height} && r.right <= ${width});
      })`);
    check(parts.length === 0, `the screenshot holds the page's parts ${parts.length ? '(missing: ' + parts.join(', ') + ')' : ''}`);

    const refused = await evaluate(`mivoxmPage.load(new Uint8Array(3000).fill(65), 'not-a-song.xm')
      .then((ok) => ({ ok, status: document.getElementById('status').textContent, state: mivoxmPage.state }))`);
    check(!refused.ok && refused.state === 'error', 'a file that is no module is refused');
    check(/not-a-song\.xm.*cannot be played: not a MOD, XM, S3M or IT module/.test(refused.status), `with its message (${refused.status})`);
    const pageErrors = await evaluate('mivoxmPage.errors');
    check(consoleErrors.length === 0 && pageErrors.length === 0, `no error on the console ${JSON.stringify(consoleErrors.concat(pageErrors))}`);
  } finally {
    await browser.close();
  }
  process.exit(failures ? 1 : 0);
}
main().catch((e) => {
  console.log(`FAIL ${e.message}`);
  process.exit(1);
});
