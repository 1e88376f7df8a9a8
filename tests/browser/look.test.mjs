// SPDX-License-Identifier: MIT
// How the page looks and reads: at 200 % zoom, on a phone with its
// on-screen keyboard, pinch-zoomed, light and dark, and to a screen
// reader through the accessibility tree.
import assert from "node:assert/strict";
import path from "node:path";
import { phone } from "./engines.mjs";
import { browserCase, engine, outDir } from "./harness.mjs";
import {
  answerPrompt, endWithNo, fieldOf, focusedOf, playRounds, playSitting, question, scrollToTop, shownWord, start, startInstruction,
  waitFor, waitForEnd, waitForPrompt, waitForReady,
} from "./page.mjs";

// The contrast ratio of two CSS colours, as WCAG defines it.
function contrast(first, second) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// Each control's box.
const boxesOf = (page) => page.run(() => {
  const box = (element) => {
    const { top, bottom, left, right, width, height } = element.getBoundingClientRect();
    return { top, bottom, left, right, width, height, shown: width > 0 && height > 0 };
  };
  return {
    answer: box(document.getElementById("answer")),
    start: box(document.getElementById("start")),
    keys: box(document.querySelector("#keys summary")),
    view: { width: innerWidth, height: innerHeight },
  };
});

// 640 by 400 CSS pixels: a small laptop's screen at 200 % zoom.
const zoomed = { width: 640, height: 400 };

browserCase("keeps the field and its focus ring in view at 200 % zoom", { viewport: zoomed }, async ({ page }) => {
  await start(page);
  await playRounds(page, 3);
  const { answer, view } = await boxesOf(page);
  const ring = 5; // 3 px wide, 2 px off the field's border
  assert.ok(answer.top - ring >= 0 && answer.bottom + ring <= view.height &&
            answer.left - ring >= 0 && answer.right + ring <= view.width,
  `the field with its ring is not all in view: ${JSON.stringify({ answer, view })}`);
  await page.screenshot(path.join(outDir, `browser-${engine}-zoom.png`));
});

// 320 by 200 CSS pixels: the same screen at 400 % zoom, where the start
// screen brings its field and the button under it into view, as the field
// takes the focus.
browserCase("shows the field and its button on the start screen at 400 % zoom", { viewport: { width: 320, height: 200 } },
  async ({ page }) => {
    await waitForReady(page);
    await waitFor(page, focusedOf, (id) => id === "answer", "the field focused");
    const boxes = await waitFor(page, boxesOf, ({ answer, start: button, view }) =>
      answer.top >= 0 && button.bottom <= view.height, "the field and the button in view");
    assert.ok(boxes.start.shown, `the button is not shown: ${JSON.stringify(boxes)}`);
  });

browserCase("makes every control at least 24 px square at 200 % zoom", { viewport: zoomed }, async ({ page }) => {
  await start(page);
  await endWithNo(page);
  const boxes = await boxesOf(page);
  for (const name of ["answer", "start", "keys"]) {
    const box = boxes[name];
    assert.ok(box.shown && box.width >= 24 && box.height >= 24, `the ${name} control is ${box.width}×${box.height} px`);
  }
});

browserCase("leaves the view where a pinch-zoom puts it", { viewport: phone, needs: ["pinch"] }, async ({ page, skip }) => {
  if (!page.pinch) return skip("its driver cannot pinch");
  await start(page);
  await playRounds(page, 4);
  await scrollToTop(page);
  await page.run(() => {
    window.resizes = 0;
    visualViewport.addEventListener("resize", () => { window.resizes += 1; });
  });
  await page.pinch(195, 300, 2);
  // The page's own listener ran before the one counted here.
  const view = await waitFor(page, (p) => p.run(() => ({ scrollY, scale: visualViewport.scale, resizes: window.resizes })),
    (v) => v.scale > 1.5 && v.resizes > 0, "the pinch's zoom and its resize");
  assert.equal(view.scrollY, 0, "where the page was scrolled to by a pinch-zoom");
});

