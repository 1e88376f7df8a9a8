// SPDX-License-Identifier: MIT
// The site on the hosts people use, each release whole: a new release runs
// within two loads on a host that sends no-store, max-age with an ETag, or
// only Last-Modified; an upload caught halfway installs nothing of the new
// release until it is whole; a page that is open plays its game on; two
// copies on one origin keep each other's files; a folder's URL without its
// slash, or with index.html, links only what is the page's own; a host
// that redirects index.html still plays offline; a host's own security
// header leaves plain words.
import assert from "node:assert/strict";
import { browserCase, sitePath } from "./harness.mjs";
import { cacheFor, cachesLine, cachesOf, laterRelease, releaseIn, siteHost, workerActive } from "./host.mjs";
import {
  answerPrompt, cannotRunHere, endWithNo, endings, pause, question, releaseOf, reversed, shownWord, start, statusOf,
  transcriptOf, verdictAfter, waitFor, waitForPrompt,
} from "./page.mjs";

const under = "/games/tolvane-words/";

// Waits until the copy at a folder keeps the release given, and that alone.
const keeps = (page, host, at, release) =>
  waitFor(page, cachesOf, (kept) => {
    const mine = Object.entries(kept).filter(([name]) => name.startsWith(`tolvane-words ${host.url(at)} `));
    return mine.length === 1 && mine[0][0] === cacheFor(host.url(at), release) && mine[0][1].release === release;
  }, `release ${release} alone kept for ${at}`, 20000);

// How the page and its worker stand: what the page links to, the workers
// registered, and the caches.
const standing = (page) => page.run(async () => ({
  links: [...document.querySelectorAll("link")].map((link) => `${link.rel}=${link.href}`),
  scopes: (await navigator.serviceWorker?.getRegistrations() ?? []).map((registration) => registration.scope),
}));

// A page of the site opened from a host of the kind given, its worker in
// charge, and then another release of the site put on the host in its
// place: the host, the page, the release it ran and the one on the host.
async function newReleaseOnHost(browser, hostOptions = {}) {
  const later = laterRelease(sitePath);
  const host = await siteHost(hostOptions);
  host.mount(under, sitePath);
  const page = await browser.open(host.url(under));
  await workerActive(page);
  const first = await releaseOf(page);
  host.mount(under, later.folder);
  return { host, page, first, later };
}

for (const caching of ["no-store", "max-age", "last-modified"]) {
  browserCase(`runs a new release within two loads on a host that sends ${caching}`, { own: true },
    async ({ browser, note }) => {
      const { host, page, first, later } = await newReleaseOnHost(browser, { caching });
      try {
        const loads = [];
        for (let load = 1; load <= 2; load++) {
          await page.reload();
          loads.push(await releaseOf(page));
          if (load === 1) {
            await keeps(page, host, under, later.release);
            // The page looked for the new release itself as it loaded, and
            // asked for its worker by the release's name: the browser's
            // own look, which may come later, asks by the old one's.
            const asked = `${under}service-worker.js?release=${encodeURIComponent(later.release)}`;
            assert.ok(host.requests.includes(asked), `the host was not asked for ${asked}: ${host.requests.join(" ")}`);
          }
        }
        note(`on a host that sends ${caching}, from release ${first}, the loads ran: ${loads.join(", ")}`);
        assert.equal(loads[1], later.release, "the release run at the second load");
        note(`kept: ${cachesLine(await cachesOf(page))}`);
      } finally {
        await host.close();
      }
    });
}

// A player who reloads often: the page looks for a new release as it
// loads, so that a load 1.5 s after it runs the release it found, where
// Chromium, left to itself, would put its look off at every load. It times
// what it checks, and runs alone.
browserCase("runs a new release at the second of loads 1.5 s apart", { own: true, serial: true },
  async ({ browser, note }) => {
    const { host, page, later } = await newReleaseOnHost(browser);
    try {
      const loads = [];
      for (let load = 1; load <= 4 && loads.at(-1) !== later.release; load++) {
        await page.reload();
        loads.push(await releaseOf(page));
        await pause(1500);
      }
      note(`loads 1.5 s apart ran: ${loads.join(", ")}`);
      assert.equal(loads[1], later.release, `the release run at the second load; the loads ran ${loads.join(", ")}`);
    } finally {
      await host.close();
    }
  });

