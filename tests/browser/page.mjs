// SPDX-License-Identifier: MIT
// The page as a player sees it, for the browser cases, the monkey run and
// the page's benchmark alike: the game's texts and the page's own words,
// where its parts are, and the steps a player takes, each over a page that
// engines.mjs opens.
import { readFileSync } from "node:fs";
import path from "node:path";
import { pause } from "./engines.mjs";

export { pause };

// ---- The game's texts, and the page's words on a game ---------------------

export const separator = "--------------------";
export const running = "Running application...";
export const runningAgain = "Running application again...";
export const welcome = "Welcome to the Tolvane Words Game!";
export const shownLabel = "The tolvane word is: ";
export const answerPrompt = "The word is: ";
export const question = "Do you want to run the app again? (yes/no) ";
export const invalid = "Invalid response. Please enter 'yes' or 'no'.";
export const exiting = "Exiting the application.";
export const endOfInput = "tolvane-words: end of input";
export const verdicts = ["You Won!", "You took too long!\nYou lost!", "Wrong word!\nYou lost!",
  "Wrong word!\nYou took too long!\nYou lost!"];

// What the page says of a game that is over, by how it ended.
export const over = (how) => `The game is over: ${how}. Press Enter to play again.`;
export const endings = {
  no: over("you answered no"),
  input: over("its input ended (Ctrl+D)"),
  interrupt: over("you stopped it (Ctrl+C)"),
};
export { controls } from "./parts.mjs";
export const startInstruction = "Press Enter or the button to start.";
export const stoppedHere =
  "The game stopped: this browser could not run it. Another browser, or the game at a terminal, will play it.";
export const cannotRunHere = "This browser cannot run the game here: it does not allow WebAssembly on this page. " +
  "Another browser, or the game at a terminal, will play it.";

// The scripted game (tests/scripted_game): its answers, and its transcript
// as the page shows it, each answer after its prompt with its line end and
// the words shown as "{shown}".
export function scriptedGame(fixtures) {
  const answers = readFileSync(path.join(fixtures, "answers.txt"), "utf8").trim().split("\n");
  let next = 0;
  const transcript = readFileSync(path.join(fixtures, "transcript.txt"), "utf8")
    .replace(/The word is: |\(yes\/no\) /g, (prompt) => `${prompt}${answers[next++]}\n`)
    .replace(/\n*$/, "\n");
  return { answers, transcript };
}
export const marked = (text) => text.replace(/^(The tolvane word is: )[a-z]+$/gm, "$1{shown}");

export const shownWord = (text) => [...text.matchAll(/The tolvane word is: ([a-z]+)\n/g)].pop()?.[1];
export const reversed = (word) => [...word].reverse().join("");
export const verdictAfter = (answer, verdict) => `${answerPrompt}${answer}\n${separator}\n${verdict}\n${question}`;
// How many games the transcript shows started.
export const gamesIn = (text) => text.split(running).length - 1;
// How many rounds it shows started.
export const roundsIn = (text) => text.split(welcome).length - 1;

// The page's events, as it documents them: each a CustomEvent on the
// document.
export const pageEvents = {
  gameStarted: "tolvane-words:game-started",
  lineSent: "tolvane-words:line-sent",
  inputEnded: "tolvane-words:input-ended",
  answerAsked: "tolvane-words:answer-asked",
  gameEnded: "tolvane-words:game-ended",
};

// ---- Reading the page ---------------------------------------------------------

// Keeps, in the page, each of its events from now on, with its detail and
// when it came on the page's clock: window.heard, which the steps below
// read. The harness listens on every page it opens for a case.
export const listen = (page) =>
  page.run((names) => {
    if (window.heard) return;
    window.heard = [];
    for (const type of names) {
      document.addEventListener(type, (event) => window.heard.push({ type, ...event.detail, at: performance.now() }));
    }
  }, Object.values(pageEvents));
export const heardOf = (page, type) =>
  page.run((wanted) => {
    if (!window.heard) throw new Error("no one listens to this page's events: see page.mjs's listen");
    return window.heard.filter((event) => !wanted || event.type === wanted);
  }, type ?? null);

export const transcriptOf = (page) => page.run(() => document.getElementById("transcript").textContent);
export const statusOf = (page) => page.run(() => document.getElementById("status").textContent);
export const fieldOf = (page) => page.run(() => document.getElementById("answer").value);
export const focusedOf = (page) => page.run(() => document.activeElement?.id || document.activeElement?.tagName);
export const releaseOf = (page) =>
  page.run(() => document.querySelector('meta[name="tolvane-words-release"]')?.content ?? null);

