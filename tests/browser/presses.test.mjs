// SPDX-License-Identifier: MIT
// Presses timed as hands make them: a second press that comes 30 to 450 ms
// after the first, as a key that bounced or a press made twice does, is
// one press with it, and an Enter on an empty answer 600 ms on is an
// answer. Each case reads when the page got the presses (their events'
// time stamps), and where the driver could not press them as far apart as
// the case asks, it says so and skips; a run in which most of them skip
// fails.
import assert from "node:assert/strict";
import { browserCase } from "./harness.mjs";
import {
  answerPrompt, endWithNo, endings, gamesIn, pastDoubling, pause, question, start, transcriptOf, verdictAfter, waitForEnd,
  waitForGame, waitForPrompt, waitForReady, waitForRound,
} from "./page.mjs";

// Keeps, in the page, when each Enter and each click on the start button
// came, by its event's time stamp, in the page's clock; and when each word
// was shown.
const recordPresses = (page) => page.run(() => {
  window.presses = [];
  window.wordsShownAt = [];
  const transcript = document.getElementById("transcript");
  new MutationObserver(() => {
    const shown = transcript.textContent.split("The tolvane word is: ").length - 1;
    while (window.wordsShownAt.length < shown) window.wordsShownAt.push(performance.now());
  }).observe(transcript, { childList: true, subtree: true, characterData: true });
  addEventListener("keydown", (event) => {
    if (event.key === "Enter" && !event.repeat) window.presses.push(event.timeStamp);
  }, true);
  document.getElementById("start").addEventListener("click", (event) => {
    if (event.detail > 0) window.presses.push(event.timeStamp); // a pointer's click, not a key's
  }, true);
});
const pressesOf = (page) => page.run(() => window.presses);

// Where the last two presses came on the side of the 500 ms that the case
// is about, waits for what they did (settled) and gives what that gives;
// else skips, and gives null. The side is read first, as the presses are
// made: what they do, and so what there is to wait for, depends on it.
async function apart(page, skip, note, within, settled) {
  const [first, second] = (await pressesOf(page)).slice(-2);
  const gap = Math.round(second - first);
  if (within !== gap < 500) {
    skip(`its driver's presses came ${gap} ms apart, not ${within ? "under" : "over"} 500`);
    return null;
  }
  const result = await settled();
  const word = (await page.run(() => window.wordsShownAt)).find((at) => at > first);
  note(`the presses came ${gap} ms apart${word ? `; the word ${Math.round(word - first)} ms after the first` : ""}`);
  return result;
}

// Each case times what it checks, and runs alone; its outcome, made or
// skipped, is kept for the tally of them all.
const pressCase = { serial: true, group: "presses" };

// The word left unanswered by the double: the next line, x, answers it.
async function unanswered(page, what) {
  await page.type("x\n");
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter("x", "Wrong word!\nYou lost!")), `${what} answered the word:\n${text}`);
}

for (const ms of [30, 80, 150, 300, 450]) {
  browserCase(`takes an Enter ${ms} ms after the one that started the game as part of it, which answers nothing`,
    pressCase, async ({ page, skip, note }) => {
      await waitForReady(page);
      await recordPresses(page);
      await page.pressTwice("Enter", ms);
      if ((await apart(page, skip, note, true, () => waitForPrompt(page, answerPrompt))) === null) return;
      await unanswered(page, "the second Enter");
    });
}

browserCase("judges an Enter on an empty answer 600 ms after the word a wrong word", pressCase,
  async ({ page, skip, note }) => {
    await waitForReady(page);
    await recordPresses(page);
    await page.press("Enter");
    await waitForPrompt(page, answerPrompt);
    await pause(600);
    await page.press("Enter");
    const text = await apart(page, skip, note, false, () => waitForPrompt(page, question));
    if (text === null) return;
    assert.ok(text.endsWith(verdictAfter("", "Wrong word!\nYou lost!")), `the empty answer was not judged:\n${text}`);
  });

browserCase("takes an Enter 150 ms after a click on Play again as part of it, which answers nothing", pressCase,
  async ({ page, skip, note }) => {
    await recordPresses(page);
    await start(page);
    await endWithNo(page);
    await pastDoubling(page);
    const [x, y] = await page.run(() => {
      const box = document.getElementById("start").getBoundingClientRect();
      return [box.left + box.width / 2, box.top + box.height / 2];
    });
    await page.click(x, y);
    await pause(150);
    await page.press("Enter");
    if ((await apart(page, skip, note, true, () => waitForGame(page, 2))) === null) return;
    await unanswered(page, "the Enter after Play again");
  });

browserCase("takes an Enter 100 ms after the Enter of yes as part of it, which answers nothing", pressCase,
  async ({ page, skip, note }) => {
    await recordPresses(page);
    await start(page);
    await page.type("x\n");
    await waitForPrompt(page, question);
    await page.type("yes");
    await page.pressTwice("Enter", 100);
    if ((await apart(page, skip, note, true, () => waitForRound(page, 2))) === null) return;
    await unanswered(page, "the Enter after yes");
  });

browserCase("takes an Enter 100 ms after the Enter of no as part of it, which starts no game", pressCase,
  async ({ page, skip, note }) => {
    await recordPresses(page);
    await start(page);
    await page.type("x\n");
    await waitForPrompt(page, question);
    await page.type("no");
    await page.pressTwice("Enter", 100);
    const ending = await apart(page, skip, note, true, () => waitForEnd(page));
    if (ending === null) return;
    assert.equal(ending, endings.no);
    // A game started by the second Enter would have emptied the page's word
    // and hidden its button as the Enter was handled.
    const after = await page.run(() => [document.getElementById("status").textContent,
      document.getElementById("start").hidden]);
    assert.deepEqual(after, [endings.no, false], "the page's word and its button after the second Enter");
    assert.equal(gamesIn(await transcriptOf(page)), 1, "games started");
  });

// A case skips only where the driver missed the gap it asks for, which a
// busy machine makes likelier: most of them skipped would leave the rule
// untried, and fails.
browserCase("made most of the presses cases at the gaps they ask", { tallies: "presses" }, ({ note, tally }) => {
  const skipped = tally.filter((outcome) => outcome.skipped !== null);
  note(`${tally.length - skipped.length} of ${tally.length} presses cases made${skipped.length ? `; skipped: ${skipped.map((o) => `"${o.name}" (${o.skipped})`).join("; ")}` : ""}`);
  assert.ok(tally.length > 0, "no presses case ran before the tally");
  assert.ok(skipped.length * 2 <= tally.length, `${skipped.length} of ${tally.length} presses cases skipped: the driver missed the gaps they ask`);
});
