// SPDX-License-Identifier: MIT
// The web page in a real browser engine, played as people play it: keys
// typed one by one into the answer field, held and doubled, text pasted
// from the clipboard or put in without a key, clicks and drags, the page
// hidden and shown, a phone's screen, zoom; the game's text read back from
// the page's transcript. One table of cases runs in each engine
// (engines.mjs drives them); each case loads the page afresh. Screenshots
// are kept.
// Usage: node browser_test.mjs chromium|firefox|webkit PAGE NODE_MODULES FIXTURES OUTDIR
//        node browser_test.mjs ENGINE PAGE NODE_MODULES --time-to-prompt
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import {
  answerPrompt, copy, desktop, expect, expectEqual, fieldOf, focusedOf, launch as launchEngine, over,
  pause, phone, question, reversed, shiftClock, shownWord, start, statusOf, transcriptOf, verdictAfter,
  waitFor, waitForEnd, waitForPrompt,
} from "./engines.mjs";

const [engine, pagePath, modules, fixtures, outDir] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const launch = (settings = {}) => launchEngine(engine, modules, settings);
const note = (what) => console.log(`${engine}: note: ${what}`);

// The scripted game's transcript as the page shows it: each answer after
// its prompt, with its line end; the words shown marked as "{shown}".
function expectedTranscript() {
  const answers = readFileSync(path.join(fixtures, "answers.txt"), "utf8").split("\n");
  let next = 0;
  return readFileSync(path.join(fixtures, "transcript.txt"), "utf8")
    .replace(/The word is: |\(yes\/no\) /g, (prompt) => `${prompt}${answers[next++]}\n`)
    .replace(/\n*$/, "\n");
}
const marked = (text) => text.replace(/^(The tolvane word is: )[a-z]+$/gm, "$1{shown}");

