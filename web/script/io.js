// SPDX-License-Identifier: MIT
// The game's input and output: the page's side of src/platform_web.cpp.
// The game reads the lines the player sent, byte by byte (takeByte), and
// waits for more (waitForInput); it writes its text (write), and tells the
// page that a word is shown and its answer asked for (answerAsked), in
// the write that comes next.
import { events, tell } from "./events.js";
import { longestLine } from "./parts.js";
import { say, spellWord } from "./speech.js";
import { state } from "./state.js";
import { labelField, show } from "./view.js";

const encoder = new TextEncoder();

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
  return { text, bytes: encoder.encode(`${text}\n`), next: 0, after: state.wordsShown, timeStamp, by };
}
// What the game reads once the player ended its input.
export const inputEnds = (timeStamp) => ({ end: true, timeStamp });

// Tells of a line or an end of input as it is sent.
export function tellSent(item) {
  if (item.end) tell(events.inputEnded, { timeStamp: item.timeStamp });
  else tell(events.lineSent, { text: item.text, timeStamp: item.timeStamp, by: item.by });
}

// The page's side of the game's input and output, for the game played.
export function pageFor(played) {
  const decoder = new TextDecoder();
  let lastLine = "";
  return {
    // A byte; or endOfInput once the player ended input (and at every read
    // after, as a C library has it); or noneYet while nothing waits. The
    // game says which values those are. A line sent before the word now
    // asked for was shown answers nothing: it is dropped unread.
    takeByte(endOfInput, noneYet) {
      let line = played.lines[0];
      while (line && !line.end && line.next === 0 && played.answerWaits && line.after < state.wordsShown) {
        played.lines.shift();
        line = played.lines[0];
      }
      if (!line) return noneYet;
      if (line.end) return endOfInput;
      if (line.next === 0) {
        show(`${line.text}\n`, "typed");
        played.answerWaits = false;
        spellWord(null);
      }
      const byte = line.bytes[line.next++];
      if (line.next === line.bytes.length) played.lines.shift();
      return byte;
    },
    waitForInput: () => new Promise((resolve) => { played.wake = resolve; }),
    // A round's lines and its prompt come in one write; its word is spelled
    // out to a screen reader instead of them, which would keep the player
    // from it. Says whether the write showed a word, for the game to wait
    // until it has been drawn (painted).
    write(bytes) {
      if (played !== state.game) return false;
      const text = decoder.decode(bytes, { stream: true });
      const shown = played.asked;
      played.asked = null;
      show(text);
      if (shown === null) say(text);
      const lineStart = text.lastIndexOf("\n") + 1;
      lastLine = lineStart > 0 ? text.slice(lineStart) : lastLine + text;
      labelField(lastLine);
      if (shown === null) return false;
      played.drawn = shown;
      return true;
    },
    // Once the frame after a word went in has been drawn: a task queued
    // from the frame's callback runs then. A page that is hidden draws no
    // frame; there the round's clock runs at once, as at a terminal that
    // nobody looks at.
    async painted() {
      if (document.visibilityState === "visible") {
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      }
      const shown = played.drawn;
      played.drawn = null;
      if (played === state.game) tell(events.answerAsked, { shown });
    },
    // The word is spelled out at once, ahead of the round's text.
    answerAsked(shown) {
      if (played !== state.game) return;
      state.wordsShown += 1;
      played.answerWaits = true;
      played.asked = decoder.decode(shown);
      spellWord(played.asked);
    },
    printErr(text) {
      if (played !== state.game) return;
      show(`${text}\n`, "error");
      say(text);
    },
  };
}
