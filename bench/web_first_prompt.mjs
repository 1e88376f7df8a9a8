// SPDX-License-Identifier: MIT
// The time from opening the web page to its first prompt, in an engine,
// beside the time to open a blank page: the median of 5 loads of each, in
// ms on the page's own clock (from the start of its navigation). Each
// load's figure is the page's own: when its script had run and it was
// ready for Enter, plus the time from the Enter's press to the prompt, as
// an observer in the page saw them; what the harness spends noticing the
// page is ready, and reading it, is in neither.
// Usage: node bench/web_first_prompt.mjs ENGINE SITE NODE_MODULES
//   prints: ENGINE first-prompt MS blank MS
import { writeFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "../tests/browser/engines.mjs";
import { median } from "./figures.mjs";
import { answerPrompt, waitFor, waitForReady } from "../tests/browser/page.mjs";
import { scratchFolder } from "../tests/browser/scratch.mjs";

const [engine, site, modules] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.resolve(site, "index.html")).href;
const blank = path.join(scratchFolder("blank"), "blank.html");
writeFileSync(blank, "<!DOCTYPE html><title>blank</title>");

// The page's figure for one load: the end of its start-up script, when its
// document was parsed and its scripts had run, plus the time from the
// Enter's keydown to the prompt's appearance in the transcript.
async function toPrompt(browser) {
  const page = await browser.open(pageUrl);
  await waitForReady(page);
  await page.run((prompt) => {
    window.bench = {};
    addEventListener("keydown", (event) => { window.bench.pressed ??= event.timeStamp; }, true);
    new MutationObserver(() => {
      if (document.getElementById("transcript").textContent.endsWith(prompt)) window.bench.prompt ??= performance.now();
    }).observe(document.getElementById("transcript"), { childList: true, subtree: true, characterData: true });
  }, answerPrompt);
  await page.press("Enter");
  const seen = await waitFor(page, (p) => p.run(() => ({
    ...window.bench, ready: performance.getEntriesByType("navigation")[0].domContentLoadedEventEnd,
  })), (s) => s.prompt !== undefined, "the first prompt");
  await page.close();
  return Math.round(seen.ready + (seen.prompt - seen.pressed));
}

async function toBlank(browser) {
  const page = await browser.open(pathToFileURL(blank).href);
  const took = await waitFor(page, (p) => p.run(() => performance.getEntriesByType("navigation")[0].loadEventEnd),
    (end) => end > 0, "the blank page loaded");
  await page.close();
  return Math.round(took);
}

const browser = await launch(engine, modules);
const game = [];
const empty = [];
try {
  for (let load = 0; load < 5; load++) {
    empty.push(await toBlank(browser));
    game.push(await toPrompt(browser));
  }
} finally {
  await browser.close();
}
console.log(`${engine} first-prompt ${median(game)} blank ${median(empty)}`);
