// The page's service worker: keeps the page's files in a cache named for the build, so that a second visit works
// with no network and the page can be installed. The build writes the version below from its files, so a new build
// installs a new worker, which keeps the new files and drops the old ones.
const cacheName = 'dazzle-beads-@DAZZLE_PAGE_VERSION@';
const pageFiles = ['./', 'dazzle-beads.js', 'dazzle-beads.wasm', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  // Asked again of the server (not taken from the browser's cache unchecked), so that the files are this build's.
  const requests = pageFiles.map((file) => new Request(file, { cache: 'no-cache' }));
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  const dropOthers = caches.keys().then((names) =>
    Promise.all(names.filter((name) => name.startsWith('dazzle-beads-') && name !== cacheName)
      .map((name) => caches.delete(name))));
  event.waitUntil(dropOthers.then(() => self.clients.claim()));
});

// Kept files first: the page is one page, whatever its address's path or query, and its files are this build's.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const kept = caches.open(cacheName).then((cache) =>
    request.mode === 'navigate' ? cache.match('./') : cache.match(request, { ignoreSearch: true }));
  event.respondWith(kept.then((response) => response || fetch(request)));
});