// The contrast ratio of two CSS colours, as WCAG defines it.
function contrast(first, second) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// A local web host, as a static host serves the page's site: the files of
// a folder, index.html for the folder itself, each with its type. It
// keeps every request made to it; serve(folder) puts another release in
// place; fail(name, times) answers that many requests for a file with 503.
// Its files are not to be stored, so that only the worker keeps them. The
// site is at the top of the host, or in the sub-folder given, as "/a/b/".
async function siteHost(folder, under = "/") {
  const types = { ".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json",
    ".js": "text/javascript", ".svg": "image/svg+xml", ".png": "image/png" };
  const requests = [];
  const failing = new Map();
  let served = folder;
  const server = createServer((request, response) => {
    requests.push(request.url);
    const where = new URL(request.url, "http://host").pathname;
    const name = !where.startsWith(under) ? "/" : where.slice(under.length) || "index.html";
    const file = path.join(served, name);
    if (failing.get(name) > 0) {
      failing.set(name, failing.get(name) - 1);
      response.statusCode = 503;
      response.end("busy");
    } else if (!name.includes("/") && existsSync(file)) {
      response.setHeader("Content-Type", types[path.extname(name)] ?? "application/octet-stream");
      response.setHeader("Cache-Control", "no-store"); // no file is kept but by the worker
      response.end(readFileSync(file));
    } else {
      response.statusCode = 404;
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}${under}`,
    requests,
    serve: (next) => { served = next; },
    fail: (name, times) => failing.set(name, times),
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// The site as the build made it, and a later release of it: the same
// files, but for the release named in the page and its worker.
const site = path.dirname(path.resolve(pagePath));
const releaseOf = (page) => page.run(() => document.querySelector('meta[name="tolvane-words-release"]').content);
function laterRelease() {
  const folder = mkdtempSync(path.join(tmpdir(), "tolvane-release-b-"));
  const release = readFileSync(path.join(site, "index.html"), "utf8")
    .match(/<meta name="tolvane-words-release" content="([^"]+)">/)[1];
  for (const name of readdirSync(site)) {
    const text = readFileSync(path.join(site, name));
    writeFileSync(path.join(folder, name), name.endsWith(".html") || name.endsWith(".js")
      ? text.toString("utf8").replaceAll(release, `${release}-b`) : text);
  }
  return { folder, release: `${release}-b` };
}

// Waits for the page's service worker to be active and in charge of it;
// says whether it is.
const workerActive = (page) =>
  waitFor(page, (p) => p.run(async () => {
    const registration = await navigator.serviceWorker?.getRegistration();
    return registration?.active?.state === "activated" && navigator.serviceWorker.controller !== null;
  }), (active) => active, "the service worker, active", 15000);

// The caches the page's origin holds: each with the paths it keeps and the
// status of each.
const cachesOf = (page) => page.run(async () => {
  const found = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    const kept = [];
    for (const request of await cache.keys()) {
      kept.push(`${new URL(request.url).pathname} ${(await cache.match(request)).status}`);
    }
    found[name] = kept.sort();
  }
  return found;
});

// Ends the game at the answer prompt: a wrong answer, then no.
async function endWithNo(page) {
  await page.type("x\n");
  await waitForPrompt(page, question);
  await page.type("no\n");
  return waitForEnd(page);
}

// Plays a whole game on an open page.
async function playAGame(page) {
  await start(page);
  return endWithNo(page);
}

// Makes the game take ms longer to start, as on a slow machine: every
// instance of it is made that much later.
const slowStart = (page, ms) =>
  page.run((by) => {
    const instantiate = WebAssembly.instantiate.bind(WebAssembly);
    WebAssembly.instantiate = (...args) =>
      new Promise((resolve) => setTimeout(resolve, by)).then(() => instantiate(...args));
  }, ms);

// Waits for the round that follows a "yes", the nth of the game.
const waitForRound = (page, nth) =>
  waitFor(page, transcriptOf, (t) => t.split("Welcome").length === nth + 1 && t.endsWith(answerPrompt),
    `round ${nth}`);

// Answers the current round wrong and plays another, once for each round.
async function playRounds(page, rounds) {
  for (let round = 0; round < rounds; round++) {
    const played = (await transcriptOf(page)).split("Welcome").length - 1;
    await page.type("x\n");
    await waitForPrompt(page, question);
    await page.type("yes\n");
    await waitForRound(page, played + 1);
  }
}

// A Ctrl key whose character is not the Latin letter of its place, as on
// a Russian or Greek layout: a real key where the driver can send one,
// else the page's own event.
async function controlKeyAt(page, key, code) {
  if (page.keyAt) {
    await page.keyAt(key, code, { ctrl: true });
  } else {
    await page.run((k, c) => (document.activeElement ?? document.body).dispatchEvent(
      new KeyboardEvent("keydown", { key: k, code: c, ctrlKey: true, bubbles: true, cancelable: true })), key, code);
  }
}

// Each control's box, and the field's with its focus ring (3 px wide, 2 px
// off its border) around it.
const boxesOf = (page) => page.run(() => {
  const box = (element) => {
    const { top, bottom, left, right, width, height } = element.getBoundingClientRect();
    return { top, bottom, left, right, width, height, shown: width > 0 && height > 0 };
  };
  return {
    answer: box(document.getElementById("answer")),
    start: box(document.getElementById("start")),
    keys: box(document.querySelector("#keys summary")),
    view: { width: innerWidth, height: innerHeight },
  };
});

// ---- The cases --------------------------------------------------------------
// Each gets a page of its own, opened at its viewport (desktop unless it
// says), or opens its own pages (own: true).

const cases = [
  {
    name: "plays the scripted game, typed key by key, as its transcript says",
    async run(page) {
      await start(page);
      for (const answer of readFileSync(path.join(fixtures, "answers.txt"), "utf8").trim().split("\n")) {
        await waitFor(page, transcriptOf, (t) => t.endsWith(answerPrompt) || t.endsWith(question), "a prompt");
        const before = await transcriptOf(page);
        await page.type(answer);
        expectEqual(await fieldOf(page), answer, "the field as typed");
        await page.press("Enter");
        await waitFor(page, transcriptOf, (t) => t !== before, "the answer taken");
      }
      expectEqual(await waitForEnd(page), over("you answered no"), "the page's word on the end");
      expectEqual(marked(await transcriptOf(page)), expectedTranscript(), "the transcript");
      await page.screenshot(path.join(outDir, `browser-${engine}.png`));
    },
  },
  {
    name: "judges an answer 10 seconds late too late, on a shifted clock",
    async run(page) {
      const word = reversed(shownWord(await start(page)));
      await shiftClock(page, 10000);
      await page.type(`${word}\n`);
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You took too long!\nYou lost!")), `no late verdict:\n${text}`);
    },
  },
  {
    name: "shows no word, and so starts no clock, while the page is hidden",
    async run(page) {
      await waitFor(page, focusedOf, (id) => id === "start", "the start button, focused");
      await page.hide();
      await page.run(() => document.getElementById("start").click()); // asked for while hidden
      await pause(300);
      await shiftClock(page, 12000); // as if it stayed hidden 12 s longer
      expectEqual(await transcriptOf(page), "", "the transcript of a hidden page");
      await page.show();
      const word = reversed(shownWord(await waitForPrompt(page, answerPrompt)));
      await page.type(`${word}\n`);
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `an answer at once was not won:\n${text}`);
    },
  },
  {
    name: "gives the game what the field shows: keys, a non-ASCII key taken back, text put in without a key",
    async run(page) {
      const word = reversed(shownWord(await start(page)));
      await page.type("é");
      await page.press("Backspace");
      const half = Math.floor(word.length / 2);
      if (page.insertText) {
        await page.insertText(word.slice(0, half)); // as predictive text puts it in
      } else {
        await page.type(word.slice(0, half));
      }
      await page.type(word.slice(half));
      expectEqual(await fieldOf(page), word, "the field");
      await page.press("Enter");
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `the field's word was not won:\n${text}`);
    },
  },
  {
    name: "edits the answer with ← → Home End Delete, Enter sending it whole, and ↑ types nothing",
    async run(page) {
      const word = reversed(shownWord(await start(page)));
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
      await page.press("Enter"); // sends the whole line, the cursor in it
      let text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `the mended word was not won:\n${text}`);
      await page.press("ArrowUp");
      await page.type("no\n");
      expectEqual(await waitForEnd(page), over("you answered no"), "after ↑ and no");
      text = await transcriptOf(page);
      expect(text.endsWith(`${question}no\nExiting the application.\n`), `↑ reached the game:\n${text}`);
    },
  },
  {
    name: "pastes with Ctrl+V at the cursor, a pasted line end sending the line as Enter does",
    async run(page) {
      await start(page);
      await page.type("ab");
      await page.press("ArrowLeft");
      await copy(page, "x\nn", { cursor: 1 });
      await page.press("v", { ctrl: true });
      await waitForPrompt(page, question);
      expectEqual(await fieldOf(page), "n", "what the paste left in the field");
      await page.type("o\n");
      expectEqual(await waitForEnd(page), over("you answered no"), "the pasted and typed no");
      const text = await transcriptOf(page);
      expect(text.endsWith(`${verdictAfter("axb", "Wrong word!\nYou lost!")}no\nExiting the application.\n`),
        `not the two lines pasted and typed:\n${text}`);
    },
  },
  {
    name: "moves the focus out with Tab and back with Shift+Tab, with a ring, typing neither",
    async run(page) {
      await start(page);
      await page.type("ab");
      await page.press("Tab");
      const left = await page.run(() => {
        const style = getComputedStyle(document.activeElement);
        return { tag: document.activeElement.tagName, outline: style.outlineStyle, width: parseFloat(style.outlineWidth) };
      });
      expectEqual(left.tag, "SUMMARY", "what Tab moved the focus to");
      expect(left.outline !== "none" && left.width >= 2, `no visible focus ring: ${JSON.stringify(left)}`);
      await page.type("q"); // a key typed at a control stays with it
      expectEqual(await focusedOf(page), "SUMMARY", "what has the focus after a key typed at the Keys control");
      await page.press("Tab", { shift: true });
      expectEqual(await focusedOf(page), "answer", "what Shift+Tab moved the focus to");
      expectEqual(await fieldOf(page), "ab", "the field after Tab and Shift+Tab");
      await page.type("\n");
      await waitForPrompt(page, question);
    },
  },
  {
    name: "ends input with Ctrl+D at either prompt, and Enter plays again",
    async run(page) {
      await start(page);
      await page.press("d", { ctrl: true });
      expectEqual(await waitForEnd(page), over("its input ended (Ctrl+D)"), "Ctrl+D at the answer");
      let text = await transcriptOf(page);
      expect(text.endsWith(`${answerPrompt}\ntolvane-words: end of input\n`), `not the game's ending:\n${text}`);
      await page.press("Enter");
      await waitFor(page, transcriptOf, (t) => t.split("Running application...").length === 3, "a new game");
      await waitForPrompt(page, answerPrompt);
      expectEqual(await statusOf(page), "", "the page's word once a new game started");
      await page.type("x\n");
      await waitForPrompt(page, question);
      await page.press("d", { ctrl: true });
      expectEqual(await waitForEnd(page), over("its input ended (Ctrl+D)"), "Ctrl+D at the question");
      text = await transcriptOf(page);
      expect(text.endsWith(`${question}\ntolvane-words: end of input\n`), `not the game's ending:\n${text}`);
    },
  },
  {
    name: "copies with Ctrl+C while text is selected, and ends the game with it while none is",
    async run(page) {
      const shown = shownWord(await start(page));
      await page.run(() => {
        const text = document.getElementById("transcript").firstChild.firstChild;
        const label = "The tolvane word is: ";
        const at = text.data.indexOf(label) + label.length;
        const range = document.createRange();
        range.setStart(text, at);
        range.setEnd(text, text.data.indexOf("\n", at));
        document.activeElement.blur();
        getSelection().removeAllRanges();
        getSelection().addRange(range);
      });
      await page.press("c", { ctrl: true });
      await pause(300);
      expectEqual(await statusOf(page), "", "the page's word after copying");
      await page.run(() => {
        getSelection().removeAllRanges();
        document.getElementById("answer").focus();
      });
      await page.press("v", { ctrl: true });
      expectEqual(await fieldOf(page), shown, "the word copied and pasted");
      await page.press("a", { ctrl: true });
      await page.type("ha");
      await page.press("c", { ctrl: true });
      expectEqual(await waitForEnd(page), over("you stopped it (Ctrl+C)"), "Ctrl+C with nothing selected");
      await pause(300);
      const text = await transcriptOf(page);
      expect(text.endsWith(`${answerPrompt}ha^C\n`), `something after ^C:\n${text}`);
      await page.press("Enter");
      await waitForPrompt(page, answerPrompt);
      expectEqual(await statusOf(page), "", "the page's word once a new game started");
    },
  },
  {
    name: "answers no word with a line sent before it was shown, keeps lines typed ahead of the question, and starts a game on an Enter after no",
    async run(page) {
      await waitFor(page, focusedOf, (id) => id === "start", "the start button, focused");
      await slowStart(page, 1000);
      await page.press("Enter"); // starts the game
      await page.press("Enter"); // the key bounced, or was pressed twice
      await page.type("early\n");
      expectEqual(await transcriptOf(page), "", "the transcript before the first word");
      const word = reversed(shownWord(await waitForPrompt(page, answerPrompt)));
      await pause(300);
      let text = await transcriptOf(page);
      expect(text.endsWith(answerPrompt), `a line sent before the first word answered it:\n${text}`);
      // The answer, a yes and a line for a word not shown yet, at once.
      await copy(page, `${word}\nyes\nearly\n`);
      await page.press("v", { ctrl: true });
      await waitForRound(page, 2);
      await pause(300);
      text = await transcriptOf(page);
      expect(text.includes(`${verdictAfter(word, "You Won!")}yes\nRunning application again...\n`),
        `the lines typed ahead were not the game's answers:\n${text}`);
      expect(text.endsWith(answerPrompt), `a line sent before the second word answered it:\n${text}`);
      // Lines after "no": the Enter after them asks for a new game.
      await copy(page, "x\nno\n\n");
      await page.press("v", { ctrl: true });
      await waitFor(page, transcriptOf, (t) => t.split("Running application...").length === 3 && t.endsWith(answerPrompt),
        "a new game after no and Enter");
      text = await transcriptOf(page);
      expect(text.includes(`${verdictAfter("x", "Wrong word!\nYou lost!")}no\nExiting the application.\nRunning application...\n`),
        `the pasted lines were not an answer, a no and a new game:\n${text}`);
      expectEqual(await statusOf(page), "", "the page's word once the new game started");
      // Play again clicked, and Enter 150 ms later.
      await endWithNo(page);
      await page.run(() => document.getElementById("start").click());
      await pause(150);
      await page.press("Enter");
      await waitFor(page, transcriptOf, (t) => t.split("Running application...").length === 4 && t.endsWith(answerPrompt),
        "a game after Play again");
      await pause(300);
      text = await transcriptOf(page);
      expect(text.endsWith(answerPrompt), `the Enter after Play again answered the new word:\n${text.slice(-300)}`);
    },
  },
  {
    name: "takes a held Enter as one press: on the start button it starts a game and answers nothing, on no it starts none",
    async run(page) {
      if (engine === "webkit") note("the driver sends a held key once: its repeats are the page's own events");
      await waitFor(page, focusedOf, (id) => id === "start", "the start button, focused");
      await page.hold("Enter", 3);
      await waitForPrompt(page, answerPrompt);
      await pause(300);
      let text = await transcriptOf(page);
      expect(text.endsWith(answerPrompt), `the held Enter answered the first word:\n${text}`);
      await page.type("x\n");
      await waitForPrompt(page, question);
      await page.type("no");
      await page.hold("Enter", 3);
      expectEqual(await waitForEnd(page), over("you answered no"), "the page's word on the end");
      await pause(500);
      text = await transcriptOf(page);
      expect(text.endsWith(`${question}no\nExiting the application.\n`), `the held Enter went on after no:\n${text}`);
    },
  },
  {
    name: "cuts a pasted line at 4,095 characters, as a terminal does, and stays quick after twenty pastes of a megabyte",
    async run(page) {
      await start(page);
      await page.type("x\n");
      await waitForPrompt(page, question);
      await copy(page, `${"z".repeat(1 << 20)}\n`);
      for (let paste = 0; paste < 20; paste++) await page.press("v", { ctrl: true });
      let text = await waitFor(page, transcriptOf, (t) => t.split("Invalid response").length === 21 && t.endsWith(question),
        "the twenty answers");
      expect(text.includes(`${question}${"z".repeat(4095)}\nInvalid response`),
        `not the line's first 4,095 characters:\n${text.slice(-300)}`);
      expect(text.length < 200000, `the transcript holds ${text.length} characters after twenty pastes`);
      if (page.rendererKiB) {
        const kib = page.rendererKiB();
        console.log(`${engine}: the renderer holds ${kib} KiB after twenty pastes of a megabyte`);
        expect(kib < 300 * 1024, `the renderer holds ${kib} KiB, more than 300 MB`);
      }
      await page.type("yes\n");
      const word = reversed(shownWord(await waitForRound(page, 2)));
      await pause(1000);
      await page.type(`${word}\n`);
      text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `a right answer sent 1 s after its word was not won:\n${text.slice(-300)}`);
      // Pasted with no line end, the field keeps as much.
      await copy(page, "y".repeat(1 << 20));
      await page.press("v", { ctrl: true });
      expectEqual((await fieldOf(page)).length, 4095, "the characters a paste put in the field");
    },
  },
  {
    name: "puts the focus back in the field on a click that selects nothing, with its text and cursor; a drag still selects, and keys typed at the page go to the field",
    async run(page) {
      const word = reversed(shownWord(await start(page)));
      await page.type(word.slice(1)); // the first letter forgotten
      await page.press("Home");
      const points = await page.run(() => {
        const game = document.getElementById("game").getBoundingClientRect();
        const heading = document.querySelector("h1").getBoundingClientRect();
        return [[game.left + 20, game.top + 8], [game.right - 8, game.top + 8], [innerWidth - 3, game.top + 8],
          [heading.left + 10, heading.top + 10]];
      });
      for (const [x, y] of points) {
        await page.click(x, y);
        const after = await page.run(() => [document.activeElement.id, document.getElementById("answer").value,
          document.getElementById("answer").selectionStart].join(" "));
        expectEqual(after, `answer ${word.slice(1)} 0`,
          `the focus, the field and its cursor after a click at ${Math.round(x)},${Math.round(y)}`);
      }
      // A drag across the transcript selects text, and the selection stays.
      const line = await page.run(() => {
        const text = document.getElementById("transcript").firstChild.firstChild;
        const range = document.createRange();
        const at = text.data.indexOf("The tolvane word is:");
        range.setStart(text, at);
        range.setEnd(text, at + 20);
        const box = range.getBoundingClientRect();
        return [box.left + 2, box.top + box.height / 2, box.right - 2];
      });
      await page.drag(line[0], line[1], line[2], line[1]);
      const dragged = await page.run(() => ({ selected: String(getSelection()), focused: document.activeElement.id }));
      expect(dragged.selected.length > 5 && dragged.focused !== "answer",
        `the drag did not leave its selection: ${JSON.stringify(dragged)}`);
      // With the focus on no control, what is typed goes to the field.
      await page.run(() => { getSelection().removeAllRanges(); document.activeElement.blur(); });
      await page.type(word[0]);
      expectEqual(await fieldOf(page), word, "the field after a key typed at the page");
      await page.run(() => document.activeElement.blur());
      await page.press("Enter");
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `the word mended after the clicks was not won:\n${text}`);
    },
  },
  {
    name: "keeps what a paste leaves in the field, between games too",
    async run(page) {
      await start(page);
      await endWithNo(page);
      await copy(page, "yes\nhav");
      await page.press("v", { ctrl: true });
      await waitFor(page, transcriptOf, (t) => t.split("Running application...").length === 3 && t.endsWith(answerPrompt),
        "a new game");
      expectEqual(await fieldOf(page), "hav", "what the paste left in the field");
    },
  },
  {
    name: "takes Ctrl+D and Ctrl+C by the key's place where the layout's letter is not a Latin one",
    async run(page) {
      if (!page.keyAt) note("the driver sends no key whose character differs from its place: the page's own events stand in");
      await start(page);
      await controlKeyAt(page, "в", "KeyD"); // Ctrl+D on a Russian layout
      expectEqual(await waitForEnd(page), over("its input ended (Ctrl+D)"), "Ctrl+D on a Russian layout");
      await page.press("Enter");
      await waitFor(page, transcriptOf, (t) => t.split("Running application...").length === 3 && t.endsWith(answerPrompt),
        "a new game");
      await page.run(() => {
        const text = document.getElementById("transcript").firstChild.firstChild;
        const range = document.createRange();
        document.activeElement.blur();
        range.setStart(text, 0);
        range.setEnd(text, 7);
        getSelection().removeAllRanges();
        getSelection().addRange(range);
      });
      await controlKeyAt(page, "ψ", "KeyC"); // Ctrl+C on a Greek layout, text selected: a copy
      await pause(300);
      expectEqual(await statusOf(page), "", "the page's word after Ctrl+C with text selected");
      await page.run(() => {
        getSelection().removeAllRanges();
        document.getElementById("answer").focus();
      });
      await page.type("ha");
      await controlKeyAt(page, "с", "KeyC"); // Ctrl+C on a Russian layout
      expectEqual(await waitForEnd(page), over("you stopped it (Ctrl+C)"), "Ctrl+C on a Russian layout");
      const text = await transcriptOf(page);
      expect(text.endsWith(`${answerPrompt}ha^C\n`), `not the interrupt's echo:\n${text}`);
    },
  },
  {
    name: "ends a game it cannot make with plain words, for good",
    async run(page) {
      await waitFor(page, focusedOf, (id) => id === "start", "the start button, focused");
      await page.run(() => { WebAssembly.instantiate = () => Promise.reject(new Error("out of memory")); });
      await page.press("Enter");
      expectEqual(await waitFor(page, statusOf, (t) => t.startsWith("The game stopped"), "the page's words"),
        "The game stopped: this browser could not run it. Another browser, or the game at a terminal, will play it.",
        "the page's words on a game it could not make");
      await page.press("Enter");
      await page.run(() => document.getElementById("start").click());
      await pause(300);
      const shown = await page.run(() => [
        document.getElementById("status").textContent,
        ...["start", "keys", "answer"].filter((id) => !document.getElementById(id).hidden),
        document.getElementById("transcript").textContent,
      ].join("|"));
      expectEqual(shown, "The game stopped: this browser could not run it. Another browser, or the game at a terminal, will play it.|",
        "what the page shows after Enter and a click: its words|the controls shown|the transcript");
    },
  },
  {
    name: "keeps the field and its focus ring in view at 200 % zoom, and makes every control at least 24 px square",
    viewport: { width: 640, height: 400 },
    async run(page) {
      await start(page);
      await playRounds(page, 3);
      let boxes = await boxesOf(page);
      const ring = 5;
      expect(boxes.answer.top - ring >= 0 && boxes.answer.bottom + ring <= boxes.view.height &&
             boxes.answer.left - ring >= 0 && boxes.answer.right + ring <= boxes.view.width,
      `the field with its ring is not all in view: ${JSON.stringify(boxes)}`);
      await page.screenshot(path.join(outDir, `browser-${engine}-zoom.png`));
      await endWithNo(page);
      boxes = await boxesOf(page);
      for (const name of ["answer", "start", "keys"]) {
        const box = boxes[name];
        expect(box.shown && box.width >= 24 && box.height >= 24, `the ${name} control is ${box.width}×${box.height} px`);
      }
    },
  },
  {
    name: "leaves the view where a pinch-zoom puts it",
    viewport: phone,
    async run(page) {
      if (!page.pinch) {
        note("the driver cannot pinch");
        return;
      }
      await start(page);
      await playRounds(page, 4);
      await page.run(() => scrollTo(0, 0));
      await pause(300);
      await page.pinch(195, 300, 2);
      await pause(500);
      const view = await page.run(() => ({ scrollY, scale: visualViewport.scale }));
      expect(view.scale > 1.5, `the pinch did not zoom: ${JSON.stringify(view)}`);
      expectEqual(view.scrollY, 0, "where the page was scrolled to by a pinch-zoom");
    },
  },
  {
    name: "fits a phone: 16 px text, lines wrapped, the prompt and the game's end above the on-screen keyboard",
    viewport: phone,
    async run(page) {
      await start(page);
      await playRounds(page, 4);
      const sizes = await page.run(() => ({
        game: parseFloat(getComputedStyle(document.getElementById("game")).fontSize),
        field: parseFloat(getComputedStyle(document.getElementById("answer")).fontSize),
        scrollWidth: document.documentElement.scrollWidth,
        width: innerWidth,
      }));
      expect(sizes.game >= 16 && sizes.field >= 16, `text under 16 px: ${JSON.stringify(sizes)}`);
      expect(sizes.scrollWidth <= sizes.width, `sideways scrolling: ${JSON.stringify(sizes)}`);
      await page.screenshot(path.join(outDir, `browser-${engine}-phone.png`));
      // A tap on the transcript puts the focus back in the field.
      await page.run(() => document.activeElement.blur());
      const [x, y] = await page.run(() => {
        const box = document.getElementById("transcript").getBoundingClientRect();
        return [box.left + 30, Math.max(box.top, 0) + 30];
      });
      await page.tap(x, y);
      expectEqual(await focusedOf(page), "answer", "what has the focus after a tap on the transcript");
      // The on-screen keyboard takes the lower 394 px of the screen.
      await page.resize({ ...phone, height: 450 });
      const seen = await waitFor(page, (p) => p.run(() => {
        const view = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
        const field = document.getElementById("answer").getBoundingClientRect();
        const line = document.createRange();
        const text = document.getElementById("transcript").lastChild.firstChild;
        line.setStart(text, text.data.lastIndexOf("\n") + 1);
        line.setEnd(text, text.data.length);
        const prompt = line.getBoundingClientRect();
        return { top: view.offsetTop, bottom: view.offsetTop + view.height, field: [field.top, field.bottom], prompt: [prompt.top, prompt.bottom] };
      }), (s) => s.field[0] >= s.top && s.field[1] <= s.bottom && s.prompt[0] >= s.top && s.prompt[1] <= s.bottom,
      "the prompt and the field in view");
      expect(seen, "the prompt and the field in view");
      // The game's end, with the keyboard still up: the page's word on it,
      // the button under it and the field above it all in view.
      await page.type("x\nno\n");
      await waitForEnd(page);
      await waitFor(page, (p) => p.run(() => {
        const view = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
        return ["answer", "status", "start"].map((id) => {
          const box = document.getElementById(id).getBoundingClientRect();
          return box.top >= view.offsetTop && box.bottom <= view.offsetTop + view.height ? "" : id;
        }).join("");
      }), (outside) => outside === "", "the field, the page's word on the end and its button in view");
    },
  },
  {
    name: "follows the light or dark preference at WCAG AA contrast, with nothing moving",
    async run(page) {
      await start(page);
      await page.type("x\n");
      await waitForPrompt(page, question);
      for (const scheme of page.scheme ? ["light", "dark"] : [null]) {
        if (scheme) await page.scheme(scheme);
        const colours = await page.run(() => {
          const style = (selector) => getComputedStyle(document.querySelector(selector));
          const back = style("html").backgroundColor;
          return {
            dark: matchMedia("(prefers-color-scheme: dark)").matches,
            pairs: [
              ["text", style("#game").color, back],
              ["answers shown", style("#transcript .typed").color, back],
              ["field", style("#answer").color, style("#answer").backgroundColor],
              ["button", style("#start").color, style("#start").backgroundColor],
            ],
            animations: document.getAnimations().length,
          };
        });
        if (scheme) expectEqual(colours.dark, scheme === "dark", "the scheme in effect");
        for (const [what, fore, back] of colours.pairs) {
          const ratio = contrast(fore, back);
          expect(ratio >= 4.5, `${what} in ${scheme ?? "the default"} scheme: contrast ${ratio.toFixed(2)} (${fore} on ${back})`);
        }
        expectEqual(colours.animations, 0, "animations running");
      }
    },
  },
  {
    name: "names its field by the question, shows its transcript to screen readers, and lets no keyboard change an answer",
    async run(page) {
      await start(page);
      const found = await page.run(() => {
        const field = document.getElementById("answer");
        return {
          role: document.getElementById("transcript").getAttribute("role"),
          label: field.getAttribute("aria-label"),
          description: [...(field.getAttribute("aria-describedby") ?? "").split(" ")]
            .map((id) => document.getElementById(id)?.textContent ?? "").join(" ").trim(),
          // What a phone's keyboard would change in an answer: all off.
          keyboard: ["autocapitalize", "autocorrect", "spellcheck", "autocomplete"]
            .map((name) => `${name}=${field.getAttribute(name)}`).join(" "),
        };
      });
      expectEqual(found.role, "log", "the transcript's role (a live region)");
      expectEqual(found.label, answerPrompt.trim(), "the field's name");
      const shown = shownWord(await transcriptOf(page));
      const spelled = `The tolvane word, letter by letter: ${[...shown].join(", ")}.`;
      expectEqual(found.description, spelled, "the field's description while its word waits");
      expectEqual(found.keyboard, "autocapitalize=none autocorrect=off spellcheck=false autocomplete=off",
        "what the field lets a keyboard change");
      if (page.accessibilityTree) {
        const nodes = [];
        const walk = (node) => { nodes.push(node); (node.children ?? []).forEach(walk); };
        walk(await page.accessibilityTree());
        expect(nodes.some((n) => n.role === "log"), "no log in the accessibility tree");
        const box = nodes.find((n) => n.role === "textbox" && n.name === answerPrompt.trim());
        expect(box, `no textbox named "${answerPrompt.trim()}" in the accessibility tree`);
        expectEqual(box.description, spelled, "the textbox's description in the accessibility tree");
        expect(nodes.some((n) => (n.name ?? "").includes("The tolvane word is:")),
          "the reversed word is not in the accessibility tree");
      }
      // Once answered, the word is no longer described; the log goes on.
      await page.type("x\n");
      await waitForPrompt(page, question);
      const after = await page.run(() => [document.getElementById("answer").getAttribute("aria-label"),
        document.getElementById("answer").getAttribute("aria-describedby")].join("|"));
      expectEqual(after, `${question.trim()}|`, "the field's name and description at the question");
    },
  },
  {
    name: "loads nothing from a disk, registers no worker there, stores nothing and logs no error",
    async run(page) {
      await playAGame(page);
      await pause(500);
      const found = await page.run(async () => ({
        policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
        resources: performance.getEntriesByType("resource").map((entry) => entry.name),
        stored: localStorage.length + sessionStorage.length + document.cookie.length,
        workers: await navigator.serviceWorker?.getRegistrations().then((all) => all.length, () => 0) ?? 0,
        links: [...document.querySelectorAll("link")].map((link) => `${link.rel}=${link.getAttribute("href")}`).join(" "),
      }));
      expect(/^default-src 'none'; script-src ('sha256-[A-Za-z0-9+/=]+' )+'wasm-unsafe-eval'; style-src 'sha256-[A-Za-z0-9+/=]+'; img-src 'self' data:; manifest-src 'self'; worker-src 'self'; base-uri 'none'; form-action 'none'$/.test(found.policy),
        `the policy allows more: ${found.policy}`);
      expectEqual(found.resources.join(" "), "", "what the page loaded");
      expectEqual(found.stored, 0, "what the page stored");
      expectEqual(found.workers, 0, "the service workers registered from a disk");
      expectEqual(found.links, "icon=data:,", "what the page links to from a disk");
      // Nothing but the page itself; what an engine takes from data: URLs
      // for itself comes from nowhere.
      const requests = page.requests?.filter((request) => request !== pageUrl && !request.startsWith("data:"));
      if (requests) expectEqual(requests.join(" "), "", "the requests made besides the page");
      if (page.errors) expectEqual(page.errors.join("\n"), "", "the console's errors from a disk");
    },
  },
  {
    name: "installs from a web host's sub-folder: its manifest and icons load, its worker takes charge, and it asks for and keeps nothing but its own files",
    own: true,
    async run(browser) {
      const under = "/games/tolvane-words/";
      const host = await siteHost(site, under);
      const page = await browser.open(host.url);
      try {
        await workerActive(page);
        await playAGame(page);
        const manifest = JSON.parse(readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
        const named = `${manifest.name}|${manifest.short_name}|${manifest.start_url}|${manifest.scope}|${manifest.display}`;
        expectEqual(named, "Tolvane Words|Tolvane Words|./|./|standalone", "the manifest's name, start, scope and display");
        expect(manifest.description?.length > 20 && /^#[0-9a-f]{6}$/.test(manifest.theme_color) &&
          /^#[0-9a-f]{6}$/.test(manifest.background_color), `the manifest's description or colours: ${JSON.stringify(manifest)}`);
        if (page.cdp) {
          let report = null;
          const installability = await waitFor(page, async (p) => (report = await p.cdp("Page.getInstallabilityErrors")),
            (found) => found.installabilityErrors.length === 0, "no installability error", 15000)
            .catch(() => { throw new Error(`Chromium's installability errors: ${JSON.stringify(report)}`); });
          const parsed = await page.cdp("Page.getAppManifest");
          expectEqual(JSON.stringify(parsed.errors), "[]", "Chromium's errors on parsing the manifest");
          console.log(`${engine}: Page.getInstallabilityErrors: ${JSON.stringify(installability)}`);
          console.log(`${engine}: Page.getAppManifest: ${parsed.url}, errors ${JSON.stringify(parsed.errors)}`);
        } else {
          note("the driver cannot ask for installability: the manifest, its icons and the worker are checked");
        }
        // Each icon loads, as large as the manifest says.
        const icons = await page.run(async (listed) => Promise.all(listed.map(async (icon) => {
          const image = new Image();
          image.src = icon.src;
          await image.decode();
          return `${icon.src} ${icon.purpose ?? "any"} ${icon.sizes === "any" ? "any" : `${image.naturalWidth}x${image.naturalHeight}`}`;
        })), manifest.icons);
        expectEqual(icons.join("; "), "icon.svg any any; icon-192.png any 192x192; icon-512.png any 512x512; " +
          "icon-maskable-512.png maskable 512x512", "the icons, loaded");
        // Asked for: its own files only. Kept: their cache, of this release.
        const own = ["", "index.html", "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",
          "icon-maskable-512.png", "service-worker.js"].map((file) => `${under}${file}`);
        const others = host.requests.filter((request) => !own.includes(request));
        expectEqual(others.join(" "), "", "what the page asked the host for besides its own files");
        const release = await releaseOf(page);
        const kept = await cachesOf(page);
        expectEqual(JSON.stringify(kept), JSON.stringify({ [`tolvane-words-${release}`]:
          own.filter((file) => !file.endsWith("/service-worker.js")).map((file) => `${file} 200`).sort() }), "what the page keeps");
        const stored = await page.run(async () => localStorage.length + sessionStorage.length + document.cookie.length +
          ((await indexedDB.databases?.())?.length ?? 0));
        expectEqual(stored, 0, "what the page stores besides its files' cache");
        if (page.errors) expectEqual(page.errors.join("\n"), "", "the console's errors from the host");
      } finally {
        await page.close();
        await host.close();
      }
    },
  },
  {
    name: "opens and plays a whole game with the network gone, once loaded from a web host",
    own: true,
    async run(browser) {
      const host = await siteHost(site);
      const page = await browser.open(host.url);
      try {
        await workerActive(page);
        // The browser's offline mode, where the driver has one, holds back
        // the page's requests but not its worker's: the host goes too.
        if (page.offline) {
          await page.offline(true);
        } else {
          note("the driver has no offline mode: the web host is shut down");
        }
        await host.close();
        await page.reload();
        expectEqual(await playAGame(page), over("you answered no"), "a game played offline");
        // Any other request goes to the network, which is gone.
        const other = await page.run(() => fetch("other.txt").then((response) => response.status, () => "failed"));
        expect(other === "failed", `another file was answered with no network: ${other}`);
        if (page.errors) {
          expectEqual(page.errors.filter((error) => !/other\.txt|Failed to fetch|NetworkError/.test(error)).join("\n"),
            "", "the console's errors offline");
        }
      } finally {
        await page.offline?.(false);
        await page.close();
        await host.close();
      }
    },
  },
  {
    name: "runs a new release within two loads, while a page already open plays on",
    own: true,
    async run(browser) {
      const host = await siteHost(site);
      const later = laterRelease();
      const playing = await browser.open(host.url);
      let page = null;
      try {
        await workerActive(playing);
        const first = await releaseOf(playing);
        const word = reversed(shownWord(await start(playing)));
        host.serve(later.folder);
        if (browser.oneWindow) note("the driver shows one page at a time: no page stays open beside the new release");
        page = await browser.open(host.url); // the first load since the new release
        const loads = [await releaseOf(page)];
        await waitFor(page, cachesOf, (kept) => Object.keys(kept).join(" ") === `tolvane-words-${later.release}`,
          "the new release's files kept, and the old one's gone", 15000);
        await page.reload();
        loads.push(await releaseOf(page));
        expectEqual(loads[1], later.release, `the release run at the second load (the first ran ${loads[0]})`);
        // The page that was open plays its game on, as it was.
        if (browser.oneWindow) return;
        await playing.type(`${word}\n`);
        const text = await waitForPrompt(playing, question);
        expect(text.endsWith(verdictAfter(word, "You Won!")), `the open page's game did not go on:\n${text}`);
        expectEqual(await releaseOf(playing), first, "the release of the page that was open");
      } finally {
        await page?.close();
        if (!browser.oneWindow) await playing.close();
        await host.close();
      }
    },
  },
  {
    name: "keeps no error response: a file the host fails leaves no worker and nothing kept, until it is served whole",
    own: true,
    async run(browser) {
      const host = await siteHost(site);
      host.fail("icon-512.png", 1);
      const page = await browser.open(host.url);
      try {
        await waitFor(page, () => host.requests.includes("/icon-512.png"), (asked) => asked, "the worker's install", 15000);
        await pause(1000);
        const kept = await cachesOf(page);
        const bad = Object.values(kept).flat().filter((entry) => !entry.endsWith(" 200"));
        expectEqual(bad.join(" "), "", "error responses kept");
        expectEqual(await page.run(async () => (await navigator.serviceWorker.getRegistration())?.active ?? null), null,
          "the worker made active with a file missing");
        await page.reload();
        await workerActive(page);
        const whole = Object.values(await cachesOf(page)).flat();
        expect(whole.length === 7 && whole.every((entry) => entry.endsWith(" 200")), `what is kept now: ${whole.join(" ")}`);
      } finally {
        await page.close();
        await host.close();
      }
    },
  },
  {
    name: "says so in plain words where WebAssembly or JavaScript is turned off",
    own: true,
    async run() {
      for (const [settings, words] of [
        [{ webassembly: false }, "This browser cannot run the game here: it does not allow WebAssembly on this page."],
        [{ javascript: false }, "This game runs in the page with JavaScript, which is turned off here."],
      ]) {
        const browser = await launch(settings);
        if (!browser) {
          console.log(`${engine}: note: this driver cannot start the engine with ${JSON.stringify(settings)}`);
          continue;
        }
        try {
          const page = await browser.open(pageUrl);
          const text = await waitFor(page, (p) => p.run(() => document.body.innerText), (t) => t.includes(words),
            `the words "${words}"`);
          expect(!/Start the game|Keys|Aborted|CompileError/.test(text), `more than plain words:\n${text}`);
          await page.press("Enter");
          await pause(500);
          expectEqual(await page.run(() => document.body.innerText), text, "the page after Enter");
        } finally {
          await browser.close();
        }
      }
    },
  },
  {
    name: "shows another first word from load to load",
    own: true,
    async run(browser) {
      const words = new Set();
      for (let load = 0; load < 10; load++) {
        const page = await browser.open(pageUrl);
        words.add(shownWord(await start(page)));
        await page.close();
      }
      expect(words.size >= 5, `only ${words.size} different first words in 10 loads`);
    },
  },
];

// The time from opening a page to the first prompt, with Enter pressed as
// soon as the page takes it, in ms on the page's own clock; and, to set it
// beside, the time to open a blank page.
async function timeToPrompt(browser) {
  const page = await browser.open(pageUrl);
  await start(page);
  const took = Math.round(await page.run(() => performance.now()));
  await page.close();
  return took;
}
async function timeToBlank(browser, url) {
  const page = await browser.open(url);
  const took = Math.round(await page.run(() => performance.now()));
  await page.close();
  return took;
}

const browser = await launch();
let failed = 0;
try {
  if (fixtures === "--time-to-prompt") {
    const blank = path.join(mkdtempSync(path.join(tmpdir(), "tolvane-blank-")), "blank.html");
    writeFileSync(blank, "<!DOCTYPE html><title>blank</title>");
    const median = (times) => times.sort((a, b) => a - b)[2];
    const game = [];
    const empty = [];
    for (let load = 0; load < 5; load++) {
      empty.push(await timeToBlank(browser, pathToFileURL(blank).href));
      game.push(await timeToPrompt(browser));
    }
    console.log(`${engine}: to the first prompt, median of 5: ${median([...game])} ms (${game.join(", ")}); ` +
      `a blank page, median of 5: ${median([...empty])} ms (${empty.join(", ")})`);
  } else {
    const only = process.env.TOLVANE_BROWSER_CASE;
    for (const check of cases) {
      if (only && !check.name.includes(only)) continue;
      const started = Date.now();
      let page = null;
      try {
        if (check.own) {
          await check.run(browser);
        } else {
          page = await browser.open(pageUrl, check.viewport);
          await check.run(page);
        }
        console.log(`${engine}: ok: ${check.name} (${Date.now() - started} ms)`);
      } catch (error) {
        failed += 1;
        console.log(`${engine}: FAILED: ${check.name}: ${error.stack ?? error}`);
      } finally {
        await page?.close();
      }
    }
  }
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
