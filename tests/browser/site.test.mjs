// SPDX-License-Identifier: MIT
// The page from a disk, and the site from a web host: from a disk it asks
// for nothing and keeps nothing; from a host it is an app that installs,
// keeps its own files and nothing else, plays with the network gone, and
// keeps no error response. New releases, copies side by side and hosts of
// every kind are releases.test.mjs's.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { browserCase, pageUrl, sitePath } from "./harness.mjs";
import { cacheFor, cachesOf, siteHost, workerActive } from "./host.mjs";
import { endWithNo, endings, releaseOf, start, waitFor } from "./page.mjs";

const under = "/games/tolvane-words/";
// The site's manifest, and the files its worker keeps, as its release.json
// names them (none while the cases are only listed).
const siteFile = (name) => (sitePath ? readFileSync(path.join(sitePath, name), "utf8") : null);
const manifest = JSON.parse(siteFile("manifest.webmanifest") ?? "{}");
const workerFiles = JSON.parse(siteFile("release.json") ?? '{"files": []}').files;

// A page of the site served by a host of the given kind: the host, and the
// page opened from it once its worker is in charge.
async function served(browser, hostOptions = {}) {
  const host = await siteHost(hostOptions);
  host.mount(under, sitePath);
  const page = await browser.open(host.url(under));
  await workerActive(page);
  return { host, page };
}

// ---- From a disk ---------------------------------------------------------------------

browserCase("opens from a disk linking nothing, registering no worker and storing nothing", async ({ page }) => {
  await start(page);
  await endWithNo(page);
  const found = await page.run(async () => ({
    resources: performance.getEntriesByType("resource").map((entry) => entry.name),
    stored: localStorage.length + sessionStorage.length + document.cookie.length,
    workers: await navigator.serviceWorker?.getRegistrations().then((all) => all.length, () => 0) ?? 0,
    links: [...document.querySelectorAll("link")].map((link) => `${link.rel}=${link.getAttribute("href")}`),
  }));
  assert.deepEqual(found, { resources: [], stored: 0, workers: 0, links: ["icon=data:,"] });
});

