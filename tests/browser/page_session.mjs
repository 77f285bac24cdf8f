// Serving the web build on 127.0.0.1 and opening it in Debian's Chromium,
// for the end-to-end tests and the benchmark: one server on a free port and
// one headless browser, with helpers that read the canvas in the page.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceFolder = path.resolve(here, '../..');
export const chromiumPath = process.env.DAZZLE_CHROMIUM || '/usr/lib/chromium/chromium';

// Starts serve.py over `folder` on `port` (0: a free one); resolves to { url, port, stop }, where stop resolves once
// the server has ended.
export function servePage(folder, port = 0) {
  const server = spawn('python3', [path.join(sourceFolder, 'platform/display/browser/page/serve.py'), '--port',
    String(port), folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  const ended = new Promise((resolve) => server.on('exit', resolve));
  return new Promise((resolve, reject) => {
    let printed = '';
    server.on('exit', (code) => reject(new Error(`serve.py ended with ${code} before serving`)));
    server.stdout.on('data', (chunk) => {
      printed += chunk;
      const address = /http:\/\/127\.0\.0\.1:\d+\//.exec(printed);
      if (address) {
        resolve({
          url: address[0],
          port: Number(/:(\d+)\/$/.exec(address[0])[1]),
          stop: () => {
            server.kill('SIGTERM');
            return ended;
          },
        });
      }
    });
  });
}

const launchOptions = { executablePath: chromiumPath, headless: true, args: ['--no-sandbox'] };

// A headless Chromium from Debian's package.
export function launchBrowser() {
  return chromium.launch(launchOptions);
}

// A headless Chromium with a profile of its own in `profileFolder`, as a person's browser has (Chromium installs no
// app from a profile that keeps nothing); resolves to its one context.
export function launchBrowserWithProfile(profileFolder, contextOptions = {}) {
  return chromium.launchPersistentContext(profileFolder, { ...launchOptions, ...contextOptions });
}

// The canvas's size and, for each of `points` ([x, y]), its colour as [r, g, b].
export function readCanvasPoints(page, points) {
  return page.evaluate((wanted) => {
    const canvas = document.getElementById('picture');
    const context = canvas.getContext('2d');
    const colours = wanted.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data.slice(0, 3)));
    return { width: canvas.width, height: canvas.height, colours };
  }, points);
}

// Every distinct colour on the canvas as 'rrggbb', with its pixel count.
export function canvasColourCounts(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('picture');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const counts = {};
    for (let at = 0; at < data.length; at += 4) {
      const colour = ((data[at] << 16) | (data[at + 1] << 8) | data[at + 2]).toString(16).padStart(6, '0');
      counts[colour] = (counts[colour] || 0) + 1;
    }
    return counts;
  });
}

// Compares the whole canvas with an expectation from browser-show-expectation; returns the size, how many pixels
// differ and the first few of them.
export function compareCanvas(page, expectation) {
  return page.evaluate((expected) => {
    const canvas = document.getElementById('picture');
    const result = { width: canvas.width, height: canvas.height, mismatches: 0, first: [] };
    if (canvas.width !== expected.width || canvas.height !== expected.height) return result;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const wanted = new Uint8Array(canvas.width * canvas.height * 3);
    for (let pixel = 0; pixel < canvas.width * canvas.height; ++pixel) wanted.set(expected.background, pixel * 3);
    for (const [x, y, colour] of expected.lit) wanted.set(colour, (y * canvas.width + x) * 3);
    for (let pixel = 0; pixel < canvas.width * canvas.height; ++pixel) {
      const shown = [data[pixel * 4], data[pixel * 4 + 1], data[pixel * 4 + 2]];
      const should = Array.from(wanted.subarray(pixel * 3, pixel * 3 + 3));
      if (shown.some((level, component) => level !== should[component])) {
        result.mismatches++;
        if (result.first.length < 5) {
          result.first.push({ x: pixel % canvas.width, y: Math.floor(pixel / canvas.width), shown, should });
        }
      }
    }
    return result;
  }, expectation);
}
