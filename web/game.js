// SPDX-License-Identifier: MIT
// The page around the game. The game (src/, built by emscripten as
// createGame) writes its text into the transcript and reads the lines the
// player sends from the answer field at the transcript's end, through the
// page's side of src/platform_web.cpp: takeByte, waitForInput and write,
// and answerAsked, by which the game tells the page that a word is shown
// and its answer asked for. The browser edits the line, so every keyboard,
// input method, paste and screen reader works as in any text field; the
// page around it takes the player's keys and clicks as a terminal window
// does. No word is shown, and so no clock runs, until the player asks for
// a game and while the page is hidden; no line sent before a word was
// shown answers it, and a doubled press is one press, so that no round is
// lost to a key that bounced; when a game ends, the page says how, and
// Enter plays again. A screen reader is told what it says: a word's
// letters as soon as it is shown, then only what is new.
"use strict";

const gameArea = document.getElementById("game");
const transcript = document.getElementById("transcript");
const field = document.getElementById("answer");
const spelled = document.getElementById("spelled");
const said = document.getElementById("said");
const statusLine = document.getElementById("status");
const startButton = document.getElementById("start");
const keysHelp = document.getElementById("keys");

const lineEnd = /\r\n|\r|\n/;
const encoder = new TextEncoder();
// A terminal's line editor keeps 4,095 characters of a line, and so does
// the field; the rest of a longer paste is cut.
const longestLine = 4095;
field.maxLength = longestLine;
// Two presses this close are one gesture, as they are to a desktop's
// double-click (Windows' time; GTK's is 400 ms): a key that bounced, or a
// press made twice.
const doubledWithin = 500;

// The game's code, compiled once; each game is a new instance of it. It
// stands after this script in the page, so that the browser parses it in
// a task of its own, not in the one that runs this script; and it is
// decoded in a task of its own too, once the page has been parsed, so that
// no task at the page's start keeps a key waiting on a slow phone.
const compiled = (async () => {
  if (typeof WebAssembly !== "object") throw new Error("no WebAssembly");
  if (document.readyState === "loading") {
    await new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }));
  }
  await new Promise((resolve) => setTimeout(resolve, 0));
  const base64 = document.getElementById("game-code").textContent;
  if (Uint8Array.fromBase64) return WebAssembly.compile(Uint8Array.fromBase64(base64));
  const text = atob(base64);
  const code = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) code[i] = text.charCodeAt(i);
  return WebAssembly.compile(code);
})();

// The game being played, or null: the lines sent and not all read yet,
// and how it is told that more came.
let game = null;
// Lines sent while no game was being played, kept for the next one.
let leftOver = [];
// Set for good once this browser cannot run the game.
let broken = false;
// How many words have been shown, in all games; each line sent remembers
// how many had been when it was sent.
let wordsShown = 0;
// Whether the game waits for the answer to the word last shown.
let answerWaits = false;
// When the press that started a game or sent a line came (its event's
// time stamp).
let lastPress = -Infinity;

// ---- The transcript ---------------------------------------------------------

// Adds text to the end of the transcript, in the style given, and keeps
// in view where the player goes on. Each piece is a node of its own, and
// no text already shown changes: to a screen reader, an object of its own
// (a paragraph), which some engines would otherwise merge into the text
// before it.
function show(text, style = "") {
  const node = transcript.appendChild(document.createElement("span"));
  node.setAttribute("role", "paragraph");
  if (style) node.className = style;
  node.textContent = text;
  keepInView();
}

// What a screen reader says of the game: the text the game writes, as it
// comes, without its separator lines, and without a round's text that
// shows a word, whose letters are said instead (spellWord). The page says
// it in a live region of its own, after any letters, rather than leave it
// to the transcript, whose changes each engine tells in its own order and
// way. A screen reader may take the same text twice in a row for one: a
// text said again ends in a no-break space every other time.
let sayings = 0;
function say(text) {
  const words = text.split("\n").map((line) => line.trim()).filter((line) => line && !/^-+$/.test(line)).join("\n");
  if (!words) return;
  sayings += 1;
  const node = document.createElement("span");
  node.textContent = words + (sayings % 2 === 0 ? "\u00a0" : "");
  said.replaceChildren(node);
}