browserCase("allows itself nothing beyond its own scripts, style and files in its policy", async ({ page }) => {
  const policy = await page.run(() => document.querySelector('meta[http-equiv="Content-Security-Policy"]').content);
  assert.match(policy, /^default-src 'none'; script-src ('sha256-[A-Za-z0-9+/=]+' )+'wasm-unsafe-eval'; style-src 'sha256-[A-Za-z0-9+/=]+'; img-src 'self' data:; connect-src 'self'; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'$/);
});

browserCase("asks for nothing but itself from a disk", { needs: ["requests"] }, async ({ page, skip }) => {
  if (!page.requests) return skip("its driver cannot see the page's requests");
  await start(page);
  await endWithNo(page);
  // What an engine takes from data: URLs for itself comes from nowhere.
  const requests = page.requests.filter((request) => request !== pageUrl && !request.startsWith("data:"));
  assert.deepEqual(requests, [], "the requests made besides the page");
});

browserCase("logs no error from a disk", { needs: ["errors"] }, async ({ page, skip }) => {
  if (!page.errors) return skip("its driver cannot read the console");
  await start(page);
  await endWithNo(page);
  assert.deepEqual(page.errors, [], "the console's errors");
});

// ---- From a web host -----------------------------------------------------------------

browserCase("loads each icon its manifest lists, at the size listed", { own: true }, async ({ browser }) => {
  const { host, page } = await served(browser);
  try {
    const icons = await page.run(async (listed) => Promise.all(listed.map(async (icon) => {
      const image = new Image();
      image.src = icon.src;
      await image.decode();
      return { ...icon, loaded: icon.sizes === "any" ? "any" : `${image.naturalWidth}x${image.naturalHeight}` };
    })), manifest.icons);
    for (const icon of icons) assert.equal(icon.loaded, icon.sizes, `the size of ${icon.src}`);
    assert.ok(icons.some((icon) => icon.purpose === "maskable"), "no maskable icon");
  } finally {
    await host.close();
  }
});

browserCase("is installable, as Chromium reports it", { own: true, needs: ["cdp"] }, async ({ browser, skip, note }) => {
  const { host, page } = await served(browser);
  try {
    if (!page.cdp) return skip("its driver cannot ask the engine whether the page installs");
    let report = null;
    await waitFor(page, async (p) => (report = await p.cdp("Page.getInstallabilityErrors")),
      (found) => found.installabilityErrors.length === 0, "no installability error", 15000)
      .catch((error) => { throw new Error(`Chromium's installability errors: ${JSON.stringify(report)}\n${error}`); });
    const parsed = await page.cdp("Page.getAppManifest");
    assert.deepEqual(parsed.errors, [], "Chromium's errors on parsing the manifest");
    note(`Page.getInstallabilityErrors: ${JSON.stringify(report)}; Page.getAppManifest: ${parsed.url}`);
  } finally {
    await host.close();
  }
});

browserCase("asks a host for nothing but its own files, and keeps nothing but them", { own: true }, async ({ browser }) => {
  const { host, page } = await served(browser);
  try {
    await start(page);
    await endWithNo(page);
    const own = [...workerFiles, "service-worker.js", "release.json"].map((file) => new URL(file, host.url(under)).pathname);
    assert.deepEqual(host.requests.filter((request) => !own.includes(new URL(request, host.url(under)).pathname)), [],
      "what the page asked the host for besides its own files");
    const release = await releaseOf(page);
    assert.deepEqual(await cachesOf(page), { [cacheFor(host.url(under), release)]: {
      files: workerFiles.map((file) => `${new URL(file, host.url(under)).pathname} 200`).sort(), release } },
    "what the page keeps: the worker's files, whole, and its page of its own release");
    assert.equal(await page.run(() => document.getElementById("offline").hidden), true,
      "the page's words on play with no network, where it plays with none");
    const stored = await page.run(async () => localStorage.length + sessionStorage.length + document.cookie.length +
      ((await indexedDB.databases?.())?.length ?? 0));
    assert.equal(stored, 0, "what the page stores besides its files' cache");
    if (page.errors) assert.deepEqual(page.errors, [], "the console's errors");
  } finally {
    await host.close();
  }
});

browserCase("opens and plays a whole game with the network gone, once loaded from a web host", { own: true },
  async ({ browser, note }) => {
    const { host, page } = await served(browser);
    try {
      // The browser's offline mode, where the driver has one, holds back
      // the page's requests but not its worker's: the host goes too.
      if (page.offline) {
        await page.offline(true);
      } else {
        note("its driver has no offline mode: the web host is shut down");
      }
      await host.close();
      await page.reload();
      await start(page);
      assert.equal(await endWithNo(page), endings.no, "a game played offline");
      // Any other request goes to the network, which is gone.
      const other = await page.run(() => fetch("other.txt").then((response) => response.status, () => "failed"));
      assert.equal(other, "failed", "another file asked for with no network");
    } finally {
      await page.offline?.(false);
      await host.close();
    }
  });

// An icon the host fails only decorates the app: the worker installs all
// the same, keeps the rest and no error response, and keeps the icon at
// the next load, once it is served.
browserCase("keeps no error response, and installs all the same where the host fails an icon, which the next load keeps",
  { own: true }, async ({ browser }) => {
    const host = await siteHost();
    host.mount(under, sitePath);
    host.fail("icon-512.png", 1);
    const page = await browser.open(host.url(under));
    try {
      await workerActive(page);
      const path = (file) => new URL(file, host.url(under)).pathname;
      const kept = Object.values(await cachesOf(page)).flatMap((cache) => cache.files);
      assert.deepEqual(kept, workerFiles.filter((file) => file !== "icon-512.png").map((file) => `${path(file)} 200`).sort(),
        "what is kept with the icon failed");
      await page.reload();
      const whole = await waitFor(page, cachesOf, (found) => Object.values(found)[0]?.files.length === workerFiles.length,
        "every file kept after the next load");
      assert.deepEqual(Object.values(whole)[0].files, workerFiles.map((file) => `${path(file)} 200`).sort(),
        "what is kept after the next load");
    } finally {
      await host.close();
    }
  });

// Where the host keeps the worker from keeping the page, for play with no
// network, the page says so, as doc/web-page.md has it: a host that fails
// the worker's files, or one that is not secure (plain HTTP, by a name
// other than the machine's own), where the browser gives the page no
// worker at all.
const notKept = "This page cannot be kept here to play with no network: this browser or this web host did not let " +
  "it keep its files. It plays while the network is there.";
const notSecure = "tolvane-words.test";
for (const { where, fail, options } of [
  { where: "where the host fails the worker's file", fail: ["service-worker.js", 1000] },
  { where: "where the host fails the page to the worker, after the page itself", fail: ["index.html", 1000, 1] },
  { where: "on a host that is not secure", options: { settings: { hostName: notSecure }, needs: ["host-name"] } },
]) {
  browserCase(`says in plain words that it cannot play with no network ${where}`, { own: true, ...options },
    async ({ browser }) => {
      const host = await siteHost();
      host.mount(under, sitePath);
      if (fail) host.fail(...fail);
      try {
        const url = new URL(host.url(under));
        if (options) url.hostname = notSecure;
        const page = await browser.open(url.href);
        const note = await waitFor(page, (p) => p.run(() => {
          const shown = document.getElementById("offline");
          return shown.hidden ? null : shown.textContent;
        }), (text) => text !== null, "the page's words on play with no network");
        assert.equal(note, notKept);
        await start(page);
        assert.equal(await endWithNo(page), endings.no, "a game played all the same");
      } finally {
        await host.close();
      }
    });
}

// The colour a browser gives the page's window, and an installed app its
// title bar and splash screen, is the page's own, light and dark, in the
// page and in its manifest.
for (const scheme of ["light", "dark"]) {
  browserCase(`gives its window the page's own ${scheme} colour, in the page and its manifest`,
    { needs: scheme === "dark" ? ["scheme"] : [] }, async ({ page, skip, note }) => {
    if (scheme === "dark" && !page.scheme) return skip("its driver cannot ask for the dark scheme");
    if (page.scheme) {
      await page.scheme(scheme);
    } else {
      note("its driver cannot ask for a scheme: the default, light, is checked");
    }
    const found = await page.run((wanted) => {
      const hex = (css) => `#${css.match(/\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, "0")).join("")}`;
      return {
        page: hex(getComputedStyle(document.documentElement).backgroundColor),
        meta: document.querySelector(`meta[name="theme-color"][media="(prefers-color-scheme: ${wanted})"]`).content,
      };
    }, scheme);
    const colours = scheme === "light" ? manifest : manifest.user_preferences.color_scheme_dark;
    assert.deepEqual({ meta: found.meta, theme: colours.theme_color, background: colours.background_color },
      { meta: found.page, theme: found.page, background: found.page }, `the ${scheme} colours`);
  });
}
