// SPDX-License-Identifier: MIT
// The game being played: its one record, which only this module's
// functions change. Other modules know a game by the token it was begun
// with, a frozen object that they can compare and hand back, and nothing
// more; a call with the token of a game that is over does nothing.
//
// The record: the token; the lines sent and not all read yet (each as
// io.js makes it, frozen), and how many bytes of the first have been read;
// wake, how the game is told that more came; answerWaits, whether it waits
// for the answer to the word it last showed; asked, the word to be shown
// in its next write, until that write; drawn, that word, from the write
// until the page has drawn it; the decoder of its text, and the last line
// of its text so far.
let game = null;

// The token of the game being played, or null.
export const playing = () => game?.token ?? null;
const recordOf = (token) => (token !== null && game?.token === token ? game : null);

// Begins a game, which reads the lines given first.
export function beginGame(lines) {
  const token = Object.freeze({});
  game = { token, lines: [...lines], read: 0, wake: null, answerWaits: false, asked: null, drawn: null,
    decoder: new TextDecoder(), lastLine: "" };
  return token;
}

// Ends the game; gives the lines it had not begun to read, or null where
// it was over already.
export function closeGame(token) {
  const record = recordOf(token);
  if (!record) return null;
  game = null;
  return record.lines.filter((item, at) => !item.end && !(at === 0 && record.read > 0));
}

// A line, or the end of input, sent to the game being played; wakes it.
export function addLine(item) {
  if (!game) return;
  game.lines.push(item);
  const { wake } = game;
  game.wake = null;
  wake?.();
}

// Resolves once a line is sent to the game; never, once it is over.
export const lineSent = (token) => new Promise((resolve) => {
  const record = recordOf(token);
  if (record) record.wake = resolve;
});

// The game's next byte: { byte, begins }, where begins is the text of the
// line that the byte begins, if it does; { end: true } once the player
// ended input; or null while nothing waits. A line sent before the word
// now asked for was shown (wordsShown words having been) answers nothing:
// it is dropped unread.
export function nextByte(token, wordsShown) {
  const record = recordOf(token);
  if (!record) return null;
  const { lines } = record;
  while (lines.length && !lines[0].end && record.read === 0 && record.answerWaits && lines[0].after < wordsShown) {
    lines.shift();
  }
  const line = lines[0];
  if (!line) return null;
  if (line.end) return { end: true };
  const begins = record.read === 0 ? line.text : null;
  if (begins !== null) record.answerWaits = false;
  const byte = line.bytes[record.read++];
  if (record.read === line.bytes.length) {
    lines.shift();
    record.read = 0;
  }
  return { byte, begins };
}

// The game asks for the answer to a word (as text), which its next write
// shows.
export function askAnswer(token, word) {
  const record = recordOf(token);
  if (!record) return;
  record.answerWaits = true;
  record.asked = word;
}

// The game writes bytes: their text, the word asked for that the write
// shows (or null), and the last line of the game's text since; or null
// where the game is over.
export function written(token, bytes) {
  const record = recordOf(token);
  if (!record) return null;
  const text = record.decoder.decode(bytes, { stream: true });
  const shown = record.asked;
  record.asked = null;
  if (shown !== null) record.drawn = shown;
  const lineStart = text.lastIndexOf("\n") + 1;
  record.lastLine = lineStart > 0 ? text.slice(lineStart) : record.lastLine + text;
  return { text, shown, lastLine: record.lastLine };
}

// The word that the last write showed, once the page has drawn it; null
// where none is, or the game is over.
export function drawnNow(token) {
  const record = recordOf(token);
  if (!record) return null;
  const { drawn } = record;
  record.drawn = null;
  return drawn;
}
