// SPDX-License-Identifier: MIT
// The page's state: all that changes while it is open, and where it is.
// Every module may read what is here; each part is changed only by the
// module named beside it. The game being played is kept by one module, in
// a binding of its own that no other module can reach,
//   played.js: game
// its lines sent and not all read yet, how it is told that more came,
// whether it waits for an answer, the word it asks for and has shown, and
// its text's last line; other modules hold only its token (playing()). No
// module keeps any other state (tests/page_parts.mjs checks).
//
// A game is one run of the game's code, from the press that starts it to
// its end: its own instance of the compiled code, the lines sent to it and
// not read yet, and what it has shown. Between games the page keeps only
// what a terminal keeps between two runs of a program: the lines typed
// ahead for the next one, and when the last press came.
export const state = {
  // life.js: lines sent while no game was being played, kept for the next.
  leftOver: [],
  // life.js: set for good once this browser cannot run the game.
  broken: false,
  // io.js: how many words have been shown, in all games; each line sent
  // remembers how many had been when it was sent.
  wordsShown: 0,
  // keys.js: the time stamp of the event of the press that last started a
  // game or sent a line.
  lastPress: -Infinity,
  // speech.js: the word whose letters a screen reader is told, while its
  // answer waits, or null; and how many texts each live region was given.
  wordToSpell: null,
  told: { spelled: 0, said: 0 },
  // view.js: the visible area's scale and height when last read, once the
  // page has been drawn; how many lines the transcript keeps; and the
  // oldest run still near its end, with the lines from it to the end.
  view: { scale: undefined, height: undefined, lines: 0, nearest: null, nearLines: 0 },
  // focus.js: what the press of a button or a finger began with: the
  // selection then, and the button; and the next step of giving the field
  // the focus anew, while one is due.
  press: { selected: null, button: 0, focusAgain: null },
};
