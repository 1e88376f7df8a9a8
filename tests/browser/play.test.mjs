// SPDX-License-Identifier: MIT
// Playing the page with the keyboard and the clipboard, as people play it:
// the scripted game typed key by key, answers put in and edited every way
// a text field takes them, the terminal's keys (Ctrl+D, Ctrl+C, on other
// layouts too), held keys, lines typed ahead, huge pastes, the clock.
import assert from "node:assert/strict";
import path from "node:path";
import { phone } from "./engines.mjs";
import { browserCase, engine, fixtures, outDir, pageUrl } from "./harness.mjs";
import {
  answerPrompt, clockRuns, copy, endOfInput, endWithNo, endings, fieldOf, focusedOf, gamesIn, gateInstances, heardOf, instancesMade,
  pageEvents,
  marked, openGate, pastDoubling, playAgain, question, reversed, scriptedGame, selectInTranscript, settle, shiftClock, shownWord, start,
  statusOf, transcriptOf, verdictAfter, waitFor, waitForEnd, waitForGame, waitForPrompt, waitForReady, waitForRound,
} from "./page.mjs";
import { ids } from "./parts.mjs";

browserCase("plays the scripted game, typed key by key, as its transcript says", async ({ page }) => {
  const game = scriptedGame(fixtures);
  await start(page);
  for (const answer of game.answers) {
    await waitFor(page, transcriptOf, (t) => t.endsWith(answerPrompt) || t.endsWith(question), "a prompt");
    const before = await transcriptOf(page);
    await page.type(answer);
    assert.equal(await fieldOf(page), answer, "the field as typed");
    await page.press("Enter");
    await waitFor(page, transcriptOf, (t) => t !== before, "the answer taken");
  }
  assert.equal(await waitForEnd(page), endings.no, "the page's word on the end");
  assert.equal(marked(await transcriptOf(page)), game.transcript, "the transcript");
  await page.screenshot(path.join(outDir, `browser-${engine}.png`));
});

browserCase("judges an answer 10 seconds late too late, on a shifted clock", async ({ page }) => {
  const word = reversed(shownWord(await start(page)));
  await clockRuns(page, 1);
  await shiftClock(page, 10000);
  await page.type(`${word}\n`);
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter(word, "You took too long!\nYou lost!")), `no late verdict:\n${text}`);
});

// On a slow phone the round's clock starts when the word has been drawn:
// with the CPU 20 times slower, at a phone's size, and the frame that
// draws each word taking 800 ms more, as a slow phone's frame may, a
// right answer sent 9.3 s after that frame wins, every time, the first
// rounds of games among them. The case sees the frame as the page would:
// the one after the word went into the transcript, once drawn (a task
// queued from its callback). The page's clock is moved on to 9.3 s after
// it, and the answer pasted at once; it times what it checks, and runs
// alone.
browserCase("starts the clock when the word is drawn, on a phone with a CPU 20 times slower",
  { viewport: phone, serial: true, limit: 240000, needs: ["throttle"] }, async ({ page, skip, note }) => {
    if (!page.throttle) return skip("its driver cannot slow the CPU");
    await page.run(() => {
      window.drawnAt = [];
      const transcript = document.getElementById("transcript");
      let words = 0;
      new MutationObserver(() => {
        const shown = transcript.textContent.split("The tolvane word is: ").length - 1;
        if (shown === words) return;
        words = shown;
        requestAnimationFrame(() => {
          for (const until = performance.now() + 800; performance.now() < until;) {
            // the frame's work on a slow phone
          }
          setTimeout(() => window.drawnAt.push(performance.now()), 0);
        });
      }).observe(transcript, { childList: true, subtree: true });
    });
    await page.throttle(20);
    const verdicts = [];
    try {
      for (let game = 1; game <= 3; game++) {
        if (game > 1) await playAgain(page);
        else await start(page);
        for (let round = 1; round <= 3; round++) {
          if (round > 1) {
            await page.type("yes\n");
            await waitForRound(page, (game - 1) * 3 + round);
          }
          await waitFor(page, (p) => p.run(() => window.drawnAt.length), (n) => n >= (game - 1) * 3 + round, "the word drawn");
          const word = reversed(shownWord(await transcriptOf(page)));
          await page.run((answer) => {
            const drawn = window.drawnAt.at(-1);
            const now = performance.now.bind(performance);
            window.trueNow = now;
            const by = 9300 - (now() - drawn);
            performance.now = () => now() + by;
            const data = new DataTransfer();
            data.setData("text/plain", `${answer}\n`);
            document.getElementById("answer").dispatchEvent(new ClipboardEvent("paste",
              { clipboardData: data, bubbles: true, cancelable: true }));
          }, word);
          const text = await waitForPrompt(page, question);
          verdicts.push(text.endsWith(verdictAfter(word, "You Won!")) ? "won" : "lost");
          // The clock as it was, for the presses' time stamps, which it
          // does not move.
          await page.run(() => { performance.now = window.trueNow; });
        }
        await page.type("no\n");
        await waitForEnd(page);
      }
    } finally {
      await page.throttle(1);
    }
    note(`answers sent 9.3 s after the word was drawn: ${verdicts.join(", ")}`);
    assert.deepEqual(verdicts, Array(9).fill("won"), "the verdicts on answers sent 9.3 s after the word was drawn");
  });

