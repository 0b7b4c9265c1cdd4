// The page's service worker: keeps the page's own files, so that a reload
// without network still opens the window. Each request goes to the network
// first, so a new build shows at once, and falls back on the copy kept from
// the last answer. Nothing of another host passes through it.
var FILES = ['./', 'verdigris.js', 'verdigris.wasm', 'verdigris.webmanifest', 'verdigris.svg'];
var CACHE = 'verdigris';

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.addAll(FILES); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) { event.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then(function (response) {
    if (response.ok) {
      var copy = response.clone();
      event.waitUntil(caches.open(CACHE).then(function (cache) { return cache.put(request, copy); }));
    }
    return response;
  }).catch(function () {
    // The page itself under any of its addresses ("/", "/index.html").
    return caches.match(request.mode === 'navigate' ? './' : request, {ignoreSearch: true}).then(function (kept) {
      return kept || Response.error();
    });
  }));
});
