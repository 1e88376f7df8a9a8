// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the page's own files, those of this
// release, so that the page opens and plays with no network.
// Each release is kept whole or not at all. A new release's worker fetches
// its files past the browser's HTTP cache, which may still hold the last
// release's for days (a host's max-age, or a guess from Last-Modified),
// and installs only if the page it got carries this release's name: a
// host caught halfway through an upload, or a cache in front of it that
// is not up to date yet, fails the install, and the next load tries
// again. Installed, it takes over at once and deletes the caches of its
// other releases, so that the next load runs the new release while a page
// already open plays on.
// Each copy of the site keeps its own caches, named for the folder it is
// served from (the worker's scope), and deletes none of another copy's.
// The worker answers only for its files, from its own cache; any other
// request goes to the network.
"use strict";

const release = "@RELEASE@";
// Where this copy's files are, the page first, as the folder's own URL.
const files = @FILES@;
const scope = self.registration.scope;
const cachePrefix = `tolvane-words ${scope} `;
const cacheName = `${cachePrefix}${release}`;
const urls = files.map((file) => new URL(file, scope).href);
// The page answers for its folder and for index.html in it alike.
const page = urls[0];
const own = new Set([...urls, new URL("index.html", scope).href]);

// A file as the host serves it now, whole, read to its end at once: a
// response left unread holds its connection, and the files fetched side
// by side would wait on each other. A redirect (a host that sends
// index.html to the folder, or the folder to index.html) is kept as the
// response it led to, since a browser refuses to show a page from a
// redirect it did not follow itself.
async function fetchWhole(url) {
  const response = await fetch(new Request(url, { cache: "reload" }));
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return new Response(await response.blob(),
    { status: response.status, statusText: response.statusText, headers: response.headers });
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(urls.map(fetchWhole));
    const text = await responses[0].clone().text();
    if (!text.includes(`<meta name="tolvane-words-release" content="${release}">`)) {
      throw new Error(`the page at ${page} is not release ${release}`);
    }
    // What an earlier, failed install of this release left is put anew.
    await caches.delete(cacheName);
    const cache = await caches.open(cacheName);
    await Promise.all(urls.map((url, i) => cache.put(url, responses[i])));
    await self.skipWaiting();
  })());
});

// The caches of this copy's other releases go, and those of releases that
// named their cache for the release alone, when they hold this copy's page.
async function ownOld(name) {
  if (name.startsWith(cachePrefix)) return name !== cacheName;
  return /^tolvane-words-[^ ]+$/.test(name) && (await (await caches.open(name)).match(page)) !== undefined;
}

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (await ownOld(name)) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  url.search = "";
  url.hash = "";
  if (event.request.method !== "GET" || !own.has(url.href)) return;
  const key = url.href === new URL("index.html", scope).href ? page : url.href;
  event.respondWith((async () =>
    (await caches.match(key, { cacheName })) ?? fetch(event.request))());
});
