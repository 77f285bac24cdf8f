// Keeps the page's files for a visit with no network and for installing the page as an app: offline_worker.js, which
// the build writes with a version of its own, so that a new build replaces the kept files on the next visit.
if ('serviceWorker' in navigator && window.isSecureContext) {
  // After the page's own downloads, which the worker then finds in the browser's cache.
  window.addEventListener('load', () => navigator.serviceWorker.register('offline_worker.js').catch(() => {}));
}