// Each way of putting the word in the field that the word is won by: the
// field gives the game what it shows.
const waysToPutIn = [
  { name: "typed key by key", async put(page, word) { await page.type(word); } },
  {
    name: "with a non-ASCII key typed and taken back",
    async put(page, word) {
      await page.type("é");
      await page.press("Backspace");
      await page.type(word);
    },
  },
  {
    name: "half of it put in without a key, as predictive text and dictation put it",
    needs: ["insertText"],
    async put(page, word, skip) {
      if (!page.insertText) return skip("its driver puts in no text without a key");
      const half = Math.floor(word.length / 2);
      await page.insertText(word.slice(0, half));
      await page.type(word.slice(half));
    },
  },
  {
    name: "mended with Home, the arrows, Delete, End and Backspace, and sent with the cursor mid-line",
    async put(page, word) {
      await page.type(word.slice(1)); // the first letter forgotten
      await page.press("Home");
      await page.type(`${word[0]}z`);
      await page.press("ArrowLeft");
      await page.press("Delete"); // the z
      await page.press("End");
      await page.type("q");
      await page.press("ArrowLeft");
      await page.press("ArrowRight");
      await page.press("Backspace"); // the q
      await page.press("ArrowLeft");
    },
  },
  {
    name: "pasted with Ctrl+V at the cursor, between letters typed",
    async put(page, word) {
      await page.type(`${word[0]}${word.at(-1)}`);
      await page.press("ArrowLeft");
      await copy(page, word.slice(1, -1), { cursor: 1 });
      await page.press("v", { ctrl: true });
    },
  },
];
for (const way of waysToPutIn) {
  browserCase(`wins with the word ${way.name}`, { needs: way.needs }, async ({ page, skip }) => {
    const word = reversed(shownWord(await start(page)));
    let skipped = false;
    await way.put(page, word, (reason) => { skipped = true; skip(reason); });
    if (skipped) return;
    assert.equal(await fieldOf(page), word, "the field");
    await page.press("Enter");
    const text = await waitForPrompt(page, question);
    assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the field's word was not won:\n${text}`);
  });
}

