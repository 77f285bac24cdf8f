// The page as an app: its manifest and service worker served and valid, Chromium's install check passing, the
// first visit's download within its budget, a second visit with the server stopped, and a new build replacing the
// kept files. Runs on a copy of the web build served on one port throughout, since the worker belongs to the origin.
// Needs DAZZLE_WEB_BUILD and DAZZLE_SHOW_EXPECTATION, as e2e_browser.test.mjs.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { gzipSync } from 'node:zlib';

import { launchBrowserWithProfile, servePage, sourceFolder } from './page_session.mjs';
import { expectCanvasAsModel, show1024, waitForHeldStep, waitForWelcomePage, waitMs } from './show_checks.mjs';

// Everything the first visit downloads but the pictures (icons, preview), gzipped as a server sends it.
const budgetBytes = 60 * 1024;
const keptFiles = ['index.html', 'dazzle-beads.js', 'dazzle-beads.wasm', 'manifest.webmanifest'];

let scratch;
let siteFolder;
let server;
let context;
let page;
const requestedFiles = new Set();
let firstVisitFiles = [];
before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), 'dazzle-offline-'));
  siteFolder = path.join(scratch, 'site');
  const webBuild = process.env.DAZZLE_WEB_BUILD;
  for (const file of [...keptFiles, 'offline_worker.js', 'icon-192.png', 'icon-512.png', 'preview.png']) {
    await cp(path.join(webBuild, file), path.join(siteFolder, file));
  }
  server = await servePage(siteFolder);
  context = await launchBrowserWithProfile(path.join(scratch, 'profile'), { viewport: { width: 1024, height: 786 } });
  // The page's requests and its worker's.
  context.on('request', (request) => requestedFiles.add(new URL(request.url()).pathname.slice(1) || 'index.html'));
  page = context.pages()[0] ?? await context.newPage();
});
after(async () => {
  await context?.close();
  await server?.stop();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

// The version the build gives the worker: SHA-256 over the SHA-256 (hex) of each kept file, its first 16 digits.
async function buildVersion(folder) {
  let hashes = '';
  for (const file of keptFiles) hashes += createHash('sha256').update(await readFile(path.join(folder, file))).digest('hex');
  return createHash('sha256').update(hashes).digest('hex').slice(0, 16);
}

// The cache names of the origin, and the files the worker's cache holds.
function keptByWorker() {
  return page.evaluate(async () => {
    const names = await caches.keys();
    const files = {};
    for (const name of names) {
      const requests = await (await caches.open(name)).keys();
      files[name] = requests.map((request) => new URL(request.url).pathname.slice(1) || 'index.html').sort();
    }
    return { names, files };
  });
}

// The width and height a PNG's header gives.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', 'a PNG file');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe('the page as an app, online and offline', () => {
  test('the first visit installs the worker, which keeps the page\'s files under this build\'s version', async () => {
    await page.goto(`${server.url}?hold-at-step=40`);
    await waitForWelcomePage(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: waitMs });
    const version = await buildVersion(siteFolder);
    const kept = await keptByWorker();
    assert.deepEqual(kept.names, [`dazzle-beads-${version}`]);
    assert.deepEqual(kept.files[kept.names[0]], [...keptFiles].sort());
    firstVisitFiles = [...requestedFiles];
  });

  test('the manifest and the worker are served and valid, and Chromium finds the page installable', async () => {
    const manifestResponse = await page.request.get(`${server.url}manifest.webmanifest`);
    assert.equal(manifestResponse.headers()['content-type'], 'application/manifest+json');
    const manifest = await manifestResponse.json();
    assert.equal(manifest.name, 'Dazzle Beads');
    assert.equal(manifest.short_name, 'Dazzle Beads');
    assert.equal(manifest.description, await page.getAttribute('meta[name="description"]', 'content'));
    assert.equal(manifest.background_color, '#000000');
    assert.equal(manifest.display, 'fullscreen');
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '512x512']);
    for (const icon of manifest.icons) {
      const bytes = await (await page.request.get(new URL(icon.src, server.url).href)).body();
      assert.deepEqual(pngSize(bytes), icon.sizes.split('x').map(Number), icon.src);
    }
    const workerResponse = await page.request.get(`${server.url}offline_worker.js`);
    assert.equal(workerResponse.headers()['content-type'], 'text/javascript');
    assert.match(await workerResponse.text(), new RegExp(`dazzle-beads-${await buildVersion(siteFolder)}`));

    const devTools = await context.newCDPSession(page);
    const parsed = await devTools.send('Page.getAppManifest');
    assert.deepEqual(parsed.errors, [], 'Chromium reads the manifest without errors');
    assert.equal(parsed.url, `${server.url}manifest.webmanifest`);
    const { installabilityErrors } = await devTools.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'nothing keeps Chromium from offering to install the page');
  });

  test('the link preview: title, description and a 4:3 picture of the show', async () => {
    const meta = (selector) => page.getAttribute(selector, 'content');
    assert.equal(await page.title(), 'Dazzle Beads');
    const description = await meta('meta[name="description"]');
    assert.ok(description.length > 40, description);
    for (const [selector, wanted] of [['meta[property="og:title"]', 'Dazzle Beads'],
      ['meta[name="twitter:title"]', 'Dazzle Beads'], ['meta[property="og:description"]', description],
      ['meta[name="twitter:description"]', description], ['meta[name="twitter:card"]', 'summary_large_image']]) {
      assert.equal(await meta(selector), wanted, selector);
    }
    const picture = await meta('meta[property="og:image"]');
    assert.equal(await meta('meta[name="twitter:image"]'), picture);
    const [width, height] = pngSize(await (await page.request.get(new URL(picture, server.url).href)).body());
    assert.deepEqual([width, height], [Number(await meta('meta[property="og:image:width"]')),
      Number(await meta('meta[property="og:image:height"]'))]);
    assert.equal(width * 3, height * 4, 'a 4:3 picture');
  });

  test(`the first visit downloads at most ${budgetBytes / 1024} KB gzipped, pictures aside`, async () => {
    const counted = firstVisitFiles.filter((file) => !file.endsWith('.png'));
    for (const file of [...keptFiles, 'offline_worker.js']) assert.ok(counted.includes(file), `${file} was downloaded`);
    let totalBytes = 0;
    const sizes = {};
    for (const file of counted) {
      sizes[file] = gzipSync(await readFile(path.join(siteFolder, file))).length;
      totalBytes += sizes[file];
    }
    console.log(`first visit, gzipped: ${totalBytes} bytes ${JSON.stringify(sizes)}`);
    assert.ok(totalBytes <= budgetBytes, `${totalBytes} bytes`);
  });

  test('with the server stopped, a reload shows the welcome page and the show runs', async () => {
    await server.stop();
    await page.reload();
    await waitForWelcomePage(page);
    await page.keyboard.press('4');
    await waitForHeldStep(page, 40);
    await expectCanvasAsModel(page, ...show1024, 'steps', 40);
  });

  test('a new build replaces the kept files on the next visit', async () => {
    // A later build: another page, and the worker the build writes for it.
    const pagePath = path.join(siteFolder, 'index.html');
    await writeFile(pagePath, (await readFile(pagePath, 'utf8')).replace('</head>', '<meta name="build" content="later">\n</head>'));
    execFileSync('cmake', [`-DKEPT_FILES=${keptFiles.map((file) => path.join(siteFolder, file)).join(';')}`,
      `-DWORKER=${path.join(sourceFolder, 'platform/display/browser/page/offline_worker.js')}`,
      `-DOUTPUT=${path.join(siteFolder, 'offline_worker.js')}`,
      '-P', path.join(sourceFolder, 'platform/display/browser/write_offline_worker.cmake')]);
    const version = await buildVersion(siteFolder);
    server = await servePage(siteFolder, server.port);
    // This visit still runs the kept page; its worker finds the new one, which keeps the new build's files.
    await page.reload();
    await waitForWelcomePage(page);
    const newCache = `dazzle-beads-${version}`;
    for (const startMs = Date.now(); (await keptByWorker()).names.join() !== newCache;) {
      assert.ok(Date.now() - startMs < waitMs, `no cache ${newCache} but ${(await keptByWorker()).names}`);
      await page.waitForTimeout(100);
    }
    assert.deepEqual((await keptByWorker()).files[newCache], [...keptFiles].sort());
    await server.stop();
    await page.reload();
    await waitForWelcomePage(page);
    assert.equal(await page.getAttribute('meta[name="build"]', 'content'), 'later', 'the next visit, offline, shows the new build');
  });
});