// During a game, the field where the player types; else the page's word
// on how the last game went and the button under it, which bring the
// field just above them into view too.
function keepInView() {
  (game ? field : startButton).scrollIntoView({ block: "nearest" });
}
// An on-screen keyboard coming up shrinks what can be seen of the page,
// and the field it types into is brought back into view. A pinch-zoom
// changes the scale, and a phone's address bar showing or hiding changes
// the height the other way, or while the player reads elsewhere: the view
// stays where the player put it. The sizes are first read once the page
// has been drawn (rememberView): read as the page is made, they would lay
// it out in that task.
let viewScale;
let viewHeight;
function rememberView() {
  viewScale = window.visualViewport?.scale;
  viewHeight = window.visualViewport?.height;
}
window.visualViewport?.addEventListener("resize", () => {
  const smaller = visualViewport.scale === viewScale && visualViewport.height < viewHeight;
  viewScale = visualViewport.scale;
  viewHeight = visualViewport.height;
  if (smaller && document.activeElement === field) keepInView();
});

// The field is named by the question it answers, the last line written.
function labelField(lastLine) {
  field.setAttribute("aria-label", lastLine.trim() || "Your answer");
}

// While a word waits for its answer, a screen reader says it letter by
// letter, so that speech does not read it as a word, and says it again on
// the player's asking: the letters alone, in a live region that is heard
// at once, ahead of the round's text, which it stands for (it comes before
// the transcript in the page, as browsers tell of changes in page order). A screen reader
// may take the same text twice in a row for one announcement: every other
// time the letters end in a no-break space, so that a word asked for
// again, or drawn again, is heard again.
let wordToSpell = null;
let spellings = 0;
// Whether the round's text that goes with the word spelled has been shown.
let spokenRound = true;
function spellWord(shown) {
  wordToSpell = shown;
  if (shown === null) {
    spelled.textContent = "";
    return;
  }
  spellings += 1;
  spelled.textContent = [...shown].join(", ") + (spellings % 2 === 0 ? "\u00a0" : "");
}

// ---- What the game reads and writes -----------------------------------------

// The first longestLine characters of a line, never half a character.
function cut(text) {
  if (text.length <= longestLine) return text;
  const end = /[\uD800-\uDBFF]/.test(text[longestLine - 1]) ? longestLine - 1 : longestLine;
  return text.slice(0, end);
}

// A line the player sent, cut to longestLine: its text, shown in the
// transcript when the game starts to read it, its bytes with the line end,
// and how many words had been shown when it was sent.
function sentLine(line) {
  const text = cut(line);
  return { text, bytes: encoder.encode(`${text}\n`), next: 0, after: wordsShown };
}
const inputEnds = { end: true };

function send(item) {
  if (broken) return;
  if (!game) {
    leftOver.push(item);
    startWhenOver();
    return;
  }
  game.lines.push(item);
  const wake = game.wake;
  game.wake = null;
  wake?.();
}

// The page's side of the game's input and output.
function pageFor(played) {
  const decoder = new TextDecoder();
  let lastLine = "";
  return {
    // A byte; or endOfInput once the player ended input (and at every read
    // after, as a C library has it); or noneYet while nothing waits. The
    // game says which values those are. A line sent before the word now
    // asked for was shown answers nothing: it is dropped unread.
    takeByte(endOfInput, noneYet) {
      let line = played.lines[0];
      while (line && !line.end && line.next === 0 && answerWaits && line.after < wordsShown) {
        played.lines.shift();
        line = played.lines[0];
      }
      if (!line) return noneYet;
      if (line.end) return endOfInput;
      if (line.next === 0) {
        show(`${line.text}\n`, "typed");
        answerWaits = false;
        spellWord(null);
      }
      const byte = line.bytes[line.next++];
      if (line.next === line.bytes.length) played.lines.shift();
      return byte;
    },
    waitForInput: () => new Promise((resolve) => { played.wake = resolve; }),
    write(bytes) {
      if (played !== game) return;
      // A round's lines and its prompt come in one write; its word is spelled
      // out to a screen reader instead of them, which would keep the player
      // from it.
      const text = decoder.decode(bytes, { stream: true });
      show(text);
      if (spokenRound) say(text);
      spokenRound = true;
      const lineStart = text.lastIndexOf("\n") + 1;
      lastLine = lineStart > 0 ? text.slice(lineStart) : lastLine + text;
      labelField(lastLine);
    },
    // The game shows a word, with the prompt for its answer, in the write
    // that comes next: the word is spelled out ahead of the round's text.
    answerAsked(shown) {
      if (played !== game) return;
      spokenRound = false;
      wordsShown += 1;
      answerWaits = true;
      spellWord(decoder.decode(shown));
    },
    printErr(text) {
      if (played !== game) return;
      show(`${text}\n`, "error");
      say(text);
    },
  };
}

