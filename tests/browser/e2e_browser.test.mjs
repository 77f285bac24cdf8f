// The real page in Debian's headless Chromium, driven by keys as a person
// would: the welcome page, a key that only redraws it, full screen, the 1024x768 show
// compared pixel by pixel with the model of the random sequence, back, a
// cleared show, the farewell with its blink and exit code 0, and Alt+N.
// Needs DAZZLE_WEB_BUILD (the folder make web fills) and DAZZLE_SHOW_EXPECTATION (browser-show-expectation).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, test } from 'node:test';

import { canvasColourCounts, compareCanvas, launchBrowser, readCanvasPoints, servePage } from './page_session.mjs';

const webBuild = process.env.DAZZLE_WEB_BUILD;
const expectationProgram = process.env.DAZZLE_SHOW_EXPECTATION;
const waitMs = 60_000;

const magenta = 'aa00aa';
const yellow = 'ffff55';
// The text page: cells of 9 x 16 pixels, the cursor on scan lines 13 and 14.
const cellPoint = (column, row, x = 0, y = 0) => [column * 9 + x, row * 16 + y];

let server;
let browser;
before(async () => {
  assert.ok(webBuild && expectationProgram, 'DAZZLE_WEB_BUILD and DAZZLE_SHOW_EXPECTATION must be set');
  server = await servePage(webBuild);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

function expectation(...commands) {
  return JSON.parse(execFileSync(expectationProgram, commands.map(String), { encoding: 'utf8' }));
}

async function openPage(query, initScript = null, initArgument = null) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 786 } });
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  if (initScript) await page.addInitScript(initScript, initArgument);
  await page.goto(server.url + query);
  return { page, errors };
}

function waitForWelcomePage(page) {
  return page.waitForFunction(() => {
    const canvas = document.getElementById('picture');
    if (canvas.width !== 720 || canvas.height !== 400) return false;
    const corner = canvas.getContext('2d').getImageData(0, 0, 1, 1).data;
    return corner[0] === 0xaa && corner[1] === 0 && corner[2] === 0xaa;
  }, null, { timeout: waitMs });
}

function waitForHeldStep(page, step) {
  return page.waitForFunction((wanted) => window.dazzle.held && window.dazzle.counters.steps === wanted, step,
    { timeout: waitMs });
}

// Samples pixels until each has been seen in both colours: the blink or the cursor going on and off.
async function seesBothPhases(page, points, onColour, offColour) {
  const seen = points.map(() => new Set());
  for (let sample = 0; sample < 40; ++sample) {
    const { colours } = await readCanvasPoints(page, points);
    colours.forEach((colour, place) => seen[place].add(colour.map((level) => level.toString(16).padStart(2, '0')).join('')));
    if (seen.every((colours) => colours.has(onColour) && colours.has(offColour))) return true;
    await page.waitForTimeout(60);
  }
  return seen.map((colours) => [...colours]);
}

async function expectCanvasAsModel(page, ...commands) {
  const expected = expectation(...commands);
  assert.ok(expected.lit.length > 0, 'the model lights pixels');
  const result = await compareCanvas(page, expected);
  assert.deepEqual([result.width, result.height], [expected.width, expected.height], 'canvas size');
  assert.equal(result.mismatches, 0, `pixels unlike the model: ${JSON.stringify(result.first)}`);
  return expected;
}

