// SPDX-License-Identifier: MIT
// The page's events, as an embedder meets them: a game's start, with the
// time stamp of the press that started it; each line sent, with its text,
// its press's time stamp and whether an Enter or text with a line end
// sent it; each word shown with its answer asked for; the end of input;
// and each game's end, and how.
import assert from "node:assert/strict";
import { browserCase } from "./harness.mjs";
import {
  answerPrompt, clockRuns, copy, heardOf, pageEvents, playAgain, question, shownWord, start, transcriptOf, waitForEnd, waitForPrompt,
} from "./page.mjs";

// Keeps the time stamp of each key pressed and each paste, as the page got
// them.
const recordKeys = (page) => page.run(() => {
  window.keysAt = [];
  addEventListener("keydown", (event) => window.keysAt.push([event.key, event.timeStamp]), true);
  addEventListener("paste", (event) => window.keysAt.push(["paste", event.timeStamp]), true);
});
const lastKeyAt = async (page, key) => (await page.run(() => window.keysAt)).filter(([k]) => k === key).pop()[1];

browserCase("tells each game's start, line, word, end of input and end as its documented events", async ({ page }) => {
  await recordKeys(page);
  const told = [];
  // What the page told since the last look, without the time it came.
  const since = async () => {
    const all = await heardOf(page);
    const fresh = all.slice(told.length).map(({ at, ...event }) => event);
    told.push(...fresh);
    return fresh;
  };
  const shown = async () => shownWord(await transcriptOf(page));

  await start(page);
  await clockRuns(page, 1);
  assert.deepEqual(await since(), [
    { type: "tolvane-words:game-started", timeStamp: await lastKeyAt(page, "Enter") },
    { type: "tolvane-words:answer-asked", shown: await shown() },
  ], "a game started with Enter, and its first word");

  await page.type("x\n");
  await waitForPrompt(page, question);
  assert.deepEqual(await since(), [
    { type: "tolvane-words:line-sent", text: "x", timeStamp: await lastKeyAt(page, "Enter"), by: "Enter" },
  ], "an answer sent with Enter");

  await copy(page, "yes\n");
  await page.press("v", { ctrl: true });
  await waitForPrompt(page, answerPrompt);
  await clockRuns(page, 2);
  const pasted = await since();
  assert.deepEqual(pasted.map(({ timeStamp, ...event }) => event), [
    { type: "tolvane-words:line-sent", text: "yes", by: "text" },
    { type: "tolvane-words:answer-asked", shown: await shown() },
  ], "a line pasted with its line end, and the next word");
  assert.equal(pasted[0].timeStamp, await lastKeyAt(page, "paste"), "the pasted line's time stamp, its paste's");

  await page.press("d", { ctrl: true });
  await waitForEnd(page);
  assert.deepEqual(await since(), [
    { type: "tolvane-words:input-ended", timeStamp: await lastKeyAt(page, "d") },
    { type: "tolvane-words:game-ended", how: "input" },
  ], "the input ended with Ctrl+D, and the game's end");

  await playAgain(page);
  await clockRuns(page, 3);
  await page.type("x\n");
  await waitForPrompt(page, question);
  await page.type("no\n");
  await waitForEnd(page);
  const kinds = async () => (await since()).map(({ type, how }) => (how ? `${type} ${how}` : type));
  assert.deepEqual(await kinds(), ["tolvane-words:game-started", "tolvane-words:answer-asked",
    "tolvane-words:line-sent", "tolvane-words:line-sent", "tolvane-words:game-ended no"], "a game ended with no");

  await playAgain(page);
  await clockRuns(page, 4);
  await page.press("c", { ctrl: true });
  await waitForEnd(page);
  assert.deepEqual(await kinds(), ["tolvane-words:game-started", "tolvane-words:answer-asked",
    "tolvane-words:game-ended interrupted"], "a game ended with Ctrl+C");
  assert.ok(Object.values(pageEvents).every((type) => told.some((event) => event.type === type)), "an event never told");
});
