// SPDX-License-Identifier: MIT
// The page's parts as the cases find them: the ids of its elements, and
// the selector of its controls, which take their own keys and clicks.
// tests/page_parts.mjs checks them against the page's own script, and
// every id that a case spells against these.
export const ids = {
  game: "game",
  transcript: "transcript",
  answer: "answer",
  line: "line",
  blankBefore: "blank-before",
  blankAfter: "blank-after",
  spelled: "spelled",
  said: "said",
  status: "status",
  start: "start",
  keys: "keys",
  offline: "offline",
  gameCode: "game-code",
  end: "end",
};
export const controls = "button, summary, a, label, input, textarea, select, [contenteditable]";