// Shift+Enter and Ctrl+Enter send the line as Enter does, as at a
// terminal: a player who lets go of Shift only after Enter is heard.
for (const [name, mods] of [["Shift", { shift: true }], ["Ctrl", { ctrl: true }]]) {
  browserCase(`wins with the word sent with ${name}+Enter, as at a terminal`, async ({ page }) => {
    const word = reversed(shownWord(await start(page)));
    await page.type(word);
    await page.press("Enter", mods);
    const text = await waitForPrompt(page, question);
    assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the word sent with ${name}+Enter was not won:\n${text}`);
  });
}

browserCase("types nothing with the up arrow", async ({ page }) => {
  await start(page);
  await page.type("x\n");
  await waitForPrompt(page, question);
  await page.press("ArrowUp");
  await page.type("no\n");
  assert.equal(await waitForEnd(page), endings.no);
  const text = await transcriptOf(page);
  assert.ok(text.endsWith(`${question}no\nExiting the application.\n`), `the up arrow reached the game:\n${text}`);
});

browserCase("sends the line at a pasted line end, as Enter does, and keeps what follows in the field", async ({ page }) => {
  await start(page);
  await page.type("ab");
  await page.press("ArrowLeft");
  await copy(page, "x\nn", { cursor: 1 });
  await page.press("v", { ctrl: true });
  await waitForPrompt(page, question);
  assert.equal(await fieldOf(page), "n", "what the paste left in the field");
  await page.type("o\n");
  assert.equal(await waitForEnd(page), endings.no, "the pasted and typed no");
  const text = await transcriptOf(page);
  assert.ok(text.endsWith(`${verdictAfter("axb", "Wrong word!\nYou lost!")}no\nExiting the application.\n`),
    `not the two lines pasted and typed:\n${text}`);
});

browserCase("moves the focus out with Tab and back with Shift+Tab, with a ring, typing neither", async ({ page }) => {
  await start(page);
  await page.type("ab");
  await page.press("Tab");
  const left = await page.run(() => {
    const style = getComputedStyle(document.activeElement);
    return { tag: document.activeElement.tagName, outline: style.outlineStyle, width: parseFloat(style.outlineWidth) };
  });
  assert.equal(left.tag, "SUMMARY", "what Tab moved the focus to");
  assert.ok(left.outline !== "none" && left.width >= 2, `no visible focus ring: ${JSON.stringify(left)}`);
  await page.press("Tab", { shift: true });
  assert.equal(await focusedOf(page), "answer", "what Shift+Tab moved the focus to");
  assert.equal(await fieldOf(page), "ab", "the field after Tab and Shift+Tab");
});

// Ctrl+D on an empty answer ends the game's input, at either prompt, and
// the game ends as at a terminal; Enter then plays again.
for (const at of ["answer", "question"]) {
  browserCase(`ends input with Ctrl+D at the ${at} prompt, and Enter plays again`, async ({ page }) => {
    await start(page);
    if (at === "question") {
      await page.type("x\n");
      await waitForPrompt(page, question);
    }
    await page.press("d", { ctrl: true });
    assert.equal(await waitForEnd(page), endings.input);
    const text = await transcriptOf(page);
    assert.ok(text.endsWith(`${at === "answer" ? answerPrompt : question}\n${endOfInput}\n`),
      `not the game's ending:\n${text}`);
    await playAgain(page);
    assert.equal(await statusOf(page), "", "the page's word once a new game started");
  });
}

// A Ctrl key as it comes from a layout whose letters are not Latin ones: a
// real key where the driver can send one, else the page's own event.
async function controlKeyAt(page, key, code, note) {
  if (page.keyAt) {
    await page.keyAt(key, code, { ctrl: true });
    return;
  }
  note("its driver sends no key whose character differs from its place: the page's own event stands in");
  await page.run((k, c) => (document.activeElement ?? document.body).dispatchEvent(
    new KeyboardEvent("keydown", { key: k, code: c, ctrlKey: true, bubbles: true, cancelable: true })), key, code);
}

// Ctrl+C with nothing selected ends the game at once, as the interrupt
// does, on any layout, and echoes what was typed; Enter then plays again.
const interrupts = [
  { layout: "a Latin layout", press: (page) => page.press("c", { ctrl: true }) },
  { layout: "a Russian layout", press: (page, note) => controlKeyAt(page, "с", "KeyC", note) },
];
for (const { layout, press } of interrupts) {
  browserCase(`ends the game with Ctrl+C on ${layout} while nothing is selected, and Enter plays again`,
    async ({ page, note }) => {
      await start(page);
      await page.type("ha");
      await press(page, note);
      assert.equal(await waitForEnd(page), endings.interrupt);
      const text = await transcriptOf(page);
      assert.ok(text.endsWith(`${answerPrompt}ha^C\n`), `not the interrupt's echo:\n${text}`);
      await playAgain(page);
      assert.equal(await statusOf(page), "", "the page's word once a new game started");
    });
}

