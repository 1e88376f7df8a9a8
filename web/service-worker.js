// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the page's own files, those of this
// release, so that the page opens and plays with no network. Each release
// has a cache of its own, named for it; a new release's worker fetches its
// files, takes over at once, and deletes the caches of the others, so that
// the next load runs the new release while a page already open plays on.
// It answers only for those files, from the page's own origin; any other
// request goes to the network, and nothing is cached that did not come
// back whole (cache.addAll fails the install on any error response).
"use strict";

const release = "@RELEASE@";
const cacheName = `tolvane-words-${release}`;
const files = @FILES@;
const own = new Set(files.map((file) => new URL(file, self.location).href));

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    await (await caches.open(cacheName)).addAll(files);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("tolvane-words-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  url.search = "";
  url.hash = "";
  if (event.request.method !== "GET" || !own.has(url.href)) return;
  event.respondWith((async () =>
    (await (await caches.open(cacheName)).match(url.href)) ?? fetch(event.request))());
});
