// SPDX-License-Identifier: MIT
// What the page tells of its games, as events on the document, for a page
// that embeds it, an extension or a test: this list is the page's promise
// to them, and they need nothing else of its script. Each is a
// CustomEvent with the detail given here. Time stamps are those of the
// press's own event, on the page's clock (performance.now).
export const events = {
  // A game started: detail { timeStamp }, of the press that started it.
  gameStarted: "tolvane-words:game-started",
  // A line sent to the game being played: detail { text, timeStamp, by },
  // by "Enter" (the key, or a phone keyboard's line break) or "text" (text
  // with a line end in it, put in by a paste, a drop or an input method).
  // A line sent while no game is played starts one, and is not told.
  lineSent: "tolvane-words:line-sent",
  // The player ended the game's input (Ctrl+D) while a game is played:
  // detail { timeStamp }.
  inputEnded: "tolvane-words:input-ended",
  // A word shown, with the prompt for its answer, once the page has drawn
  // them: detail { shown }, the word as shown (spelled backwards). The
  // round's clock runs from here.
  answerAsked: "tolvane-words:answer-asked",
  // A game ended: detail { how }, "no" (the player answered no), "input"
  // (its input ended), "error" (it could not read or write), "interrupted"
  // (Ctrl+C) or "failed" (this browser could not run it).
  gameEnded: "tolvane-words:game-ended",
};

export function tell(name, detail) {
  document.dispatchEvent(new CustomEvent(name, { detail }));
}
