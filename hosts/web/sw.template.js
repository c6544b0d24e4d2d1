// The page's service worker: every file of the site is kept in a cache named for this build,
// so the game plays offline and a second visit fetches nothing but this file. A new build
// (another name) replaces the old cache once it has everything.
"use strict";
const kCache = "palette-knight-@BUILD@";
const kFiles = @FILES@;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache (the address's query, ?trace, aside), else the network.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  const path = url.pathname.endsWith("/") ? url.pathname + "index.html" : url.pathname;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(new URL(path, url).href))
    .then((cached) => cached ?? fetch(event.request)));
});
