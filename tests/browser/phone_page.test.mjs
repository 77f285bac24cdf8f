// The page on a phone, as Chromium emulates one (a Pixel 7: touch, a coarse pointer, no keyboard used): the touch
// keys of each screen beside or under the whole 4:3 picture, in portrait and landscape, turning without a restart,
// full screen by a double tap, and taps that run the program as typed keys do (the 1024x768 show's lights and pace,
// back, blank, the farewell), and the keys at a computer's first touch.
// Needs DAZZLE_WEB_BUILD and DAZZLE_SHOW_EXPECTATION, as e2e_browser.test.mjs.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { devices } from 'playwright-core';

import { canvasColourCounts, launchBrowser, servePage } from './page_session.mjs';
import {
  expectCanvasAsModel, magenta, show1024, waitForHeldStep, waitForWelcomePage, waitMs, yellow,
} from './show_checks.mjs';

const portrait = devices['Pixel 7'];
const landscape = devices['Pixel 7 landscape'];

let server;
let browser;
before(async () => {
  server = await servePage(process.env.DAZZLE_WEB_BUILD);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.stop();
});

// Where the picture and the keys shown are, in CSS pixels, with the viewport's size.
function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const { left, top, right, bottom } = element.getBoundingClientRect();
      return { left, top, right, bottom };
    };
    const keys = [...document.querySelectorAll('#keys button')].filter((button) => button.offsetParent !== null);
    const canvas = document.getElementById('picture');
    const { left, top, right, bottom } = canvas.getBoundingClientRect();
    const corners = [[left + 1, top + 1], [right - 1, top + 1], [left + 1, bottom - 1], [right - 1, bottom - 1]];
    return {
      viewport: { width: innerWidth, height: innerHeight },
      picture: box(canvas),
      // Nothing lies over the picture: its corners and centre are the canvas's own.
      pictureUncovered: [...corners, [(left + right) / 2, (top + bottom) / 2]]
        .every(([x, y]) => document.elementFromPoint(x, y) === canvas),
      keys: keys.map((button) => ({ label: button.firstChild.textContent, ...box(button) })),
    };
  });
}

// The picture is 4:3 and whole in the viewport; the keys are `labels`, inside the viewport, none over the picture,
// and all under it (portrait) or all beside it (landscape).
async function expectWholePictureWithKeys(page, labels, side) {
  const { viewport, picture, pictureUncovered, keys } = await layout(page);
  assert.ok(pictureUncovered, 'nothing covers the picture');
  const width = picture.right - picture.left;
  const height = picture.bottom - picture.top;
  assert.ok(Math.abs(width / height - 4 / 3) < 0.01, `the picture is ${width}x${height}`);
  assert.ok(picture.left >= 0 && picture.top >= 0 && picture.right <= viewport.width &&
    picture.bottom <= viewport.height, `the picture ${JSON.stringify(picture)} is whole in ${JSON.stringify(viewport)}`);
  assert.ok(width >= 0.9 * Math.min(viewport.width, (viewport.height - 18) * 4 / 3) - 80, 'the picture is large');
  assert.deepEqual(keys.map((key) => key.label), labels);
  for (const key of keys) {
    assert.ok(key.left >= 0 && key.top >= 0 && key.right <= viewport.width && key.bottom <= viewport.height,
      `key ${key.label} is on the screen`);
    const apart = side === 'under' ? key.top >= picture.bottom : key.left >= picture.right;
    assert.ok(apart, `key ${key.label} ${JSON.stringify(key)} is ${side} the picture ${JSON.stringify(picture)}`);
    assert.ok(key.right - key.left >= 40 && key.bottom - key.top >= 40, `key ${key.label} is big enough to tap`);
  }
}

const tapKey = (page, label) => page.locator(`#keys button:visible >> text="${label}"`).tap();