// ---- A game's life ------------------------------------------------------------

const endings = {
  0: "The game is over: you answered no.",
  1: "The game is over: its input ended (Ctrl+D).",
  2: "The game is over: it could not read or write.",
  interrupted: "The game is over: you stopped it (Ctrl+C).",
};
const cannotRunHere =
  "This browser cannot run the game here: it does not allow WebAssembly on this page. " +
  "Another browser, or the game at a terminal, will play it.";
const stoppedHere =
  "The game stopped: this browser could not run it. " +
  "Another browser, or the game at a terminal, will play it.";

// A new instance of the game, made from its compiled code; a failure at
// any step rejects, so that no game hangs between starting and ending.
function instantiate(module, page, played) {
  return new Promise((resolve, reject) => {
    createGame({
      page,
      instantiateWasm: (imports, ready) => {
        WebAssembly.instantiate(module, imports).then((made) => ready(made, module), reject);
        return {};
      },
      onAbort: reject,
      print: (text) => played === game && show(`${text}\n`),
      printErr: page.printErr,
    }).then(resolve, reject);
  });
}

async function startGame() {
  if (game || broken) return;
  const played = { lines: leftOver, wake: null };
  leftOver = [];
  game = played;
  answerWaits = false;
  startButton.hidden = true;
  statusLine.textContent = "";
  gameArea.hidden = false;
  field.hidden = false;
  field.focus();
  let status;
  try {
    const module = await compiled;
    const instance = await instantiate(module, pageFor(played), played);
    // No word, and so no clock, while nobody can see the page: the game
    // shows its first word as soon as it runs.
    while (document.visibilityState !== "visible") {
      await new Promise((resolve) => document.addEventListener("visibilitychange", resolve, { once: true }));
    }
    if (played !== game) return;
    status = await instance.ccall("main", "number", [], [], { async: true });
  } catch (error) {
    status = "failed";
  }
  endGame(played, status);
}

// This browser cannot run the game: the page says so in plain words, and
// offers nothing that could not work.
function cannotRun(words) {
  broken = true;
  game = null;
  leftOver = [];
  startButton.hidden = true;
  keysHelp.hidden = true;
  field.hidden = true;
  spellWord(null);
  statusLine.classList.add("notice");
  statusLine.textContent = words;
}

// Lines sent ahead of a game that ended by itself are kept, as a terminal
// keeps them for the shell. The field stays where the player typed, and
// Enter there plays again: focus moved to a button would take the rest of
// the key press that ended the game as a click.
function endGame(played, how) {
  if (played !== game) return;
  if (how === "failed") {
    cannotRun(stoppedHere);
    return;
  }
  game = null;
  answerWaits = false;
  if (how !== "interrupted") {
    leftOver = played.lines.filter((item) => !item.end && item.next === 0).concat(leftOver);
  }
  statusLine.textContent = `${endings[how] ?? endings[2]} Press Enter to play again.`;
  field.setAttribute("aria-label", "Press Enter to play again");
  spellWord(null);
  startButton.textContent = "Play again";
  startButton.hidden = false;
  keepInView();
  startWhenOver();
}

// A line sent once a game is over asks for another, as Enter does; what
// was sent after that line is the new game's to read.
function startWhenOver() {
  const at = leftOver.findIndex((item) => !item.end);
  if (at < 0) {
    leftOver = [];
    return;
  }
  leftOver = leftOver.slice(at + 1);
  startGame();
}

// ---- The player's keys and clicks -------------------------------------------

// Puts text holding line ends in place of the field's selection, as a
// terminal's line editor takes it: each line end is an Enter, which sends
// the whole line being edited, wherever the cursor is; the text after the
// last line end stays in the field to be edited.
function sendWith(inserted) {
  const { value, selectionStart, selectionEnd } = field;
  const lines = inserted.split(lineEnd);
  lines[0] = value.slice(0, selectionStart) + lines[0] + value.slice(selectionEnd);
  field.value = cut(lines.pop());
  for (const line of lines) send(sentLine(line));
}

// Enter sends the field's whole line, a selection in it included.
function sendLine() {
  const line = field.value;
  field.value = "";
  send(sentLine(line));
}

// Text selected in the page, or in the text field that has the focus.
function textSelected() {
  const { selectionStart, selectionEnd } = document.activeElement ?? {};
  return String(window.getSelection()) !== "" || (selectionStart ?? 0) !== (selectionEnd ?? 0);
}

