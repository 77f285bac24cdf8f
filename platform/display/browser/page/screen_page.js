// The web page's side of the browser display: the canvas, the keyboard, the
// waits of the suspended program, and the last screen that stays after its
// end. Emscripten puts it in front of dazzle-beads.js; page_bridge.cpp calls it.

const dazzlePage = (() => {
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d');
  const message = document.getElementById('message');
  const report = document.getElementById('report');
  const query = new URLSearchParams(location.search);

  // What tests and benchmarks read and steer: the end, the first picture, the show's own counters, and a hold at
  // an exact step (?hold-at-step=N, or holdAt(N) later) so that the canvas can be compared with the random sequence.
  const observed = {
    exitCode: null,
    report: '',
    firstPictureMs: null,
    framesDrawn: 0,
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

  // The picture in the program's memory, and an ImageData over it (made again when memory grows).
  let picture = null;
  function imageOfPicture() {
    if (picture.image === null || picture.image.data.buffer !== HEAPU8.buffer) {
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, picture.pointer, picture.width * picture.height * 4);
      picture.image = new ImageData(bytes, picture.width, picture.height);
    }
    return picture.image;
  }

  // Rectangles of the picture that changed since the last frame; the next animation frame copies them.
  let pendingRects = [];
  let frameRequested = false;
  function onFrame() {
    frameRequested = false;
    const image = imageOfPicture();
    // (No destructuring here: Emscripten's JavaScript optimiser would garble it.)
    for (const rect of pendingRects) context.putImageData(image, 0, 0, rect[0], rect[1], rect[2], rect[3]);
    pendingRects = [];
    if (observed.firstPictureMs === null) observed.firstPictureMs = performance.now();
    observed.framesDrawn++;
    if (heldStep !== null) observed.held = true;
  }

  let heldStep = null;  // the step the show stands still at, or null

  // The one wait of the program at a time: how to resume it, and whether a key ends it.
  let resumeProgram = null;
  let wakeOnKey = false;
  let waitGeneration = 0;
  function wake(due = false) {
    if (resumeProgram === null) return;
    const resume = resumeProgram;
    resumeProgram = null;
    waitGeneration++;
    resume(due);
  }

  // Message hops run next in the event loop; a timer set from one is not nested, so not clamped to 4 ms.
  const hopChannel = new MessageChannel();
  const hopQueue = [];
  hopChannel.port1.onmessage = () => hopQueue.shift()();
  function hop(callback) {
    hopQueue.push(callback);
    hopChannel.port2.postMessage(0);
  }

  // Timers: Atomics.waitAsync takes fractions of a millisecond (only on a cross-origin isolated page, which serve.py
  // makes); scheduler.postTask and setTimeout cut their delay to whole milliseconds (measured: asked for 0.7 ms,
  // postTask runs at once), so they are asked for whole milliseconds only.
  const waitCell = typeof SharedArrayBuffer !== 'undefined' && crossOriginIsolated && Atomics.waitAsync
    ? new Int32Array(new SharedArrayBuffer(4)) : null;
  const timerGrainMs = waitCell ? 0 : 1;
  const later = waitCell
    ? (callback, delayMs) => Atomics.waitAsync(waitCell, 0, 0, delayMs).value.then(callback)
    : typeof scheduler !== 'undefined' && scheduler.postTask
      ? (callback, delayMs) => scheduler.postTask(callback, { delay: delayMs })
      : (callback, delayMs) => hop(() => setTimeout(callback, delayMs));

  // Timers fire a fraction of a millisecond late. The wait asks for that much less (how late they have been on
  // average, and a margin for the spread) and ends "due": the program, running again, spins the rest of the way,
  // so neither the timer's lateness nor the way back into the program makes the pause longer.
  const lateSpreadMs = 0.3;
  let timerLateMs = 0.2;
  function wakeAt(untilMs, generation) {
    const check = () => {
      if (generation !== waitGeneration) return;
      const fractionMs = untilMs - performance.now() - timerLateMs - lateSpreadMs;
      const askedMs = timerGrainMs > 0 ? Math.floor(fractionMs) : fractionMs;
      if (askedMs <= 0 || askedMs < timerGrainMs) {
        wake(true);
        return;
      }
      const dueMs = performance.now() + askedMs;
      later(() => {
        const lateMs = performance.now() - dueMs;
        timerLateMs = Math.min(2, Math.max(0, timerLateMs + (lateMs - timerLateMs) / 8));
        check();
      }, askedMs);
    };
    check();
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
      pendingRects = [];
      canvas.width = width;
      canvas.height = height;
    },
    putRects(rectsAddress, count) {
      const first = rectsAddress >> 2;
      for (let rect = 0; rect < count; ++rect) pendingRects.push(HEAP32.slice(first + rect * 4, first + rect * 4 + 4));
      if (heldStep !== null) observed.held = false;
      // The first picture goes up at once instead of a frame later.
      if (observed.firstPictureMs === null) onFrame();
      if (frameRequested || pendingRects.length === 0) return;
      frameRequested = true;
      requestAnimationFrame(onFrame);
    },
    takeKey() { return keys.length > 0 ? keys.shift() : -1; },
    wait(untilMs, onKey) {
      if (onKey && keys.length > 0) return Promise.resolve(false);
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
    // While held, `held` turns true with the first frame that has shown everything drawn up to the held step.
    holdsAtStep(steps) {
      const holds = observed.holdAtStep !== null && observed.holdAtStep === steps;
      if (holds && heldStep === null) {
        heldStep = steps;
        observed.held = pendingRects.length === 0 && !frameRequested;
      } else if (!holds) {
        heldStep = null;
      }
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
