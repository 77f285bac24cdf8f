// On-screen keys for phones and tablets, where no keyboard gives the program its keys: a row beside or under the
// picture with the keys of the screen showing (index.html's style picks them by the body's data-screen). A tap is a
// keydown that the page's keyboard handler takes as it takes a typed key, so the program cannot tell them apart.
(() => {
  // Per screen: the key's label, what it does during the show, and the KeyboardEvent a keyboard would send.
  const keysOfScreen = {
    text: [
      { label: '1', key: '1', code: 'Digit1' },
      { label: '2', key: '2', code: 'Digit2' },
      { label: '3', key: '3', code: 'Digit3' },
      { label: '4', key: '4', code: 'Digit4' },
      { label: '5', key: '5', code: 'Digit5' },
    ],
    graphics: [
      { label: 'N', caption: 'blank', key: 'n', code: 'KeyN' },
      { label: 'B', caption: 'back', key: 'b', code: 'KeyB' },
      { label: 'Esc', caption: 'end', key: 'Escape', code: 'Escape' },
    ],
  };

  // (No destructuring here: Emscripten's minifier mangles it in loop heads.)
  const row = document.getElementById('keys');
  for (const screen of Object.keys(keysOfScreen)) {
    const group = document.createElement('div');
    group.dataset.screen = screen;
    for (const pcKey of keysOfScreen[screen]) {
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.textContent = pcKey.label;
      if (pcKey.caption) {
        const small = document.createElement('small');
        small.textContent = pcKey.caption;
        button.append(small);
      }
      // On the press, as a key acts; kept from the browser, so that it neither focuses the button nor zooms.
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        const typed = { key: pcKey.key, code: pcKey.code, bubbles: true, cancelable: true };
        window.dispatchEvent(new KeyboardEvent('keydown', typed));
      });
      group.append(button);
    }
    row.append(group);
  }

  function showKeys() {
    document.body.classList.add('touch-keys');
    dazzleFullScreen.showHint();
  }
  // A finger, or the first touch of a device that says it has a mouse (a laptop's touch screen, a tablet's keyboard).
  if (matchMedia('(pointer: coarse)').matches) {
    showKeys();
  } else {
    const firstTouch = (event) => {
      if (event.pointerType === 'mouse') return;
      window.removeEventListener('pointerdown', firstTouch);
      showKeys();
    };
    window.addEventListener('pointerdown', firstTouch);
  }
})();
