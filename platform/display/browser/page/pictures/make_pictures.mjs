// Makes the page's pictures from the program's own rendering in headless Chromium: the app icons (192 and 512 px
// squares, the welcome page above a diagonal and the show below it) and the link preview (the 320x200 show at step
// 6000, 4:3 at 1200x900). The page runs on Playwright's virtual clock, so that 6000 steps take seconds.
// Usage: node make_pictures.mjs WEB-BUILD-FOLDER   (after make web and tests/browser/install_playwright.sh)
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, servePage } from '../../../../../tests/browser/page_session.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webBuild = process.argv[2];
if (!webBuild) {
  console.error('usage: node make_pictures.mjs WEB-BUILD-FOLDER');
  process.exit(2);
}
const showStep = 6000;
const previewSize = { width: 1200, height: 900 };

const server = await servePage(webBuild);
const browser = await launchBrowser();
try {
  // The status line below the picture takes 18 px.
  const page = await browser.newPage({ viewport: { width: previewSize.width, height: previewSize.height + 18 } });
  await page.clock.install();
  await page.goto(`${server.url}?hold-at-step=${showStep}`);
  await page.clock.runFor(1000);
  const welcome = await page.locator('#picture').screenshot();
  await page.keyboard.press('1');
  while (!(await page.evaluate(() => window.dazzle.held))) await page.clock.runFor(15_000);
  const show = await page.locator('#picture').screenshot();
  await writeFile(path.join(here, 'preview.png'), show);

  // The icons: the welcome page's opening lines in the upper left, the show's lights in the lower right.
  const icons = await page.evaluate(async ([welcomeUrl, showUrl]) => {
    const load = (url) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.src = url;
    });
    const [welcomeImage, showImage] = await Promise.all([load(welcomeUrl), load(showUrl)]);
    const large = document.createElement('canvas');
    large.width = large.height = 512;
    const context = large.getContext('2d');
    context.drawImage(showImage, 344, 194, 512, 512, 0, 0, 512, 512);
    context.beginPath();
    context.moveTo(0, 0);
    context.lineTo(512, 0);
    context.lineTo(0, 512);
    context.closePath();
    context.clip();
    context.drawImage(welcomeImage, 0, 40, 512, 512, 0, 0, 512, 512);
    const small = document.createElement('canvas');
    small.width = small.height = 192;
    const smallContext = small.getContext('2d');
    smallContext.imageSmoothingQuality = 'high';
    smallContext.drawImage(large, 0, 0, 192, 192);
    return [large.toDataURL('image/png'), small.toDataURL('image/png')];
  }, [`data:image/png;base64,${welcome.toString('base64')}`, `data:image/png;base64,${show.toString('base64')}`]);
  const png = (dataUrl) => Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64');
  await writeFile(path.join(here, 'icon-512.png'), png(icons[0]));
  await writeFile(path.join(here, 'icon-192.png'), png(icons[1]));
} finally {
  await browser.close();
  server.stop();
}
