// SPDX-License-Identifier: MIT
// The page's service worker: it keeps the page's own files, those of this
// release, so that the page opens and plays with no network.
// What a release keeps, and what it takes from an earlier upload, is
// decided here alone:
//   - The page is what the game needs to play with no network. The worker
//     installs only with the page of its own release, whole: the page it
//     fetched carries this release's name and ends as a page ends. A host
//     caught halfway through an upload, or a cache in front of it that is
//     not up to date yet, fails the install, and the next load tries
//     again. So the page and its worker are one release or none.
//   - The manifest and the icons only decorate the installed app. Each is
//     kept once the host serves it whole and of this release (its SHA-256
//     as the release has it); one the host fails, or serves from another
//     release, stops nothing, is not kept, and is asked for again at each
//     load of the page until it is kept.
// A new release's worker fetches its files past the browser's HTTP cache,
// which may still hold the last release's for days (a host's max-age, or
// a guess from Last-Modified). Installed, it takes over at once and
// deletes the caches of its other releases, so that the next load runs the
// new release while a page already open plays on.
// Each copy of the site keeps its own caches, named for the folder it is
// served from (the worker's scope), and deletes none of another copy's.
// The worker answers only for its files, from its own cache; any other
// request, and a decoration not kept yet, goes to the network.
"use strict";

const release = "@RELEASE@";
// Where this copy's files are, the page first, as the folder's own URL;
// then the decorations, with the SHA-256 of each, in hex.
const files = @FILES@;
const digests = @DIGESTS@;
const scope = self.registration.scope;
const cachePrefix = `tolvane-words ${scope} `;
const cacheName = `${cachePrefix}${release}`;
const urls = files.map((file) => new URL(file, scope).href);
// The page answers for its folder and for index.html in it alike.
const page = urls[0];
const own = new Set([...urls, new URL("index.html", scope).href]);

// A file as the host serves it now, whole, read to its end at once: a
// response left unread holds its connection, and the files fetched side
// by side would wait on each other. What is kept of it is its body and its
// type, never what else the host said of it then (its security policy,
// how long to cache it), which would stay with the copy after the host
// had changed it. A redirect (a host that sends index.html to the folder,
// or the folder to index.html) is kept as the response it led to, since a
// browser refuses to show a page from a redirect it did not follow
// itself. Null where the host fails it.
async function fetchWhole(url) {
  try {
    const response = await fetch(new Request(url, { cache: "reload" }));
    if (!response.ok) return null;
    const type = response.headers.get("Content-Type");
    return new Response(await response.blob(), { headers: type ? { "Content-Type": type } : {} });
  } catch {
    return null;
  }
}

// Whether a response is this release's file at url, whole.
async function ofThisRelease(url, response) {
  if (url === page) {
    const text = (await response.clone().text()).trimEnd();
    return text.includes(`<meta name="tolvane-words-release" content="${release}">`) && text.endsWith("</html>");
  }
  const digest = await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer());
  const hex = [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
  return hex === digests[files[urls.indexOf(url)]];
}

// Fetches the files given and keeps each that is this release's, whole;
// says which were kept.
async function keep(cache, wanted) {
  const responses = await Promise.all(wanted.map(fetchWhole));
  const kept = await Promise.all(wanted.map(async (url, i) => responses[i] !== null &&
    await ofThisRelease(url, responses[i])));
  await Promise.all(wanted.map((url, i) => kept[i] && cache.put(url, responses[i])));
  return wanted.filter((url, i) => kept[i]);
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    // What an earlier, failed install of this release left is put anew.
    await caches.delete(cacheName);
    const cache = await caches.open(cacheName);
    const kept = await keep(cache, urls);
    if (!kept.includes(page)) {
      await caches.delete(cacheName);
      throw new Error(`the page at ${page} is not release ${release}, whole`);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The decorations not kept yet, asked for again.
async function keepMissing() {
  if (!await caches.has(cacheName)) return;
  const cache = await caches.open(cacheName);
  const missing = [];
  for (const url of urls.slice(1)) if (!await cache.match(url)) missing.push(url);
  if (missing.length) await keep(cache, missing);
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  url.search = "";
  url.hash = "";
  if (event.request.method !== "GET" || !own.has(url.href)) return;
  const key = url.href === new URL("index.html", scope).href ? page : url.href;
  event.respondWith((async () =>
    (await caches.match(key, { cacheName })) ?? fetch(event.request))());
  if (key === page) event.waitUntil(keepMissing());
});