browserCase("fits a phone: text at least 16 px high, and lines wrapped", { viewport: phone }, async ({ page }) => {
  await start(page);
  await playRounds(page, 4);
  const sizes = await page.run(() => ({
    game: parseFloat(getComputedStyle(document.getElementById("game")).fontSize),
    field: parseFloat(getComputedStyle(document.getElementById("answer")).fontSize),
    scrollWidth: document.documentElement.scrollWidth,
    width: innerWidth,
  }));
  assert.ok(sizes.game >= 16 && sizes.field >= 16, `text under 16 px: ${JSON.stringify(sizes)}`);
  assert.ok(sizes.scrollWidth <= sizes.width, `sideways scrolling: ${JSON.stringify(sizes)}`);
  await page.screenshot(path.join(outDir, `browser-${engine}-phone.png`));
});

// What of the given parts is outside the part of the page in view.
const outOfView = (page, ids) => page.run((parts) => {
  const view = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
  const boxes = parts.map((id) => {
    if (id !== "prompt") return [id, document.getElementById(id).getBoundingClientRect()];
    const line = document.createRange();
    const transcript = document.getElementById("transcript");
    const walker = document.createTreeWalker(transcript, NodeFilter.SHOW_TEXT);
    let last = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode()) last = node;
    line.setStart(last, last.data.lastIndexOf("\n") + 1);
    line.setEnd(last, last.data.length);
    return [id, line.getBoundingClientRect()];
  });
  return boxes.filter(([, box]) => box.top < view.offsetTop || box.bottom > view.offsetTop + view.height)
    .map(([id]) => id).join(" ");
}, ids);
// The on-screen keyboard takes the lower 394 px of the phone's screen.
const withKeyboard = { ...phone, height: 450 };

browserCase("keeps the prompt and the field above a phone's on-screen keyboard", { viewport: phone }, async ({ page }) => {
  await start(page);
  await playRounds(page, 4);
  await page.resize(withKeyboard);
  await waitFor(page, (p) => outOfView(p, ["answer", "prompt"]), (outside) => outside === "", "the prompt and the field in view");
});

browserCase("shows a game's end, its button and the field above a phone's on-screen keyboard", { viewport: phone }, async ({ page }) => {
  await start(page);
  await playRounds(page, 4);
  await page.resize(withKeyboard);
  await page.type("x\nno\n");
  await waitForEnd(page);
  await waitFor(page, (p) => outOfView(p, ["answer", "status", "start"]), (outside) => outside === "",
    "the field, the page's word on the end and its button in view");
});

for (const scheme of ["light", "dark"]) {
  browserCase(`shows the ${scheme} scheme at WCAG AA contrast, with nothing moving`,
    { needs: scheme === "dark" ? ["scheme"] : [] }, async ({ page, skip, note }) => {
    if (!page.scheme && scheme === "dark") return skip("its driver cannot ask for the dark scheme");
    await start(page);
    await page.type("x\n");
    await waitForPrompt(page, question);
    if (page.scheme) {
      await page.scheme(scheme);
    } else {
      note("its driver cannot ask for a scheme: the default, light, is checked");
    }
    const colours = await page.run(() => {
      const style = (selector) => getComputedStyle(document.querySelector(selector));
      const back = style("html").backgroundColor;
      return {
        dark: matchMedia("(prefers-color-scheme: dark)").matches,
        pairs: [
          ["text", style("#game").color, back],
          ["answers shown", style("#transcript .typed").color, back],
          ["field", style("#answer").color, style("#answer").backgroundColor],
          ["button", style("#start").color, style("#start").backgroundColor],
        ],
        animations: document.getAnimations().length,
      };
    });
    assert.equal(colours.dark, scheme === "dark", "the scheme in effect");
    for (const [what, fore, back] of colours.pairs) {
      const ratio = contrast(fore, back);
      assert.ok(ratio >= 4.5, `${what}: contrast ${ratio.toFixed(2)} (${fore} on ${back})`);
    }
    assert.equal(colours.animations, 0, "animations running");
  });
}

// How the page reads to a screen reader: the field's name and
// description, and what its two live regions hold: the letters of the word
// shown (#spelled), and what was said last (#said), with the no-break space
// that tells a repeat from the last.
const readOut = (page) => page.run(() => {
  const field = document.getElementById("answer");
  const text = (id) => document.getElementById(id).textContent.replace(/\u00a0$/, "");
  return {
    label: field.getAttribute("aria-label"),
    description: (field.getAttribute("aria-describedby") ?? "").split(" ")
      .map((id) => document.getElementById(id)?.textContent ?? "").join(" ").trim(),
    spelled: text("spelled"),
    said: text("said"),
  };
});
const letters = (shown) => [...shown].join(", ");