// Ctrl+C with text selected copies it, on any layout, and the game goes on.
const copies = [
  { layout: "a Latin layout", press: (page) => page.press("c", { ctrl: true }) },
  { layout: "a Greek layout", press: (page, note) => controlKeyAt(page, "ψ", "KeyC", note) },
];
for (const { layout, press } of copies) {
  browserCase(`copies with Ctrl+C on ${layout} while text is selected, and the game goes on`, async ({ page, note }) => {
    const shown = shownWord(await start(page));
    const selected = await selectInTranscript(page, shown, shown.length);
    assert.equal(selected.text, shown, "the selection");
    await press(page, note);
    await page.run(() => {
      getSelection().removeAllRanges();
      document.getElementById("answer").focus();
    });
    await page.press("v", { ctrl: true });
    if (layout === "a Latin layout") assert.equal(await fieldOf(page), shown, "the word copied and pasted");
    assert.equal(await statusOf(page), "", "the page's word after Ctrl+C with text selected");
    await page.type("x\n");
    await waitForPrompt(page, question);
  });
}

browserCase("ends input with Ctrl+D on a Russian layout", async ({ page, note }) => {
  await start(page);
  await controlKeyAt(page, "в", "KeyD", note);
  assert.equal(await waitForEnd(page), endings.input);
});

// A held key's repeats: on the start button the first press starts a game
// and the repeats answer nothing; after "no" they start no game.
browserCase("takes a held Enter at the start as one press, which answers nothing", async ({ page, note }) => {
  if (engine === "webkit") note("its driver sends a held key once: its repeats are the page's own events");
  await waitForReady(page);
  await page.hold("Enter", 3);
  await waitForPrompt(page, answerPrompt);
  await page.type("x\n"); // the first line to answer the word, if the repeats sent none
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter("x", "Wrong word!\nYou lost!")), `the held Enter answered the word:\n${text}`);
});

browserCase("takes a held Enter on no as one press, which starts no game", async ({ page, note }) => {
  if (engine === "webkit") note("its driver sends a held key once: its repeats are the page's own events");
  await start(page);
  await page.type("x\n");
  await waitForPrompt(page, question);
  await page.type("no");
  await page.hold("Enter", 3);
  assert.equal(await waitForEnd(page), endings.no);
  // A repeat that started a game would have emptied the page's word and
  // hidden its button as it was handled, before the hold ended.
  const after = await page.run(() => [document.getElementById("status").textContent,
    document.getElementById("start").hidden]);
  assert.deepEqual(after, [endings.no, false], "the page's word and its button after the held Enter");
  assert.equal(gamesIn(await transcriptOf(page)), 1, "games started");
});

// Lines sent while the first word is being made answer nothing: the game
// is held back until the player has pressed and typed.
for (const early of [
  { what: "a doubled Enter", async send(page) { await page.press("Enter"); } },
  { what: "a line typed at once", async send(page) { await page.type("early\n"); } },
]) {
  browserCase(`answers no word with ${early.what} sent before it was shown`, async ({ page }) => {
    await waitForReady(page);
    await gateInstances(page);
    await page.press("Enter"); // starts the game
    await early.send(page);
    assert.equal(await transcriptOf(page), "", "the transcript before the first word");
    await openGate(page);
    await waitForPrompt(page, answerPrompt);
    await page.type("x\n");
    const text = await waitForPrompt(page, question);
    assert.ok(text.endsWith(verdictAfter("x", "Wrong word!\nYou lost!")),
      `a line sent before the first word answered it:\n${text}`);
  });
}

browserCase("takes lines typed ahead of the question as its answers, and none of them as the next word's", async ({ page }) => {
  const word = reversed(shownWord(await start(page)));
  await copy(page, `${word}\nyes\nearly\n`); // the answer, a yes and a line for a word not shown yet
  await page.press("v", { ctrl: true });
  await waitForRound(page, 2);
  await page.type("x\n");
  const text = await waitForPrompt(page, question);
  assert.ok(text.includes(`${verdictAfter(word, "You Won!")}yes\nRunning application again...\n`),
    `the lines typed ahead were not the game's answers:\n${text}`);
  assert.ok(text.endsWith(verdictAfter("x", "Wrong word!\nYou lost!")), `a line sent before the second word answered it:\n${text}`);
});

browserCase("starts a game with a line sent after no", async ({ page }) => {
  await start(page);
  await copy(page, "x\nno\n\n");
  await page.press("v", { ctrl: true });
  await waitForGame(page, 2);
  const text = await transcriptOf(page);
  assert.ok(text.includes(`${verdictAfter("x", "Wrong word!\nYou lost!")}no\nExiting the application.\nRunning application...\n`),
    `the pasted lines were not an answer, a no and a new game:\n${text}`);
  assert.equal(await statusOf(page), "", "the page's word once the new game started");
});

