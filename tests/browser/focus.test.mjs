// SPDX-License-Identifier: MIT
// The page takes the player's keys and clicks as a terminal window does:
// a click or tap that selects nothing puts the focus back in the field,
// with its text and cursor; a drag still selects, to copy; what is typed
// with no control focused goes to the field.
import assert from "node:assert/strict";
import { browserCase } from "./harness.mjs";
import {
  endWithNo, endings, fieldOf, focusedOf, playAgain, playRounds, question, reversed, rightClickKeepsSelection, scrollToTop,
  selectInTranscript, shownWord, start, verdictAfter, waitFor, waitForEnd, waitForPrompt, waitForReady,
} from "./page.mjs";
import { phone } from "./engines.mjs";

// Where a click is made: points of the page off its controls.
const clickPoints = {
  "the transcript's first line": () => {
    const game = document.getElementById("game").getBoundingClientRect();
    return [game.left + 20, game.top + 8];
  },
  "the blank end of the transcript's first line": () => {
    const game = document.getElementById("game").getBoundingClientRect();
    return [game.right - 8, game.top + 8];
  },
  "the page's margin": () => [innerWidth - 3, document.getElementById("game").getBoundingClientRect().top + 8],
  "the heading": () => {
    const heading = document.querySelector("h1").getBoundingClientRect();
    return [heading.left + 10, heading.top + 10];
  },
};
for (const [where, point] of Object.entries(clickPoints)) {
  browserCase(`puts the focus back in the field on a click on ${where}, with its text and cursor`, async ({ page }) => {
    const word = reversed(shownWord(await start(page)));
    await page.type(word.slice(1)); // the first letter forgotten
    await page.press("Home");
    const [x, y] = await page.run(point);
    await page.click(x, y);
    const after = await page.run(() => [document.activeElement.id, document.getElementById("answer").value,
      document.getElementById("answer").selectionStart]);
    assert.deepEqual(after, ["answer", word.slice(1), 0], "the focus, the field and its cursor");
    await page.type(`${word[0]}\n`);
    const text = await waitForPrompt(page, question);
    assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the word mended after the click was not won:\n${text}`);
  });
}

// Between games a click in the page is the browser's, as on any page: the
// field keeps the focus during a game only. Enter then plays again.
browserCase("leaves the focus where a click on the transcript puts it once the game is over, and Enter plays again",
  async ({ page }) => {
    await start(page);
    await endWithNo(page);
    assert.equal(await focusedOf(page), "answer", "the focus at the game's end");
    const [x, y] = await page.run(clickPoints["the transcript's first line"]);
    await page.click(x, y);
    assert.equal(await focusedOf(page), "BODY", "the focus after the click");
    await playAgain(page);
  });

browserCase("leaves the selection of a drag across the transcript, to copy", async ({ page }) => {
  await start(page);
  const line = await selectInTranscript(page, "The tolvane word is:", 20);
  await page.run(() => getSelection().removeAllRanges());
  const y = (line.top + line.bottom) / 2;
  await page.drag(line.left + 2, y, line.right - 2, y);
  const dragged = await page.run(() => ({ selected: String(getSelection()), focused: document.activeElement.id }));
  assert.ok(dragged.selected.length > 5, `the drag selected nothing: ${JSON.stringify(dragged)}`);
  assert.notEqual(dragged.focused, "answer", "the focus after the drag");
});

browserCase("sends a key typed with the focus on no control to the field", async ({ page }) => {
  const word = reversed(shownWord(await start(page)));
  await page.run(() => document.activeElement.blur());
  await page.type(word);
  assert.equal(await fieldOf(page), word, "the field after keys typed at the page");
  await page.run(() => document.activeElement.blur());
  await page.press("Enter");
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the word typed at the page was not won:\n${text}`);
});

