// SPDX-License-Identifier: MIT
// The transcript, as a terminal's screen: what the game writes and what
// the player sent, each piece added at its end, and the view kept where
// the player goes on.
import { blankAfter, blankBefore, field, startButton, statusLine, transcript } from "./parts.js";
import { playing } from "./played.js";
import { state } from "./state.js";

// As many of the transcript's lines as a terminal keeps in its scrollback
// (xterm's 1,024), to the line that ends a piece: a player never scrolls
// back past them, and the page stays as quick at round 10,000 as at round
// 1.
export const scrollback = 1024;
// As many lines as any screen shows, at any zoom: the runs before the last
// of them are far from the end, and are not rendered while out of view.
export const nearLines = 256;

// Adds text to the end of the transcript, in the style given, and keeps
// in view where the player goes on (a line the player sent with its
// blanks at either end shown). Each piece is a node of its own, and
// no text already shown changes: to a screen reader, an object of its own
// (a paragraph), which some engines would otherwise merge into the text
// before it. The pieces are kept in runs that end where a piece ends its
// line: a run that ended is a block of its own, so that the browser lays
// out a key in the field with the run the field ends, not with all that
// was played. Runs far from the end are not rendered while out of view,
// or every frame would render the scrollback's worth (WebKit's echo of a
// key took two frames then, not one). The oldest runs go once more lines
// than the scrollback are kept, as the oldest lines of a terminal's do:
// far ones, since the near lines are far fewer.
export function show(text, style = "") {
  let run = transcript.lastElementChild;
  if (!run || run.classList.contains("ended")) run = transcript.appendChild(document.createElement("span"));
  const node = run.appendChild(document.createElement("span"));
  node.setAttribute("role", "paragraph");
  if (style) node.className = style;
  const [, before, middle, after, end] = style === "typed" ? edges.exec(text) : [];
  if (before || after) {
    node.append(...[before && blankNode(before), middle, after && blankNode(after), end].filter((part) => part));
  } else {
    node.textContent = text;
  }
  const lines = text.split("\n").length - 1;
  run.dataset.lines = String(Number(run.dataset.lines ?? 0) + lines);
  state.view.lines += lines;
  state.view.nearest ??= run;
  state.view.nearLines += lines;
  if (text.endsWith("\n")) run.classList.add("ended");
  while (state.view.nearLines > nearLines && state.view.nearest !== run) {
    state.view.nearLines -= Number(state.view.nearest.dataset.lines);
    state.view.nearest.classList.add("far");
    state.view.nearest = state.view.nearest.nextElementSibling;
  }
  while (state.view.lines > scrollback && transcript.firstElementChild !== run) {
    state.view.lines -= Number(transcript.firstElementChild.dataset.lines);
    transcript.firstElementChild.remove();
  }
  keepInView();
}

// During a game, the field where the player types; else the page's word
// on how the last game went and the button under it, which bring the
// field just above them into view too.
export function keepInView() {
  (playing() ? field : startButton).scrollIntoView({ block: "nearest" });
}

// A line the player sent: its blanks at the start and at the end (each
// shown in a node of its own, of the style "blank"), and the rest.
const edges = /^([ \t]*)([^]*?)([ \t]*)(\n?)$/;
function blankNode(blanks) {
  const node = document.createElement("span");
  node.className = "blank";
  node.textContent = blanks;
  return node;
}

// The marks beside the field, each shown while the field's text begins or
// ends with a blank: after each edit (an input event), and when the page
// puts text in the field itself (putInField).
export function markBlanks() {
  blankBefore.hidden = !/^[ \t]/.test(field.value);
  blankAfter.hidden = !/[ \t]$/.test(field.value);
}
export function putInField(text) {
  field.value = text;
  markBlanks();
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

// Until the first game, the page's instruction in its status line is the
// field's description, which a screen reader says as the field takes the
// focus, and only that: hidden from it as a line of the page, the
// instruction is not said again as the page is read. From the first game
// on, the status line says how each game went, once, as it changes, and
// describes the field no more.
export function describeField() {
  statusLine.setAttribute("aria-hidden", "true");
  field.setAttribute("aria-describedby", "status");
}
export function undescribeField() {
  field.removeAttribute("aria-describedby");
  statusLine.removeAttribute("aria-hidden");
}

// The field is named by the question it answers, the last line written.
export function labelField(lastLine) {
  field.setAttribute("aria-label", lastLine.trim() || "Your answer");
}
