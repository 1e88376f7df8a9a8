// SPDX-License-Identifier: MIT
// A local web host for the page's site, on 127.0.0.1, that serves as the
// hosts people use do: the files of a folder, at a path of the site (its
// "mount", as "/games/tolvane-words/"), index.html for the folder itself,
// and for its URL without the trailing slash too; each file with its type,
// gzipped where the browser takes it (but the PNGs, compressed already),
// and with the caching headers of the kind of host asked for:
//   no-store       Cache-Control: no-store, kept by nothing but the worker;
//   max-age        Cache-Control: max-age=600 and an ETag, as popular
//                  static hosts send them, answering If-None-Match;
//   last-modified  Last-Modified only, a month back, as Python's
//                  http.server sends it (doc/web-page.md's command), which lets
//                  a browser keep a file fresh for days.
// Options: redirectIndex (index.html answered by a 301 to the folder),
// csp (a Content-Security-Policy header of the host's own on every file,
// which securityPolicy(csp) changes, or ends with null).
// It keeps every request's path; mount(at, folder) puts a folder (another
// release) at a path, upload(at, folder, names) only those of its files,
// as an upload caught halfway leaves them; fail(name, times, after)
// answers that many requests for a file with 503, after the first `after`
// (none unless said).
import { createHash } from "node:crypto";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { gzipSync } from "node:zlib";
import path from "node:path";
import { sitePath } from "./harness.mjs";
import { waitFor } from "./page.mjs";
import { scratchFolder } from "./scratch.mjs";

const types = { ".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json",
  ".js": "text/javascript", ".json": "application/json", ".svg": "image/svg+xml", ".png": "image/png" };
const monthAgo = new Date(Date.now() - 30 * 24 * 3600 * 1000).toUTCString();

export async function siteHost({ caching = "no-store", redirectIndex = false, csp = null } = {}) {
  const requests = [];
  const failing = new Map();
  // path of the site -> file name -> the folder it is served from
  const mounts = new Map();
  const fileAt = (where) => {
    for (const [at, files] of mounts) {
      if (where === at.slice(0, -1)) return { at, name: "index.html", files };
      if (!where.startsWith(at)) continue;
      const name = where.slice(at.length) || "index.html";
      return { at, name, files };
    }
    return null;
  };
  const server = createServer((request, response) => {
    requests.push(request.url);
    const where = new URL(request.url, "http://host").pathname;
    const found = fileAt(where);
    const folder = found?.files.get(found.name);
    if (csp) response.setHeader("Content-Security-Policy", csp);
    const failure = found && failing.get(found.name);
    if (failure && failure.after > 0) {
      failure.after -= 1;
    } else if (failure?.times > 0) {
      failure.times -= 1;
      response.statusCode = 503;
      response.end("busy");
      return;
    }
    if (!folder || !existsSync(path.join(folder, found.name))) {
      response.statusCode = 404;
      response.end();
      return;
    }
    if (redirectIndex && where.endsWith("/index.html")) {
      response.statusCode = 301;
      response.setHeader("Location", found.at);
      response.end();
      return;
    }
    const body = readFileSync(path.join(folder, found.name));
    response.setHeader("Content-Type", types[path.extname(found.name)] ?? "application/octet-stream");
    if (caching === "no-store") {
      response.setHeader("Cache-Control", "no-store");
    } else if (caching === "max-age") {
      const tag = `"${createHash("sha256").update(body).digest("hex").slice(0, 16)}"`;
      response.setHeader("Cache-Control", "max-age=600");
      response.setHeader("ETag", tag);
      if (request.headers["if-none-match"] === tag) {
        response.statusCode = 304;
        response.end();
        return;
      }
    } else {
      response.setHeader("Last-Modified", monthAgo);
    }
    if (/\bgzip\b/.test(request.headers["accept-encoding"] ?? "") && !found.name.endsWith(".png")) {
      response.setHeader("Content-Encoding", "gzip");
      response.setHeader("Vary", "Accept-Encoding");
      response.end(gzipSync(body, { level: 9 }));
      return;
    }
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const upload = (at, folder, names = readdirSync(folder)) => {
    if (!mounts.has(at)) mounts.set(at, new Map());
    for (const name of names) mounts.get(at).set(name, folder);
  };
  return {
    origin,
    url: (at) => `${origin}${at}`,
    requests,
    mount: (at, folder) => {
      mounts.delete(at);
      upload(at, folder);
    },
    upload,
    securityPolicy: (policy) => { csp = policy; },
    fail: (name, times, after = 0) => failing.set(name, { times, after }),
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(resolve);
    }),
  };
}

// The site's release: the name its page carries.
export const releaseIn = (folder) =>
  readFileSync(path.join(folder, "index.html"), "utf8").match(/<meta name="tolvane-words-release" content="([^"]+)">/)[1];

// Another release of the site: the same files, but for the release named
// in the page, its worker and its release.json.
export function laterRelease(site, suffix = "b") {
  const folder = scratchFolder(`release-${suffix}`);
  const release = releaseIn(site);
  for (const name of readdirSync(site)) {
    const text = readFileSync(path.join(site, name));
    writeFileSync(path.join(folder, name), /\.(html|js|json)$/.test(name)
      ? text.toString("utf8").replaceAll(release, `${release}-${suffix}`) : text);
  }
  return { folder, release: `${release}-${suffix}` };
}

// ---- The site as a page served from a host sees it ---------------------------

// Waits for the page's service worker to be active and in charge of it.
export const workerActive = (page) =>
  waitFor(page, (p) => p.run(async () => {
    const registration = await navigator.serviceWorker?.getRegistration();
    return registration?.active?.state === "activated" && navigator.serviceWorker.controller !== null;
  }), (active) => active, "the service worker, active", 15000);

// The caches the page's origin holds, by name: the paths each keeps with
// the status of each, and the release of the page it keeps ("-" where it
// keeps none). Each is read by asking it for the site's files, by the
// folder its name gives: caches.open() would make again a cache that the
// worker deleted after caches.keys() listed it, an empty one that would
// then stay for good (Firefox, as a worker activated while a case looked).
const siteFiles = () => readdirSync(sitePath).filter((name) => name !== "service-worker.js")
  .map((name) => (name === "index.html" ? "" : name));
export const cachesOf = (page) => page.run(async (files) => {
  const found = {};
  for (const name of await caches.keys()) {
    const folder = name.split(" ")[1] ?? location.href;
    const kept = [];
    let release = "-";
    for (const file of files) {
      const url = new URL(file, folder);
      const response = await caches.match(url.href, { cacheName: name, ignoreVary: true });
      if (!response) continue;
      kept.push(`${url.pathname} ${response.status}`);
      const meta = (await response.clone().text()).match(/<meta name="tolvane-words-release" content="([^"]+)">/);
      if (meta) release = meta[1];
    }
    if (await caches.has(name)) found[name] = { files: kept.sort(), release };
  }
  return found;
}, siteFiles());

// The name of the cache that the copy of the site at a URL keeps a release
// in.
export const cacheFor = (folderUrl, release) => `tolvane-words ${folderUrl} ${release}`;

// The caches as a line: each name, with the number of files it keeps and
// the release of its page.
export const cachesLine = (kept) =>
  Object.entries(kept).map(([name, cache]) => `"${name}": ${cache.files.length} files, page ${cache.release}`).join("; ");