browserCase("keeps what a paste leaves in the field, between games too", async ({ page }) => {
  await start(page);
  await endWithNo(page);
  await copy(page, "yes\nhav");
  await page.press("v", { ctrl: true });
  await waitForGame(page, 2);
  assert.equal(await fieldOf(page), "hav", "what the paste left in the field");
});

// A terminal's line editor keeps 4,095 characters of a line, as doc/web-page.md
// says; the rest of a longer paste is cut. Twenty pastes of a megabyte
// leave the page small and quick: a right answer a second after its word
// is won, with 9 s to spare for the typing.
browserCase("cuts a pasted line at 4,095 characters, as a terminal does, and stays quick after twenty pastes of a megabyte",
  { limit: 120000 }, async ({ page, note }) => {
    await start(page);
    await page.type("x\n");
    await waitForPrompt(page, question);
    await copy(page, `${"z".repeat(1 << 20)}\n`);
    for (let paste = 0; paste < 20; paste++) await page.press("v", { ctrl: true });
    let text = await waitFor(page, transcriptOf, (t) => t.split("Invalid response").length === 21 && t.endsWith(question),
      "the twenty answers");
    assert.ok(text.includes(`${question}${"z".repeat(4095)}\nInvalid response`),
      `not the line's first 4,095 characters:\n${text.slice(-300)}`);
    assert.ok(text.length < 200000, `the transcript holds ${text.length} characters after twenty pastes`);
    if (page.rendererKiB) {
      const kib = page.rendererKiB();
      note(`the renderer holds ${kib} KiB after twenty pastes of a megabyte`);
      assert.ok(kib < 300 * 1024, `the renderer holds ${kib} KiB, more than 300 MB`);
    } else {
      note("its driver cannot read the renderer's memory: the transcript's size and the next round's speed are checked");
    }
    await page.type("yes\n");
    const word = reversed(shownWord(await waitForRound(page, 2)));
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.type(`${word}\n`);
    text = await waitForPrompt(page, question);
    assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `a right answer sent 1 s after its word was not won:\n${text.slice(-300)}`);
  });

browserCase("keeps 4,095 characters of a paste with no line end in the field", async ({ page }) => {
  await start(page);
  await copy(page, "y".repeat(1 << 20));
  await page.press("v", { ctrl: true });
  assert.equal((await fieldOf(page)).length, 4095, "the characters a paste put in the field");
});

browserCase("shows another first word from load to load", { own: true }, async ({ browser }) => {
  const words = new Set();
  for (let load = 0; load < 10; load++) {
    const page = await browser.open(pageUrl);
    words.add(shownWord(await start(page)));
    await page.close();
  }
  assert.ok(words.size >= 5, `only ${words.size} different first words in 10 loads`);
});