// What a failing case prints of a page, as lines: where it is, what has
// the focus and what the field holds, the status line, the transcript's
// last lines and the last of the events it told (of those that listen
// keeps). Never throws: a page that cannot be read says why.
export async function pageState(page, { lines = 20, events = 40 } = {}) {
  let state;
  try {
    state = await Promise.race([
      page.run((lastLines) => {
        const element = document.activeElement;
        const field = document.getElementById("answer");
        return {
          url: location.href, visibility: document.visibilityState, windowFocused: document.hasFocus(),
          focus: element ? `${element.tagName.toLowerCase()}${element.id ? `#${element.id}` : ""}` : "nothing",
          field: field && { value: field.value, hidden: field.hidden, disabled: field.disabled },
          status: document.getElementById("status")?.textContent ?? null,
          transcript: (document.getElementById("transcript")?.textContent ?? "").split("\n").slice(-lastLines),
          heard: window.heard ?? null,
        };
      }, lines),
      pause(5000).then(() => { throw new Error("it did not answer in 5 s"); }),
    ]);
  } catch (error) {
    return [`the page's state could not be read: ${error.message}`];
  }
  const shown = state.heard?.slice(-events) ?? [];
  return [
    `page: ${state.url} (${state.visibility}, its window ${state.windowFocused ? "focused" : "not focused"})`,
    `focus: ${state.focus}; the field: ${state.field ? JSON.stringify(state.field) : "none"}`,
    `status: ${JSON.stringify(state.status)}`,
    `transcript, its last ${state.transcript.length} lines:`,
    ...state.transcript.map((line) => `  | ${line}`),
    state.heard === null ? "events: none kept (no one listened on this page)"
      : `events: ${state.heard.length}, the last ${shown.length}:`,
    ...shown.map(({ at, ...event }) => `  at ${at.toFixed(1)} ms: ${JSON.stringify(event)}`),
  ];
}

// Waits until test(value of read(page)) holds, for at most the time given
// (30 s unless said), and returns the value. Each try reads the page
// afresh: nothing is decided by how long a try took.
export async function waitFor(page, read, test, what, limit = 30000) {
  let value;
  for (const start = Date.now(); Date.now() - start < limit; await pause(20)) {
    value = await read(page);
    if (test(value)) return value;
  }
  let shown = "";
  try {
    shown = `; the transcript:\n${await transcriptOf(page)}\nthe status: ${await statusOf(page)}`;
  } catch {
    // a page that cannot be read says nothing more
  }
  throw new Error(`waited in vain for ${what}${shown}\nlast read: ${JSON.stringify(value)}`);
}
export const waitForPrompt = (page, prompt) =>
  waitFor(page, transcriptOf, (text) => text.endsWith(prompt), JSON.stringify(prompt));
export const waitForEnd = (page) => waitFor(page, statusOf, (text) => text.startsWith("The game is over"), "the game's end");
// The nth game of the page started and at its first answer prompt.
export const waitForGame = (page, nth) =>
  waitFor(page, transcriptOf, (t) => gamesIn(t) === nth && t.endsWith(answerPrompt), `game ${nth} at its first word`);
// The nth round of the game at its answer prompt.
export const waitForRound = (page, nth) =>
  waitFor(page, transcriptOf, (t) => roundsIn(t) === nth && t.endsWith(answerPrompt), `round ${nth}`);

// The page ready for a game: its script has run and says how to start.
export const waitForReady = (page) =>
  waitFor(page, statusOf, (text) => text.startsWith(startInstruction), "the page's start instruction");

// ---- A player's steps ---------------------------------------------------------

// Starts a game as a player does: Enter, once the page says to press it.
export async function start(page) {
  await waitForReady(page);
  await page.press("Enter");
  return waitForPrompt(page, answerPrompt);
}

// Ends the game at the answer prompt: a wrong answer, then no.
export async function endWithNo(page) {
  await page.type("x\n");
  await waitForPrompt(page, question);
  await page.type("no\n");
  return waitForEnd(page);
}

// Answers the current round wrong and plays another, once for each round.
export async function playRounds(page, rounds) {
  for (let round = 0; round < rounds; round++) {
    const played = roundsIn(await transcriptOf(page));
    await page.type("x\n");
    await waitForPrompt(page, question);
    await page.type("yes\n");
    await waitForRound(page, played + 1);
  }
}

// Scrolls the view to the page's top as a player does, with the wheel
// over the page: Firefox, as a phone, brings a focused field back into
// view after a script's scroll, though not after the player's.
export async function scrollToTop(page) {
  await page.wheel(100, 100, -10000);
  await waitFor(page, (p) => p.run(() => scrollY), (y) => y === 0, "the view scrolled to the top by the wheel");
}

// Waits until the nth word has been drawn and its round's clock runs, as
// the page's answer-asked event tells it: its prompt in the transcript
// comes a frame before.
export const clockRuns = (page, nth) =>
  waitFor(page, (p) => heardOf(p, pageEvents.answerAsked), (asked) => asked.length >= nth, `the clock of word ${nth}`);

// Waits until a press now would be no double of the page's last one (an
// empty Enter within 500 ms of the press that started a game or sent a
// line is): 500 ms on the page's clock, from that press's time stamp as
// the page's events tell it.
export async function pastDoubling(page) {
  const presses = (await heardOf(page)).filter((event) =>
    event.type === pageEvents.gameStarted || event.type === pageEvents.lineSent);
  const last = Math.max(-Infinity, ...presses.map((event) => event.timeStamp));
  return waitFor(page, (p) => p.run(() => performance.now()), (now) => now - last >= 500, "500 ms after the last press");
}

