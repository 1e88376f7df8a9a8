// SPDX-License-Identifier: MIT
// The seeded monkey run: the web page played with random events, as a
// hurried, clumsy or hostile player makes them (keys, Enter single,
// doubled 20 to 600 ms apart and held, the editing keys, Tab, Ctrl+C and Ctrl+D, pastes with
// and without line ends, one of a megabyte, clicks, taps, right-clicks and
// drags anywhere, focus moved away, the page hidden and shown, resizes between a
// phone and a desktop, time passing, sittings of a hundred rounds and more
// played at once), each run in a fresh page, until the
// events number at least EVENTS: TOLVANE_MONKEY_EVENTS, or 2,000 in
// Chromium and 500 in Firefox and WebKit, whose drivers are slower. After
// every event the run checks that:
//   - at most one game runs: the transcript reads as whole games, one
//     after another, each as the game writes it;
//   - every verdict matches the answer the transcript shows, and the time
//     it took (a margin of half a second each side of the limit);
//   - no word is answered by a line sent before it was shown, nor by an
//     Enter on an empty answer within 500 ms of the press that started the
//     game or sent the line before, which is its double; a held Enter sends
//     one line at most;
//   - a right-click keeps the selection it was made on (where the driver's
//     own right-click keeps one);
//   - while a game waits for an answer, and the player's last click was in
//     the page off its controls (as the click's own event says: the page
//     may move between the run's look at a point and its click there),
//     the field has the focus;
//   - Enter on an ended game starts a new one within 2 s, a bound only a
//     page that hangs can miss: a game starts in well under 100 ms;
//   - nothing goes to the console as an error, and nothing is thrown;
//   - the transcript only grows, but for its oldest lines, which go as a
//     terminal's scrollback drops them.
// The page's own lines out and in are read from the page: its transcript,
// through a MutationObserver, and the lines it sends the game and the games
// it starts, through its events. fast-check makes the events from the seed (TOLVANE_MONKEY_SEED,
// 20261216 unless set); a failing run is shrunk to the shortest it finds
// within TOLVANE_MONKEY_SHRINK_SECONDS (300 unless set), and printed with
// the seed, that run, and the command that replays it (TOLVANE_MONKEY_PATH
// and TOLVANE_MONKEY_COMMANDS); a replay plays that one run, in the time
// its events take, and is not shrunk again. A run the shrinking leaves
// unfinished at that time still fails. "^" is never typed, so that an answer cannot look
// like Ctrl+C's echo.
// Usage: node --test-reporter=tap monkey.test.mjs ENGINE SITE NODE_MODULES FIXTURES OUTDIR
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import path from "node:path";
import { desktop, phone } from "./engines.mjs";
import { browserCase, engine, modulesPath, pageUrl } from "./harness.mjs";
import {
  answerPrompt, controls, copy, endOfInput, endings, exiting, invalid, pause, question, reversed, rightClickKeepsSelection,
  focusedOf, pageEvents, playSitting, running, runningAgain, separator, shiftClock, shownLabel, verdicts, waitFor, waitForPrompt, waitForReady,
  waitForRound, welcome,
} from "./page.mjs";

// fast-check, from the drivers' packages, once there are some.
const fc = modulesPath ? createRequire(path.join(modulesPath, "..", "package.json"))("fast-check") : null;
const wanted = Number(process.env.TOLVANE_MONKEY_EVENTS ?? (engine === "chromium" ? 2000 : 500));
const firstSeed = Number(process.env.TOLVANE_MONKEY_SEED ?? 20261216);
const shrinkSeconds = Number(process.env.TOLVANE_MONKEY_SHRINK_SECONDS ?? 300);
const replay = { path: process.env.TOLVANE_MONKEY_PATH, commands: process.env.TOLVANE_MONKEY_COMMANDS };

// ---- The page's lines, as the run reads them ----------------------------------