// Ctrl+D with text in the answer is the game's key, as at a terminal,
// where it hands the text over and the line goes on: the text stays, to be
// sent with Enter, and the browser gets nothing (its bookmark dialog).
browserCase("keeps the text in the field on Ctrl+D, for the answer to go on, and leaves the browser nothing", async ({ page }) => {
  const word = reversed(shownWord(await start(page)));
  await page.run(() => {
    window.controlDs = [];
    addEventListener("keydown", (event) => {
      if (event.ctrlKey && event.code === "KeyD") window.controlDs.push(event.defaultPrevented);
    });
  });
  await page.type(word.slice(0, 2));
  await page.press("d", { ctrl: true });
  assert.equal(await fieldOf(page), word.slice(0, 2), "the field after Ctrl+D");
  assert.deepEqual(await page.run(() => window.controlDs), [true], "whether Ctrl+D was kept from the browser");
  assert.equal(await statusOf(page), "", "the page's word after Ctrl+D");
  await page.type(`${word.slice(2)}\n`);
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the word typed on after Ctrl+D was not won:\n${text}`);
});

// Keys as Chromium's own input layer makes them (the DevTools protocol's
// IME and key calls), all sent at once, without waiting for the page, as
// a keyboard sends them: a word composed and committed, then an Enter.
const composed = (page, word, enter) => Promise.all([
  page.cdp("Input.imeSetComposition", { text: word, selectionStart: word.length, selectionEnd: word.length }),
  page.cdp("Input.insertText", { text: word }),
  page.cdp("Input.dispatchKeyEvent", { key: "Enter", code: "Enter", windowsVirtualKeyCode: 229, ...enter }),
  page.cdp("Input.dispatchKeyEvent", { key: "Enter", code: "Enter", windowsVirtualKeyCode: 229, type: "keyUp" }),
]);

// An Enter that commits an input method's composition (as Safari and
// others send it, with isComposing or with key code 229) sends nothing:
// in Chromium, the key code and no character, right after the word's
// commit, as Chromium gives a key that the input method keeps.
for (const { how, init } of [
  { how: "isComposing", init: { isComposing: true } },
  { how: "key code 229", init: { keyCode: 229 } },
]) {
  browserCase(`sends nothing with an Enter that commits a composition, told by ${how}`, async ({ page, note }) => {
    const word = reversed(shownWord(await start(page)));
    if (page.cdp && how === "key code 229") {
      await composed(page, word, { type: "rawKeyDown" });
    } else {
      note("its driver sends no key in a composition: the page's own event stands in");
      await page.type(word);
      await page.run((extra) => document.getElementById("answer").dispatchEvent(new KeyboardEvent("keydown",
        { key: "Enter", code: "Enter", bubbles: true, cancelable: true, ...extra })), init);
    }
    await settle(page);
    assert.equal(await fieldOf(page), word, "the field after the composition's Enter");
    assert.ok((await transcriptOf(page)).endsWith(answerPrompt), "the transcript after the composition's Enter");
  });
}

// A phone keyboard's Enter, as Android's keyboards send it at once after
// a word they composed: key code 229 with the key's character, which
// submits the field's form. It sends the line once, in every round of 20.
browserCase("sends the line once, 20 rounds of 20, with an Android keyboard's Enter at once after the word it composed",
  { needs: ["cdp"] }, async ({ page }) => {
    let text = await start(page);
    for (let round = 1; round <= 20; round++) {
      const word = reversed(shownWord(text));
      await clockRuns(page, round);
      await composed(page, word, { type: "keyDown", text: "\r" });
      text = await waitForPrompt(page, question);
      assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `round ${round}: the line was not sent as typed:\n${text}`);
      assert.equal((await heardOf(page, pageEvents.lineSent)).length, 2 * round - 1, `round ${round}: lines sent`);
      await page.type("yes\n");
      text = await waitForRound(page, round + 1);
    }
  });

// The same in every engine, with the page's own events standing in for a
// keyboard's, in the order engines send them: the composition's end, then
// an Enter with key code 229 and the form's submission that its character
// makes, or the submission alone, as a Go or Send key makes it; each sends
// the line once. The Enter that commits the composition, as Safari sends
// it after the end, sends nothing.
for (const { how, steps, sends } of [
  { how: "an Enter with key code 229 and the form's submission, after the composition ended", steps: ["enter", "submit"], sends: true },
  { how: "the form's submission alone, after the composition ended", steps: ["submit"], sends: true },
  { how: "an Enter with key code 229 alone, after the composition ended", steps: ["enter"], sends: false },
]) {
  browserCase(`${sends ? "sends the line once" : "sends nothing"} with ${how}`, async ({ page }) => {
    const text = await start(page);
    const word = reversed(shownWord(text));
    await page.type(word);
    const before = await transcriptOf(page);
    await page.run((list) => {
      const field = document.getElementById("answer");
      field.dispatchEvent(new CompositionEvent("compositionstart", { bubbles: true, data: "" }));
      field.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true, data: "" }));
      for (const step of list) {
        if (step === "enter") {
          field.dispatchEvent(new KeyboardEvent("keydown",
            { key: "Enter", code: "Enter", keyCode: 229, bubbles: true, cancelable: true }));
        }
        if (step === "submit") document.getElementById("line").requestSubmit();
      }
    }, steps);
    if (sends) {
      const after = await waitForPrompt(page, question);
      assert.ok(after.endsWith(verdictAfter(word, "You Won!")), `the line was not sent as typed:\n${after}`);
      assert.equal((await heardOf(page, pageEvents.lineSent)).length, 1, "lines sent");
    } else {
      await settle(page);
      assert.equal(await fieldOf(page), word, "the field after the composition's Enter");
      assert.equal(await transcriptOf(page), before, "the transcript after the composition's Enter");
    }
  });
}

// A phone keyboard's line break, told by the input event that would put
// it in the field (as some keyboards send their Enter), sends the line, as
// Enter does, and puts nothing in the field. The page's own event stands
// in for the keyboard's, which no driver makes.
for (const inputType of ["insertLineBreak", "insertParagraph"]) {
  browserCase(`sends the line once with a phone keyboard's line break, told as ${inputType}`, async ({ page }) => {
    const word = reversed(shownWord(await start(page)));
    await page.type(word);
    const kept = await page.run((type) => document.getElementById("answer").dispatchEvent(
      new InputEvent("beforeinput", { inputType: type, bubbles: true, cancelable: true })), inputType);
    const text = await waitForPrompt(page, question);
    assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `the line was not sent as typed:\n${text}`);
    assert.deepEqual([kept, (await heardOf(page, pageEvents.lineSent)).map((event) => [event.text, event.by])],
      [false, [[word, "Enter"]]], "whether the line break went in, and the lines sent");
  });
}

