// SPDX-License-Identifier: MIT
// A game's life: its code compiled once, each game a new instance of it,
// started by a press or by a line sent while none runs, and ended by the
// game or the player, with the page's word on how. No word is shown, and
// so no clock runs, until the player asks for a game and while the page
// is hidden.
import { events, tell } from "./events.js";
import { pageFor, tellSent } from "./io.js";
import { field, gameArea, keysHelp, startButton, statusLine } from "./parts.js";
import { addLine, beginGame, closeGame, playing } from "./played.js";
import { spellWord } from "./speech.js";
import { state } from "./state.js";
import { keepInView, undescribeField } from "./view.js";

// The game's code, compiled once. It stands after this script in the
// page, so that the browser parses it in a task of its own, not in the one
// that runs this script; and it is decoded in a task of its own too, once
// the page has been parsed, so that no task at the page's start keeps a
// key waiting on a slow phone. A page that ends before its last element
// came incomplete, its code cut short with it.
export const compiled = (async () => {
  if (typeof WebAssembly !== "object") throw new Error("no WebAssembly");
  if (document.readyState === "loading") {
    await new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }));
  }
  await new Promise((resolve) => setTimeout(resolve, 0));
  if (!document.getElementById("end")) throw Object.assign(new Error("the page came incomplete"), { incomplete: true });
  const base64 = document.getElementById("game-code").textContent;
  if (Uint8Array.fromBase64) return WebAssembly.compile(Uint8Array.fromBase64(base64));
  const text = atob(base64);
  const code = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) code[i] = text.charCodeAt(i);
  return WebAssembly.compile(code);
})();

const endings = {
  0: ["no", "The game is over: you answered no."],
  1: ["input", "The game is over: its input ended (Ctrl+D)."],
  2: ["error", "The game is over: it could not read or write."],
  interrupted: ["interrupted", "The game is over: you stopped it (Ctrl+C)."],
};
export const cameIncomplete =
  "The game cannot start here: this page came incomplete, as while its web host is being updated. " +
  "Load the page again.";
export const cannotRunHere =
  "This browser cannot run the game here: it does not allow WebAssembly on this page. " +
  "Another browser, or the game at a terminal, will play it.";
const stoppedHere =
  "The game stopped: this browser could not run it. " +
  "Another browser, or the game at a terminal, will play it.";

// Sends a line, or the end of input, to the game being played. Sent while
// none is, a line asks for one, as Enter does, and is none of its lines;
// an end of input ends nothing.
export function send(item) {
  if (state.broken) return;
  if (!playing()) {
    state.leftOver.push(item);
    startWhenOver();
    return;
  }
  tellSent(item);
  addLine(item);
}

// A new instance of the game, made from its compiled code; a failure at
// any step rejects, so that no game hangs between starting and ending.
function instantiate(module, page) {
  return new Promise((resolve, reject) => {
    createGame({
      page,
      instantiateWasm: (imports, ready) => {
        WebAssembly.instantiate(module, imports).then((made) => ready(made, module), reject);
        return {};
      },
      onAbort: reject,
      print: page.print,
      printErr: page.printErr,
    }).then(resolve, reject);
  });
}

// Starts a game, where none runs and the browser can run one; timeStamp is
// that of the press that asked for it.
export async function startGame(timeStamp) {
  if (playing() || state.broken) return;
  const played = beginGame(state.leftOver);
  state.leftOver = [];
  startButton.hidden = true;
  undescribeField();
  statusLine.textContent = "";
  gameArea.hidden = false;
  field.hidden = false;
  field.focus();
  tell(events.gameStarted, { timeStamp });
  let status;
  try {
    const module = await compiled;
    const instance = await instantiate(module, pageFor(played));
    // No word, and so no clock, while nobody can see the page: the game
    // shows its first word as soon as it runs.
    while (document.visibilityState !== "visible") {
      await new Promise((resolve) => document.addEventListener("visibilitychange", resolve, { once: true }));
    }
    if (playing() !== played) return;
    status = await instance.ccall("main", "number", [], [], { async: true });
  } catch (error) {
    status = "failed";
  }
  endGame(played, status);
}

// This browser cannot run the game: the page says so in plain words, and
// offers nothing that could not work.
export function cannotRun(words) {
  state.broken = true;
  closeGame(playing());
  state.leftOver = [];
  startButton.hidden = true;
  keysHelp.hidden = true;
  field.hidden = true;
  spellWord(null);
  undescribeField();
  statusLine.classList.add("notice");
  statusLine.textContent = words;
}

// Ends the game played, how the game or the player ended it. Lines sent
// ahead of a game that ended by itself are kept, as a terminal keeps them
// for the shell. The field stays where the player typed, and Enter there
// plays again: focus moved to a button would take the rest of the key
// press that ended the game as a click.
export function endGame(played, how) {
  if (playing() !== played) return;
  if (how === "failed") {
    cannotRun(stoppedHere);
    tell(events.gameEnded, { how });
    return;
  }
  const unread = closeGame(played);
  if (how !== "interrupted") state.leftOver = unread.concat(state.leftOver);
  const [name, words] = endings[how] ?? endings[2];
  statusLine.textContent = `${words} Press Enter to play again.`;
  field.setAttribute("aria-label", "Press Enter to play again");
  spellWord(null);
  startButton.textContent = "Play again";
  startButton.hidden = false;
  keepInView();
  tell(events.gameEnded, { how: name });
  startWhenOver();
}

// A line sent once a game is over asks for another, as Enter does; what
// was sent after that line is the new game's to read.
function startWhenOver() {
  const at = state.leftOver.findIndex((item) => !item.end);
  if (at < 0) {
    state.leftOver = [];
    return;
  }
  const asking = state.leftOver[at];
  state.leftOver = state.leftOver.slice(at + 1);
  startGame(asking.timeStamp);
}
