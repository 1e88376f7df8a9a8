// SPDX-License-Identifier: MIT
// The page's terminal, and the game in it. xterm.js shows the terminal;
// xterm-pty's line discipline edits and echoes what is typed, as a
// terminal in canonical mode does; this glue hands the lines it passes on
// to the game (the browser branch of src/console.cpp) and shows what the
// game writes. When a game ends, the page says how, under the terminal,
// and Enter starts another, as a shell prompt would.
"use strict";

// A line being typed holds at most this many characters, as in Linux's
// terminals: more are dropped until the line ends. (xterm-pty keeps a
// line whole, and fails on one of about a hundred thousand.)
const longestTypedLine = 4095;
const endOfInput = -1; // what the game's C library calls EOF
const nothingTypedYet = -2;

const container = document.getElementById("terminal");
const statusLine = document.getElementById("status");
const terminal = new Terminal({
  screenReaderMode: true,
  cursorBlink: true,
  fontSize: 16,
  scrollback: 1000,
});
const fit = new FitAddon.FitAddon();
terminal.loadAddon(fit);
terminal.open(container);

// Narrow screens get a smaller font, so that the game's longest line fits.
const fitToScreen = () => {
  const widest = 50; // columns: the longest line the game writes, and a reply
  terminal.options.fontSize = Math.max(10, Math.min(16, Math.floor(container.clientWidth / widest / 0.6)));
  fit.fit();
};
fitToScreen();
window.addEventListener("resize", fitToScreen);

const { master, slave } = openpty();
let typedLength = 0;
const limitLines = (data) => {
  let kept = "";
  for (const c of data) {
    if (c === "\r" || c === "\n" || c === "\x03" || c === "\x04" || c === "\x15") {
      typedLength = 0;
    } else if (c === "\x7f" || c === "\b") {
      typedLength = Math.max(0, typedLength - 1);
    } else if (typedLength >= longestTypedLine) {
      continue;
    } else {
      typedLength += 1;
    }
    kept += c;
  }
  return kept;
};
master.activate({
  onData: (listener) => terminal.onData((data) => listener(limitLines(data))),
  onBinary: (listener) => terminal.onBinary((data) => listener(limitLines(data))),
  onResize: (listener) => terminal.onResize(listener),
  write: (data, done) => terminal.write(data, done),
});

// The game being played: what it has been handed and not read yet, and how
// it is told that more came.
let game = null;

const newGame = () => {
  statusLine.textContent = "";
  const played = {
    typed: [],
    next: 0,
    ended: false,
    wake: null,
    module: null,
    end(how) {
      if (played.ended) return;
      played.ended = true;
      statusLine.textContent = `The game is over (${how}). Press Enter to play again.`;
    },
  };
  game = played;
  startGame({
    wasmBinary: Uint8Array.from(atob(gameWasm), (c) => c.charCodeAt(0)),
    terminal: {
      takeByte() {
        if (played.next === played.typed.length) return nothingTypedYet;
        const c = played.typed[played.next++];
        // Like a C library, a game that has met the end of input meets it
        // at every read after.
        if (c === endOfInput) played.next -= 1;
        return c;
      },
      waitForInput: () => new Promise((resolve) => { played.wake = resolve; }),
      write(bytes) {
        if (!played.ended) slave.write(Array.from(bytes));
      },
    },
    print: (line) => played.ended || slave.write(line + "\n"),
    printErr: (line) => played.ended || slave.write(line + "\n"),
  }).then((module) => {
    played.module = module;
    return module.ccall("main", "number", [], [], { async: true });
  }).then((status) => played.end(`exit status ${status}`));
};

slave.onReadable(() => {
  const bytes = slave.read();
  if (game.ended) {
    if (bytes.includes(10)) newGame();
    return;
  }
  if (bytes.length === 0) {
    game.typed.push(endOfInput); // the end-of-file key, on an empty line
  } else {
    for (const c of bytes) game.typed.push(c);
  }
  const wake = game.wake;
  game.wake = null;
  if (wake) wake();
});

// The interrupt key ends the game at once, as the signal would: it is left
// waiting, and nothing it writes after shows.
slave.onSignal((signal) => {
  if (signal === "SIGINT" && !game.ended) game.end("interrupted by Ctrl-C");
});

newGame();
terminal.focus();