// Loads the page again while the host holds the new worker and the old
// page, and waits until the install of the new worker that the load began
// has asked the host for the page and failed: until the release given
// alone is kept, the new one's cache gone again. The page's view of its
// registration is not enough: WebKit's can still show no worker
// installing once the install has begun. And a load in the moment
// between a new worker's script and its install stalls WebKit's
// registration: the install never begins, and the later registrations on
// it wait behind it (for over 20 s, as seen here). So the case loads the
// page again only once each install it began is over.
async function reloadTryingInstall(page, host, release) {
  const asked = host.requests.length;
  await page.reload();
  await waitFor(page, () => host.requests.slice(asked).includes(under), (seen) => seen, "the new worker's install", 20000);
  await keeps(page, host, under, release);
  await waitFor(page, (p) => p.run(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !registration.installing && !registration.waiting;
  }), (done) => done, "the new worker's install over", 20000);
}

// Its waits, 20 s each at most, say what they waited for before the case
// runs out of time.
browserCase("installs nothing of a release caught halfway through its upload, and all of it once whole",
  { own: true, limit: 120000 },
  async ({ browser, note }) => {
    const first = releaseIn(sitePath);
    const later = laterRelease(sitePath);
    const host = await siteHost();
    host.mount(under, sitePath);
    try {
      const page = await browser.open(host.url(under));
      await workerActive(page);
      // The new worker and the release.json that names it are on the host,
      // the rest not yet: at each load, its install asks for the page,
      // finds the old release, and fails.
      host.upload(under, later.folder, ["service-worker.js", "release.json"]);
      await reloadTryingInstall(page, host, first);
      const halfway = await cachesOf(page);
      note(`kept while the upload is halfway: ${cachesLine(halfway)}`);
      assert.deepEqual(Object.keys(halfway), [cacheFor(host.url(under), first)], "the caches while the upload is halfway");
      assert.equal(Object.values(halfway)[0].release, first, "the page kept while the upload is halfway");
      await reloadTryingInstall(page, host, first);
      assert.equal(await releaseOf(page), first, "the release run while the upload is halfway");
      // Whole: the next loads take the new release.
      host.mount(under, later.folder);
      await page.reload();
      await keeps(page, host, under, later.release);
      await page.reload();
      assert.equal(await releaseOf(page), later.release, "the release run once the upload is whole");
      note(`kept once whole: ${cachesLine(await cachesOf(page))}`);
    } finally {
      await host.close();
    }
  });

browserCase("lets a page that is open play its game on to the end while a new release comes", { own: true, needs: ["tabs"] },
  async ({ browser, skip }) => {
    if (browser.oneWindow) return skip("its driver shows one page at a time: no page stays open beside another");
    const later = laterRelease(sitePath);
    const host = await siteHost();
    host.mount(under, sitePath);
    try {
      const playing = await browser.open(host.url(under));
      await workerActive(playing);
      const first = await releaseOf(playing);
      const word = reversed(shownWord(await start(playing)));
      host.mount(under, later.folder);
      const page = await browser.open(host.url(under));
      await keeps(page, host, under, later.release);
      await playing.type(`${word}\n`);
      const text = await waitForPrompt(playing, question);
      assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the open page's game did not go on:\n${text}`);
      assert.equal(await releaseOf(playing), first, "the release of the page that was open");
    } finally {
      await host.close();
    }
  });

browserCase("keeps two copies of different releases on one origin side by side, each playing with the network gone",
  { own: true }, async ({ browser, note }) => {
    const later = laterRelease(sitePath);
    const copies = [["/games/tolvane/", sitePath, releaseIn(sitePath)], ["/other/", later.folder, later.release]];
    const host = await siteHost();
    for (const [at, folder] of copies) host.mount(at, folder);
    try {
      let page = null;
      for (const [at, , release] of copies) {
        page = await browser.open(host.url(at));
        await workerActive(page);
        await keeps(page, host, at, release);
      }
      const kept = await cachesOf(page);
      note(`kept: ${cachesLine(kept)}`);
      assert.deepEqual(Object.keys(kept).sort(), copies.map(([at, , release]) => cacheFor(host.url(at), release)).sort(),
        "the caches of the two copies");
      await host.close();
      for (const [at, , release] of copies) {
        page = await browser.open(host.url(at));
        assert.equal(await releaseOf(page), release, `the release at ${at} with the network gone`);
        await start(page);
        assert.equal(await endWithNo(page), endings.no, `a game at ${at} with the network gone`);
      }
    } finally {
      await host.close();
    }
  });

browserCase("plays as a page at its folder's URL without the last slash, asking for nothing outside its folder",
  { own: true }, async ({ browser }) => {
    const host = await siteHost();
    host.mount("/games/tw/", sitePath);
    try {
      const page = await browser.open(host.url("/games/tw"));
      await start(page);
      await endWithNo(page);
      assert.deepEqual(await standing(page), { links: ["icon=data:,"], scopes: [] }, "what the page links to and registers");
      assert.deepEqual(host.requests.filter((request) => !request.startsWith("/games/tw/") && request !== "/games/tw"), [],
        "what the page asked for outside its folder");
    } finally {
      await host.close();
    }
  });

