// SPDX-License-Identifier: MIT
// The site as Lighthouse finds it on a phone (its mobile profile: a slow
// 4G line and a CPU 4 times slower, simulated), served by a host that
// compresses as popular hosts do: performance, accessibility, best
// practices and SEO each scored 1, and no long task (over 50 ms) of the
// page's own at its start. Lighthouse runs in Chromium only.
import assert from "node:assert/strict";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumFlags } from "./engines.mjs";
import { browserCase, engine, modulesPath, sitePath } from "./harness.mjs";
import { siteHost } from "./host.mjs";

const under = "/games/tolvane-words/";

browserCase("scores 1 in each of Lighthouse's categories on a phone, with no long task of its own at its start",
  { own: true, serial: true, limit: 180000 }, async ({ skip, note }) => {
    if (engine !== "chromium") return skip("Lighthouse runs in Chromium only");
    const load = (module) => import(pathToFileURL(path.join(modulesPath, module)).href);
    const { default: lighthouse } = await load("lighthouse/core/index.js");
    const chromeLauncher = await load("chrome-launcher/dist/index.js");
    const host = await siteHost({ caching: "max-age" });
    host.mount(under, sitePath);
    const chrome = await chromeLauncher.launch({
      chromePath: "/usr/bin/chromium", chromeFlags: ["--headless=new", ...chromiumFlags],
    });
    try {
      const run = async () =>
        (await lighthouse(host.url(under), { port: chrome.port, output: "json", logLevel: "error" })).lhr;
      const ownTasks = (lhr) => (lhr.audits["long-tasks"].details?.items ?? [])
        .filter((task) => task.url !== "Unattributable").map(({ duration }) => Math.round(duration));
      const lhr = await run();
      assert.equal(lhr.configSettings.formFactor, "mobile", "Lighthouse's profile");
      const scores = Object.fromEntries(Object.entries(lhr.categories).map(([name, category]) => [name, category.score]));
      const failing = Object.values(lhr.audits)
        .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== "informative")
        .map((audit) => `${audit.id}: ${audit.displayValue ?? audit.explanation ?? audit.score}`);
      note(`scores ${JSON.stringify(scores)}, benchmark index ${lhr.environment.benchmarkIndex}`);
      assert.deepEqual(scores, { performance: 1, accessibility: 1, "best-practices": 1, seo: 1 },
        `the scores; the audits short of 1: ${failing.join("; ")}`);
      // A task's time is this machine's CPU time, 4 times over: Lighthouse
      // makes its mobile profile for a high-end desktop, whose benchmark
      // index it puts at 1,500 to 2,000. Another process can lengthen any
      // task of a run, never shorten it, so the least disturbed of three
      // runs is the one that counts. What Lighthouse cannot put to any
      // script (the browser's own start of a page, which a blank page has
      // too) is not the page's.
      if (lhr.environment.benchmarkIndex < 1500) {
        return skip(`this machine's benchmark index, ${lhr.environment.benchmarkIndex}, is below the 1,500 that Lighthouse's mobile profile is made for: its long tasks are not the phone's`);
      }
      const runs = [ownTasks(lhr)];
      while (runs.at(-1).length && runs.length < 3) runs.push(ownTasks(await run()));
      note(`long tasks of the page's own, in ms, run by run: ${JSON.stringify(runs)}`);
      assert.deepEqual(runs.at(-1), [], "the long tasks of the page's own at its start, in the least disturbed of three runs");
    } finally {
      await chrome.kill();
      await host.close();
    }
  });
