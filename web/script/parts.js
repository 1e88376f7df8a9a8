// SPDX-License-Identifier: MIT
// The page's parts, as page.html makes them, and the limits it keeps.
export const gameArea = document.getElementById("game");
export const transcript = document.getElementById("transcript");
export const field = document.getElementById("answer");
export const lineForm = document.getElementById("line");
export const blankBefore = document.getElementById("blank-before");
export const blankAfter = document.getElementById("blank-after");
export const spelled = document.getElementById("spelled");
export const said = document.getElementById("said");
export const statusLine = document.getElementById("status");
export const startButton = document.getElementById("start");
export const keysHelp = document.getElementById("keys");
export const offlineNote = document.getElementById("offline");

// A terminal's line editor keeps 4,095 characters of a line, and so does
// the field; the rest of a longer paste is cut.
export const longestLine = 4095;
// Two presses this close are one gesture, as they are to a desktop's
// double-click (Windows' time; GTK's is 400 ms): a key that bounced, or a
// press made twice.
export const doubledWithin = 500;