// Text with line ends put in without a paste (a drop, dictation, an input
// method) sends the lines it ends, as a paste does.
browserCase("sends the lines of text put in without a key or a paste, as a paste does", async ({ page, note }) => {
  await start(page);
  if (page.insertText) {
    await page.insertText("x\nn");
  } else {
    note("its driver puts in no text without a key: the page's own input event stands in");
    await page.run(() => document.getElementById("answer").dispatchEvent(new InputEvent("beforeinput",
      { inputType: "insertText", data: "x\nn", bubbles: true, cancelable: true })));
  }
  await waitForPrompt(page, question);
  assert.equal(await fieldOf(page), "n", "what was left in the field");
  await page.type("o\n");
  assert.equal(await waitForEnd(page), endings.no);
});

// No word is shown, and so no clock runs, while the page is hidden, at any
// step of making a game: hidden while the game is made, a game shows its
// word only once the page is shown.
browserCase("shows no word on a page hidden while its game is made, until it is shown", async ({ page, note }) => {
  await waitForReady(page);
  // The game's making held back until the page is hidden, as on a slow
  // phone, where it takes seconds; and the rest of it slow, where the
  // driver can slow the page's CPU.
  await gateInstances(page);
  if (page.throttle) {
    await page.throttle(20);
  } else {
    note("its driver cannot slow the CPU: the game's making is held back alone");
  }
  await page.press("Enter");
  await page.hide();
  await openGate(page);
  await waitFor(page, instancesMade, (made) => made === 1, "the game made");
  await settle(page);
  assert.equal(await transcriptOf(page), "", "the transcript of a hidden page, its game made");
  await page.show();
  if (page.throttle) await page.throttle(1);
  const word = reversed(shownWord(await waitForPrompt(page, answerPrompt)));
  await page.type(`${word}\n`);
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `an answer at once was not won:\n${text}`);
});

browserCase("shows no word on a page hidden when a game is asked for, and runs no clock until it is shown", async ({ page }) => {
  await waitForReady(page);
  await gateInstances(page);
  await openGate(page);
  await page.hide();
  await page.run(() => document.getElementById("start").click()); // asked for while hidden
  await waitFor(page, instancesMade, (made) => made === 1, "the game made");
  await settle(page);
  assert.equal(await transcriptOf(page), "", "the transcript of a hidden page");
  await shiftClock(page, 12000); // as if it stayed hidden 12 s longer
  await page.show();
  const word = reversed(shownWord(await waitForPrompt(page, answerPrompt)));
  await page.type(`${word}\n`);
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter(word, "You Won!")), `an answer at once was not won:\n${text}`);
});

