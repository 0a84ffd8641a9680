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

// Old versions' caches go (the page's kept pictures are the page's own: picture_store.js).
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys
      .filter((k) => /^studyroom-[0-9a-f]{12}$/.test(k) && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page asks a waiting new version to take over when the player accepts it, and has its
// kept pictures read and decoded here (picture_store.js): this thread is free while the page's
// is busy loading. Each goes back on the page's port as soon as it is decoded; one that cannot
// be had goes back as null, and the page draws it from its SVG.
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') {
    self.skipWaiting();
    return;
  }
  const asked = event.data || {};
  const port = event.ports[0];
  if (!port || typeof asked.pictures !== 'string' || !Array.isArray(asked.kept)) return;
  const kept = asked.kept.filter((p) => p && typeof p.key === 'string' && ownAddress(p.url));
  event.waitUntil(Promise.all(kept.map((p) =>
    caches.match(p.url, { cacheName: asked.pictures })
      .then((hit) => (hit ? hit.blob() : null))
      .then((blob) => (blob ? createImageBitmap(blob) : null))
      .catch(() => null)
      .then((bitmap) => port.postMessage({ key: p.key, bitmap: bitmap }, bitmap ? [bitmap] : [])))));
});

function ownAddress(url) {
  try {
    return typeof url === 'string' && new URL(url).origin === self.location.origin;
  } catch (e) {
    return false;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const own = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate') {
    if (own === '' || own === 'index.html') {
      // The page itself comes from this version's copy at once, whatever the network, so a
      // visit never waits for its round trips: the copy names exactly the files kept beside it.
      // The network is asked too, in the background: a page that differs means a newer
      // version, whose worker the browser then fetches and offers.
      event.respondWith(caches.open(CACHE).then((cache) => cache.match('./')).then((hit) => {
        const fresh = fetch(request);
        if (!hit) return fresh;
        const kept = hit.clone().text();
        event.waitUntil(fresh.then((response) => (response.ok ? response.text() : null))
          .then((text) => kept.then((old) => {
            if (text !== null && text !== old) return self.registration.update();
            return undefined;
          }))
          .catch(() => undefined));
        return hit;
      }));
      return;
    }
    // Any other address of the site comes from the network while there is one, and the page
    // without one.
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
