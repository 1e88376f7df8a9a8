// SPDX-License-Identifier: MIT
// Where the game cannot run, the page says so in plain words, and offers
// nothing that could not work: JavaScript or WebAssembly turned off, as a
// user or an administrator turns them off, a page that came incomplete, or
// a game it cannot make.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { browserCase, pageUrl, sitePath } from "./harness.mjs";
import {
  cannotRunHere, heardOf, pageEvents, statusOf, stoppedHere, transcriptOf, waitFor, waitForReady,
} from "./page.mjs";
import { scratchFolder } from "./scratch.mjs";

// What the page shows: its words, and which of its controls.
const shownOf = (page) => page.run(() => ({
  words: document.body.innerText,
  status: document.getElementById("status").textContent,
  controls: ["start", "keys", "answer"].filter((id) => !document.getElementById(id).hidden),
}));

for (const { what, settings, words } of [
  { what: "WebAssembly", settings: { webassembly: false },
    words: cannotRunHere },
  { what: "JavaScript", settings: { javascript: false },
    words: "The game cannot start here: this page's script did not run, as where JavaScript is turned off" },
]) {
  browserCase(`says so in plain words where ${what} is turned off, and Enter does nothing`, { own: true, settings },
    async ({ browser }) => {
      const page = await browser.open(pageUrl);
      const shown = await waitFor(page, shownOf, (s) => s.words.includes(words), `the words "${words}"`);
      assert.ok(!/Start the game|Keys|Aborted|CompileError/.test(shown.words), `more than plain words:\n${shown.words}`);
      assert.deepEqual(shown.controls, [], "the controls shown");
      await page.press("Enter");
      // A game started by the Enter would have hidden the words at once.
      assert.deepEqual(await shownOf(page), shown, "the page after Enter");
    });
}

// A page cut short, as a host serves one caught halfway through its
// upload, says that it came incomplete and is to be loaded again, whether
// it was cut inside the game's code or inside the page's own script.
const incomplete = "The game cannot start here: this page came incomplete, as while its web host is being updated.";
const whole = sitePath ? readFileSync(path.join(sitePath, "index.html"), "utf8") : "";
const codeAt = whole.indexOf('id="game-code">');
const ownScriptAt = whole.lastIndexOf("<script>", codeAt);
for (const { where, at, words } of [
  { where: "inside the game's code", at: codeAt + 10000, words: `${incomplete} Load the page again.` },
  { where: "inside the page's own script", at: Math.round((ownScriptAt + codeAt) / 2),
    words: `${incomplete.slice(0, -1)}, or this browser is too old for it. Load the page again;` },
]) {
  browserCase(`says the page came incomplete where it is cut ${where}, and Enter does nothing`, async ({ browser }) => {
    const folder = scratchFolder("cut");
    writeFileSync(path.join(folder, "index.html"), whole.slice(0, at));
    const page = await browser.open(pathToFileURL(path.join(folder, "index.html")).href);
    const shown = await waitFor(page, shownOf, (s) => s.status.startsWith(words), `the words "${words}"`);
    assert.deepEqual(shown.controls, [], "the controls shown");
    await page.press("Enter");
    assert.deepEqual(await shownOf(page), shown, "the page after Enter");
  });
}

browserCase("ends a game it cannot make with plain words, for good", async ({ page }) => {
  await waitForReady(page);
  await page.run(() => { WebAssembly.instantiate = () => Promise.reject(new Error("out of memory")); });
  await page.press("Enter");
  assert.equal(await waitFor(page, statusOf, (t) => t.startsWith("The game stopped"), "the page's words"), stoppedHere);
  // A game started by Enter or a click would have emptied the words and
  // shown the field as it was handled.
  await page.press("Enter");
  await page.run(() => document.getElementById("start").click());
  const shown = await shownOf(page);
  assert.deepEqual([shown.status, shown.controls, await transcriptOf(page)], [stoppedHere, [], ""],
    "the page's words, the controls shown and the transcript after Enter and a click");
  assert.deepEqual((await heardOf(page)).map(({ type, how }) => [type, how]),
    [[pageEvents.gameStarted, undefined], [pageEvents.gameEnded, "failed"]], "the page's events");
});