// The page's words are said once: at the start as the field's
// description, the status line hidden from a screen reader, and from then
// on by the status line as it changes, the field described no more.
browserCase("names its field by what Enter does there, or the question it answers, with the page's instruction said once",
  async ({ page }) => {
    await waitForReady(page);
    await waitFor(page, focusedOf, (id) => id === "answer", "the focus in the field, from the start");
    const status = () => page.run(() => document.getElementById("status").getAttribute("aria-hidden"));
    assert.deepEqual(await readOut(page), { label: "Press Enter to start",
      description: `${startInstruction} The clock starts when the first word is shown.`, spelled: "", said: "" },
    "at the start");
    assert.equal(await status(), "true", "the status line hidden from a screen reader while it describes the field");
    const shown = shownWord(await start(page));
    assert.deepEqual(await readOut(page), { label: answerPrompt.trim(), description: "", spelled: letters(shown), said: "" },
      "at the first word");
    await page.type("x\n");
    await waitForPrompt(page, question);
    assert.deepEqual(await readOut(page), { label: question.trim(), description: "", spelled: "",
      said: "Wrong word!\nYou lost!\nDo you want to run the app again? (yes/no)" }, "at the question");
    await page.type("no\n");
    await waitForEnd(page);
    assert.deepEqual(await readOut(page), { label: "Press Enter to play again", description: "", spelled: "",
      said: "Exiting the application." }, "at the game's end");
    assert.equal(await status(), null, "the status line hidden from a screen reader at the game's end");
  });

browserCase("spells the word shown in an assertive live region ahead of the transcript, and again on F2", async ({ page }) => {
  const shown = shownWord(await start(page));
  const region = await page.run(() => {
    const spelled = document.getElementById("spelled");
    return { live: spelled.getAttribute("aria-live"), atomic: spelled.getAttribute("aria-atomic"),
      ahead: Boolean(spelled.compareDocumentPosition(document.getElementById("transcript")) & Node.DOCUMENT_POSITION_FOLLOWING),
      transcript: document.getElementById("transcript").getAttribute("aria-live") };
  });
  assert.deepEqual(region, { live: "assertive", atomic: "true", ahead: true, transcript: "off" }, "the live regions");
  const first = await page.run(() => document.getElementById("spelled").textContent);
  await page.press("F2");
  const again = await page.run(() => document.getElementById("spelled").textContent);
  assert.notEqual(again, first, "the letters as said again, which a screen reader takes for a change");
  assert.equal(again.replace(/\u00a0$/, ""), letters(shown), "the letters said again");
  assert.equal(await fieldOf(page), "", "what F2 put in the field");
});

browserCase("shows the log, the field's name and the spelled word in the accessibility tree",
  { needs: ["accessibilityTree"] }, async ({ page, skip }) => {
  if (!page.accessibilityTree) return skip("its driver cannot read the accessibility tree");
  const shown = shownWord(await start(page));
  const nodes = [];
  const walk = (node) => { nodes.push(node); (node.children ?? []).forEach(walk); };
  walk(await page.accessibilityTree());
  assert.ok(nodes.some((n) => n.role === "log"), "no log in the accessibility tree");
  assert.ok(nodes.some((n) => n.role === "textbox" && n.name === answerPrompt.trim()),
    `no textbox named "${answerPrompt.trim()}" in the accessibility tree`);
  assert.ok(nodes.some((n) => n.name === letters(shown)), "the spelled word is not in the tree");
  assert.ok(nodes.some((n) => (n.name ?? "").includes("The tolvane word is:")), "the reversed word is not in the tree");
});

browserCase("lets no phone keyboard change an answer", async ({ page }) => {
  await start(page);
  const keyboard = await page.run(() => ["autocapitalize", "autocorrect", "spellcheck", "autocomplete"]
    .map((name) => `${name}=${document.getElementById("answer").getAttribute(name)}`).join(" "));
  assert.equal(keyboard, "autocapitalize=none autocorrect=off spellcheck=false autocomplete=off");
});

