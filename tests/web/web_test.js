// The browser build in a real browser: Debian's Chromium, headless, driven by
// Playwright. build/web is served on a loopback port; the page plays a script
// from the title through stage 1 by its solution into stage 2, and its trace
// and its screenshots at three moments must be those of the desktop game
// playing the same script headless, and so must its Japanese stage chooser; a reload must find the records it wrote;
// a swipe must take a step and a tap on the touch strip must act; a stage
// shared as a #stage= link must open into play, and the stage chooser must
// take a paste and a file opened through the page's button.
//
// Usage: node web_test.js --web DIR --game DESKTOP_GAME --data DATA_DIR --stages STAGES_DIR --work DIR
// Ends with "N passed, M failed"; exit status 1 when something failed.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error('web_test.js: ' + name + ' is missing');
  return path.resolve(process.argv[i + 1]);
}
const webDir = option('--web');
const game = option('--game');
const dataDir = option('--data');
const stagesDir = option('--stages');
const work = option('--work');

let passed = 0;
let failed = 0;
function check(ok, what, detail) {
  if (ok) {
    ++passed;
    console.log('ok      ' + what);
  } else {
    ++failed;
    console.log('FAILED  ' + what + (detail ? '\n' + detail : ''));
  }
}

// ---- a static server of build/web, and of the test's own files under /test/
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.json': 'application/json', '.gz': 'application/octet-stream', '.ogg': 'audio/ogg', '.txt': 'text/plain'
};
function serve() {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(request.url.split('?')[0]);
    const root = url.startsWith('/test/') ? work : webDir;
    const relative = url.startsWith('/test/') ? url.slice('/test/'.length) : url.slice(1) || 'index.html';
    const file = path.resolve(root, relative);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ---- pictures: 8-bit RGB or RGBA PNGs, decoded to RGB ------------------------
function pngPixels(bytes) {
  if (!bytes || bytes.length < 8) return null;
  let at = 8;
  let width = 0, height = 0, channels = 3;
  const data = [];
  while (at + 8 <= bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? line[x - channels] : 0;
      const b = previous[x];
      const c = x >= channels ? previous[x - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + p) & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 3 + k] = line[x * channels + k];
    previous = line;
  }
  return { width, height, pixels: out };
}

function samePicture(a, b) {
  const pa = pngPixels(a), pb = pngPixels(b);
  if (!pa || !pb) return 'a picture is missing';
  if (pa.width !== pb.width || pa.height !== pb.height) return 'sizes differ';
  let differ = 0;
  for (let i = 0; i < pa.pixels.length; i += 3)
    if (pa.pixels[i] !== pb.pixels[i] || pa.pixels[i + 1] !== pb.pixels[i + 1] || pa.pixels[i + 2] !== pb.pixels[i + 2]) ++differ;
  return differ === 0 ? '' : differ + ' pixels differ';
}

// ---- the script both games play ---------------------------------------------
function solution(stage) {
  const text = fs.readFileSync(path.join(stagesDir, 'stage' + String(stage).padStart(3, '0') + '.sol'), 'latin1');
  return text.split('\n').filter((l) => !l.startsWith('#')).join('').replace(/\s/g, '');
}
const shots = ['title.png', 'stage1.png', 'stage2.png'];
const moves = solution(1);
const script = [
  'wait 5', 'key Return', 'wait-for menu title', 'wait 20', 'screenshot ' + shots[0],
  'key Return', 'wait-for stage-start 1', 'wait 60', 'screenshot ' + shots[1],
  'moves ' + moves, 'wait-for stage-start 2', 'wait 100', 'screenshot ' + shots[2], 'quit', ''
].join('\n');
const quitScript = 'wait 5\nquit\n';
// The stage chooser over the title in Japanese: its texts (and arrows) as
// the desktop draws them.
const japaneseShot = 'chooser-ja.png';
const japaneseScript = ['wait 5', 'key Return', 'wait-for menu title', 'wait 20', 'key Down', 'wait 3', 'key Down',
  'wait 3', 'key Return', 'wait-for menu stage-select', 'wait 10', 'screenshot ' + japaneseShot, 'quit', ''].join('\n');
