// SPDX-License-Identifier: MIT
// The page around the game. The game (src/, built by emscripten as
// createGame) writes its text into the transcript and reads the lines the
// player sends from the answer field at the transcript's end, through the
// page's side of src/platform_web.cpp: takeByte, waitForInput and write.
// The browser edits the line, so every keyboard, input method, paste and
// screen reader works as in any text field. A game starts only when the
// player asks and the page is shown, so that no clock runs on a word
// nobody can see; when it ends, the page says how, and Enter plays again.
"use strict";

const gameArea = document.getElementById("game");
const transcript = document.getElementById("transcript");
const field = document.getElementById("answer");
const statusLine = document.getElementById("status");
const startButton = document.getElementById("start");
const keysHelp = document.getElementById("keys");

const lineEnd = /\r\n|\r|\n/;
const encoder = new TextEncoder();

// The game's code, compiled once; each game is a new instance of it.
const compiled = (async () => {
  if (typeof WebAssembly !== "object") throw new Error("no WebAssembly");
  return WebAssembly.compile(Uint8Array.from(atob(gameWasm), (c) => c.charCodeAt(0)));
})();

// The game being played, or null: the lines sent and not all read yet,
// and how it is told that more came.
let game = null;
// Lines sent while no game was being played, kept for the next one.
let leftOver = [];

// ---- The transcript ---------------------------------------------------------

// Adds text to the end of the transcript, in the style given, and keeps
// in view where the player goes on.
function show(text, style = "") {
  let node = transcript.lastChild;
  if (!node || node.className !== style) {
    node = transcript.appendChild(document.createElement("span"));
    node.className = style;
  }
  node.append(text);
  keepInView();
}

// During a game, the field where the player types; else the page's word
// on how the last game went and the button under it, which bring the
// field just above them into view too.
function keepInView() {
  (game ? field : startButton).scrollIntoView({ block: "nearest" });
}
// An on-screen keyboard shrinks what can be seen of the page.
window.visualViewport?.addEventListener("resize", keepInView);

// The field is named by the question it answers: the transcript's last line.
function labelField() {
  const text = transcript.lastChild?.textContent ?? "";
  const prompt = text.slice(text.lastIndexOf("\n") + 1).trim();
  field.setAttribute("aria-label", prompt || "Your answer");
}

// ---- What the game reads and writes -----------------------------------------

// A line the player sent: its text, shown in the transcript when the game
// starts to read it, and its bytes with the line end.
const sentLine = (text) => ({ text, bytes: encoder.encode(`${text}\n`), next: 0 });
const inputEnds = { end: true };

function send(item) {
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
  return {
    // A byte; or endOfInput once the player ended input (and at every read
    // after, as a C library has it); or noneYet while nothing waits. The
    // game says which values those are.
    takeByte(endOfInput, noneYet) {
      const line = played.lines[0];
      if (!line) return noneYet;
      if (line.end) return endOfInput;
      if (line.next === 0) show(`${line.text}\n`, "typed");
      const byte = line.bytes[line.next++];
      if (line.next === line.bytes.length) played.lines.shift();
      return byte;
    },
    waitForInput: () => new Promise((resolve) => { played.wake = resolve; }),
    write(bytes) {
      if (played !== game) return;
      show(decoder.decode(bytes, { stream: true }));
      labelField();
    },
    printErr(text) {
      if (played === game) show(`${text}\n`, "error");
    },
  };
}

// ---- A game's life ------------------------------------------------------------

const endings = {
  0: "The game is over: you answered no.",
  1: "The game is over: its input ended (Ctrl+D).",
  2: "The game is over: it could not read or write.",
  interrupted: "The game is over: you stopped it (Ctrl+C).",
  failed: "The game stopped: this browser could not run it.",
};

