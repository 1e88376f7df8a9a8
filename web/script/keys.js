// SPDX-License-Identifier: MIT
// Keys and presses, as a terminal window takes them. The field is the
// line editor: Enter sends its whole line, a pasted line end is an Enter,
// Ctrl+D on an empty line ends input, and F2 says the word again. Keys
// typed at the page go to the field; Enter with no game starts one;
// Ctrl+C with nothing selected ends the game at once. A doubled press is
// one press, and a held key's repeats start and send nothing.
import { cut, inputEnds, sentLine } from "./io.js";
import { endGame, send, startGame } from "./life.js";
import { doubledWithin, field, lineForm, startButton } from "./parts.js";
import { playing } from "./played.js";
import { spellAgain } from "./speech.js";
import { state } from "./state.js";
import { activatedByKey, editable, focusField, isControl } from "./focus.js";
import { markBlanks, putInField, show } from "./view.js";

const lineEnd = /\r\n|\r|\n/;

// ---- What a key is ----------------------------------------------------------

// Enter, with Ctrl or Shift or without, as a terminal takes them all
// (Alt and Meta with Enter are the browser's and the system's: pageKey).
const enter = (event) => event.key === "Enter";

// A key that an input method takes, in every engine's way of saying so:
// told by isComposing, or by key code 229. Such an Enter is never the
// page's at its keydown, however it comes: the one that commits a
// composition (as Safari sends it, after the composition's end) must send
// nothing, and a keyboard's Enter that the browser takes for one (as
// Android's, with its character) submits the field's form, which sends
// the line (below). Chromium, for one, gives key code 229 and no character
// to a key that the input method kept for itself.
const inputMethodKey = (event) => event.isComposing || event.keyCode === 229;

// A key that is the page's to take: not an input method's, and not one
// with Alt or Meta, which are the browser's and the system's.
const pageKey = (event) => !inputMethodKey(event) && !event.altKey && !event.metaKey;

// A character typed, not a Ctrl key's.
const character = (event) => event.key?.length === 1 && !event.ctrlKey;