describe('the page from the welcome page to the farewell', () => {
  let page;
  let errors;
  const show = ['show', 1024, 768, 13];

  test('the welcome page is yellow on magenta with the cursor blinking after the prompt', async () => {
    ({ page, errors } = await openPage('?hold-at-step=300'));
    await waitForWelcomePage(page);
    const colours = await canvasColourCounts(page);
    assert.deepEqual(Object.keys(colours).sort(), [magenta, yellow], 'only the two colours of the page');
    assert.ok(colours[yellow] > 10_000, 'the texts are drawn');
    const blankRows = await readCanvasPoints(page, [cellPoint(40, 0, 4, 8), cellPoint(40, 1, 4, 8)]);
    assert.deepEqual(blankRows.colours, [[0xaa, 0, 0xaa], [0xaa, 0, 0xaa]], 'rows 1 and 2 stay blank');
    // The cursor is behind the prompt of row 15, column 46.
    assert.equal(await seesBothPhases(page, [cellPoint(45, 14, 4, 13), cellPoint(45, 14, 4, 14)], yellow, magenta),
      true);
    const aboveCursor = await readCanvasPoints(page, [cellPoint(45, 14, 4, 12)]);
    assert.deepEqual(aboveCursor.colours, [[0xaa, 0, 0xaa]], 'the cursor is only two scan lines high');
    assert.equal(await page.evaluate(() => window.dazzle.exitCode), null);
  });

  test('a key that is no menu entry only draws the page again, and the browser does not get it', async () => {
    // A listener after the page's own sees whether the page kept the key from the browser.
    await page.evaluate(() => {
      window.keysKept = [];
      window.addEventListener('keydown', (event) => { if (event.defaultPrevented) window.keysKept.push(event.key); });
    });
    for (const key of ['x', '0', '6', 'Alt+KeyF', 'F1', 'F5', 'Control+KeyC']) await page.keyboard.press(key);
    await page.keyboard.press('Shift');  // no PC key: the browser keeps it
    await page.waitForTimeout(200);
    assert.deepEqual(await page.evaluate(() => window.keysKept), ['x', '0', '6', 'f', 'F1', 'F5', 'c']);
    await waitForWelcomePage(page);
    assert.deepEqual(Object.keys(await canvasColourCounts(page)).sort(), [magenta, yellow]);
    assert.equal(await page.evaluate(() => window.dazzle.exitCode), null, 'the program goes on');
    assert.equal(await page.evaluate(() => window.dazzle.counters.steps), 0, 'no show started');
  });

  test('a double click and F11 switch full screen on and off', async () => {
    await page.dblclick('#picture');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: waitMs });
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: waitMs });
    assert.equal(await page.evaluate(() => window.dazzle.counters.steps), 0, 'F11 is the page\'s, not a menu key');
  });

  test('4 lights the pixels of the random sequence at 1024x768', async () => {
    await page.keyboard.press('4');
    await waitForHeldStep(page, 300);
    const expected = await expectCanvasAsModel(page, ...show, 'steps', 300);
    assert.ok(expected.lit.length > 250, `${expected.lit.length} lights after 300 steps`);
  });

  test('b goes back to the welcome page and 4 goes on with the sequence', async () => {
    await page.keyboard.press('b');
    await page.evaluate(() => window.dazzle.holdAt(500));
    await waitForWelcomePage(page);
    assert.deepEqual(Object.keys(await canvasColourCounts(page)).sort(), [magenta, yellow]);
    await page.keyboard.press('4');
    await waitForHeldStep(page, 500);
    await expectCanvasAsModel(page, ...show, 'steps', 300, ...show, 'steps', 200);
  });

  test('n blanks the picture and the show goes on', async () => {
    await page.keyboard.press('n');
    await page.evaluate(() => window.dazzle.holdAt(600));
    await waitForHeldStep(page, 600);
    await expectCanvasAsModel(page, ...show, 'steps', 300, ...show, 'steps', 200, 'clear', 'steps', 100);
  });

  test('5 at the welcome page says farewell, ends with 0 and the farewell keeps blinking', async () => {
    await page.keyboard.press('B');
    await page.evaluate(() => window.dazzle.release());
    await waitForWelcomePage(page);
    await page.keyboard.press('5');
    await page.waitForFunction(() => window.dazzle.exitCode !== null, null, { timeout: waitMs });
    assert.equal(await page.evaluate(() => window.dazzle.exitCode), 0);
    assert.match(await page.textContent('#message'), /exit code 0/);
    assert.equal(await page.getAttribute('#message a', 'href'), await page.evaluate(() => location.href),
      'run again reloads the page');
    // Row 4: light cyan on blue, the "!" at column 33 blinking; the cursor at the start of row 6.
    const line = await readCanvasPoints(page, [cellPoint(1, 3, 0, 0), cellPoint(79, 3, 0, 0)]);
    assert.deepEqual(line.colours, [[0, 0, 0xaa], [0, 0, 0]], 'the farewell line is blue, the rest black');
    const exclamationMark = [cellPoint(32, 3, 3, 3), cellPoint(32, 3, 3, 4), cellPoint(32, 3, 3, 5)];
    assert.equal(await seesBothPhases(page, exclamationMark, '55ffff', '0000aa'), true);
    assert.equal(await seesBothPhases(page, [cellPoint(0, 5, 4, 13)], 'aaaaaa', '000000'), true);
    assert.equal(await page.evaluate(() => window.dazzle.report), '', 'no run-time error report');
    assert.deepEqual(errors, []);
    await page.close();
  });
});

test('Alt+N at the welcome page starts 320x200, as 0 and then the scan code of N read as 1', async () => {
  const { page, errors } = await openPage('?hold-at-step=12');
  await waitForWelcomePage(page);
  await page.keyboard.press('Alt+KeyN');
  await waitForHeldStep(page, 12);
  await expectCanvasAsModel(page, 'show', 320, 200, 145, 'steps', 12);
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.dazzle.release());
  await page.waitForFunction(() => window.dazzle.exitCode !== null, null, { timeout: waitMs });
  assert.equal(await page.evaluate(() => window.dazzle.exitCode), 0, 'any other key ends the show with the farewell');
  assert.deepEqual(errors, []);
  await page.close();
});

test('every flash of the background reaches the canvas, however short', async () => {
  const steps = 600;
  const expected = expectation('show', 1024, 768, 13, 'steps', steps);
  assert.ok(expected.flashes.length >= 3, `${expected.flashes.length} flashes in ${steps} steps`);
  // A point of the background that no light of those steps covers: a flash colours it.
  const lit = new Set(expected.lit.map(([x, y]) => `${x},${y}`));
  let point = 0;
  while (lit.has(`${point % 1024},${Math.floor(point / 1024)}`)) ++point;
  // Every colour the page hands the canvas at that point, in order: each flash must be among them.
  const { page, errors } = await openPage(`?hold-at-step=${steps}`, ([x, y]) => {
    window.colourPut = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, sx, sy, width, height) {
      if (image.width === 1024 && x >= sx && x < sx + width && y >= sy && y < sy + height) {
        const at = (y * image.width + x) * 4;
        const colour = [image.data[at], image.data[at + 1], image.data[at + 2]];
        const last = window.colourPut[window.colourPut.length - 1];
        if (!last || last.join() !== colour.join()) window.colourPut.push(colour);
      }
      return put.apply(this, arguments);
    };
  }, [point % 1024, Math.floor(point / 1024)]);
  await waitForWelcomePage(page);
  await page.keyboard.press('4');
  await waitForHeldStep(page, steps);
  const flashesShown = (await page.evaluate(() => window.colourPut)).filter((colour) => colour.some((level) => level > 0));
  assert.deepEqual(flashesShown, expected.flashes, 'the flashes the canvas got, against those of the show');
  assert.deepEqual(errors, []);
  await page.close();
});
