// SPDX-License-Identifier: MIT
// The browser cases on node:test. A case file calls browserCase for each
// case; run as
//   node --test-reporter=tap [--test-name-pattern=NAME] FILE ENGINE SITE NODE_MODULES FIXTURES OUTDIR
// it plays them in ENGINE (chromium, firefox or webkit), each in a browser
// of its own, with the page of the site folder SITE opened from the disk,
// the drivers from NODE_MODULES, the scripted game's files from FIXTURES
// and screenshots kept in OUTDIR. With TOLVANE_SHARED_BROWSER set, it plays
// instead the file's cases that can share a browser (sharedIn below) and
// that ENGINE can make, one after another, each in a page of its own in
// one browser (in WebKit, each in its one window). What the engine's
// driver shows it cannot do is a skip, with its reason after "# SKIP
// ENGINE:"; a note on how a check was made instead is a diagnostic line.
// Each case has a time limit, after which its pages (or its browser) are
// closed.
// With TOLVANE_LIST_CASES set, importing a case file prints its cases
// instead, one JSON line each: the build makes a test of each case that
// cannot share a browser, and one of the rest, in each engine that can
// make them.
import { after, test } from "node:test";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { abilities, launch } from "./engines.mjs";
import { listen, pageState } from "./page.mjs";

const [engine, site, modules, fixtures, outDir] = process.argv.slice(2);
export { engine, fixtures, outDir };
export const sitePath = site && path.resolve(site);
export const modulesPath = modules && path.resolve(modules);
export const pageUrl = site && pathToFileURL(path.join(sitePath, "index.html")).href;
export const launchEngine = (settings = {}) => launch(engine, modules, settings);

const listing = Boolean(process.env.TOLVANE_LIST_CASES);
const sharing = Boolean(process.env.TOLVANE_SHARED_BROWSER);
export const defaultLimit = 60000;

// What a case needs of an engine's driver: what it names, and the
// settings it starts its browser with.
const needsOf = (options) => [...(options.needs ?? []),
  ...(options.settings?.javascript === false ? ["javascript-off"] : []),
  ...(options.settings?.webassembly === false ? ["webassembly-off"] : [])];
const enginesFor = (needs) => Object.keys(abilities).filter((e) => needs.every((need) => abilities[e].includes(need)));

// A case can share a browser with the file's others when it plays the
// page from the disk as the harness opens it: not when it opens its own
// pages (a host's, with a worker and caches that a fresh profile must not
// have), starts its browser with settings of its own, needs a desktop
// session, or times what it checks. WebKit's driver shows one window, in
// which each case's page takes the place of the last: there only the
// cases at the desktop's size share it, since a window resized to a
// phone's does not always come back whole.
const sharedIn = (options, engine) => !options.own && !options.settings && !options.desktop && !options.serial &&
  (engine !== "webkit" || !options.viewport);

// The browser that the shared cases take turns in, started at the first
// of them (again, should an earlier case have ended it), closed after the
// last.
let shared = null;
async function sharedBrowser() {
  if (shared && (await shared).connected()) return shared;
  shared = launchEngine();
  return shared;
}
if (sharing && !listing) {
  after(async () => {
    const browser = await shared;
    await browser?.close().catch(() => {});
  });
}

// A case: its name, and its body, which gets { t, page, browser, skip,
// note }: page, a page of the built site opened at options.viewport (the
// desktop's unless said), unless options.own, where the body opens its
// own pages from browser; the harness listens to the page's events
// (page.mjs's listen) on the page it opens. skip(reason) marks the case
// skipped, for the body to return; note(text) says how a check was made.
// options.limit is the case's time limit in ms (defaultLimit unless said);
// options.serial says that it times what it checks, and runs alone;
// options.settings are the browser's (see engines.mjs); options.needs
// names what it needs of an engine's driver beyond the common steps
// (engines.mjs's abilities), and the build makes the case only for the
// engines that can; options.desktop says that it starts its own browser
// in a desktop session of its own (a display and a D-Bus session, which
// the build gives it, one such case at a time), and gets no browser. A
// case that fails, or runs out of time, prints the state of each page it
// opened (page.mjs's pageState) before they close.
export function browserCase(name, options, body) {
  if (typeof options === "function") [options, body] = [{}, options];
  const limit = options.limit ?? defaultLimit;
  const engines = enginesFor(needsOf(options));
  if (listing) {
    // A test's name for the build: no character that CMake takes apart.
    if (/[;"\\\n]/.test(name)) throw new Error(`a case's name with ; " \\ or a line end: ${name}`);
    const pattern = `^${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}$`;
    console.log(JSON.stringify({ name, pattern, limit, serial: Boolean(options.serial),
      desktop: Boolean(options.desktop), engines: engines.filter((e) => !sharedIn(options, e)),
      sharedIn: engines.filter((e) => sharedIn(options, e)) }));
    return;
  }
  if (sharing && !(sharedIn(options, engine) && engines.includes(engine))) return;
  // Run by hand in an engine that cannot make it, a case is a skip that
  // says why (the build makes no test of it there).
  if (!engines.includes(engine)) {
    const lacking = needsOf(options).filter((need) => !abilities[engine]?.includes(need));
    test(name, { skip: `${engine}: its driver lacks ${lacking.join(", ")}` }, () => {});
    return;
  }
  test(name, { timeout: limit }, async (t) => {
    const skip = (reason) => t.skip(`${engine}: ${reason}`);
    const note = (text) => t.diagnostic(`${engine}: ${text}`);
    if (options.desktop) {
      await body({ t, skip, note });
      return;
    }
    const launched = await (sharing ? sharedBrowser() : launchEngine(options.settings));
    if (!launched) {
      skip(`its driver cannot start the engine with ${JSON.stringify(options.settings)}`);
      return;
    }
    const pages = [];
    const browser = { ...launched, open: async (...args) => {
      const page = await launched.open(...args);
      pages.push(page);
      return page;
    } };
    const printState = async (why) => {
      for (const [i, page] of pages.entries()) {
        const lines = await pageState(page);
        process.stderr.write(`# ${engine}: ${why}; page ${i + 1} of ${pages.length}:\n${lines.map((line) => `#   ${line}`).join("\n")}\n`);
      }
    };
    // A case that runs out of time has its browser closed (its pages
    // only, where it shares a browser that can close them), so that what
    // it waits on fails and the run ends; the next shared case starts the
    // browser again. (The signal is also aborted once a case has ended,
    // whatever its end.)
    let ended = false;
    const closePages = () => (sharing ? Promise.all(pages.map((page) => page.close())) : launched.close());
    const closeOnce = (() => {
      let closing = null;
      return (close) => (closing ??= close().catch(() => {}));
    })();
    t.signal?.addEventListener("abort", () => {
      if (!ended) {
        printState("out of time").finally(() => closeOnce(launched.oneWindow ? launched.close : closePages));
      }
    });
    try {
      if (options.own) {
        await body({ t, browser, skip, note });
      } else {
        const page = await browser.open(pageUrl, options.viewport);
        await listen(page);
        await body({ t, page, browser, skip, note });
      }
    } catch (error) {
      await printState(`failed: ${String(error?.message ?? error).split("\n")[0]}`);
      throw error;
    } finally {
      ended = true;
      await closeOnce(closePages);
    }
  });
}