// The letter of a Ctrl key as a terminal takes it: the layout's letter
// where that is a Latin one, else the key's place on the keyboard, so that
// Ctrl+C and Ctrl+D work on every layout.
function controlLetter(event) {
  if (!event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return "";
  const key = event.key ?? "";
  if (/^[a-z]$/i.test(key)) return key.toLowerCase();
  return /^Key[A-Z]$/.test(event.code ?? "") ? event.code.slice(3).toLowerCase() : "";
}

// Text selected in the page, or in the text field that has the focus.
function textSelected() {
  const { selectionStart, selectionEnd } = document.activeElement ?? {};
  return String(window.getSelection()) !== "" || (selectionStart ?? 0) !== (selectionEnd ?? 0);
}

// ---- Presses ----------------------------------------------------------------

// A press that starts a game or sends a line counts from its event's time;
// an Enter on an empty field, or a click on the button, that comes within
// doubledWithin of it is its double, and does nothing. A line with text in
// it is always sent.
const doubled = (event) => event.timeStamp - state.lastPress < doubledWithin;
function pressed(event) {
  state.lastPress = event.timeStamp;
}

// Puts text holding line ends in place of the field's selection, as a
// terminal's line editor takes it: each line end is an Enter, which sends
// the whole line being edited, wherever the cursor is; the text after the
// last line end stays in the field to be edited.
function sendWith(inserted, event) {
  pressed(event);
  const { value, selectionStart, selectionEnd } = field;
  const lines = inserted.split(lineEnd);
  lines[0] = value.slice(0, selectionStart) + lines[0] + value.slice(selectionEnd);
  putInField(cut(lines.pop()));
  for (const line of lines) send(sentLine(line, event.timeStamp, "text"));
}

// Enter, or a phone keyboard's line break, on the field: the field's
// whole line sent, a selection in it included, unless it is an empty one
// that doubles the last press.
function enterPressed(event) {
  if (field.value === "" && doubled(event)) return;
  pressed(event);
  const line = field.value;
  putInField("");
  send(sentLine(line, event.timeStamp, "Enter"));
}

// The keys the field takes as a terminal's line editor does: Enter sends
// the line, and Ctrl+D on an empty line ends input. Ctrl+D is the game's
// key with text in the line too, where a terminal hands the text to the
// game and the line goes on: here it stays in the field, to be sent with
// Enter; the browser would open its bookmark dialog.
function lineKey(event) {
  if (enter(event)) {
    event.preventDefault();
    enterPressed(event);
  } else if (controlLetter(event) === "d") {
    event.preventDefault();
    if (field.value === "") send(inputEnds(event.timeStamp));
  }
}

// ---- The document's keys, case by case -------------------------------------

// Ctrl+C with nothing selected, during a game: the interrupt key, which
// ends the game at once, as by the signal.
const interrupts = (event) => controlLetter(event) === "c" && playing() && !textSelected();
function interrupt(event) {
  event.preventDefault();
  const played = playing();
  show(`${field.value}^C\n`, "typed");
  putInField("");
  endGame(played, "interrupted");
}

// Enter with no game, but on a control that Enter activates: a new game,
// unless it doubles the last press.
const startsAGame = (event) => enter(event) && !playing() && !activatedByKey(event.target);
function startByKey(event) {
  event.preventDefault();
  if (doubled(event)) return;
  pressed(event);
  startGame(event.timeStamp);
}

// What is typed at the page, off its controls, during a game goes to the
// field, as at a terminal window.
const typedAtThePage = (event) => playing() && !isControl(event.target) &&
  (character(event) || event.key === "Enter" || event.key === "Backspace" || ["d", "v"].includes(controlLetter(event)));
function typeInField(event) {
  focusField();
  lineKey(event);
}

// A character typed on a button or the help, game or none: Firefox would
// start its quick find on ' or /, which takes the keys after it.
const typedOnAControl = (event) => character(event) && event.key !== " " && !editable(event.target);

export function takeKeys() {
  // A held key's repeats start nothing and send nothing: only its first
  // press counts, so that an Enter held on "no" does not start a game and
  // answer its first word.
  document.addEventListener("keydown", (event) => {
    if (!event.repeat) return;
    const activates = event.key === " " && activatedByKey(event.target);
    if (event.key === "Enter" || activates || ["c", "d", "v"].includes(controlLetter(event))) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  }, { capture: true });

  field.addEventListener("keydown", (event) => {
    // F2 says the word again: a key that screen readers leave to the page
    // in a text field, and that no browser takes for itself there.
    if (event.key === "F2" && spellAgain()) {
      event.preventDefault();
      return;
    }
    if (pageKey(event)) {
      lineKey(event);
    } else if (event.key === "Enter" && !inputMethodKey(event)) {
      // Alt or Meta with Enter sends nothing, and submits no form either.
      event.preventDefault();
    }
  });

  // A phone keyboard's own Enter, Go or Send key submits the field's form,
  // whatever key code it gives, or none: the line sent, unless it is an
  // empty one that doubles the last press (the Enter it also sent). An
  // Enter that the page took submits nothing.
  lineForm.addEventListener("submit", (event) => {
    event.preventDefault();
    enterPressed(event);
  });

  // Text put in by a paste, a drop or an input method that holds line ends
  // sends the lines it ends.
  field.addEventListener("paste", (event) => {
    const text = event.clipboardData?.getData("text/plain") ?? "";
    if (!lineEnd.test(text)) return;
    event.preventDefault();
    sendWith(text, event);
  });
  field.addEventListener("input", markBlanks);
  field.addEventListener("beforeinput", (event) => {
    const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
    const breaks = event.inputType === "insertLineBreak" || event.inputType === "insertParagraph";
    if (!breaks && !lineEnd.test(text)) return;
    event.preventDefault();
    if (breaks) enterPressed(event);
    else sendWith(text, event);
  });

  // Microtasks run between listeners, so a game may have ended on this very
  // key by now: a key that the field took is not taken again.
  document.addEventListener("keydown", (event) => {
    if (state.broken || event.defaultPrevented || !pageKey(event)) return;
    if (interrupts(event)) interrupt(event);
    else if (startsAGame(event)) startByKey(event);
    else if (typedAtThePage(event)) typeInField(event);
    else if (typedOnAControl(event)) focusField();
  });

  startButton.addEventListener("click", (event) => {
    if (doubled(event)) return;
    pressed(event);
    startGame(event.timeStamp);
  });
}
