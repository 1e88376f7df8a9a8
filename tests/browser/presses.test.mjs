// SPDX-License-Identifier: MIT
// Presses timed as hands make them: a second press that comes 30 to 450 ms
// after the first, as a key that bounced or a press made twice does, is
// one press with it, and an Enter on an empty answer 600 ms on is an
// answer. One case in each engine plays each way of pressing on a page of
// its own, and runs alone, since it times what it checks. Each way reads
// when the page got the presses (their events' time stamps); where the
// driver could not press them as far apart as the way asks, it says so,
// and most ways missed so fail the case, leaving the rule untried.
import assert from "node:assert/strict";
import { browserCase, pageUrl } from "./harness.mjs";
import {
  answerPrompt, endWithNo, endings, gamesIn, heardOf, listen, pageEvents, pastDoubling, pause, question, start, transcriptOf,
  verdictAfter, waitForEnd, waitForGame, waitForPrompt, waitForReady, waitForRound,
} from "./page.mjs";

// Keeps, in the page, when each Enter and each click on the start button
// came, by its event's time stamp, in the page's clock; and listens to the
// page's events, which tell when each word was shown.
const recordPresses = (page) => listen(page).then(() => page.run(() => {
  window.presses = [];
  addEventListener("keydown", (event) => {
    if (event.key === "Enter" && !event.repeat) window.presses.push(event.timeStamp);
  }, true);
  document.getElementById("start").addEventListener("click", (event) => {
    if (event.detail > 0) window.presses.push(event.timeStamp); // a pointer's click, not a key's
  }, true);
}));
const pressesOf = (page) => page.run(() => window.presses);

// Where the last two presses came on the side of the 500 ms that the way
// is about, waits for what they did (settled) and gives what that gives;
// else gives null, the gap missed. The side is read first, as the presses
// are made: what they do, and so what there is to wait for, depends on it.
async function apart(page, say, within, settled) {
  const [first, second] = (await pressesOf(page)).slice(-2);
  const gap = Math.round(second - first);
  if (within !== gap < 500) {
    say(`its driver's presses came ${gap} ms apart, not ${within ? "under" : "over"} 500`);
    return null;
  }
  const result = await settled();
  const word = (await heardOf(page, pageEvents.answerAsked)).map((event) => event.at).find((at) => at > first);
  say(`the presses came ${gap} ms apart${word ? `; the word ${Math.round(word - first)} ms after the first` : ""}`);
  return result;
}

// The word left unanswered by the double: the next line, x, answers it.
async function unanswered(page, what) {
  await page.type("x\n");
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter("x", "Wrong word!\nYou lost!")), `${what} answered the word:\n${text}`);
}

// Starts a game, answers its word wrong, and types the reply to the
// question with its Enter pressed twice, 100 ms apart.
async function replyTwice(page, reply) {
  await start(page);
  await page.type("x\n");
  await waitForPrompt(page, question);
  await page.type(reply);
  await page.pressTwice("Enter", 100);
}

// The ways of pressing: each its name and its steps, on a page whose
// presses are recorded, with say(text) to note how it went; each gives
// false where the driver missed the gap it asks for.
const ways = [
  ...[30, 80, 150, 300, 450].map((ms) => ({
    name: `an Enter ${ms} ms after the one that started the game is part of it, which answers nothing`,
    async run(page, say) {
      await waitForReady(page);
      await page.pressTwice("Enter", ms);
      if ((await apart(page, say, true, () => waitForPrompt(page, answerPrompt))) === null) return false;
      await unanswered(page, "the second Enter");
      return true;
    },
  })),
  {
    name: "an Enter on an empty answer 600 ms after the word is a wrong word",
    async run(page, say) {
      await waitForReady(page);
      await page.press("Enter");
      await waitForPrompt(page, answerPrompt);
      await pause(600);
      await page.press("Enter");
      const text = await apart(page, say, false, () => waitForPrompt(page, question));
      if (text === null) return false;
      assert.ok(text.endsWith(verdictAfter("", "Wrong word!\nYou lost!")), `the empty answer was not judged:\n${text}`);
      return true;
    },
  },
  {
    name: "an Enter 150 ms after a click on Play again is part of it, which answers nothing",
    async run(page, say) {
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
      if ((await apart(page, say, true, () => waitForGame(page, 2))) === null) return false;
      await unanswered(page, "the Enter after Play again");
      return true;
    },
  },
  {
    name: "an Enter 100 ms after the Enter of yes is part of it, which answers nothing",
    async run(page, say) {
      await replyTwice(page, "yes");
      if ((await apart(page, say, true, () => waitForRound(page, 2))) === null) return false;
      await unanswered(page, "the Enter after yes");
      return true;
    },
  },
  {
    name: "an Enter 100 ms after the Enter of no is part of it, which starts no game",
    async run(page, say) {
      await replyTwice(page, "no");
      const ending = await apart(page, say, true, () => waitForEnd(page));
      if (ending === null) return false;
      assert.equal(ending, endings.no);
      // A game started by the second Enter would have emptied the page's
      // word and hidden its button as the Enter was handled.
      const after = await page.run(() => [document.getElementById("status").textContent,
        document.getElementById("start").hidden]);
      assert.deepEqual(after, [endings.no, false], "the page's word and its button after the second Enter");
      assert.equal(gamesIn(await transcriptOf(page)), 1, "games started");
      return true;
    },
  },
];

browserCase("takes each press within 500 ms of the one that started a game or sent a line as part of it, and a later one as a press",
  { own: true, serial: true, limit: 240000 }, async ({ browser, note }) => {
    const missed = [];
    for (const way of ways) {
      const page = await browser.open(pageUrl);
      try {
        await recordPresses(page);
        const say = (text) => note(`${way.name}: ${text}`);
        if (!await way.run(page, say)) missed.push(way.name);
      } catch (error) {
        error.message = `${way.name}: ${error.message}`;
        throw error;
      } finally {
        await page.close();
      }
    }
    note(`${ways.length - missed.length} of ${ways.length} ways of pressing made at the gaps they ask`);
    assert.ok(missed.length * 2 < ways.length,
      `the driver missed the gaps asked in ${missed.length} of ${ways.length} ways of pressing: ${missed.join("; ")}`);
  });
