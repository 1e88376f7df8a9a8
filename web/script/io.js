// SPDX-License-Identifier: MIT
// The game's input and output: the page's side of src/platform_web.cpp.
// The game reads the lines the player sent, byte by byte (takeByte), and
// waits for more (waitForInput); it writes its text (write), and tells the
// page that a word is shown and its answer asked for (answerAsked), in
// the write that comes next.
import { events, tell } from "./events.js";
import { longestLine } from "./parts.js";
import { askAnswer, drawnNow, lineSent, nextByte, playing, written } from "./played.js";
import { say, spellWord } from "./speech.js";
import { state } from "./state.js";
import { labelField, show } from "./view.js";

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The first longestLine characters of a line, never half a character.
export function cut(text) {
  if (text.length <= longestLine) return text;
  const end = /[\uD800-\uDBFF]/.test(text[longestLine - 1]) ? longestLine - 1 : longestLine;
  return text.slice(0, end);
}

// A line the player sent, cut to longestLine: its text, shown in the
// transcript when the game starts to read it, its bytes with the line end,
// how many words had been shown when it was sent, and when it was sent and
// how (the detail of its lineSent event).
export function sentLine(line, timeStamp, by) {
  const text = cut(line);
  return Object.freeze({ text, bytes: encoder.encode(`${text}\n`), after: state.wordsShown, timeStamp, by });
}
// What the game reads once the player ended its input.
export const inputEnds = (timeStamp) => Object.freeze({ end: true, timeStamp });

// Tells of a line or an end of input as it is sent.
export function tellSent(item) {
  if (item.end) tell(events.inputEnded, { timeStamp: item.timeStamp });
  else tell(events.lineSent, { text: item.text, timeStamp: item.timeStamp, by: item.by });
}

// The page's side of the game's input and output, for the game played
// (played.js keeps its record).
export function pageFor(played) {
  return {
    // A byte; or endOfInput once the player ended input (and at every read
    // after, as a C library has it); or noneYet while nothing waits. The
    // game says which values those are.
    takeByte(endOfInput, noneYet) {
      const next = nextByte(played, state.wordsShown);
      if (!next) return noneYet;
      if (next.end) return endOfInput;
      if (next.begins !== null) {
        show(`${next.begins}\n`, "typed");
        spellWord(null);
      }
      return next.byte;
    },
    waitForInput: () => lineSent(played),
    // A round's lines and its prompt come in one write; its word is spelled
    // out to a screen reader instead of them, which would keep the player
    // from it. Says whether the write showed a word, for the game to wait
    // until it has been drawn (painted).
    write(bytes) {
      const seen = written(played, bytes);
      if (!seen) return false;
      show(seen.text);
      if (seen.shown === null) say(seen.text);
      labelField(seen.lastLine);
      return seen.shown !== null;
    },
    // Once the frame after a word went in has been drawn: a task queued
    // from the frame's callback runs then. A page that is hidden draws no
    // frame; there the round's clock runs at once, as at a terminal that
    // nobody looks at.
    async painted() {
      if (document.visibilityState === "visible") {
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      }
      const shown = drawnNow(played);
      if (shown !== null) tell(events.answerAsked, { shown });
    },
    // The word is spelled out at once, ahead of the round's text.
    answerAsked(shown) {
      if (playing() !== played) return;
      state.wordsShown += 1;
      const word = decoder.decode(shown);
      askAnswer(played, word);
      spellWord(word);
    },
    print(text) {
      if (playing() === played) show(`${text}\n`);
    },
    printErr(text) {
      if (playing() !== played) return;
      show(`${text}\n`, "error");
      say(text);
    },
  };
}
