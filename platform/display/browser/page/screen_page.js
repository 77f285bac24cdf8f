// The web page's side of the browser display: the canvas, the keyboard, the
// waits of the suspended program, and the last screen that stays after its
// end. Emscripten puts it in front of dazzle-beads.js; page_bridge.cpp calls it.

const dazzlePage = (() => {
  const canvas = document.getElementById('picture');
  // A low-latency canvas hands its frames straight to the compositor, without a frame of the whole page (style,
  // paint, commit) each time it changes: measured in headless Chromium, a third of the renderer's CPU in the show
  // and half of it on the welcome page, where the cursor changes eight times a second.
  const context = canvas.getContext('2d', { desynchronized: true });
  const message = document.getElementById('message');
  const report = document.getElementById('report');
  const query = new URLSearchParams(location.search);

  // What tests and benchmarks read and steer: the end, the first picture, the show's own counters, and a hold at
  // an exact step (?hold-at-step=N, or holdAt(N) later) so that the canvas can be compared with the random sequence.
  const observed = {
    exitCode: null,
    report: '',
    firstPictureMs: null,
    picturesDrawn: 0,
    counters: { steps: 0, pauses: 0, requestedPauseMs: 0, nowMs: 0 },
    holdAtStep: query.has('hold-at-step') ? Number(query.get('hold-at-step')) : null,
    held: false,
    holdAt(step) {
      this.holdAtStep = step;
      this.held = false;
      wake();
    },
    release() { this.holdAt(null); },
  };
  window.dazzle = observed;

  // The picture in the program's memory, and an ImageData over it (made again when memory grows); the program puts
  // what changed on the canvas when it goes to sleep, at most once a frame but for keys, and the canvas shows it on
  // its next frame.
  let picture = null;
  function imageOfPicture() {
    if (picture.image === null || picture.image.data.buffer !== HEAPU8.buffer) {
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, picture.pointer, picture.width * picture.height * 4);
      picture.image = new ImageData(bytes, picture.width, picture.height);
    }
    return picture.image;
  }

  let heldStep = null;  // the step the show stands still at, or null

  // The one wait of the program at a time: how to resume it, and whether a key ends it.
  let resumeProgram = null;
  let wakeOnKey = false;
  let waitGeneration = 0;
  function wake() {
    if (resumeProgram === null) return;
    const resume = resumeProgram;
    resumeProgram = null;
    waitGeneration++;
    resume();
  }

  // The program runs ahead of the page's clock up to its next frame and sleeps until the frame after (its frame
  // clock): one wake at an animation frame does all that the frame shows (a wake a pause costs a task and an Asyncify
  // rewind, about 0.1 ms each, and sub-millisecond timers to keep the pace). The frame period, as measured between
  // animation frames, lets a frame that comes a little early count as the one waited for.
  let framePeriodMs = 1000 / 60;
  let lastFrameMs = null;
  function noteFrame(frameMs) {
    const sinceMs = lastFrameMs === null ? 0 : frameMs - lastFrameMs;
    if (sinceMs > 3 && sinceMs < 50) framePeriodMs += (sinceMs - framePeriodMs) / 8;
    lastFrameMs = frameMs;
  }
  const reached = (untilMs) => untilMs <= performance.now() + framePeriodMs / 2;

  // Resumes the program at the first animation frame within half a frame of `untilMs` or later, or for a wait longer
  // than two frames at a timer then, so that no frame is asked for before the one waited for. (Timers take whole
  // milliseconds and cut the rest off, which would wake the program a fraction too early.)
  function wakeAt(untilMs, generation) {
    const aheadMs = untilMs - framePeriodMs / 2 - performance.now();
    if (aheadMs > 2 * framePeriodMs) {
      setTimeout(() => {
        if (generation === waitGeneration) wake();
      }, Math.ceil(aheadMs));
      return;
    }
    requestAnimationFrame((frameMs) => {
      noteFrame(frameMs);
      if (generation !== waitGeneration) return;
      if (reached(untilMs)) {
        wake();
      } else {
        wakeAt(untilMs, generation);
      }
    });
  }

  // Keys, as the program's key table makes them PC keys; the ones it takes are kept from the browser.
  const keys = [];
  let running = false;
  let ended = false;
  function stringOnStack(text) {
    const size = lengthBytesUTF8(text) + 1;
    const address = stackAlloc(size);
    stringToUTF8(text, address, size);
    return address;
  }
  function translateKey(event) {
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                      (event.metaKey ? 8 : 0);
    const stack = stackSave();
    try {
      return _dazzle_translate_key(stringOnStack(event.code), stringOnStack(event.key), modifiers);
    } finally {
      stackRestore(stack);
    }
  }
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  window.addEventListener('keydown', (event) => {
    if (event.key === 'F11') {
      event.preventDefault();
      toggleFullScreen();
      return;
    }
    if (!running || ended) return;
    const packed = translateKey(event);
    if (packed < 0) return;
    event.preventDefault();
    keys.push(packed);
    if (wakeOnKey) wake();
  });
  document.getElementById('screen').addEventListener('dblclick', toggleFullScreen);

  // The last screen in each of its phases, shown in turn once the program has ended.
  const lastScreen = { kept: false, originMs: 0, cycleMs: 0, pictures: [] };
  function showLastScreen() {
    const pictures = lastScreen.pictures;
    if (pictures.length === 0) return;
    const show = () => {
      const cycleMs = lastScreen.cycleMs;
      const elapsedMs = cycleMs > 0 ? (performance.now() - lastScreen.originMs) % cycleMs : 0;
      const shown = pictures.find((p) => elapsedMs >= p.startMs && elapsedMs < p.endMs) || pictures[0];
      context.putImageData(shown.image, 0, 0);
      if (cycleMs > 0) setTimeout(() => requestAnimationFrame(show), Math.max(1, shown.endMs - elapsedMs));
    };
    show();
  }
  function programEnded(exitCode) {
    ended = true;
    observed.exitCode = exitCode;
    message.textContent = `Ended with exit code ${exitCode}. `;
    const again = document.createElement('a');
    again.href = location.href;
    again.textContent = 'Run again';
    message.appendChild(again);
    showLastScreen();
  }
  function noteOutput(line) {
    observed.report += line + '\n';
    report.textContent = observed.report.trim();
  }

  Module.print = noteOutput;
  Module.printErr = noteOutput;
  Module.onRuntimeInitialized = () => { running = true; };
  // Emscripten also calls quit when main first suspends; only a quit after the display's shutdown is the end.
  Module.quit = (exitCode, thrown) => {
    if (lastScreen.kept) programEnded(exitCode);
    throw thrown;
  };
  Module.onAbort = (what) => {
    ended = true;
    message.textContent = `The program stopped: ${what}`;
  };
  // The end unwinds the suspended program by an exception; it is the end, not an error of the page.
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason instanceof ExitStatus) event.preventDefault();
  });
  window.addEventListener('error', (event) => {
    if (event.error instanceof ExitStatus) event.preventDefault();
  });

  return {
    showPicture(pointer, width, height) {
      picture = { pointer, width, height, image: null };
      canvas.width = width;
      canvas.height = height;
    },
    putRects(rectsAddress, count) {
      const image = imageOfPicture();
      for (let at = rectsAddress >> 2, end = at + count * 4; at < end; at += 4) {
        context.putImageData(image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
      }
      if (observed.firstPictureMs === null) observed.firstPictureMs = performance.now();
      observed.picturesDrawn++;
    },
    takeKey() { return keys.length > 0 ? keys.shift() : -1; },
    wait(untilMs, onKey) {
      // Everything the show drew before it stood still is on the canvas.
      if (heldStep !== null) observed.held = true;
      if (onKey && keys.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        resumeProgram = resolve;
        wakeOnKey = onKey;
        if (untilMs >= 0) wakeAt(untilMs, waitGeneration);
      });
    },
    publishCounters(steps, pauses, requestedPauseMs, nowMs) {
      const counters = observed.counters;
      counters.steps = steps;
      counters.pauses = pauses;
      counters.requestedPauseMs = requestedPauseMs;
      counters.nowMs = nowMs;
    },
    // While held, `held` turns true once the canvas holds everything drawn up to the held step.
    holdsAtStep(steps) {
      const holds = observed.holdAtStep !== null && observed.holdAtStep === steps;
      heldStep = holds ? steps : null;
      if (!holds) observed.held = false;
      return holds;
    },
    keepLastScreen(originMs, startMs, endMs, cycleMs) {
      const copy = new ImageData(new Uint8ClampedArray(imageOfPicture().data), picture.width, picture.height);
      lastScreen.kept = true;
      lastScreen.originMs = originMs;
      lastScreen.cycleMs = cycleMs;
      lastScreen.pictures.push({ startMs, endMs, image: copy });
    },
  };
})();
