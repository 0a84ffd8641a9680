// The page's service worker: keeps this version's files so that the game starts without a
// network, and lets a new version replace the old one whole. tools/web_site.py fills in the
// version and the list of files.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'studyroom-' + VERSION;

self.addEventListener('install', (event) => {
  // Everything is fetched anew (not from the HTTP cache), so a half-updated cache is never kept.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys
      .filter((k) => k.startsWith('studyroom-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page asks a waiting new version to take over when the player accepts it.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const own = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate') {
    // The page itself comes from the network while there is one (it names the newest files),
    // and from the cache without one.
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then((cache) => cache.match('./'))
        .then((hit) => hit || Response.error())));
    return;
  }
  // Only the listed files are ours to answer: the online service's questions (and anything
  // else the site holds) always go to the network.
  if (!FILES.includes(own)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true })
    .then((hit) => hit || fetch(request))));
});