// A touch on a touch screen beside the mouse: Chromium takes touches from DevTools without touch emulation.
async function touch(devTools, x, y) {
  await devTools.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await devTools.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
async function touchKey(page, devTools, label) {
  const box = await page.locator(`#keys button:visible >> text="${label}"`).boundingBox();
  await touch(devTools, box.x + box.width / 2, box.y + box.height / 2);
}

describe('the page on a phone, by touch', () => {
  let context;
  let page;
  const errors = [];

  test('the welcome page shows the keys 1 to 5 under the whole picture in portrait, beside it in landscape', async () => {
    context = await browser.newContext({ ...portrait });
    page = await context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(`${server.url}?hold-at-step=300`);
    await waitForWelcomePage(page);
    assert.deepEqual(Object.keys(await canvasColourCounts(page)).sort(), [magenta, yellow]);
    await expectWholePictureWithKeys(page, ['1', '2', '3', '4', '5'], 'under');
    assert.equal(await page.textContent('#full-screen-hint'), 'Double-tap: full screen');
    // Turning the phone lays the page out again; the program goes on (the page is not loaded again).
    await page.evaluate(() => { window.notLoadedAgain = true; });
    await page.setViewportSize(landscape.viewport);
    await expectWholePictureWithKeys(page, ['1', '2', '3', '4', '5'], 'beside');
    await page.setViewportSize(portrait.viewport);
    await expectWholePictureWithKeys(page, ['1', '2', '3', '4', '5'], 'under');
    assert.equal(await page.evaluate(() => window.notLoadedAgain), true);
  });

  test('a double tap on the picture switches full screen on and off, as the line below it says', async () => {
    const devTools = await context.newCDPSession(page);
    const doubleTap = async () => {
      const box = await page.locator('#picture').boundingBox();
      await touch(devTools, box.x + box.width / 2, box.y + box.height / 2);
      await touch(devTools, box.x + box.width / 2, box.y + box.height / 2);
    };
    await doubleTap();
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: waitMs });
    await page.waitForFunction(() => document.getElementById('full-screen-hint').textContent ===
      'Double-tap to leave full screen', null, { timeout: waitMs });
    // A person's pause between the double taps: taps closer together count on as the third and fourth of one series.
    await page.waitForTimeout(600);
    await doubleTap();
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: waitMs });
    await page.waitForFunction(() => document.getElementById('full-screen-hint').textContent ===
      'Double-tap: full screen', null, { timeout: waitMs });
    assert.equal(await page.evaluate(() => window.dazzle.counters.steps), 0, 'taps on the picture are no keys');
  });

  test('tapping 4 lights the 1024x768 show as typing 4 does, at its pace, with N, B and Esc beside it', async () => {
    await tapKey(page, '4');
    await waitForHeldStep(page, 300);
    const expected = await expectCanvasAsModel(page, ...show1024, 'steps', 300);
    assert.ok(expected.lit.length > 250, `${expected.lit.length} lights after 300 steps`);
    await expectWholePictureWithKeys(page, ['N', 'B', 'Esc'], 'under');
    await page.setViewportSize(landscape.viewport);
    await expectWholePictureWithKeys(page, ['N', 'B', 'Esc'], 'beside');
  });

  test('tapping B goes back to the welcome page and its keys, 4 goes on with the sequence', async () => {
    await tapKey(page, 'B');
    await page.evaluate(() => window.dazzle.holdAt(400));
    await waitForWelcomePage(page);
    await expectWholePictureWithKeys(page, ['1', '2', '3', '4', '5'], 'beside');
    await tapKey(page, '4');
    await waitForHeldStep(page, 400);
    await expectCanvasAsModel(page, ...show1024, 'steps', 300, ...show1024, 'steps', 100);
  });

  test('tapping N blanks the picture and the show goes on', async () => {
    await tapKey(page, 'N');
    await page.evaluate(() => window.dazzle.holdAt(450));
    await waitForHeldStep(page, 450);
    await expectCanvasAsModel(page, ...show1024, 'steps', 300, ...show1024, 'steps', 100, 'clear', 'steps', 50);
  });

  test('tapping 5 at the welcome page says farewell, shows the exit code and no keys', async () => {
    await tapKey(page, 'B');
    await page.evaluate(() => window.dazzle.release());
    await waitForWelcomePage(page);
    await tapKey(page, '5');
    await page.waitForFunction(() => window.dazzle.exitCode !== null, null, { timeout: waitMs });
    assert.equal(await page.evaluate(() => window.dazzle.exitCode), 0);
    assert.match(await page.textContent('#message'), /exit code 0/);
    await expectWholePictureWithKeys(page, [], 'beside');
    await page.setViewportSize(portrait.viewport);
    await expectWholePictureWithKeys(page, [], 'under');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

test('on a computer the keys appear at the first touch, and Esc from them ends the show', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 786 } });
  const page = await context.newPage();
  await page.goto(`${server.url}?hold-at-step=5`);
  await waitForWelcomePage(page);
  assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), false, 'a mouse, not a finger');
  assert.deepEqual((await layout(page)).keys, [], 'no keys before a touch');
  await page.mouse.click(512, 300);
  assert.deepEqual((await layout(page)).keys, [], 'no keys after a click');
  const devTools = await context.newCDPSession(page);
  await touch(devTools, 512, 300);
  await expectWholePictureWithKeys(page, ['1', '2', '3', '4', '5'], 'under');
  assert.equal(await page.evaluate(() => window.dazzle.counters.steps), 0, 'the touch was no key');
  await touchKey(page, devTools, '3');
  await waitForHeldStep(page, 5);
  await expectCanvasAsModel(page, 'show', 800, 600, 21, 'steps', 5);
  await touchKey(page, devTools, 'Esc');
  await page.evaluate(() => window.dazzle.release());
  await page.waitForFunction(() => window.dazzle.exitCode !== null, null, { timeout: waitMs });
  assert.equal(await page.evaluate(() => window.dazzle.exitCode), 0, 'any other key ends the show with the farewell');
  await context.close();
});
