// SPDX-License-Identifier: MIT
// What a screen reader is told: a word's letters as soon as it is shown,
// and again on the player's asking (F2), in a live region that is heard at
// once; then only what is new of the game's text, in a live region of its
// own, rather than leave it to the transcript, whose changes each engine
// tells in its own order and way. Both regions stand before the transcript
// in the page, as browsers tell of changes in page order.
import { said, spelled } from "./parts.js";
import { state } from "./state.js";

// Gives a live region a new text to be heard. A screen reader may take the
// same text twice in a row for one announcement: every other text a
// region is given ends in a no-break space, so that each is heard, a text
// said again or a word drawn again included.
function sayIn(region, text, put) {
  state.told[region.id] += 1;
  put(text + (state.told[region.id] % 2 === 0 ? "\u00a0" : ""));
}

// The game's text as it comes, without its separator lines; each text a
// node of its own.
export function say(text) {
  const words = text.split("\n").map((line) => line.trim()).filter((line) => line && !/^-+$/.test(line)).join("\n");
  if (!words) return;
  sayIn(said, words, (heard) => {
    const node = document.createElement("span");
    node.textContent = heard;
    said.replaceChildren(node);
  });
}

// A word shown, said letter by letter so that speech does not read it as
// a word, while it waits for its answer; null once it waits no more.
export function spellWord(shown) {
  state.wordToSpell = shown;
  if (shown === null) {
    spelled.textContent = "";
    return;
  }
  sayIn(spelled, [...shown].join(", "), (heard) => { spelled.textContent = heard; });
}

// The word that waits for its answer, said again.
export function spellAgain() {
  if (state.wordToSpell === null) return false;
  spellWord(state.wordToSpell);
  return true;
}
