// SPDX-License-Identifier: MIT
// The web page through a long sitting, in an engine: how quick it is at
// round 1 and at round ROUNDS (10,000 unless given) of one game, and the
// memory of its page's process. The rounds between are played in the page
// at once, each answered wrong and each question answered yes, by pastes
// of the two lines as the word is shown (the page's own answer-asked
// event), put in as an input method puts text. At each measured round, the driver's own keys:
//   key to echo: from a key's keydown to the frame after its character
//                went into the field, the median of 9 keys;
//   Enter to verdict shown: from the Enter's keydown to the frame after
//                the verdict went into the transcript, the median of 5
//                rounds answered right;
// in ms on the page's clock; and the renderer's resident memory, in MiB,
// where the driver can read it ("-" where not).
// Usage: node bench/long_sitting.mjs ENGINE SITE NODE_MODULES [ROUNDS]
//   prints a line: ENGINE round 1: echo MS verdict MS memory MIB; round N: ...
import path from "node:path";
import { pathToFileURL } from "node:url";
import { launch } from "../tests/browser/engines.mjs";
import { median } from "./figures.mjs";
import {
  answerPrompt, playSitting, question, reversed, shownWord, transcriptOf, waitFor, waitForPrompt, waitForReady,
} from "../tests/browser/page.mjs";

const [engine, site, modules, roundsGiven] = process.argv.slice(2);
const rounds = Number(roundsGiven ?? 10000);

// The next frame after now, on the page's clock: a task queued from the
// frame's callback runs once it has been drawn.
const frameTimes = () => {
  window.longSitting = { echoes: [], verdicts: [] };
  const afterFrame = (record) => requestAnimationFrame(() => setTimeout(() => record(performance.now()), 0));
  let keyAt = null;
  let enterAt = null;
  const field = document.getElementById("answer");
  addEventListener("keydown", (event) => {
    if (event.key === "Enter") enterAt = event.timeStamp;
    else keyAt = event.timeStamp;
  }, true);
  field.addEventListener("input", () => {
    const at = keyAt;
    if (at !== null) afterFrame((now) => window.longSitting.echoes.push(now - at));
    keyAt = null;
  });
  new MutationObserver(() => {
    const at = enterAt;
    if (at === null || !/You Won!\n[^\n]*$/.test(document.getElementById("transcript").textContent)) return;
    enterAt = null;
    afterFrame((now) => window.longSitting.verdicts.push(now - at));
  }).observe(document.getElementById("transcript"), { childList: true, subtree: true });
};

async function measure(page) {
  await page.run(() => { window.longSitting.echoes = []; window.longSitting.verdicts = []; });
  for (let i = 0; i < 9; i++) {
    await page.type("q");
    await waitFor(page, (p) => p.run(() => window.longSitting.echoes.length), (n) => n > i, "a key's echo");
  }
  await page.run(() => { document.getElementById("answer").value = ""; });
  for (let i = 0; i < 5; i++) {
    const word = reversed(shownWord(await transcriptOf(page)));
    await page.type(`${word}\n`);
    await waitFor(page, (p) => p.run(() => window.longSitting.verdicts.length), (n) => n > i, "a verdict shown");
    await waitForPrompt(page, question);
    await page.type("yes\n");
    await waitForPrompt(page, answerPrompt);
  }
  const { echoes, verdicts } = await page.run(() => window.longSitting);
  const kib = page.rendererKiB?.();
  return { echo: median(echoes), verdict: median(verdicts), memory: kib ? (kib / 1024).toFixed(0) : "-" };
}

const browser = await launch(engine, modules);
try {
  const page = await browser.open(pathToFileURL(path.resolve(site, "index.html")).href);
  await waitForReady(page);
  await page.run(frameTimes);
  await page.press("Enter");
  await waitForPrompt(page, answerPrompt);
  const first = await measure(page);
  const started = Date.now();
  await playSitting(page, rounds - 6, 3600000);
  const played = ((Date.now() - started) / 1000).toFixed(0);
  const last = await measure(page);
  const line = (round, m) => `round ${round}: echo ${m.echo.toFixed(1)} ms, verdict ${m.verdict.toFixed(1)} ms, memory ${m.memory} MiB`;
  console.log(`${engine} ${line(1, first)}; ${line(rounds, last)} (the rounds between played in ${played} s)`);
} finally {
  await browser.close();
}
