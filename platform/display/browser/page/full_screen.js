// Full screen for the page: a double click (on a phone a double tap) or F11 toggles it. In full screen Esc is the
// program's key where the browser lets a page take it (Chromium's Keyboard Lock), and the line below the picture
// says how to leave.
const dazzleFullScreen = (() => {
  const hint = document.getElementById('full-screen-hint');
  const keyboard = navigator.keyboard && navigator.keyboard.lock ? navigator.keyboard : null;
  let escapeTaken = false;

  function showHint() {
    const touch = document.body.classList.contains('touch-keys');
    if (!document.fullscreenEnabled) {
      hint.textContent = '';  // an iPhone's Safari, or a frame that may not: nothing to offer
    } else if (!document.fullscreenElement) {
      hint.textContent = touch ? 'Double-tap: full screen' : 'Double-click or F11: full screen';
    } else if (touch) {
      hint.textContent = 'Double-tap to leave full screen';
    } else if (escapeTaken) {
      hint.textContent = 'Hold Esc, or press F11 or double-click, to leave full screen';
    } else {
      hint.textContent = 'Esc, F11 or double-click: leave full screen';
    }
  }

  async function enter() {
    await document.documentElement.requestFullscreen();
    if (keyboard === null) return;
    // Chromium then gives a short Esc to the page and leaves full screen on a long one.
    try {
      await keyboard.lock(['Escape']);
      escapeTaken = true;
    } catch {
      escapeTaken = false;
    }
    showHint();
  }
  function toggle() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      enter().catch(() => {});
    }
  }

  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && escapeTaken) {
      keyboard.unlock();
      escapeTaken = false;
    }
    showHint();
  });
  // Before the program's own handler, so that F11 is never the program's key.
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'F11') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    toggle();
  });
  document.getElementById('picture').addEventListener('dblclick', toggle);
  showHint();

  return { showHint };
})();
