// The browser benchmark: the page's download sizes, the time to its first
// picture, the CPU of Chromium's renderer and GPU processes during the
// 1024x768 show and on the idle welcome page against a bare animated canvas
// page in the same run, and the show's pace from the page's own counters.
// Prints "figure NAME VALUE" lines for bench/run-all.sh.
// Usage: node bench.mjs WEB-BUILD-FOLDER [SECONDS]   (20 s a CPU scenario by default)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { launchBrowser, servePage } from '../../tests/browser/page_session.mjs';

const webFolder = path.resolve(process.argv[2] || 'build-web');
const seconds = Number(process.argv[3] || 20);
const here = path.dirname(fileURLToPath(import.meta.url));
const ticksPerSecond = 100;  // USER_HZ, the unit of /proc/PID/stat on Linux
const settleMs = 1500;

function figure(name, value, digits = 2) {
  console.log(`figure ${name} ${typeof value === 'number' ? value.toFixed(digits) : value}`);
}

function sizes() {
  let gzipTotal = 0;
  for (const [name, file] of [['wasm', 'dazzle-beads.wasm'], ['js', 'dazzle-beads.js']]) {
    const bytes = fs.readFileSync(path.join(webFolder, file));
    const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
    gzipTotal += gzipped;
    figure(`browser-${name}-bytes`, bytes.length, 0);
    figure(`browser-${name}-gzip-bytes`, gzipped, 0);
  }
  figure('browser-wasm-js-gzip-kib', gzipTotal / 1024, 1);
}

// The processes of type renderer and gpu-process below `rootPid`.
function childProcesses(rootPid) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* the process ended meanwhile */ }
  }
  const below = (pid) => {
    for (let parent = parents.get(pid); parent; parent = parents.get(parent)) if (parent === rootPid) return true;
    return false;
  };
  const found = { renderer: [], gpu: [] };
  for (const pid of parents.keys()) {
    if (!below(pid)) continue;
    const commandLine = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    if (commandLine.includes('--type=renderer')) found.renderer.push(pid);
    if (commandLine.includes('--type=gpu-process')) found.gpu.push(pid);
  }
  return found;
}

function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch { /* gone */ }
  }
  return ticks;
}

// Opens `url` in a browser of its own, lets `start` act on the page, settles, then measures for `seconds`.
async function measure(url, start) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1024, height: 786 } });
    await page.goto(url);
    await page.waitForTimeout(300);
    if (start) await start(page);
    await page.waitForTimeout(settleMs);
    const processes = childProcesses(process.pid);  // the only browser this process has open
    const counters = async () => page.evaluate(() => (window.dazzle ? { ...window.dazzle.counters } : null));
    const before = { renderer: cpuTicks(processes.renderer), gpu: cpuTicks(processes.gpu), counters: await counters() };
    const startedMs = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const after = { renderer: cpuTicks(processes.renderer), gpu: cpuTicks(processes.gpu), counters: await counters() };
    const elapsedS = (Date.now() - startedMs) / 1000;
    const percent = (key) => (100 * (after[key] - before[key])) / ticksPerSecond / elapsedS;
    const result = { renderer: percent('renderer'), gpu: percent('gpu') };
    if (before.counters && after.counters) {
      const steps = after.counters.steps - before.counters.steps;
      const elapsedMs = after.counters.nowMs - before.counters.nowMs;
      const requestedMs = after.counters.requestedPauseMs - before.counters.requestedPauseMs;
      result.steps = steps;
      result.stepMs = steps > 0 ? elapsedMs / steps : 0;
      result.pauseMs = steps > 0 ? requestedMs / steps : 0;
      result.pace = requestedMs > 0 ? elapsedMs / requestedMs : Infinity;
    }
    return result;
  } finally {
    await browser.close();
  }
}

async function firstPictureMs(url) {
  const browser = await launchBrowser();
  try {
    const times = [];
    for (let load = 0; load < 5; ++load) {
      const page = await browser.newPage({ viewport: { width: 1024, height: 786 } });
      await page.goto(url);
      await page.waitForFunction(() => window.dazzle.firstPictureMs !== null);
      times.push(await page.evaluate(() => window.dazzle.firstPictureMs));
      await page.close();
    }
    times.sort((a, b) => a - b);
    return times;
  } finally {
    await browser.close();
  }
}

const program = await servePage(webFolder);
const yardstick = await servePage(here);
try {
  console.log(`browser benchmark: ${webFolder}, ${seconds} s a scenario, ${os.cpus().length} cores`);
  sizes();
  const times = await firstPictureMs(program.url);
  console.log(`first picture after navigation, 5 loads (ms): ${times.map((t) => t.toFixed(1)).join(' ')}`);
  figure('browser-first-picture-ms', times[2], 1);

  const bare = await measure(`${yardstick.url}bare_canvas.html`);
  const show = await measure(program.url, (page) => page.keyboard.press('4'));
  const idle = await measure(program.url);
  for (const [name, result] of [['bare canvas', bare], ['1024x768 show', show], ['idle welcome page', idle]]) {
    console.log(`${name}: renderer ${result.renderer.toFixed(2)} %, GPU process ${result.gpu.toFixed(2)} %` +
      (result.steps ? `, ${result.steps} steps of ${result.stepMs.toFixed(3)} ms for ${result.pauseMs.toFixed(3)} ms asked` : ''));
  }
  figure('browser-bare-canvas-renderer-cpu-percent', bare.renderer);
  figure('browser-bare-canvas-gpu-cpu-percent', bare.gpu);
  figure('browser-show-1024x768-renderer-cpu-percent', show.renderer);
  figure('browser-show-1024x768-gpu-cpu-percent', show.gpu);
  figure('browser-show-over-bare-renderer-cpu', show.renderer / bare.renderer, 3);
  figure('browser-show-over-bare-gpu-cpu', show.gpu / bare.gpu, 3);
  figure('browser-show-1024x768-pace-ratio', show.pace, 4);
  figure('browser-idle-welcome-renderer-cpu-percent', idle.renderer);
  figure('browser-idle-over-bare-renderer-cpu', idle.renderer / bare.renderer, 3);
} finally {
  program.stop();
  yardstick.stop();
}