const japaneseSettings = '[Play]\nTips=0\n[System]\nLanguage=ja\n';
// Settings both games play with: no tips before a stage (they wait for a key).
const settings = '[Play]\nTips=0\n';
// Every stage in turn by its solution, then the ending.
const allStages = ['wait 5', 'key Return', 'wait-for menu title', 'wait 20', 'key Return'];
for (let stage = 1; stage <= 30; ++stage) allStages.push('wait-for stage-start ' + stage, 'moves ' + solution(stage));
allStages.push('wait-for ending', 'wait 10', 'key Escape', 'wait-for menu title', 'wait 20', 'quit', '');
const steps = moves.replace(/\./g, '');
// The touch session: into stage 1, then the player's own input in real time.
const touchScript = 'wait 5\nkey Return\nwait-for menu title\nwait 20\nkey Return\nwait-for stage-start 1\nwait 80\n';
// The link session: a stage code of two steps right (the fewest, as the code
// claims), cleared, its code copied on the banner, then into the chooser.
const linkedCode = 'vb2:eNqzVkhLLU8tLlEoLkktKLZSMOIqycxJLU4tUTDkKs6sSlUwUzDmKstMLVcwUDDgyk0s4FIGAy5lBz2VCmUYLzUvhQsATvwTkg';
const linkScript = ['wait 5', 'key Return', 'wait-for code-open', 'wait 100', 'moves RR', 'wait-for result-banner', 'wait 3',
  'key Ctrl+C', 'wait 10', 'key Return', 'wait-for menu title', 'wait 20', 'key Down', 'wait 3', 'key Down', 'wait 3',
  'key Return', 'wait-for menu stage-select', ''].join('\n');
const pastedLevel = 'Pasted one\n\n######\n#@ $.#\n######\n';
const openedLevel = 'Opened\n\n#####\n#@$.#\n#####\n';

function runDesktop(name, text, ini = settings, pictures = shots) {
  const dir = path.join(work, 'desktop-' + name);
  fs.rmSync(dir, { recursive: true, force: true });
  for (const d of ['config', 'share', 'tmp']) fs.mkdirSync(path.join(dir, d), { recursive: true });
  fs.writeFileSync(path.join(dir, name + '.txt'), text);
  fs.writeFileSync(path.join(dir, 'play.ini'), ini);
  const env = Object.assign({}, process.env, {
    SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy', XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_DATA_HOME: path.join(dir, 'share'), TMPDIR: path.join(dir, 'tmp')
  });
  for (const name of ['LC_ALL', 'LC_MESSAGES', 'LANG', 'LANGUAGE']) delete env[name];
  const run = childProcess.spawnSync(game, ['--headless', '--virtual-clock', '--trace', '--data', dataDir, '--config',
    'play.ini', '--script', name + '.txt'], { cwd: dir, env, encoding: 'latin1', timeout: 600000 });
  return {
    status: run.status,
    trace: run.stdout.split('\n').filter((l) => l !== ''),
    stderr: run.stderr,
    shots: pictures.map((s) => fs.existsSync(path.join(dir, s)) ? fs.readFileSync(path.join(dir, s)) : null),
    records: fs.existsSync(path.join(dir, 'share', 'vatterbine', 'common.sav')) ? fs.readFileSync(path.join(dir, 'share', 'vatterbine', 'common.sav')) : null
  };
}

const chromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
// Chromium refuses to start as root without its sandbox off.
if (process.getuid && process.getuid() === 0) chromiumArgs.push('--no-sandbox');

// Opens the page with a command line and collects what it logs until the game
// has ended (or, with untilEnd false, until `until` says so).
async function openGame(page, base, argv, until, hash) {
  const log = [];
  const errors = [];
  page.on('console', (m) => {
    if (m.type() === 'log') log.push(m.text());
    else if (m.type() === 'error') errors.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base + '/?args=' + encodeURIComponent(argv.join(' ')) + (hash || ''));
  if (until !== null) {
    await page.waitForFunction(until || (() => window.vatterbineExit !== undefined), null,
      { timeout: 600000, polling: 100 });
  }
  return { log, errors };
}

function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); ++i)
    if (a[i] !== b[i]) return 'line ' + (i + 1) + ': desktop "' + a[i] + '", browser "' + b[i] + '"';
  return '';
}