// Put in the page once it has loaded: numbers every line the page sends
// the game and every piece of text it adds to the transcript or its word
// on a game's end, in the order they happen, with the page's clock (which
// the game's clock reads); and keeps console errors and what was thrown.
function instrument(controls, events) {
  const monkey = { seq: 0, log: [], errors: [], seen: "", dropped: 0, clicks: 0, pressedOn: null };
  window.monkey = monkey;
  addEventListener("click", () => { monkey.clicks += 1; }, true);
  // Where the last press of a button or a finger came down, as its own
  // event says: on a control, in the page off them, or outside its content
  // (on a scroll bar). The layout may have moved since the run looked at
  // the point it pressed.
  for (const type of ["pointerdown", "mousedown"]) {
    addEventListener(type, (event) => {
      const { clientWidth, clientHeight } = document.documentElement;
      monkey.pressedOn = event.clientX >= clientWidth || event.clientY >= clientHeight ? "outside"
        : event.target?.closest?.(controls) ? "control" : "area";
      // And whether it came down on the text selected then.
      const selection = getSelection();
      monkey.pressedOnSelection = selection.rangeCount > 0 && [...selection.getRangeAt(0).getClientRects()].some((box) =>
        event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top && event.clientY <= box.bottom);
    }, true);
  }
  const note = (entry) => monkey.log.push({ seq: ++monkey.seq, t: performance.now(), ...entry });
  // Each press that may start a game or send a line, by its event's time
  // stamp; and each line sent, with the time stamp of the event that sent
  // it.
  addEventListener("keydown", (event) => {
    if (event.key === "Enter" && !event.repeat) note({ kind: "press", at: event.timeStamp });
  }, true);
  document.getElementById("start").addEventListener("click", (event) => {
    if (event.detail > 0) note({ kind: "press", at: event.timeStamp });
  }, true);
  // The page's own events: each line sent, with the time stamp of the
  // press that sent it and whether that was an Enter, which may double the
  // press before it; each end of input; and each game started, with the
  // time stamp of the press that started it, the one a doubled press
  // counts from.
  document.addEventListener(events.lineSent, ({ detail }) =>
    note({ kind: "sent", text: detail.text, at: detail.timeStamp, byEnter: detail.by === "Enter" }));
  document.addEventListener(events.inputEnded, () => note({ kind: "end" }));
  document.addEventListener(events.gameStarted, ({ detail }) => note({ kind: "start", at: detail.timeStamp }));
  // And each word drawn, when its round's clock starts.
  document.addEventListener(events.answerAsked, () => note({ kind: "asked" }));
  // One observer for both, so that their records come in the order made.
  const status = document.getElementById("status");
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      if (record.target === status) {
        note({ kind: "status", text: record.addedNodes[0]?.data ?? "" });
        continue;
      }
      // The oldest lines that went, as from a terminal's scrollback.
      for (const node of record.removedNodes) monkey.dropped += node.textContent.length;
      // Each piece added, a paragraph, whole by now (the page fills it in
      // the task that adds it): a line the player sent may hold nodes of
      // its own for its blanks.
      for (const node of record.addedNodes) {
        if (node.nodeType !== Node.ELEMENT_NODE || node.getAttribute("role") !== "paragraph") continue;
        const style = node.className;
        note({ kind: style === "typed" ? "typed" : style === "error" ? "error" : "out", text: node.textContent });
      }
    }
  });
  observer.observe(document.getElementById("transcript"), { childList: true, subtree: true });
  observer.observe(status, { childList: true });
  const error = console.error.bind(console);
  console.error = (...args) => {
    monkey.errors.push(args.join(" "));
    error(...args);
  };
  addEventListener("error", (event) => monkey.errors.push(String(event.message)));
  addEventListener("unhandledrejection", (event) => monkey.errors.push(String(event.reason)));
}

// What the run reads after each event, once the tasks the event left have
// run: what happened since, and how the page stands.
async function state(from) {
  await new Promise((resolve) => setTimeout(resolve, 0));
  const monkey = window.monkey;
  // Grown, but for the oldest lines that went, as from a terminal's
  // scrollback: what was seen, without as much of its start as went,
  // begins what is seen now (where all of it went, nothing is left to
  // compare).
  const text = document.getElementById("transcript").textContent;
  const grew = text.startsWith(monkey.seen.slice(Math.min(monkey.dropped, monkey.seen.length)));
  monkey.seen = text;
  monkey.dropped = 0;
  const focused = document.activeElement;
  return {
    entries: monkey.log.slice(from),
    errors: monkey.errors.slice(),
    grew,
    focused: focused?.id || focused?.tagName || "",
    visible: document.visibilityState === "visible",
  };
}

