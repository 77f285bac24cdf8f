// What the browser tests check the page against, shared by the desktop and phone tests: the welcome page's colours
// and cells, the show at an exact step against the model of the random sequence, and its pace.
// Needs DAZZLE_SHOW_EXPECTATION (browser-show-expectation).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';

import { compareCanvas, readCanvasPoints } from './page_session.mjs';

export const waitMs = 60_000;
export const magenta = 'aa00aa';
export const yellow = 'ffff55';
// The text page: cells of 9 x 16 pixels, the cursor on scan lines 13 and 14.
export const cellPoint = (column, row, x = 0, y = 0) => [column * 9 + x, row * 16 + y];
// The 1024x768 show, the 4 key's: its size and the bound of its pauses in ms.
export const show1024 = ['show', 1024, 768, 13];

// What browser-show-expectation prints for `commands`: the model's picture, flashes and pauses after them.
export function expectation(...commands) {
  return JSON.parse(execFileSync(process.env.DAZZLE_SHOW_EXPECTATION, commands.map(String), { encoding: 'utf8' }));
}

export function waitForWelcomePage(page) {
  return page.waitForFunction(() => {
    const canvas = document.getElementById('picture');
    if (canvas.width !== 720 || canvas.height !== 400) return false;
    const corner = canvas.getContext('2d').getImageData(0, 0, 1, 1).data;
    return corner[0] === 0xaa && corner[1] === 0 && corner[2] === 0xaa;
  }, null, { timeout: waitMs });
}

export function waitForHeldStep(page, step) {
  return page.waitForFunction((wanted) => window.dazzle.held && window.dazzle.counters.steps === wanted, step,
    { timeout: waitMs });
}

// Samples pixels until each has been seen in both colours: the blink or the cursor going on and off.
export async function seesBothPhases(page, points, onColour, offColour) {
  const seen = points.map(() => new Set());
  for (let sample = 0; sample < 40; ++sample) {
    const { colours } = await readCanvasPoints(page, points);
    colours.forEach((colour, place) => seen[place].add(colour.map((level) => level.toString(16).padStart(2, '0')).join('')));
    if (seen.every((colours) => colours.has(onColour) && colours.has(offColour))) return true;
    await page.waitForTimeout(60);
  }
  return seen.map((colours) => [...colours]);
}

// The canvas, held at the step the commands end with, shows the model's lights, and the program has asked for the
// pauses of the model's steps: the pace of the chosen mode. (The program counts a pause from its clock as it starts
// waiting, a few microseconds after the show asked for it, so it may count a little less, never more.)
export async function expectCanvasAsModel(page, ...commands) {
  const expected = expectation(...commands);
  assert.ok(expected.lit.length > 0, 'the model lights pixels');
  const result = await compareCanvas(page, expected);
  assert.deepEqual([result.width, result.height], [expected.width, expected.height], 'canvas size');
  assert.equal(result.mismatches, 0, `pixels unlike the model: ${JSON.stringify(result.first)}`);
  const requestedMs = await page.evaluate(() => window.dazzle.counters.requestedPauseMs);
  assert.ok(requestedMs <= expected.pauseMs + 0.01 && requestedMs >= expected.pauseMs * 0.99,
    `the show asked for ${requestedMs} ms of pauses, the model's steps ${expected.pauseMs} ms`);
  return expected;
}
