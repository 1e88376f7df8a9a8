// SPDX-License-Identifier: MIT
// The page's first script, before its own: where that one does not run
// though scripts do (its text cut short, as in a page caught halfway
// through its upload, or a browser too old for it), these words stay.
document.getElementById("status").textContent =
  "The game cannot start here: this page came incomplete, as while its web host is being updated, or this browser " +
  "is too old for it. Load the page again; if that does not help, another browser, or the game at a terminal, will " +
  "play it.";