browserCase("installs from its folder's URL with index.html named, for that folder", { own: true }, async ({ browser }) => {
  const host = await siteHost();
  host.mount("/games/tw/", sitePath);
  try {
    const page = await browser.open(host.url("/games/tw/index.html"));
    await workerActive(page);
    const folder = host.url("/games/tw/");
    assert.deepEqual(await standing(page), {
      links: [`icon=${folder}icon.svg`, `manifest=${folder}manifest.webmanifest`], scopes: [folder],
    }, "what the page links to and registers");
    await keeps(page, host, "/games/tw/", releaseIn(sitePath));
  } finally {
    await host.close();
  }
});

browserCase("plays with the network gone from a host that redirects index.html to its folder", { own: true },
  async ({ browser }) => {
    const host = await siteHost({ redirectIndex: true });
    host.mount(under, sitePath);
    try {
      let page = await browser.open(host.url(under));
      await workerActive(page);
      await keeps(page, host, under, releaseIn(sitePath));
      await host.close();
      for (const url of [host.url(under), host.url(`${under}index.html`)]) {
        page = await browser.open(url);
        await start(page);
        assert.equal(await endWithNo(page), endings.no, `a game at ${url} with the network gone`);
      }
    } finally {
      await host.close();
    }
  });

browserCase("says so in plain words on a host whose own security header stops its script, and Enter does nothing",
  { own: true }, async ({ browser }) => {
    const host = await siteHost({ csp: "default-src 'self'" });
    host.mount(under, sitePath);
    try {
      const page = await browser.open(host.url(under));
      const shown = () => page.run(() => ({
        status: document.getElementById("status").textContent,
        controls: ["start", "keys", "answer", "game"].filter((id) => !document.getElementById(id).hidden),
      }));
      const before = await shown();
      assert.match(before.status, /^The game cannot start here: this page's script did not run/);
      assert.deepEqual(before.controls, [], "the controls shown");
      await page.press("Enter");
      assert.deepEqual(await shown(), before, "the page after Enter");
      assert.equal(await statusOf(page), before.status);
    } finally {
      await host.close();
    }
  });

// What the worker keeps of a file is its body and its type: a host's
// security header goes with the host's own answers, and is gone from the
// copy the page plays from once the host has mended it.
browserCase("plays at the next load once its host has mended a security header that forbade WebAssembly, online and " +
  "offline", { own: true, needs: ["wasm-csp"] }, async ({ browser }) => {
  const host = await siteHost({ csp: "script-src 'self' 'unsafe-inline'" });
  host.mount(under, sitePath);
  try {
    let page = await browser.open(host.url(under));
    assert.equal(await waitFor(page, statusOf, (text) => text === cannotRunHere, "the page's words"), cannotRunHere);
    await workerActive(page);
    host.securityPolicy(null);
    await page.reload();
    await start(page);
    assert.equal(await endWithNo(page), endings.no, "a game once the host is mended");
    await host.close();
    page = await browser.open(host.url(under));
    await start(page);
    assert.equal(await endWithNo(page), endings.no, "a game with the network gone");
  } finally {
    await host.close();
  }
});

// Back and Forward mid-round, as the browser's buttons: the page comes back
// as it was left, its round going on, on every kind of host, since what
// the worker serves carries none of the host's caching headers.
for (const caching of ["no-store", "max-age", "last-modified"]) {
  browserCase(`keeps the round going across Back and Forward mid-round, on a host that sends ${caching}`,
    { own: true, needs: ["back"] }, async ({ browser, note }) => {
      const host = await siteHost({ caching });
      host.mount(under, sitePath);
      try {
        const page = await browser.open(host.url(under));
        await workerActive(page);
        await page.reload(); // from the worker's copy, as every load after the first
        const word = reversed(shownWord(await start(page)));
        await page.goto(`${host.origin}/elsewhere/`);
        await page.back();
        const back = await transcriptOf(page);
        assert.ok(back.endsWith(answerPrompt) && shownWord(back) === reversed(word),
          `the round after Back:\n${back}`);
        await page.forward();
        await page.back();
        await page.type(`${word}\n`);
        const text = await waitForPrompt(page, question);
        assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the round after Back and Forward:\n${text}`);
        note(`rounds in the transcript: ${(text.match(/The tolvane word is/g) ?? []).length}`);
      } finally {
        await host.close();
      }
    });
}