// The letter of a Ctrl key as a terminal takes it: the layout's letter
// where that is a Latin one, else the key's place on the keyboard, so that
// Ctrl+C and Ctrl+D work on every layout.
function controlLetter(event) {
  if (!event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return "";
  const key = event.key ?? "";
  if (/^[a-z]$/i.test(key)) return key.toLowerCase();
  return /^Key[A-Z]$/.test(event.code ?? "") ? event.code.slice(3).toLowerCase() : "";
}

// A control the player can use: what takes its own keys and clicks.
// Those that take typed text are editable.
const editableSelector = "input, textarea, select, [contenteditable]";
const controlSelector = `button, summary, a, label, ${editableSelector}`;
const isControl = (element) => Boolean(element?.closest?.(controlSelector));
const editable = (element) => Boolean(element?.closest?.(editableSelector));

// The page's elements that a key press activates by itself: Enter and
// Space there are theirs, not the game's.
const activatedByKey = (element) => Boolean(element?.closest?.("button, summary, a"));

// Puts the focus back in the field, its text and cursor as they were.
function focusField() {
  field.focus({ preventScroll: true });
}

// A press that starts a game or sends a line counts from its event's time;
// an Enter on an empty field, or a click on the button, that comes within
// doubledWithin of it is its double, and does nothing. A line with text in
// it is always sent.
const doubled = (event) => event.timeStamp - lastPress < doubledWithin;
function pressed(event) {
  lastPress = event.timeStamp;
}

// An Enter that commits an input method's composition is the input
// method's, in every engine's way of saying so.
const composing = (event) => event.isComposing || event.keyCode === 229;

// A held key's repeats start nothing and send nothing: only its first
// press counts, so that an Enter held on "no" does not start a game and
// answer its first word.
document.addEventListener("keydown", (event) => {
  if (!event.repeat) return;
  const activates = event.key === " " && activatedByKey(event.target);
  if (event.key === "Enter" || activates || ["c", "d", "v"].includes(controlLetter(event))) {
    event.preventDefault();
    event.stopImmediatePropagation();
  }
}, { capture: true });

// Enter, or a phone keyboard's line break, on the field: the line sent,
// unless it is an empty one that doubles the last press.
function enterPressed(event) {
  if (field.value === "" && doubled(event)) return;
  pressed(event);
  sendLine();
}

// The keys the field takes as a terminal's line editor does: Enter sends
// the line, and Ctrl+D on an empty line ends input. Ctrl+D is the game's
// key with text in the line too, where a terminal hands the text to the
// game and the line goes on: here it stays in the field, to be sent with
// Enter; the browser would open its bookmark dialog.
function lineKey(event) {
  if (event.key === "Enter" && !event.ctrlKey && !event.shiftKey) {
    event.preventDefault();
    enterPressed(event);
  } else if (controlLetter(event) === "d") {
    event.preventDefault();
    if (field.value === "") send(inputEnds);
  }
}
field.addEventListener("keydown", (event) => {
  // F2 says the word again: a key that screen readers leave to the page
  // in a text field, and that no browser takes for itself there.
  if (event.key === "F2" && wordToSpell !== null) {
    event.preventDefault();
    spellWord(wordToSpell);
    return;
  }
  if (!composing(event) && !event.altKey && !event.metaKey) lineKey(event);
});

// Text put in by a paste, a drop or an input method that holds line ends
// sends the lines it ends.
field.addEventListener("paste", (event) => {
  const text = event.clipboardData?.getData("text/plain") ?? "";
  if (!lineEnd.test(text)) return;
  event.preventDefault();
  pressed(event);
  sendWith(text);
});
field.addEventListener("beforeinput", (event) => {
  const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
  const breaks = event.inputType === "insertLineBreak" || event.inputType === "insertParagraph";
  if (!breaks && !lineEnd.test(text)) return;
  event.preventDefault();
  if (breaks) {
    enterPressed(event);
  } else {
    pressed(event);
    sendWith(text);
  }
});

// Microtasks run between listeners, so a game may have ended on this very
// key by now: a key that the field took is not taken again.
document.addEventListener("keydown", (event) => {
  if (broken || event.defaultPrevented || composing(event) || event.altKey || event.metaKey) return;
  const letter = controlLetter(event);
  // A character typed, not a Ctrl key's.
  const character = event.key?.length === 1 && !event.ctrlKey;
  if (letter === "c" && game && !textSelected()) {
    // The interrupt key: the game ends at once, as by the signal.
    event.preventDefault();
    const played = game;
    show(`${field.value}^C\n`, "typed");
    field.value = "";
    endGame(played, "interrupted");
  } else if (event.key === "Enter" && !event.ctrlKey && !event.shiftKey && !game &&
             !activatedByKey(event.target)) {
    event.preventDefault();
    if (doubled(event)) return;
    pressed(event);
    startGame();
  } else if (game && !isControl(event.target) &&
             (character || event.key === "Enter" ||
              event.key === "Backspace" || letter === "d" || letter === "v")) {
    // What is typed at the page goes to the field, as at a terminal window.
    focusField();
    lineKey(event);
  } else if (character && event.key !== " " && !editable(event.target)) {
    // And a character typed on a button or the help, game or none: Firefox
    // would start its quick find on ' or /, which takes the keys after it.
    focusField();
  }
});
startButton.addEventListener("click", (event) => {
  if (doubled(event)) return;
  pressed(event);
  startGame();
});

// A click or tap in the page that selects nothing, and is not on one of
// its controls, puts the focus back in the field during a game; a press
// that selected text leaves it selected, to copy, and a press of any but
// the main button (a right-click, for the menu that copies) moves nothing.
// It is done as the button or the finger comes up, since WebKit sends no
// click for some presses, and again at the click, since a tap's click
// comes after the mouse events that a browser makes of it, which take the
// focus.
const selectionNow = () => {
  const selection = getSelection();
  return selection.isCollapsed
    ? null : [selection.anchorNode, selection.anchorOffset, selection.focusNode, selection.focusOffset];
};
let selectedAtPress = null;
// The button the press began with: some engines end a right-click with
// the main button's events. WebKit, whose right-click ends with no
// pointerup, sends no pointer events for the presses after it, only mouse
// events: either says where a press began.
let buttonAtPress = 0;
for (const type of ["pointerdown", "mousedown"]) {
  document.addEventListener(type, (event) => {
    selectedAtPress = selectionNow();
    buttonAtPress = event.button;
  }, { capture: true });
}
function backToField(event) {
  if (!game || buttonAtPress !== 0 || event.button !== 0 || isControl(event.target)) return;
  const selected = selectionNow();
  if (selected && !selected.every((part, i) => part === selectedAtPress?.[i])) return;
  focusField();
}
document.addEventListener("pointerup", backToField);
document.addEventListener("click", backToField);

// ---- Opening ------------------------------------------------------------------------

// Served by a web host, the page is a web app that plays with no network:
// its manifest and its icon, and a service worker that keeps its files
// (service-worker.js), all of them those of the page's own folder. The
// folder is known from a URL that ends in it or in its index.html; at any
// other URL (a folder's without its last slash, which a host may serve
// all the same) the page cannot tell its folder, and plays as a page. From
// a disk it is a page, and asks for none of them.
function folderOfPage() {
  if (location.protocol !== "https:" && location.protocol !== "http:") return null;
  const at = location.pathname;
  if (at.endsWith("/")) return new URL(at, location.origin).href;
  if (at.endsWith("/index.html")) return new URL(at.slice(0, -"index.html".length), location.origin).href;
  return null;
}
const folder = folderOfPage();
if (folder) {
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = new URL("manifest.webmanifest", folder).href;
  document.head.append(manifest);
  document.querySelector('link[rel="icon"]').href = new URL("icon.svg", folder).href;
  navigator.serviceWorker?.register(new URL("service-worker.js", folder).href, { scope: folder }).catch(() => {
    // No worker (a host that is not secure, a browser that allows none):
    // the page plays all the same, while it has the network.
  });
}

// The page's words until here say that this script did not run. The
// field, shown now, has the focus from the start, as a terminal's cursor
// has: what the player types goes there, Enter starts a game, and a screen
// reader is in the field, ready for the answer, before the first word. It
// takes the focus once the page has been drawn, in a task of its own:
// given here, the focus would need the page laid out in this task, which
// would keep a key waiting on a slow phone; and a screen reader is told of
// a focus that moves once its page is there, where it may miss one given
// as the page is made (an autofocus).
statusLine.classList.remove("notice");
statusLine.textContent = "Press Enter or the button to start. The clock starts when the first word is shown.";
field.setAttribute("aria-label", "Press Enter to start");
field.setAttribute("aria-describedby", "status");
gameArea.hidden = false;
field.hidden = false;
startButton.hidden = false;
keysHelp.hidden = false;
requestAnimationFrame(() => setTimeout(() => {
  rememberView();
  if (!broken && (document.activeElement === document.body || document.activeElement === null)) focusField();
}, 0));
compiled.catch(() => cannotRun(cannotRunHere));