async function startGame() {
  if (game) return;
  const played = { lines: leftOver, wake: null };
  leftOver = [];
  game = played;
  startButton.hidden = true;
  statusLine.textContent = "";
  gameArea.hidden = false;
  field.hidden = false;
  field.value = "";
  field.focus();
  // No word, and so no clock, while nobody can see the page.
  while (document.visibilityState !== "visible") {
    await new Promise((resolve) => document.addEventListener("visibilitychange", resolve, { once: true }));
  }
  let status;
  try {
    const module = await compiled;
    const page = pageFor(played);
    const instance = await createGame({
      page,
      instantiateWasm: (imports, ready) => {
        WebAssembly.instantiate(module, imports).then((made) => ready(made, module));
        return {};
      },
      print: (text) => played === game && show(`${text}\n`),
      printErr: page.printErr,
    });
    if (played !== game) return;
    played.instance = instance;
    status = await instance.ccall("main", "number", [], [], { async: true });
  } catch (error) {
    status = "failed";
  }
  endGame(played, status);
}

// Lines sent ahead of a game that ended by itself are kept, as a terminal
// keeps them for the shell. The field stays where the player typed, and
// Enter there plays again: focus moved to a button would take the rest of
// the key press that ended the game as a click.
function endGame(played, how) {
  if (played !== game) return;
  game = null;
  if (how !== "interrupted") {
    leftOver = played.lines.filter((item) => !item.end && item.next === 0).concat(leftOver);
  }
  statusLine.textContent = `${endings[how] ?? endings[2]} Press Enter to play again.`;
  field.setAttribute("aria-label", "Press Enter to play again");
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

// ---- The player's keys ----------------------------------------------------------

// Puts text holding line ends in place of the field's selection, as a
// terminal's line editor takes it: each line end is an Enter, which sends
// the whole line being edited, wherever the cursor is; the text after the
// last line end stays in the field to be edited.
function sendWith(inserted) {
  const { value, selectionStart, selectionEnd } = field;
  const lines = inserted.split(lineEnd);
  lines[0] = value.slice(0, selectionStart) + lines[0] + value.slice(selectionEnd);
  field.value = lines.pop();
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

field.addEventListener("keydown", (event) => {
  if (event.isComposing || event.altKey || event.metaKey) return;
  const plain = !event.ctrlKey && !event.shiftKey;
  if (event.key === "Enter" && plain) {
    event.preventDefault();
    sendLine();
  } else if (event.ctrlKey && !event.shiftKey && event.key?.toLowerCase() === "d" && field.value === "") {
    event.preventDefault();
    send(inputEnds);
  }
});

// Text put in by a paste, a drop or an input method that holds line ends
// sends the lines it ends.
field.addEventListener("paste", (event) => {
  const text = event.clipboardData?.getData("text/plain") ?? "";
  if (!lineEnd.test(text)) return;
  event.preventDefault();
  sendWith(text);
});
field.addEventListener("beforeinput", (event) => {
  const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
  const breaks = event.inputType === "insertLineBreak" || event.inputType === "insertParagraph";
  if (!breaks && !lineEnd.test(text)) return;
  event.preventDefault();
  if (breaks) {
    sendLine();
  } else {
    sendWith(text);
  }
});

// Microtasks run between listeners, so a game may have ended on this very
// key by now: a key that the field took is not taken again.
document.addEventListener("keydown", (event) => {
  if (event.defaultPrevented || event.isComposing || event.altKey || event.metaKey) return;
  if (event.ctrlKey && !event.shiftKey && event.key?.toLowerCase() === "c" && game && !textSelected()) {
    // The interrupt key: the game ends at once, as by the signal.
    event.preventDefault();
    const played = game;
    show(`${field.value}^C\n`, "typed");
    field.value = "";
    endGame(played, "interrupted");
  } else if (event.key === "Enter" && !game && !event.ctrlKey && !event.shiftKey &&
             !event.target.closest?.("button, summary, a")) {
    event.preventDefault();
    startGame();
  }
});
startButton.addEventListener("click", startGame);

// ---- Opening ------------------------------------------------------------------------

statusLine.textContent = "Press Enter or the button to start. The clock starts when the first word is shown.";
startButton.hidden = false;
keysHelp.hidden = false;
startButton.focus();
compiled.catch(() => {
  startButton.hidden = true;
  statusLine.textContent =
    "This browser cannot run the game here: it does not allow WebAssembly on this page. " +
    "Another browser, or the game at a terminal, will play it.";
});