// ---- The model: the transcript read as games, and the lines sent -------------

class Checker {
  constructor() {
    this.games = 0;
    this.rounds = 0;
    this.wins = 0;
    // Where the transcript stands: idle (no game), then, in a game's
    // order: welcome, sep1, shown, sep2, before-answer, answer, verdict,
    // question, and invalid and after-invalid, after-yes or after-no; ended
    // once the game has ended, until the page says how.
    this.phase = "idle";
    this.line = "";
    this.sent = [];
    this.word = null;
    this.expectEnd = null;
    // When the press that started a game or sent a line came; and each
    // press, with whether it came within 500 ms of such a press.
    this.lastAccepted = -Infinity;
    this.presses = [];
  }

  fail(what) {
    throw new Error(`${what} (${this.phase}, game ${this.games}, round ${this.rounds})`);
  }

  get waiting() {
    return this.phase === "answer" || this.phase === "question";
  }

  feed(entry) {
    switch (entry.kind) {
      case "press":
        this.presses.push({ at: entry.at, doubled: entry.at - this.lastAccepted < 500 });
        break;
      case "sent":
        this.sent.push({ ...entry, used: false, after: entry.at - this.lastAccepted });
        this.lastAccepted = entry.at;
        break;
      case "start":
        this.lastAccepted = Math.max(this.lastAccepted, entry.at);
        break;
      case "end":
        break;
      case "asked":
        // The word shown has been drawn: its round's clock starts now.
        if (this.word) this.word.t = entry.t;
        break;
      case "out":
        this.line += entry.text;
        for (let end = this.line.indexOf("\n"); end >= 0; end = this.line.indexOf("\n")) {
          this.gameLine(this.line.slice(0, end), entry);
          this.line = this.line.slice(end + 1);
        }
        if (this.line === answerPrompt || this.line === question) {
          this.prompt(this.line);
          this.line = "";
        }
        break;
      case "typed":
        this.typed(entry);
        break;
      case "error":
        // The message starts a line of its own, as at a terminal.
        if (entry.text === "\n") break;
        if (entry.text !== `${endOfInput}\n` || !this.waiting) this.fail(`the error "${entry.text}"`);
        this.phase = "ended";
        this.expectEnd = endings.input;
        break;
      case "status":
        if (!entry.text.startsWith("The game is over")) break;
        if (this.phase !== "ended" || !entry.text.startsWith(this.expectEnd)) {
          this.fail(`the page says "${entry.text}" where the transcript says ${this.expectEnd ?? "the game goes on"}`);
        }
        this.phase = "idle";
        this.expectEnd = null;
        break;
      default:
        this.fail(`an entry of kind ${entry.kind}`);
    }
  }

  gameLine(text, entry) {
    const expectLine = (expected, next) => {
      if (text !== expected) this.fail(`the line "${text}" where "${expected}" belongs`);
      this.phase = next;
    };
    switch (this.phase) {
      case "idle":
        expectLine(running, "welcome");
        this.games += 1;
        break;
      case "after-yes":
        expectLine(runningAgain, "welcome");
        break;
      case "welcome":
        expectLine(welcome, "sep1");
        this.rounds += 1;
        break;
      case "sep1":
        expectLine(separator, "shown");
        break;
      case "shown": {
        const shown = text.startsWith(shownLabel) ? text.slice(shownLabel.length).match(/^[a-z]+$/)?.[0] : null;
        if (!shown) this.fail(`the line "${text}" where the word is shown`);
        this.word = { shown, seq: entry.seq, t: entry.t };
        this.phase = "sep2";
        break;
      }
      case "sep2":
        expectLine(separator, "before-answer");
        break;
      case "verdict":
        this.verdictLines.push(text);
        break;
      case "invalid":
        expectLine(invalid, "after-invalid");
        break;
      case "after-no":
        expectLine(exiting, "ended");
        this.expectEnd = endings.no;
        break;
      default:
        this.fail(`the line "${text}" out of place`);
    }
  }