// The view moves to the field only when the visible area shrinks (an
// on-screen keyboard coming up) while the field has the focus: a phone's
// address bar hiding, which gives more room, or the keyboard of another
// control, leaves the view where the player put it.
for (const { what, height, blur, moves } of [
  { what: "grows, as when a phone's address bar hides", height: 900, blur: false, moves: false },
  { what: "shrinks while the focus is elsewhere", height: 450, blur: true, moves: false },
  { what: "shrinks while the field has the focus", height: 450, blur: false, moves: true },
]) {
  browserCase(`${moves ? "brings the field into view" : "leaves the view where it is"} when the visible area ${what}`,
    { viewport: phone }, async ({ page }) => {
      await start(page);
      await playRounds(page, 5);
      if (blur) await page.run(() => document.activeElement.blur());
      await scrollToTop(page);
      await page.run(() => {
        window.resizes = 0;
        visualViewport.addEventListener("resize", () => { window.resizes += 1; });
      });
      await page.resize({ ...phone, height });
      // The page's own listener ran before the one counted here.
      await waitFor(page, (p) => p.run(() => window.resizes), (count) => count > 0, "the resize");
      const scrolled = await page.run(() => scrollY);
      if (moves) {
        assert.ok(scrolled > 0, "the view stayed at the top, away from the field");
      } else {
        assert.equal(scrolled, 0, "where the view is after the resize");
      }
    });
}

// Each write of the game's is a node of its own in the transcript, an
// object of its own to a screen reader (a paragraph), and no text already
// shown changes: an engine that tells of changes by the text around them
// would otherwise tell all of it again.
browserCase("adds each write to the transcript as a paragraph of its own, changing no text already shown", async ({ page }) => {
  await waitForReady(page);
  await page.run(() => {
    window.changed = [];
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === "characterData" || record.removedNodes.length) window.changed.push(record.type);
      }
    }).observe(document.getElementById("transcript"), { childList: true, subtree: true, characterData: true });
  });
  await start(page);
  await playRounds(page, 2);
  await endWithNo(page);
  // The pieces come in runs, plain spans, each a line's worth or more.
  const found = await page.run(() => ({
    changed: window.changed,
    runs: [...document.getElementById("transcript").childNodes].filter((node) =>
      node.nodeName !== "SPAN" || node.hasAttribute("role")).length,
    pieces: [...document.getElementById("transcript").childNodes].flatMap((run) => [...run.childNodes]).filter((node) =>
      node.nodeName !== "SPAN" || node.getAttribute("role") !== "paragraph" || node.childNodes.length !== 1).length,
  }));
  assert.deepEqual(found, { changed: [], runs: 0, pieces: 0 },
    "text changed or removed, runs not plain spans, and pieces not paragraphs of one text each");
});

// Through a long sitting the transcript keeps the last 1,024 lines, as a
// terminal's scrollback does: the oldest go, whole, and what stays is the
// end of what the game wrote and the player sent, from a line's start.
// The rounds are played at once (page.mjs's playSitting).
// A round is ten lines, so 130 rounds are more than the scrollback holds;
// the limit is for a page that hangs, and a busy machine's slow engine
// plays them well within it.
browserCase("keeps the last 1,024 lines of a long sitting, as a terminal's scrollback does", { limit: 240000 }, async ({ page }) => {
  await start(page);
  await page.run(() => {
    window.written = document.getElementById("transcript").textContent;
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) if (node.nodeType === Node.TEXT_NODE) window.written += node.data;
      }
    }).observe(document.getElementById("transcript"), { childList: true, subtree: true });
  });
  await playSitting(page, 130);
  const { kept, written } = await page.run(() => ({ kept: document.getElementById("transcript").textContent,
    written: window.written }));
  const lines = kept.split("\n").length - 1;
  assert.ok(lines <= 1024 && lines > 1000, `lines kept: ${lines}`);
  assert.ok(written.length > kept.length && written.endsWith(kept), "what is kept is not the end of what was written");
  assert.equal(written[written.length - kept.length - 1], "\n", "what is kept does not start a line");
  assert.ok(kept.endsWith(answerPrompt), `the transcript's end:\n${kept.slice(-200)}`);
});
