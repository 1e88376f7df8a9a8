// SPDX-License-Identifier: MIT
// The page around the game. The game (src/, built by emscripten as
// createGame) writes its text into the transcript and reads the lines the
// player sends from the answer field at the transcript's end (io.js). The
// browser edits the line, so every keyboard, input method, paste and
// screen reader works as in any text field; the page around it takes the
// player's keys and clicks as a terminal window does (keys.js, focus.js).
// What changes is in state.js, and what the page tells of its games is in
// events.js. The modules, each its own concern:
//   parts.js    the page's elements and limits
//   view.js     the transcript and the visible area
//   speech.js   what a screen reader is told
//   played.js   the game being played
//   io.js       the game's input and output
//   life.js     a game's life: start, end, and a browser that cannot
//   keys.js     keys and presses
//   focus.js    clicks and the focus
//   install.js  installing as an app
// This one opens the page.
import { focusField, nothingFocused, takeClicks } from "./focus.js";
import { offerTheApp } from "./install.js";
import { takeKeys } from "./keys.js";
import { cameIncomplete, cannotRun, cannotRunHere, compiled } from "./life.js";
import { field, gameArea, keysHelp, longestLine, startButton, statusLine } from "./parts.js";
import { state } from "./state.js";
import { describeField, followTheKeyboard, keepInView, rememberView } from "./view.js";

field.maxLength = longestLine;
takeKeys();
takeClicks();
followTheKeyboard();
offerTheApp();

// The page's words until here say that this script did not run. The
// field, shown now, has the focus from the start, as a terminal's cursor
// has: what the player types goes there, Enter starts a game, and a screen
// reader is in the field, ready for the answer, before the first word. It
// takes the focus once the page has been drawn, in a task of its own:
// given here, the focus would need the page laid out in this task, which
// would keep a key waiting on a slow phone; and a screen reader is told of
// a focus that moves once its page is there, where it may miss one given
// as the page is made (an autofocus). The field is named by what Enter
// does there, and described by the page's instruction (describeField);
// it and the button under it are brought into view, as on a small screen
// or at a large zoom they may not be.
statusLine.classList.remove("notice");
statusLine.textContent = "Press Enter or the button to start. The clock starts when the first word is shown.";
field.setAttribute("aria-label", "Press Enter to start");
describeField();
gameArea.hidden = false;
field.hidden = false;
startButton.hidden = false;
keysHelp.hidden = false;
requestAnimationFrame(() => setTimeout(() => {
  rememberView();
  if (!state.broken && nothingFocused()) {
    focusField();
    keepInView();
  }
}, 0));
compiled.catch((error) => cannotRun(error?.incomplete ? cameIncomplete : cannotRunHere));