// Presses Enter for a new game, once it would be no double of the last
// press, as a player who ended a game starts the next.
export async function playAgain(page) {
  const games = gamesIn(await transcriptOf(page));
  await pastDoubling(page);
  await page.press("Enter");
  return waitForGame(page, games + 1);
}

// Puts text on the clipboard as a player does: selected in a text area,
// then copied with Ctrl+C. The focus is given back after to what had it,
// with its selection (refocus "same"), or to the field with its cursor at
// the place given (its end unless said).
export async function copy(page, text, { cursor = null, refocus = "field" } = {}) {
  await page.run((copied) => {
    const area = document.createElement("textarea");
    area.id = "clipboard-source";
    area.value = copied;
    area.style.position = "fixed";
    area.style.top = "0";
    window.focusedBeforeCopy = document.activeElement;
    document.body.append(area);
    area.focus();
    area.select();
  }, text);
  await page.press("c", { ctrl: true });
  await page.run((at, back) => {
    document.getElementById("clipboard-source").remove();
    const focused = window.focusedBeforeCopy;
    if (back === "field") {
      const field = document.getElementById("answer");
      field.focus();
      const place = at ?? field.value.length;
      field.setSelectionRange(place, place);
    } else if (focused && focused !== document.body) {
      focused.focus();
    } else {
      document.activeElement?.blur();
    }
  }, cursor, refocus);
}

// Selects the text of the transcript from the first place where `from`
// stands, for `length` characters, with the focus on no control; returns
// the selection's box in the viewport.
export const selectInTranscript = (page, from, length) =>
  page.run((text, count) => {
    const transcript = document.getElementById("transcript");
    const walker = document.createTreeWalker(transcript, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(text);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, Math.min(node.data.length, at + count));
      document.activeElement?.blur();
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      const { left, right, top, bottom } = range.getBoundingClientRect();
      return { left, right, top, bottom, text: String(getSelection()) };
    }
    return null;
  }, from, length);

// Whether the driver's right-click keeps a selection where the page does
// nothing with it: tried on the heading, before any game, and undone.
export async function rightClickKeepsSelection(page) {
  const heading = await page.run(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector("h1"));
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    const { left, right, top, bottom } = range.getBoundingClientRect();
    return [(left + right) / 2, (top + bottom) / 2];
  });
  await page.rightClick(...heading);
  const kept = await page.run(() => String(getSelection()) !== "");
  await page.run(() => getSelection().removeAllRanges());
  return kept;
}

// Moves the page's clock (performance.now, which the game's clock reads)
// on by ms, as if that time had passed.
export const shiftClock = (page, ms) =>
  page.run((by) => {
    const now = performance.now.bind(performance);
    performance.now = () => now() + by;
  }, ms);

// Holds back the making of each game's instance until openGate(page), as
// on a slow machine, so that what a player does meanwhile comes before the
// first word whatever the machine's speed; instancesMade(page) counts the
// instances made since.
export const gateInstances = (page) =>
  page.run(() => {
    const instantiate = WebAssembly.instantiate.bind(WebAssembly);
    let open;
    const gate = new Promise((resolve) => { open = resolve; });
    window.instancesMade = 0;
    window.openGate = open;
    WebAssembly.instantiate = (...args) =>
      gate.then(() => instantiate(...args)).then((made) => { window.instancesMade += 1; return made; });
  });
export const openGate = (page) => page.run(() => window.openGate());
export const instancesMade = (page) => page.run(() => window.instancesMade ?? 0);

// Plays a sitting of rounds at once, from a word that waits for its
// answer: each word answered x and the question yes, put in as an input
// method puts text (a paste's own event carries no text in every engine),
// as the page's answer-asked event tells that the word is shown. Returns
// once the last round's word waits; the page counts the rounds left in
// window.sittingLeft, so that no driver call waits on them all.
export async function playSitting(page, rounds, limit = 600000) {
  await page.run((count) => {
    const field = document.getElementById("answer");
    window.sittingLeft = count;
    const next = () => {
      if (window.sittingLeft === 0) {
        document.removeEventListener("tolvane-words:answer-asked", next);
        window.sittingOver = true;
        return;
      }
      window.sittingLeft -= 1;
      setTimeout(() => field.dispatchEvent(new InputEvent("beforeinput",
        { inputType: "insertText", data: "x\nyes\n", bubbles: true, cancelable: true })), 0);
    };
    window.sittingOver = false;
    document.addEventListener("tolvane-words:answer-asked", next);
    next();
  }, rounds);
  await waitFor(page, (p) => p.run(() => window.sittingOver), (over) => over, `a sitting of ${rounds} rounds`, limit);
}

// Lets every task that the page has queued so far run: a round trip
// through a new task of the page's own, after any timers due now.
export const settle = (page) => page.run(() => new Promise((resolve) => setTimeout(resolve, 0)));