  prompt(text) {
    if (text === answerPrompt && this.phase === "before-answer") {
      this.phase = "answer";
    } else if (text === question && this.phase === "verdict") {
      this.judge();
      this.phase = "question";
    } else if (text === question && this.phase === "after-invalid") {
      this.phase = "question";
    } else {
      this.fail(`the prompt "${text}" out of place`);
    }
  }

  // A line the game took, at the prompt it answers; or Ctrl+C's echo.
  typed(entry) {
    if (!this.waiting) this.fail(`the line "${entry.text}" shown where no prompt waits`);
    if (entry.text.endsWith("^C\n")) {
      this.phase = "ended";
      this.expectEnd = endings.interrupt;
      return;
    }
    const text = entry.text.slice(0, -1);
    // The oldest line not yet taken with that text, sent after the word
    // was shown (at the answer prompt) or at any time before (at the
    // question, which takes what was typed ahead).
    const after = this.phase === "answer" ? this.word.seq : 0;
    const line = this.sent.find((s) => !s.used && s.text === text && s.seq > after && s.seq < entry.seq);
    if (!line) {
      const early = this.sent.some((s) => !s.used && s.text === text && s.seq < entry.seq);
      this.fail(early
        ? `the word shown as "${this.word.shown}" answered by "${text}", a line sent before it was shown`
        : `the game took "${text}", which the page never sent`);
    }
    line.used = true;
    if (this.phase === "answer" && text === "" && line.byEnter && line.after < 500) {
      this.fail(`the word shown as "${this.word.shown}" answered by an empty line sent ${Math.round(line.after)} ms after the press before it`);
    }
    if (this.phase === "answer") {
      this.answer = { text, t: entry.t };
      this.verdictLines = [];
      this.phase = "verdict";
    } else {
      const reply = text.replace(/[A-Z]/g, (c) => c.toLowerCase());
      this.phase = reply === "no" ? "after-no" : reply === "yes" ? "after-yes" : "invalid";
    }
  }

  // The verdict on the round just answered: right or wrong by the word,
  // in time or late by the clock, half a second either side left open.
  judge() {
    const [sep, ...lines] = this.verdictLines;
    const said = lines.join("\n");
    if (sep !== separator || !verdicts.includes(said)) this.fail(`the verdict "${this.verdictLines.join("\n")}"`);
    const right = this.answer.text === reversed(this.word.shown);
    const took = this.answer.t - this.word.t;
    const late = said.includes("You took too long!");
    if (said.startsWith("Wrong word!") === right) {
      this.fail(`"${said}" for "${this.answer.text}" on the word shown as "${this.word.shown}"`);
    }
    if ((took < 9500 && late) || (took > 10500 && !late)) this.fail(`"${said}" for an answer after ${Math.round(took)} ms`);
    if (said === verdicts[0]) this.wins += 1;
  }
}

// ---- The events ---------------------------------------------------------------

// A phone's and a desktop's size, both of a touch screen, so that a
// resize from one to the other needs no reload.
const sizes = { phone, desktop: { ...desktop, width: 1024, height: 700, mobile: true } };

// The model of one run: the checker, what the run has done, and where.
const newModel = (rightClickKeepsSelection) => ({ checker: new Checker(), read: 0, events: 0, lastFocus: "field",
  rightClickKeepsSelection, viewport: sizes.desktop,
  hidden: false, megabyte: false });

// Reads what happened since the last event and checks it all. startsGame
// is true when the event was an Enter on an ended game, which must start a
// new one within 2 s, unless it was the double of the press before it.
async function verify(model, page, { startsGame = false } = {}) {
  const limit = Date.now() + (startsGame ? 2000 : 0);
  const gamesBefore = model.checker.games;
  const pressesBefore = model.checker.presses.length;
  let now;
  for (;;) {
    now = await page.run(state, model.read);
    model.read += now.entries.length;
    for (const entry of now.entries) model.checker.feed(entry);
    if (!now.grew) throw new Error("the transcript lost text it had shown");
    const errors = [...now.errors, ...(page.errors ?? [])];
    if (errors.length) throw new Error(`console errors: ${errors.join(" | ")}`);
    // The event's first press decides: as the double of an earlier one, it
    // starts nothing.
    if (!startsGame || model.checker.games > gamesBefore || model.checker.presses[pressesBefore]?.doubled) break;
    if (Date.now() > limit) {
      const seen = await page.run(() => ({ focused: document.activeElement?.outerHTML?.slice(0, 80),
        status: document.getElementById("status").textContent, log: window.monkey.log.slice(-6) }));
      throw new Error(`Enter on an ended game started no new game within 2 s: ${JSON.stringify(seen)}`);
    }
    await pause(25);
  }
  if (model.checker.waiting && now.visible && model.lastFocus === "area" && now.focused !== "answer") {
    throw new Error(`the focus is on ${now.focused}, not in the field, after a click in the page while the game waits`);
  }
  model.events += 1;
}