// A game ended with Ctrl+C in the very moment its word is shown (before
// the page draws it, while the game waits for that), the next one started
// and a line sent in that moment too, as keys typed at once may come, the
// next game's making held back as on a slow machine: the ended game reads
// and writes nothing after, and the line, sent before the new game's word
// was shown, answers nothing. The page's own events stand in for the
// keys, which no driver sends inside one moment.
browserCase("lets a game ended with Ctrl+C as its word is shown read and write nothing after, though the next starts at once",
  async ({ page }) => {
    await waitForReady(page);
    await gateInstances(page);
    await openGate(page);
    await page.hide();
    await page.run(() => document.getElementById("start").click());
    await waitFor(page, instancesMade, (made) => made === 1, "the game made");
    await gateInstances(page); // the next game's, until openGate
    await pastDoubling(page);
    await page.run(() => {
      const field = document.getElementById("answer");
      const key = (init) => field.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init }));
      const transcript = document.getElementById("transcript");
      const watch = new MutationObserver(() => {
        if (!transcript.textContent.endsWith("The word is: ")) return;
        watch.disconnect();
        key({ key: "c", code: "KeyC", ctrlKey: true });
        key({ key: "Enter", code: "Enter" });
        field.value = "abc";
        key({ key: "Enter", code: "Enter" });
      });
      watch.observe(transcript, { childList: true, subtree: true, characterData: true });
    });
    await page.show();
    await waitFor(page, (p) => heardOf(p, pageEvents.lineSent), (sent) => sent.length === 1, "the line sent");
    await settle(page);
    const ended = await transcriptOf(page);
    assert.ok(ended.endsWith("The word is: ^C\n"), `the transcript once the game ended, the next one held back:\n${ended}`);
    await openGate(page);
    const word = reversed(shownWord(await waitForGame(page, 2)));
    await page.type(`${word}\n`);
    const text = await waitForPrompt(page, question);
    assert.ok(text.startsWith(ended) && text.endsWith(verdictAfter(word, "You Won!")) && !text.includes("abc"),
      `the new game, the line sent as it began answering nothing:\n${text}`);
    assert.deepEqual((await heardOf(page, pageEvents.lineSent)).map((event) => event.text), ["abc", word], "lines sent");
  });

// A blank at the start or end of an answer, as a phone keyboard's
// suggestion adds one, makes a wrong word, as the game judges it; the
// player sees it, beside the field as it is typed and in the transcript
// once sent, where the text is the same.
browserCase("shows the blanks at the start and end of an answer, in the field and in the transcript, and judges it " +
  "as the game does", async ({ page }) => {
  const word = reversed(shownWord(await start(page)));
  const marks = () => page.run((ids) => [ids.blankBefore, ids.blankAfter].map((id) => {
    const mark = document.getElementById(id);
    return !mark.hidden && mark.getBoundingClientRect().width > 0;
  }), ids);
  await page.type(` ${word}`);
  assert.deepEqual(await marks(), [true, false], "the marks beside the field, its text beginning with a blank");
  await page.type(" ");
  assert.deepEqual(await marks(), [true, true], "the marks beside the field, its text beginning and ending so");
  await page.type("\n");
  const text = await waitForPrompt(page, question);
  assert.ok(text.endsWith(verdictAfter(` ${word} `, "Wrong word!\nYou lost!")), `the answer with its blanks:\n${text}`);
  assert.deepEqual(await marks(), [false, false], "the marks beside the field, emptied");
  const sent = await page.run(() => {
    const typed = [...document.querySelectorAll("#transcript .typed")].pop();
    return { text: typed.textContent, blanks: [...typed.querySelectorAll(".blank")]
      .map((blank) => [blank.textContent, blank.getBoundingClientRect().width > 0]) };
  });
  assert.deepEqual(sent, { text: ` ${word} \n`, blanks: [[" ", true], [" ", true]] }, "the answer in the transcript");
  assert.equal(await endWithNo(page), endings.no);
});

// Every letter typed as a key, each the first of the line, goes to the
// field, in either case: none is taken for a key of the page's own (Ctrl+D
// ends input only with Ctrl, and Ctrl+C ends the game only so).
browserCase("puts every letter typed as a key in the field, each the first of its line", async ({ page }) => {
  await start(page);
  const letters = [..."abcdefghijklmnopqrstuvwxyz"];
  const seen = [];
  for (const letter of [...letters, ...letters.map((l) => l.toUpperCase())]) {
    await page.press(letter);
    seen.push(await fieldOf(page));
    await page.press("Backspace");
  }
  assert.deepEqual(seen, [...letters, ...letters.map((l) => l.toUpperCase())], "the field after each letter");
  assert.deepEqual(await heardOf(page, pageEvents.inputEnded), [], "the ends of input heard");
  assert.ok((await transcriptOf(page)).endsWith(answerPrompt), "the game at its answer prompt still");
  assert.equal(await endWithNo(page), endings.no);
});
