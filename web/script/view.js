// SPDX-License-Identifier: MIT
// The transcript, as a terminal's screen: what the game writes and what
// the player sent, each piece added at its end, and the view kept where
// the player goes on.
import { field, startButton, transcript } from "./parts.js";
import { state } from "./state.js";

// Adds text to the end of the transcript, in the style given, and keeps
// in view where the player goes on. Each piece is a node of its own, and
// no text already shown changes: to a screen reader, an object of its own
// (a paragraph), which some engines would otherwise merge into the text
// before it.
export function show(text, style = "") {
  const node = transcript.appendChild(document.createElement("span"));
  node.setAttribute("role", "paragraph");
  if (style) node.className = style;
  node.textContent = text;
  keepInView();
}

// During a game, the field where the player types; else the page's word
// on how the last game went and the button under it, which bring the
// field just above them into view too.
export function keepInView() {
  (state.game ? field : startButton).scrollIntoView({ block: "nearest" });
}

// An on-screen keyboard coming up shrinks what can be seen of the page,
// and the field it types into is brought back into view. A pinch-zoom
// changes the scale, and a phone's address bar showing or hiding changes
// the height the other way, or while the player reads elsewhere: the view
// stays where the player put it. The sizes are first read once the page
// has been drawn (rememberView): read as the page is made, they would lay
// it out in that task.
export function rememberView() {
  state.view.scale = window.visualViewport?.scale;
  state.view.height = window.visualViewport?.height;
}
export function followTheKeyboard() {
  window.visualViewport?.addEventListener("resize", () => {
    const smaller = visualViewport.scale === state.view.scale && visualViewport.height < state.view.height;
    rememberView();
    if (smaller && document.activeElement === field) keepInView();
  });
}

// The field is named by the question it answers, the last line written.
export function labelField(lastLine) {
  field.setAttribute("aria-label", lastLine.trim() || "Your answer");
}