// Whether an Enter now would have to start a game: none runs, and the
// focus is not on a control that takes Enter for itself.
async function enterStarts(model, page) {
  if (model.checker.phase !== "idle" || model.hidden) return false;
  return page.run(() => !document.activeElement?.closest?.("summary, details") && !document.getElementById("start").hidden);
}

// An event: its name, what it does, and whether it is an Enter, which
// must start a game on an ended one.
class Event {
  constructor(name, act, enter = false) {
    this.name = name;
    this.act = act;
    this.enter = enter;
  }
  check() {
    return true;
  }
  async run(model, page) {
    const startsGame = this.enter ? await enterStarts(model, page) : false;
    await this.act(model, page);
    await verify(model, page, { startsGame });
  }
  toString() {
    return this.name;
  }
}
const event = (name, act, enter = false) => new Event(name, act, enter);

// A point of the viewport; and a press there, which moves the focus by
// what it came down on: a control, or the page off them (a press on a
// scroll bar moves none). What is there is read from the press's own
// event, since the page may move between a look and a press.
const pointIn = (page, at) => page.run((x, y) => ({ x: innerWidth * x, y: innerHeight * y }), at.x, at.y);
async function pressAt(model, page, point, press) {
  await page.run(() => { window.monkey.pressedOn = null; });
  await press(point.x, point.y);
  const on = await page.run(() => window.monkey.pressedOn);
  if (on === "control" || on === "area") model.lastFocus = on;
}