async function main() {
  fs.mkdirSync(work, { recursive: true });
  fs.writeFileSync(path.join(work, 'first.txt'), script);
  fs.writeFileSync(path.join(work, 'quit.txt'), quitScript);
  fs.writeFileSync(path.join(work, 'touch.txt'), touchScript);
  fs.writeFileSync(path.join(work, 'link.txt'), linkScript);
  fs.writeFileSync(path.join(work, 'all.txt'), allStages.join('\n'));
  fs.writeFileSync(path.join(work, 'play.ini'), settings);
  fs.writeFileSync(path.join(work, 'ja.txt'), japaneseScript);
  fs.writeFileSync(path.join(work, 'ja.ini'), japaneseSettings);
  const desktop = runDesktop('first', script);
  const desktopAll = runDesktop('all', allStages.join('\n'));
  const desktopJapanese = runDesktop('ja', japaneseScript, japaneseSettings, [japaneseShot]);
  check(desktop.status === 0, 'the desktop game plays the script', desktop.stderr);

  const server = await serve();
  const base = 'http://127.0.0.1:' + server.address().port;
  const browser = await chromium.launch({ executablePath: process.env.VATT_CHROMIUM || '/usr/bin/chromium',
    headless: true, args: chromiumArgs });
  try {
    // 1. The same script, the same trace and the same pictures.
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    let page = await context.newPage();
    const played = await openGame(page, base, ['--virtual-clock', '--trace', '--config', 'test/play.ini', '--script', 'test/first.txt']);
    const exit = await page.evaluate(() => window.vatterbineExit);
    check(exit === 0, 'the browser game plays the script to its end (exit ' + exit + ')', played.errors.join('\n'));
    const difference = firstDifference(desktop.trace, played.log);
    check(difference === '', 'its trace is the desktop\'s (' + desktop.trace.length + ' lines)', difference + '\n' + played.log.join('\n') + '\n' + played.errors.join('\n'));
    for (let i = 0; i < shots.length; ++i) {
      const bytes = await page.evaluate((name) => {
        const b = window.vatterbineReadFile(name);
        return b ? Array.from(b) : null;
      }, shots[i]);
      const why = samePicture(desktop.shots[i], bytes ? Buffer.from(bytes) : null);
      check(why === '', 'the picture ' + shots[i] + ' is the desktop\'s', why);
    }
    await page.waitForFunction(() => window.vatterbineSaved && window.vatterbineSaved(), null, { timeout: 30000 });

    // The Japanese texts, converted to the game's Shift-JIS by the browser's
    // own tables, look as on the desktop.
    const japanese = await browser.newContext({ viewport: { width: 640, height: 480 } });
    const japanesePage = await japanese.newPage();
    await openGame(japanesePage, base, ['--virtual-clock', '--config', 'test/ja.ini', '--script', 'test/ja.txt']);
    const japaneseBytes = await japanesePage.evaluate((name) => {
      const b = window.vatterbineReadFile(name);
      return b ? Array.from(b) : null;
    }, japaneseShot);
    const japaneseWhy = samePicture(desktopJapanese.shots[0], japaneseBytes ? Buffer.from(japaneseBytes) : null);
    check(japaneseWhy === '', 'the Japanese stage chooser is the desktop\'s', japaneseWhy);
    await japanese.close();

    // 2. A reload finds the records in the browser's storage.
    page = await context.newPage();
    await openGame(page, base, ['--virtual-clock', '--trace', '--config', 'test/play.ini', '--script', 'test/quit.txt']);
    const records = await page.evaluate(() => {
      const b = window.vatterbineReadFile('/home/web_user/.local/share/vatterbine/common.sav');
      return b ? Array.from(b) : null;
    });
    check(records !== null && Buffer.from(records).equals(desktop.records),
      'a reload finds the records the first run wrote, as the desktop wrote them');

    // Records damaged in the browser's storage are kept aside, as on the
    // desktop, before the next clear writes new ones.
    const saves = '/home/web_user/.local/share/vatterbine';
    const damage = [0x44, 0x41, 0x4d, 0x41, 0x47, 0x45, 0x44, 0x21];
    await page.evaluate(([file, bytes]) => new Promise((resolve) => {
      Module.FS.writeFile(file, new Uint8Array(bytes));
      Module.FS.syncfs(false, resolve);
    }), [saves + '/common.sav', damage]);
    page = await context.newPage();
    await openGame(page, base, ['--virtual-clock', '--config', 'test/play.ini', '--script', 'test/first.txt']);
    const aside = await page.evaluate((folder) => {
      const names = Module.FS.readdir(folder).filter((n) => n.startsWith('common.sav.damaged-'));
      return names.map((n) => Array.from(Module.FS.readFile(folder + '/' + n)));
    }, saves);
    const rewritten = await page.evaluate((file) => Array.from(window.vatterbineReadFile(file) || []), saves + '/common.sav');
    // (The new file is whole: as on the desktop, it keeps what the damaged
    // one still held, here its first field.)
    check(aside.length === 1 && Buffer.from(aside[0]).equals(Buffer.from(damage)) &&
      rewritten.length === desktop.records.length,
      'damaged records in the browser\'s storage are kept aside before new ones are written',
      aside.length + ' kept aside, the new file of ' + rewritten.length + ' bytes');
    await context.close();

    // 3. All thirty stages, each cleared with the steps and time of the
    // desktop's run.
    const whole = await browser.newContext({ viewport: { width: 640, height: 480 } });
    page = await whole.newPage();
    const all = await openGame(page, base, ['--virtual-clock', '--trace', '--config', 'test/play.ini', '--script', 'test/all.txt']);
    const clears = all.log.filter((l) => l.startsWith('play-result 0 ')).length;
    const allDifference = firstDifference(desktopAll.trace, all.log);
    check(desktopAll.status === 0 && clears === 30 && allDifference === '',
      'all thirty stages clear in the browser with the desktop\'s trace (' + clears + ' clears)', allDifference);
    await whole.close();

    // 4. Touch: two swipes take two steps (undone by the strip's Undo), a tap
    // on the strip's Restart restarts.
    const touch = await browser.newContext({ viewport: { width: 640, height: 480 }, hasTouch: true });
    page = await touch.newPage();
    const session = await openGame(page, base, ['--trace', '--config', 'test/play.ini', '--script', 'test/touch.txt'], null);
    await page.waitForTimeout(1);
    const cdp = await touch.newCDPSession(page);
    const swipe = async (letter) => {
      const d = { U: [0, -1], D: [0, 1], L: [-1, 0], R: [1, 0] }[letter];
      const x = 320, y = 240;
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + d[0] * 8, y: y + d[1] * 8 }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: x + d[0] * 20, y: y + d[1] * 20 }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForTimeout(600);
    };
    for (let i = 0; i < 1200 && !session.log.includes('stage-start 1'); ++i) await page.waitForTimeout(100);
    // Past the zoom into the stage and its fade.
    await page.waitForTimeout(4000);
    await swipe(steps[0]);
    await swipe(steps[1]);
    const strip = await page.isVisible('#strip');
    check(strip, 'the touch strip shows after the first touch');
    await page.tap('#strip button[data-action="0"]');
    await page.waitForTimeout(600);
    check(session.log.includes('undo steps=1'), 'two swipes took two steps and the strip\'s Undo took one back',
      session.log.slice(-8).join('\n'));
    await page.tap('#strip button[data-action="1"]');
    await page.waitForTimeout(600);
    check(session.log.includes('restart'), 'a tap on the strip\'s Restart restarts the stage',
      session.log.slice(-8).join('\n'));
    // A tap on the stage is a click there: mouse play walks or says why not.
    await page.touchscreen.tap(200, 200);
    for (let i = 0; i < 50 && !session.log.some((l) => /^click \d+ \d+$/.test(l)); ++i) await page.waitForTimeout(100);
    check(session.log.some((l) => /^click \d+ \d+$/.test(l)), 'a tap on the stage is a click on its cell',
      session.log.slice(-8).join('\n'));
    // The walk takes its steps first.
    await page.waitForTimeout(4000);
    // The hint's search runs as a fiber in slices inside the frames.
    await page.tap('#strip button[data-action="2"]');
    for (let i = 0; i < 300 && !session.log.some((l) => /^hint [UDLR] steps=/.test(l)); ++i) await page.waitForTimeout(100);
    check(session.log.some((l) => /^hint [UDLR] steps=/.test(l)), 'the strip\'s Hint finds the next step',
      session.log.slice(-8).join('\n'));
    await touch.close();

    // 5. A stage shared as a link opens into play, and the banner's Ctrl+C
    // puts its code on the browser's clipboard; in the stage chooser a paste
    // adds its level to Pasted, a file opened through the page's button is
    // kept in the collections folder and listed, and a controller's A
    // button (the browser's gamepad, one of the page's own) opens it.
    const shared = await browser.newContext({ viewport: { width: 640, height: 480 },
      permissions: ['clipboard-read', 'clipboard-write'] });
    await shared.addInitScript(() => {
      const button = () => ({ pressed: false, touched: false, value: 0 });
      const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, button) };
      window.vattTestPad = pad;
      navigator.getGamepads = () => [pad, null, null, null];
    });
    page = await shared.newPage();
    const link = await openGame(page, base, ['--trace', '--config', 'test/play.ini', '--script', 'test/link.txt'], null,
      '#stage=' + linkedCode);
    const traced = async (line, seconds) => {
      for (let i = 0; i < seconds * 10 && !link.log.includes(line); ++i) await page.waitForTimeout(100);
      return link.log.includes(line);
    };
    await traced('menu stage-select', 120);
    check(link.log.includes('code-open fewest-claimed=2') && link.log.some((l) => l.startsWith('play-result 0 steps=2 ')),
      'the stage of a #stage= link opens into play and clears', link.log.slice(-12).join('\n'));
    const copied = await page.evaluate(() => navigator.clipboard.readText()).catch((e) => String(e));
    check(copied.startsWith('vb2:'), 'Ctrl+C on the banner puts the stage\'s code on the browser\'s clipboard', copied);
    await page.waitForTimeout(200);
    await page.evaluate((text) => navigator.clipboard.writeText(text), pastedLevel);
    await page.keyboard.press('Control+V');
    check(await traced('notice 1 levels added to Pasted.', 10), 'Ctrl+V in the chooser adds the pasted level to Pasted',
      link.log.slice(-8).join('\n'));
    await page.keyboard.press('Enter');
    const picker = page.waitForEvent('filechooser', { timeout: 10000 });
    await page.click('#open', { timeout: 10000 });
    await (await picker).setFiles({ name: 'mine.xsb', mimeType: 'text/plain', buffer: Buffer.from(openedLevel) });
    const added = await traced('notice The collection mine.xsb is added.', 10);
    await page.keyboard.press('Enter');
    const listed = added && await traced('stage-select collection mine.xsb', 10);
    const kept = await page.evaluate(() => {
      const b = window.vatterbineReadFile('/home/web_user/.local/share/vatterbine/collections/mine.xsb');
      return b ? new TextDecoder().decode(b) : null;
    });
    check(listed && kept === openedLevel, 'a file opened through the page\'s button is kept and listed',
      link.log.slice(-8).join('\n'));
    const padButton = (pressed) => page.evaluate((down) => {
      const pad = window.vattTestPad;
      pad.buttons[0] = { pressed: down, touched: down, value: down ? 1 : 0 };
      ++pad.timestamp;
    }, pressed);
    await padButton(true);
    await page.waitForTimeout(100);
    await padButton(false);
    check(await traced('stage-select level mine.xsb 1 solved=0', 10), 'a controller\'s A button opens the collection',
      link.log.slice(-8).join('\n'));
    await shared.close();

    // 6. Bad input: a command line the game refuses, one the page cannot
    // read, a file that cannot be fetched: said in the page and on the
    // console, never a blank canvas.
    const bad = await browser.newContext({ viewport: { width: 640, height: 480 } });
    const cases = [
      { query: '?args=' + encodeURIComponent('--trace --bogus'), says: 'unknown option --bogus' },
      { query: '?args=%ZZ', says: 'not properly URL-encoded' },
      { query: '?args=' + encodeURIComponent('--script test/missing.txt'), says: 'test/missing.txt' }
    ];
    for (const c of cases) {
      page = await bad.newPage();
      const consoleErrors = [];
      page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
      await page.goto(base + '/' + c.query);
      await page.waitForFunction(() => window.vatterbineExit !== undefined, null, { timeout: 60000 });
      const shown = await page.evaluate(() => {
        const m = document.getElementById('message');
        return m.hidden ? '' : m.textContent;
      });
      const status = await page.evaluate(() => window.vatterbineExit);
      check(status === 2 && shown.includes(c.says) && consoleErrors.some((e) => e.includes(c.says)),
        'the page says "' + c.says + '" for ' + c.query + ' (exit ' + status + ')', shown);
      await page.close();
    }
    await bad.close();
  } finally {
    await browser.close();
    server.close();
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log('FAILED  ' + (e && e.stack ? e.stack : e));
  console.log(passed + ' passed, ' + (failed + 1) + ' failed');
  process.exit(1);
});