browserCase("puts the focus back in the field on a tap on the transcript", { viewport: phone }, async ({ page }) => {
  await start(page);
  await page.run(() => document.activeElement.blur());
  const [x, y] = await page.run(() => {
    const box = document.getElementById("transcript").getBoundingClientRect();
    return [box.left + 30, Math.max(box.top, 0) + 30];
  });
  await page.tap(x, y);
  // A tap's mouse events and its click come in tasks of their own.
  await waitFor(page, focusedOf, (id) => id === "answer", "the focus in the field after a tap on the transcript");
});

// A right-click on selected text, for the menu that copies it, keeps the
// selection and moves no focus.
browserCase("keeps a selection of the transcript, and the focus where it was, through a right-click on it",
  { needs: ["right-click"] }, async ({ page, skip }) => {
  await waitForReady(page);
  if (!(await rightClickKeepsSelection(page))) {
    return skip("its driver's right-click clears a selection where the page does nothing with it");
  }
  await start(page);
  const selected = await selectInTranscript(page, "The tolvane word is:", 20);
  await page.rightClick((selected.left + selected.right) / 2, (selected.top + selected.bottom) / 2);
  // The focus would have moved, and the selection gone, as the button came
  // up, which the driver waits for.
  const after = await page.run(() => ({ selected: String(getSelection()), focused: document.activeElement.tagName }));
  assert.deepEqual(after, { selected: selected.text, focused: "BODY" }, "the selection and the focus after the right-click");
});

// After a right-click, whose menu the player leaves, a click puts the
// focus back as any other does.
browserCase("puts the focus back in the field on a click after a right-click on the transcript", async ({ page }) => {
  await start(page);
  const line = await selectInTranscript(page, "The tolvane word is:", 20);
  await page.run(() => getSelection().removeAllRanges());
  await page.rightClick((line.left + line.right) / 2, (line.top + line.bottom) / 2);
  const [x, y] = await page.run(clickPoints["the page's margin"]);
  await page.click(x, y);
  assert.equal(await focusedOf(page), "answer", "the focus after a right-click, then a click");
});

// A character typed on one of the page's controls goes to the field too,
// where Firefox would start its quick find on ' and take the keys after it.
browserCase("sends a character typed with the focus on the start button to the field, and Enter then starts", async ({ page }) => {
  await waitForReady(page);
  await page.run(() => document.getElementById("start").focus());
  await page.type("'");
  assert.deepEqual([await focusedOf(page), await fieldOf(page)], ["answer", "'"], "the focus and the field after ' on the button");
  await start(page);
});
browserCase("sends a character typed with the focus on the help's control to the field", async ({ page }) => {
  const word = reversed(shownWord(await start(page)));
  await page.run(() => document.querySelector("#keys summary").focus());
  await page.type("'");
  assert.deepEqual([await focusedOf(page), await fieldOf(page)], ["answer", "'"], "the focus and the field after ' on the help");
  await page.press("Backspace");
  await page.type(`${word}\n`);
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the word typed after ' on the help was not won:\n${text}`);
});

// Ctrl+C with nothing selected and the focus on no control is the
// interrupt, as in the field.
browserCase("ends the game with Ctrl+C typed with the focus on no control", async ({ page }) => {
  await start(page);
  await page.type("ha");
  await page.run(() => { getSelection().removeAllRanges(); document.activeElement.blur(); });
  await page.press("c", { ctrl: true });
  assert.equal(await waitForEnd(page), endings.interrupt);
});

// The focus goes back to the field without scrolling: the view stays where
// the player scrolled it to read.
browserCase("puts the focus back in the field without scrolling the view away from where the player reads",
  { viewport: phone }, async ({ page }) => {
    await start(page);
    await playRounds(page, 5);
    await scrollToTop(page);
    const [x, y] = await page.run(clickPoints["the heading"]);
    await page.click(x, y);
    // What the click scrolls, it has scrolled by the next frame but one.
    const after = await page.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(
      () => resolve({ focused: document.activeElement.id, scrollY })))));
    assert.deepEqual(after, { focused: "answer", scrollY: 0 }, "the focus and the view after a click on the heading");
  });