// The events, as fast-check makes them.
function eventsOf(fc) {
  const printable = fc.constantFrom(..."abcdefghijklmnopqrstuvwxyzHAVEYSNO0123456789 .,-'é");
  const word = fc.string({ unit: printable, minLength: 1, maxLength: 6 });
  const pasted = fc.array(fc.oneof(word, fc.constant("\n"), fc.constantFrom("yes", "no", "YES")), { minLength: 1, maxLength: 6 })
    .map((parts) => parts.join(""));
  const where = fc.record({ x: fc.double({ min: 0.01, max: 0.99, noNaN: true }), y: fc.double({ min: 0.01, max: 0.99, noNaN: true }) });

  return fc.oneof(
    { weight: 30, arbitrary: word.map((text) => event(`type ${JSON.stringify(text)}`, (m, p) => p.type(text))) },
    { weight: 8, arbitrary: fc.constant(event("type the answer and Enter", async (m, p) => {
      const shown = m.checker.word?.shown;
      await p.type(`${m.checker.phase === "answer" && shown ? reversed(shown) : "yes"}\n`);
    }, true)) },
    { weight: 3, arbitrary: fc.constantFrom("yes", "no", "Yes", "NO", "y", "").map((reply) =>
      event(`type ${JSON.stringify(reply)} and Enter`, (m, p) => p.type(`${reply}\n`), true)) },
    { weight: 14, arbitrary: fc.constant(event("Enter", (m, p) => p.press("Enter"), true)) },
    { weight: 3, arbitrary: fc.integer({ min: 20, max: 600 }).map((ms) =>
      event(`Enter twice, ${ms} ms apart`, (m, p) => p.pressTwice("Enter", ms), true)) },
    { weight: 3, arbitrary: fc.integer({ min: 1, max: 5 }).map((repeats) =>
      event(`Enter held for ${repeats} repeats`, async (m, p) => {
        // Its repeats send no line: the key sends one at most.
        const from = await p.run(() => window.monkey.log.length);
        await p.hold("Enter", repeats);
        const sent = await p.run((at) => window.monkey.log.slice(at).filter((e) => e.kind === "sent").length, from);
        if (sent > 1) throw new Error(`a held Enter sent ${sent} lines`);
      }, true)) },
    { weight: 8, arbitrary: fc.constantFrom("Backspace", "ArrowLeft", "ArrowRight", "Home", "End").map((key) =>
      event(key, (m, p) => p.press(key))) },
    { weight: 2, arbitrary: fc.boolean().map((shift) => event(shift ? "Shift+Tab" : "Tab", async (m, p) => {
      await p.press("Tab", { shift });
      m.lastFocus = "tab";
    })) },
    { weight: 2, arbitrary: fc.constant(event("Ctrl+C", (m, p) => p.press("c", { ctrl: true }))) },
    { weight: 2, arbitrary: fc.constant(event("Ctrl+D", (m, p) => p.press("d", { ctrl: true }))) },
    { weight: 4, arbitrary: pasted.map((text) => event(`paste ${JSON.stringify(text)}`, async (m, p) => {
      await copy(p, text, { refocus: "same" });
      await p.press("v", { ctrl: true });
    })) },
    { weight: 1, arbitrary: fc.boolean().map((lineEnd) => event(`paste a megabyte${lineEnd ? " and a line end" : ""}`,
      async (m, p) => {
        if (m.megabyte) return; // once a run: the browser's clipboard is slow at it
        m.megabyte = true;
        await copy(p, "m".repeat(1 << 20) + (lineEnd ? "\n" : ""), { refocus: "same" });
        await p.press("v", { ctrl: true });
      })) },
    { weight: 8, arbitrary: where.map((at) => event(`click at ${at.x.toFixed(2)},${at.y.toFixed(2)} of the view`,
      async (m, p) => {
        await pressAt(m, p, await pointIn(p, at), p.click);
      })) },
    { weight: 3, arbitrary: where.map((at) => event(`tap at ${at.x.toFixed(2)},${at.y.toFixed(2)} of the view`,
      async (m, p) => {
        // The browser makes a tap's mouse events and click later, in tasks
        // of their own: the tap is over once its click has come.
        await pressAt(m, p, await pointIn(p, at), async (x, y) => {
          const clicks = await p.run(() => window.monkey.clicks);
          await p.tap(x, y);
          for (const until = Date.now() + 1000; Date.now() < until; await pause(10)) {
            if (await p.run(() => window.monkey.clicks) > clicks) break;
          }
        });
      })) },
    { weight: 2, arbitrary: fc.double({ min: 0, max: 0.99, noNaN: true }).map((where) =>
      event(`select a piece of the transcript ${where.toFixed(2)} of the way into it, and right-click it`, async (m, p) => {
        // The selection, as a player makes it to copy, and the focus, and
        // the middle of what is selected.
        const seen = () => p.run(() => {
          const selection = getSelection();
          const box = selection.rangeCount ? selection.getRangeAt(0).getClientRects()[0] : null;
          return { selected: String(selection), focused: document.activeElement?.id || document.activeElement?.tagName,
            at: box && box.width > 0 && box.top >= 0 && box.bottom <= innerHeight ? [box.left + box.width / 2, box.top + box.height / 2] : null };
        });
        await p.run((fraction) => {
          const texts = [];
          const walker = document.createTreeWalker(document.getElementById("transcript"), NodeFilter.SHOW_TEXT);
          for (let node = walker.nextNode(); node; node = walker.nextNode()) if (node.data.trim()) texts.push(node);
          const node = texts[Math.floor(fraction * texts.length)];
          if (!node) return;
          node.parentNode.scrollIntoView({ block: "center" });
          document.activeElement?.blur(); // as the press of a drag that selects takes the focus away
          const range = document.createRange();
          range.setStart(node, 0);
          range.setEnd(node, Math.min(node.data.length, 5));
          getSelection().removeAllRanges();
          getSelection().addRange(range);
        }, where);
        m.lastFocus = "right-click"; // the browser's own press may take the focus: the page leaves it
        const before = await seen();
        if (!before.at) return;
        await p.run(() => { window.monkey.pressedOnSelection = null; });
        await p.rightClick(...before.at);
        if (!m.rightClickKeepsSelection) return;
        // A right-click that the page's moving took off the selection (the
        // game wrote meanwhile) leaves nothing to judge, as its own event
        // says.
        if (!await p.run(() => window.monkey.pressedOnSelection)) return;
        const after = await seen();
        if (after.selected !== before.selected || after.focused !== before.focused) {
          throw new Error(`a right-click on the selection left ${JSON.stringify(after)} of ${JSON.stringify(before)}`);
        }
      })) },
    { weight: 2, arbitrary: fc.tuple(where, where).map(([from, to]) =>
      event(`drag from ${from.x.toFixed(2)},${from.y.toFixed(2)} to ${to.x.toFixed(2)},${to.y.toFixed(2)}`,
        async (m, p) => {
          const [a, b] = [await pointIn(p, from), await pointIn(p, to)];
          await p.drag(a.x, a.y, b.x, b.y);
          m.lastFocus = "drag";
        })) },
    { weight: 2, arbitrary: fc.constantFrom("body", "keys").map((to) => event(`focus moved to ${to}`, async (m, p) => {
      await p.run((target) => (target === "body" ? document.activeElement?.blur()
        : document.querySelector("#keys summary").focus()), to);
      m.lastFocus = "focus";
    })) },
    { weight: 1, arbitrary: fc.integer({ min: 0, max: 600 }).map((ms) => event(`page hidden for ${ms} ms`,
      async (m, p) => {
        m.hidden = true;
        await p.hide();
        await pause(ms);
        await p.show();
        // The page gives its field the focus anew, by way of the page,
        // 400 ms after it is shown.
        await pause(500);
        m.hidden = false;
      })) },
    { weight: 1, arbitrary: fc.constant(event("resized between phone and desktop", async (m, p) => {
      m.viewport = m.viewport === sizes.desktop ? sizes.phone : sizes.desktop;
      await p.resize(m.viewport);
    })) },
    { weight: 2, arbitrary: fc.integer({ min: 0, max: 1200 }).map((ms) => event(`${ms} ms pass`, () => pause(ms))) },
    { weight: 1, arbitrary: fc.constant(event("the clock jumps 10 s", (m, p) => shiftClock(p, 10000))) },
    { weight: 1, arbitrary: fc.integer({ min: 100, max: 200 }).map((rounds) => event(`a sitting of ${rounds} rounds`,
      async (m, p) => {
        // More lines than a terminal keeps, played at once.
        if (m.checker.phase !== "answer" || m.hidden) return;
        await playSitting(p, rounds);
      })) },
  );
}

