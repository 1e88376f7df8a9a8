// SPDX-License-Identifier: MIT
// Clicks and the focus: the page's controls take their own keys and
// clicks; a click or tap anywhere else during a game puts the focus back
// in the field, as at a terminal window, but for a press that selected
// text (to copy) or one of another button (the menu that copies); and the
// window's coming back gives the field the focus anew.
import { field } from "./parts.js";
import { playing } from "./played.js";
import { state } from "./state.js";

// A control the player can use: what takes its own keys and clicks.
// Those that take typed text are editable.
const editableSelector = "input, textarea, select, [contenteditable]";
const controlSelector = `button, summary, a, label, ${editableSelector}`;
export const isControl = (element) => Boolean(element?.closest?.(controlSelector));
export const editable = (element) => Boolean(element?.closest?.(editableSelector));

// The page's elements that a key press activates by itself: Enter and
// Space there are theirs, not the game's.
export const activatedByKey = (element) => Boolean(element?.closest?.("button, summary, a"));

// Puts the focus back in the field, its text and cursor as they were.
export function focusField() {
  field.focus({ preventScroll: true });
}

// It is done as the button or the finger comes up, since WebKit sends no
// click for some presses, and again at the click, since a tap's click
// comes after the mouse events that a browser makes of it, which take the
// focus. The button the press began with counts: some engines end a
// right-click with the main button's events. WebKit, whose right-click
// ends with no pointerup, sends no pointer events for the presses after
// it, only mouse events: either says where a press began.
const selectionNow = () => {
  const selection = getSelection();
  return selection.isCollapsed
    ? null : [selection.anchorNode, selection.anchorOffset, selection.focusNode, selection.focusOffset];
};
function backToField(event) {
  if (!playing() || state.press.button !== 0 || event.button !== 0 || isControl(event.target)) return;
  const selected = selectionNow();
  if (selected && !selected.every((part, i) => part === state.press.selected?.[i])) return;
  focusField();
}

// The field takes the focus anew when the page's window is activated
// again with the field focused, at a browser's start or after the player
// was away: a screen reader that returns to the window may return in its
// own reading mode, where a typed letter is its key (Orca in Firefox), and
// takes the field's keys again once it meets a focus moving to it.
// The focus leaves the field for the page for a moment, in a task of its
// own, so that the screen reader meets a focus that moves to the field, not
// one that stays on it; a key typed meanwhile goes to the field all the
// same.
// A press or a key meanwhile ends it at once, with the focus in the field.
export const nothingFocused = () => document.activeElement === document.body || document.activeElement === null;
function focusAgain() {
  if (document.activeElement !== field) return;
  clearTimeout(state.press.focusAgain);
  state.press.focusAgain = setTimeout(() => {
    if (document.activeElement !== field || document.visibilityState !== "visible") return;
    field.blur();
    state.press.focusAgain = setTimeout(() => {
      state.press.focusAgain = null;
      if (nothingFocused()) focusField();
    }, 100);
  }, 300);
}
function focusAgainNow() {
  if (state.press.focusAgain === null) return;
  clearTimeout(state.press.focusAgain);
  state.press.focusAgain = null;
  if (nothingFocused()) focusField();
}

export function takeClicks() {
  // Firefox tells of a window minimized and brought back only by the
  // page's visibility, and of one left for another by the window's focus.
  window.addEventListener("focus", (event) => event.target === window && focusAgain());
  document.addEventListener("visibilitychange", () => document.visibilityState === "visible" && focusAgain());
  for (const type of ["pointerdown", "mousedown"]) {
    document.addEventListener(type, (event) => {
      focusAgainNow();
      state.press.selected = selectionNow();
      state.press.button = event.button;
    }, { capture: true });
  }
  document.addEventListener("keydown", focusAgainNow, { capture: true });
  document.addEventListener("pointerup", backToField);
  document.addEventListener("click", backToField);
}