// ---- The run ----------------------------------------------------------------------

// One run of fast-check's from a seed: the events of one page, checked as
// they go, and counted into totals once the run has passed. Stopped, a run
// throws at its next event, so that none goes on driving the page once
// fast-check is done with it.
function property(browser, totals, control, rightClickKeepsSelection) {
  return fc.asyncProperty(fc.commands([eventsOf(fc)], { maxCommands: 400, size: "max", replayPath: replay.commands }),
    async (commands) => {
      const page = await browser.open(pageUrl, sizes.desktop);
      await waitFor(page, focusedOf, (id) => id === "answer", "the page ready, its field focused");
      const model = newModel(rightClickKeepsSelection);
      try {
        await page.run(instrument, controls, pageEvents);
        const real = new Proxy(page, { get: (target, key) => {
          if (control.stopped) throw new Error("the run was stopped");
          return target[key];
        } });
        await fc.asyncModelRun(() => ({ model, real }), commands);
      } finally {
        await page.close();
      }
      totals.events += model.events;
      totals.runs += 1;
      totals.games += model.checker.games;
      totals.rounds += model.checker.rounds;
      totals.wins += model.checker.wins;
    });
}

// Seed 20261221's first run failed on a loaded machine: the run looked at
// a point in the page off its controls, the page moved the Keys help's
// summary under it as the game wrote, and the click there focused the
// summary, where the run still took the click to be in the page. Here the
// game writes between the look and the click, whatever the machine's
// speed: the point looked at lies as far below the summary as the round
// that "yes" starts will move it down.
browserCase("takes a click as landing where its own event says, after the page moved a control under it",
  { own: true }, async ({ browser }) => {
    const page = await browser.open(pageUrl, sizes.desktop);
    try {
      await waitFor(page, focusedOf, (id) => id === "answer", "the page ready, its field focused");
      const model = newModel(false);
      await page.run(instrument, controls, pageEvents);
      await page.press("Enter");
      await waitForPrompt(page, answerPrompt);
      await verify(model, page);
      await page.type("x\n");
      await waitForPrompt(page, question);
      await verify(model, page);
      // The line with "yes", and the five of the next round up to its
      // prompt, come before the summary.
      const below = () => page.run(() => {
        const box = document.querySelector("#keys summary").getBoundingClientRect();
        const line = parseFloat(getComputedStyle(document.getElementById("game")).lineHeight);
        return { x: (box.left + 20) / innerWidth, y: (box.top + box.height / 2 + 6 * line) / innerHeight };
      });
      let at = await below();
      if (at.y > 0.95) {
        await page.wheel(100, 100, 700 * (at.y - 0.8));
        at = await below();
      }
      const point = await pointIn(page, at);
      const looked = await page.run((x, y) => document.elementFromPoint(x, y)?.closest?.("summary") === null, point.x, point.y);
      assert.ok(looked, "the point looked at is off the summary before the round is written");
      await page.type("yes\n");
      await waitForRound(page, 2);
      await verify(model, page);
      await pressAt(model, page, point, page.click);
      assert.equal(await page.run(() => window.monkey.pressedOn), "control", "what the click landed on");
      await verify(model, page);
      assert.equal(await focusedOf(page), "SUMMARY", "the focus after the click");
    } finally {
      await page.close();
    }
  });

browserCase("plays the seeded monkey run: random events, the page checked after each",
  { own: true, limit: 40 * 60 * 1000 }, async ({ browser, note }) => {
    const started = Date.now();
    const totals = { events: 0, runs: 0, games: 0, rounds: 0, wins: 0 };
    const probe = await browser.open(pageUrl, sizes.desktop);
    await waitForReady(probe);
    const keeps = await rightClickKeepsSelection(probe);
    await probe.close();
    if (!keeps) note("its driver's right-click clears a selection where the page does nothing with it: no right-click's selection is checked");
    for (let seed = firstSeed; totals.events < wanted; seed++) {
      // The run as it comes, to its end or its first failure.
      const control = { stopped: false };
      const found = await fc.check(property(browser, totals, control, keeps), {
        seed, numRuns: 1, endOnFailure: true, ...(replay.path ? { path: replay.path } : {}),
      });
      if (!found.failed && replay.path) {
        // A replay is of one run, which may pass where what failed hung on
        // a moment's timing.
        note(`the run replayed, from seed ${seed} at ${replay.path}, passed`);
        break;
      }
      if (!found.failed) continue;
      // Then the failure shrunk, for a time at most; a shrinking cut off
      // gives the shortest run found by then, and fails all the same. A
      // replay is not shrunk again: it fails as it comes, in the time its
      // events take.
      let shrunk = null;
      if (!replay.path) {
        control.stopped = false;
        shrunk = await fc.check(property(browser, { ...totals }, control, keeps), {
          seed, numRuns: 1, path: found.counterexamplePath,
          interruptAfterTimeLimit: shrinkSeconds * 1000, markInterruptAsFailure: true,
        });
        control.stopped = true;
      }
      const result = shrunk?.failed && shrunk.counterexample ? shrunk : found;
      const commands = fc.stringify(result.counterexample).match(/replayPath="([^"]*)"/)?.[1] ?? "";
      assert.fail(`${fc.defaultReportMessage(result)}\n${result.errorInstance?.stack ?? result.errorInstance}\n` +
        `replay: TOLVANE_MONKEY_SEED=${result.seed} TOLVANE_MONKEY_PATH=${result.counterexamplePath} ` +
        `TOLVANE_MONKEY_COMMANDS='${commands}' node --test-reporter=tap ${process.argv.slice(1).join(" ")}`);
    }
    note(`monkey: ${totals.events} events in ${totals.runs} runs from seed ${firstSeed}, ` +
      `${Math.round((Date.now() - started) / 1000)} s: ${totals.games} games, ${totals.rounds} rounds, ${totals.wins} won`);
  });
