// SPDX-License-Identifier: MIT
// The web page in a real browser engine, played as people play it: keys
// typed one by one into the answer field, text pasted from the clipboard
// or put in without a key, the page hidden and shown, a phone's screen;
// the game's text read back from the page's transcript. Chromium and
// Firefox are driven through puppeteer, WebKit (Safari's engine) through
// WebKitWebDriver and its MiniBrowser. One table of cases runs in each
// engine; each case loads the page afresh. Screenshots are kept.
// Usage: node browser_test.mjs chromium|firefox|webkit PAGE NODE_MODULES FIXTURES OUTDIR
//        node browser_test.mjs ENGINE PAGE NODE_MODULES --time-to-prompt
import { createServer } from "node:http";
import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { machine, tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [engine, pagePath, modules, fixtures, outDir] = process.argv.slice(2);
const require = createRequire(path.resolve(modules, "..", "package.json"));
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;

const answerPrompt = "The word is: ";
const question = "Do you want to run the app again? (yes/no) ";
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const desktop = { width: 800, height: 600 };
const phone = { width: 390, height: 844, mobile: true };

// ---- The engines, behind one interface ------------------------------------
// launch(engine, settings) starts a browser, with JavaScript or WebAssembly
// turned off where settings say so ({ javascript: false }, { webassembly:
// false }), as a user or an administrator turns them off.
// open(url, viewport) gives a page that can type(text), press(key, mods),
// run(function, ...args) in the page, hide() and show() itself (another
// tab in front, or its window minimized), resize(viewport), and take a
// screenshot(file). What a driver cannot do is null: insertText(text)
// (text put in without a key, as predictive text and dictation do),
// scheme(light|dark), accessibilityTree(), errors (console errors) and
// requests (every URL the page asked for).

const chromiumFlags = [
  "--disable-gpu", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--no-first-run", "--disable-default-apps",
  ...(process.getuid() === 0 ? ["--no-sandbox"] : []),
];

async function puppeteerEngine(name, { javascript = true, webassembly = true }) {
  const puppeteer = require("puppeteer-core");
  const browser = await puppeteer.launch({
    browser: name === "chromium" ? "chrome" : "firefox",
    executablePath: name === "chromium" ? "/usr/bin/chromium" : "/usr/bin/firefox-esr",
    headless: true,
    args: name === "chromium" ? [
      ...chromiumFlags,
      ...(javascript ? [] : ["--blink-settings=scriptEnabled=false"]),
      // As Chrome's setting against the V8 optimizer does.
      ...(webassembly ? [] : ["--js-flags=--jitless"]),
    ] : [],
    extraPrefsFirefox: {
      ...(javascript ? {} : { "javascript.enabled": false }),
      ...(webassembly ? {} : { "javascript.options.wasm": false }),
    },
  });
  return {
    async open(url, viewport = desktop) {
      const page = await browser.newPage();
      const errors = [];
      const requests = [];
      page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
      page.on("pageerror", (error) => errors.push(String(error)));
      page.on("request", (request) => requests.push(request.url()));
      // A phone's viewport is a touch screen's, as puppeteer emulates one.
      const resize = (size) => page.setViewport({ width: size.width, height: size.height,
        isMobile: Boolean(size.mobile), hasTouch: Boolean(size.mobile) });
      await resize(viewport);
      await page.goto(url);
      let front = null;
      return {
        errors,
        requests,
        type: (text) => page.keyboard.type(text, { delay: 5 }),
        async press(key, { ctrl = false, shift = false } = {}) {
          if (ctrl) await page.keyboard.down("Control");
          if (shift) await page.keyboard.down("Shift");
          await page.keyboard.press(key);
          if (shift) await page.keyboard.up("Shift");
          if (ctrl) await page.keyboard.up("Control");
        },
        // CDP's Input.insertText: an input event with no key, as an input
        // method sends it.
        insertText: name === "chromium" ? (text) => page.keyboard.sendCharacter(text) : null,
        run: (fn, ...args) => page.evaluate(fn, ...args),
        async hide() {
          front = await browser.newPage();
          await front.bringToFront();
        },
        async show() {
          await page.bringToFront();
          await front?.close();
          front = null;
        },
        resize,
        scheme: name === "chromium"
          ? (value) => page.emulateMediaFeatures([{ name: "prefers-color-scheme", value }])
          : null,
        accessibilityTree: name === "chromium"
          ? () => page.accessibility.snapshot({ interestingOnly: false })
          : null,
        screenshot: (file) => page.screenshot({ path: file }),
        close: async () => {
          await front?.close();
          await page.close();
        },
      };
    },
    close: () => browser.close(),
  };
}

// MiniBrowser, where Debian puts it: in the multiarch folder of the
// WebKitGTK library it comes with, this machine's first where there are
// several.
function miniBrowser() {
  const found = [];
  for (const triplet of readdirSync("/usr/lib")) {
    for (const api of ["webkit2gtk-4.1", "webkit2gtk-4.0", "webkitgtk-6.0"]) {
      const file = path.join("/usr/lib", triplet, api, "MiniBrowser");
      if (existsSync(file)) found.push(file);
    }
  }
  found.sort((a, b) => Number(b.includes(`/${machine()}-`)) - Number(a.includes(`/${machine()}-`)));
  if (!found.length) throw new Error("no MiniBrowser in /usr/lib/*/webkit*gtk-*/: install webkit2gtk-driver");
  return found[0];
}

// MiniBrowser takes WebKit's settings on its command line; none of them,
// nor anything else that reaches its web process, turns WebAssembly off.
// The driver listens on a port the system gives, and is used once it
// answers there.
async function webkitEngine({ javascript = true, webassembly = true }) {
  if (!webassembly) return null;
  const { Builder, Key } = require("selenium-webdriver");
  const { DriverService } = require("selenium-webdriver/remote");
  const { findFreePort } = require("selenium-webdriver/net/portprober");
  const port = await findFreePort("127.0.0.1");
  const driver = new DriverService("WebKitWebDriver", { port, args: [`--port=${port}`], loopback: true });
  const session = await new Builder()
    .usingServer(await driver.start(60000))
    .withCapabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": {
        binary: miniBrowser(),
        args: ["--automation", ...(javascript ? [] : ["--enable-javascript=false"])],
      },
    })
    .build();
  const keys = {
    Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, Delete: Key.DELETE,
    Home: Key.HOME, End: Key.END, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
    ArrowUp: Key.ARROW_UP,
  };
  return {
    async open(url, viewport = desktop) {
      let size = viewport;
      await session.manage().window().setRect({ width: size.width, height: size.height });
      await session.get(url);
      const run = (fn, ...args) => session.executeScript(`return (${fn})(...arguments);`, ...args);
      return {
        errors: null,
        requests: null,
        async type(text) {
          for (const c of text) {
            await session.actions().sendKeys(c === "\n" ? Key.ENTER : c).perform();
          }
        },
        async press(key, { ctrl = false, shift = false } = {}) {
          const actions = session.actions();
          if (ctrl) actions.keyDown(Key.CONTROL);
          if (shift) actions.keyDown(Key.SHIFT);
          actions.sendKeys(keys[key] ?? key);
          if (shift) actions.keyUp(Key.SHIFT);
          if (ctrl) actions.keyUp(Key.CONTROL);
          await actions.perform();
        },
        insertText: null,
        run,
        hide: () => session.manage().window().minimize(),
        show: () => session.manage().window().setRect({ width: size.width, height: size.height }),
        async resize(next) {
          size = next;
          await session.manage().window().setRect({ width: size.width, height: size.height });
        },
        scheme: null,
        accessibilityTree: null,
        screenshot: async (file) => writeFileSync(file, Buffer.from(await session.takeScreenshot(), "base64")),
        close: async () => {},
      };
    },
    close: async () => {
      await session.quit();
      await driver.kill();
    },
  };
}

// ---- The page, as a player sees it ----------------------------------------

const transcriptOf = (page) => page.run(() => document.getElementById("transcript").textContent);
const statusOf = (page) => page.run(() => document.getElementById("status").textContent);
const fieldOf = (page) => page.run(() => document.getElementById("answer").value);
const focusedOf = (page) => page.run(() => document.activeElement.id || document.activeElement.tagName);

// Waits until test(value of read(page)) holds, for at most 30 s, and
// returns the value.
async function waitFor(page, read, test, what) {
  let value;
  for (const start = Date.now(); Date.now() - start < 30000; await pause(20)) {
    value = await read(page);
    if (test(value)) return value;
  }
  throw new Error(`waited in vain for ${what}; the transcript:\n${await transcriptOf(page)}\nthe status: ${await statusOf(page)}`);
}
const waitForPrompt = (page, prompt) =>
  waitFor(page, transcriptOf, (text) => text.endsWith(prompt), JSON.stringify(prompt));
const waitForEnd = (page) => waitFor(page, statusOf, (text) => text.startsWith("The game is over"), "the game's end");
const over = (how) => `The game is over: ${how}. Press Enter to play again.`;

// Starts a game as a player does: Enter, once the page is ready for it.
async function start(page) {
  await waitFor(page, focusedOf, (id) => id === "start", "the start button, focused");
  await page.press("Enter");
  return waitForPrompt(page, answerPrompt);
}

// Puts text on the clipboard as a player does: selected in a text area,
// then copied with Ctrl+C. The field has the focus back after, with its
// cursor at the end, or at the place given.
async function copy(page, text, cursor = null) {
  await page.run((copied) => {
    const area = document.createElement("textarea");
    area.id = "clipboard-source";
    area.value = copied;
    area.style.position = "fixed";
    area.style.top = "0";
    document.body.append(area);
    area.focus();
    area.select();
  }, text);
  await page.press("c", { ctrl: true });
  await page.run((at) => {
    document.getElementById("clipboard-source").remove();
    const field = document.getElementById("answer");
    field.focus();
    const place = at ?? field.value.length;
    field.setSelectionRange(place, place);
  }, cursor);
}

const shownWord = (text) => [...text.matchAll(/The tolvane word is: ([a-z]+)\n/g)].pop()[1];
const reversed = (word) => [...word].reverse().join("");
const verdictAfter = (answer, verdict) => `${answerPrompt}${answer}\n--------------------\n${verdict}\n${question}`;

// Moves the page's clock (performance.now, which the game's clock reads)
// on by ms, as if that time had passed.
const shiftClock = (page, ms) =>
  page.run((by) => {
    const now = performance.now.bind(performance);
    performance.now = () => now() + by;
  }, ms);

function expectEqual(actual, expected, what) {
  if (actual !== expected) {
    throw new Error(`${what}:\n--- expected\n${expected}\n--- actual\n${actual}`);
  }
}
function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// The scripted game's transcript as the page shows it: each answer after
// its prompt, with its line end; the words shown marked as "{shown}".
function expectedTranscript() {
  const answers = readFileSync(path.join(fixtures, "answers.txt"), "utf8").split("\n");
  let next = 0;
  return readFileSync(path.join(fixtures, "transcript.txt"), "utf8")
    .replace(/The word is: |\(yes\/no\) /g, (prompt) => `${prompt}${answers[next++]}\n`)
    .replace(/\n*$/, "\n");
}
const marked = (text) => text.replace(/^(The tolvane word is: )[a-z]+$/gm, "$1{shown}");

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

// A local web host that serves the page, and counts every request made
// to it.
async function webHost() {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.setHeader("Content-Type", "text/html; charset=utf-8");
    response.end(readFileSync(pagePath));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => server.close() };
}

// ---- The cases --------------------------------------------------------------
// Each gets a page of its own, opened at its viewport (desktop unless it
// says), or opens its own pages (own: true).

const cases = [
  {
    name: "plays the scripted game, typed key by key, as its transcript says",
    async run(page) {
      await start(page);
      for (const answer of readFileSync(path.join(fixtures, "answers.txt"), "utf8").trim().split("\n")) {
        await waitFor(page, transcriptOf, (t) => t.endsWith(answerPrompt) || t.endsWith(question), "a prompt");
        const before = await transcriptOf(page);
        await page.type(answer);
        expectEqual(await fieldOf(page), answer, "the field as typed");
        await page.press("Enter");
        await waitFor(page, transcriptOf, (t) => t !== before, "the answer taken");
      }
      expectEqual(await waitForEnd(page), over("you answered no"), "the page's word on the end");
      expectEqual(marked(await transcriptOf(page)), expectedTranscript(), "the transcript");
      await page.screenshot(path.join(outDir, `browser-${engine}.png`));
    },
  },
  {
    name: "judges an answer 10 seconds late too late, on a shifted clock",
    async run(page) {
      const word = reversed(shownWord(await start(page)));
      await shiftClock(page, 10000);
      await page.type(`${word}\n`);
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You took too long!\nYou lost!")), `no late verdict:\n${text}`);
    },
  },
  {
    name: "shows no word, and so starts no clock, while the page is hidden",
    async run(page) {
      await waitFor(page, focusedOf, (id) => id === "start", "the start button, focused");
      await page.hide();
      await page.run(() => document.getElementById("start").click()); // asked for while hidden
      await pause(300);
      await shiftClock(page, 12000); // as if it stayed hidden 12 s longer
      expectEqual(await transcriptOf(page), "", "the transcript of a hidden page");
      await page.show();
      const word = reversed(shownWord(await waitForPrompt(page, answerPrompt)));
      await page.type(`${word}\n`);
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `an answer at once was not won:\n${text}`);
    },
  },
  {
    name: "gives the game what the field shows: keys, a non-ASCII key taken back, text put in without a key",
    async run(page) {
      const word = reversed(shownWord(await start(page)));
      await page.type("é");
      await page.press("Backspace");
      const half = Math.floor(word.length / 2);
      if (page.insertText) {
        await page.insertText(word.slice(0, half)); // as predictive text puts it in
      } else {
        await page.type(word.slice(0, half));
      }
      await page.type(word.slice(half));
      expectEqual(await fieldOf(page), word, "the field");
      await page.press("Enter");
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `the field's word was not won:\n${text}`);
    },
  },
  {
    name: "edits the answer with ← → Home End Delete, Enter sending it whole, and ↑ types nothing",
    async run(page) {
      const word = reversed(shownWord(await start(page)));
      await page.type(word.slice(1)); // the first letter forgotten
      await page.press("Home");
      await page.type(`${word[0]}z`);
      await page.press("ArrowLeft");
      await page.press("Delete"); // the z
      await page.press("End");
      await page.type("q");
      await page.press("ArrowLeft");
      await page.press("ArrowRight");
      await page.press("Backspace"); // the q
      await page.press("ArrowLeft");
      await page.press("Enter"); // sends the whole line, the cursor in it
      let text = await waitForPrompt(page, question);
      expect(text.endsWith(verdictAfter(word, "You Won!")), `the mended word was not won:\n${text}`);
      await page.press("ArrowUp");
      await page.type("no\n");
      expectEqual(await waitForEnd(page), over("you answered no"), "after ↑ and no");
      text = await transcriptOf(page);
      expect(text.endsWith(`${question}no\nExiting the application.\n`), `↑ reached the game:\n${text}`);
    },
  },
  {
    name: "pastes with Ctrl+V at the cursor, a pasted line end sending the line as Enter does",
    async run(page) {
      await start(page);
      await page.type("ab");
      await page.press("ArrowLeft");
      await copy(page, "x\nn", 1);
      await page.press("v", { ctrl: true });
      await waitForPrompt(page, question);
      expectEqual(await fieldOf(page), "n", "what the paste left in the field");
      await page.type("o\n");
      expectEqual(await waitForEnd(page), over("you answered no"), "the pasted and typed no");
      const text = await transcriptOf(page);
      expect(text.endsWith(`${verdictAfter("axb", "Wrong word!\nYou lost!")}no\nExiting the application.\n`),
        `not the two lines pasted and typed:\n${text}`);
    },
  },
  {
    name: "moves the focus out with Tab and back with Shift+Tab, with a ring, typing neither",
    async run(page) {
      await start(page);
      await page.type("ab");
      await page.press("Tab");
      const left = await page.run(() => {
        const style = getComputedStyle(document.activeElement);
        return { tag: document.activeElement.tagName, outline: style.outlineStyle, width: parseFloat(style.outlineWidth) };
      });
      expectEqual(left.tag, "SUMMARY", "what Tab moved the focus to");
      expect(left.outline !== "none" && left.width >= 2, `no visible focus ring: ${JSON.stringify(left)}`);
      await page.press("Tab", { shift: true });
      expectEqual(await focusedOf(page), "answer", "what Shift+Tab moved the focus to");
      expectEqual(await fieldOf(page), "ab", "the field after Tab and Shift+Tab");
      await page.type("\n");
      await waitForPrompt(page, question);
    },
  },
  {
    name: "ends input with Ctrl+D at either prompt, and Enter plays again",
    async run(page) {
      await start(page);
      await page.press("d", { ctrl: true });
      expectEqual(await waitForEnd(page), over("its input ended (Ctrl+D)"), "Ctrl+D at the answer");
      let text = await transcriptOf(page);
      expect(text.endsWith(`${answerPrompt}\ntolvane-words: end of input\n`), `not the game's ending:\n${text}`);
      await page.press("Enter");
      await waitFor(page, transcriptOf, (t) => t.split("Running application...").length === 3, "a new game");
      await waitForPrompt(page, answerPrompt);
      expectEqual(await statusOf(page), "", "the page's word once a new game started");
      await page.type("x\n");
      await waitForPrompt(page, question);
      await page.press("d", { ctrl: true });
      expectEqual(await waitForEnd(page), over("its input ended (Ctrl+D)"), "Ctrl+D at the question");
      text = await transcriptOf(page);
      expect(text.endsWith(`${question}\ntolvane-words: end of input\n`), `not the game's ending:\n${text}`);
    },
  },
  {
    name: "copies with Ctrl+C while text is selected, and ends the game with it while none is",
    async run(page) {
      const shown = shownWord(await start(page));
      await page.run(() => {
        const text = document.getElementById("transcript").firstChild.firstChild;
        const label = "The tolvane word is: ";
        const at = text.data.indexOf(label) + label.length;
        const range = document.createRange();
        range.setStart(text, at);
        range.setEnd(text, text.data.indexOf("\n", at));
        document.activeElement.blur();
        getSelection().removeAllRanges();
        getSelection().addRange(range);
      });
      await page.press("c", { ctrl: true });
      await pause(300);
      expectEqual(await statusOf(page), "", "the page's word after copying");
      await page.run(() => {
        getSelection().removeAllRanges();
        document.getElementById("answer").focus();
      });
      await page.press("v", { ctrl: true });
      expectEqual(await fieldOf(page), shown, "the word copied and pasted");
      await page.press("a", { ctrl: true });
      await page.type("ha");
      await page.press("c", { ctrl: true });
      expectEqual(await waitForEnd(page), over("you stopped it (Ctrl+C)"), "Ctrl+C with nothing selected");
      await pause(300);
      const text = await transcriptOf(page);
      expect(text.endsWith(`${answerPrompt}ha^C\n`), `something after ^C:\n${text}`);
      await page.press("Enter");
      await waitForPrompt(page, answerPrompt);
      expectEqual(await statusOf(page), "", "the page's word once a new game started");
    },
  },
  {
    name: "keeps lines sent ahead for the prompts that ask, and starts a new game on an Enter sent after no",
    async run(page) {
      await waitFor(page, focusedOf, (id) => id === "start", "the start button, focused");
      await page.press("Enter");
      await page.type("x\nyes\n"); // at once, before the game has asked
      await waitFor(page, transcriptOf, (t) => t.includes("Running application again...") && t.endsWith(answerPrompt),
        "the second round");
      await copy(page, "x\nno\n\n");
      await page.press("v", { ctrl: true });
      await waitFor(page, transcriptOf, (t) => t.split("Running application...").length === 3 && t.endsWith(answerPrompt),
        "a new game after no and Enter");
      const text = await transcriptOf(page);
      expect(text.includes(`${verdictAfter("x", "Wrong word!\nYou lost!")}yes\nRunning application again...`),
        `the lines typed ahead were not the game's answers:\n${text}`);
      expect(text.includes(`${verdictAfter("x", "Wrong word!\nYou lost!")}no\nExiting the application.\nRunning application...\n`),
        `the pasted lines were not an answer, a no and a new game:\n${text}`);
      expectEqual(await statusOf(page), "", "the page's word once the new game started");
    },
  },
  {
    name: "judges a pasted line of a megabyte wrong, with the game's memory flat",
    async run(page) {
      await start(page);
      const before = await page.run(() => game.instance.HEAP8.length);
      await copy(page, `${"x".repeat(1 << 20)}\n`);
      await page.press("v", { ctrl: true });
      const text = await waitForPrompt(page, question);
      expect(text.endsWith(`x\n--------------------\nWrong word!\nYou lost!\n${question}`), `no wrong verdict:\n${text.slice(-300)}`);
      expectEqual(await page.run(() => game.instance.HEAP8.length), before, "the game's memory in bytes");
    },
  },
  {
    name: "fits a phone: 16 px text, lines wrapped, the prompt and the game's end above the on-screen keyboard",
    viewport: phone,
    async run(page) {
      await start(page);
      await copy(page, "x\nyes\n".repeat(4));
      await page.press("v", { ctrl: true });
      await waitFor(page, transcriptOf, (t) => t.split("Welcome").length === 6 && t.endsWith(answerPrompt), "the fifth round");
      const sizes = await page.run(() => ({
        game: parseFloat(getComputedStyle(document.getElementById("game")).fontSize),
        field: parseFloat(getComputedStyle(document.getElementById("answer")).fontSize),
        scrollWidth: document.documentElement.scrollWidth,
        width: innerWidth,
      }));
      expect(sizes.game >= 16 && sizes.field >= 16, `text under 16 px: ${JSON.stringify(sizes)}`);
      expect(sizes.scrollWidth <= sizes.width, `sideways scrolling: ${JSON.stringify(sizes)}`);
      await page.screenshot(path.join(outDir, `browser-${engine}-phone.png`));
      // The on-screen keyboard takes the lower 394 px of the screen.
      await page.resize({ ...phone, height: 450 });
      const seen = await waitFor(page, (p) => p.run(() => {
        const view = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
        const field = document.getElementById("answer").getBoundingClientRect();
        const line = document.createRange();
        const text = document.getElementById("transcript").lastChild.firstChild;
        line.setStart(text, text.data.lastIndexOf("\n") + 1);
        line.setEnd(text, text.data.length);
        const prompt = line.getBoundingClientRect();
        return { top: view.offsetTop, bottom: view.offsetTop + view.height, field: [field.top, field.bottom], prompt: [prompt.top, prompt.bottom] };
      }), (s) => s.field[0] >= s.top && s.field[1] <= s.bottom && s.prompt[0] >= s.top && s.prompt[1] <= s.bottom,
      "the prompt and the field in view");
      expect(seen, "the prompt and the field in view");
      // The game's end, with the keyboard still up: the page's word on it,
      // the button under it and the field above it all in view.
      await page.type("x\nno\n");
      await waitForEnd(page);
      await waitFor(page, (p) => p.run(() => {
        const view = window.visualViewport ?? { offsetTop: 0, height: innerHeight };
        return ["answer", "status", "start"].map((id) => {
          const box = document.getElementById(id).getBoundingClientRect();
          return box.top >= view.offsetTop && box.bottom <= view.offsetTop + view.height ? "" : id;
        }).join("");
      }), (outside) => outside === "", "the field, the page's word on the end and its button in view");
    },
  },
  {
    name: "follows the light or dark preference at WCAG AA contrast, with nothing moving",
    async run(page) {
      await start(page);
      await page.type("x\n");
      await waitForPrompt(page, question);
      for (const scheme of page.scheme ? ["light", "dark"] : [null]) {
        if (scheme) await page.scheme(scheme);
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
        if (scheme) expectEqual(colours.dark, scheme === "dark", "the scheme in effect");
        for (const [what, fore, back] of colours.pairs) {
          const ratio = contrast(fore, back);
          expect(ratio >= 4.5, `${what} in ${scheme ?? "the default"} scheme: contrast ${ratio.toFixed(2)} (${fore} on ${back})`);
        }
        expectEqual(colours.animations, 0, "animations running");
      }
    },
  },
  {
    name: "names its field by the question, shows its transcript to screen readers, and lets no keyboard change an answer",
    async run(page) {
      await start(page);
      const found = await page.run(() => {
        const field = document.getElementById("answer");
        return {
          role: document.getElementById("transcript").getAttribute("role"),
          label: field.getAttribute("aria-label"),
          // What a phone's keyboard would change in an answer: all off.
          keyboard: ["autocapitalize", "autocorrect", "spellcheck", "autocomplete"]
            .map((name) => `${name}=${field.getAttribute(name)}`).join(" "),
        };
      });
      expectEqual(found.role, "log", "the transcript's role (a live region)");
      expectEqual(found.label, answerPrompt.trim(), "the field's name");
      expectEqual(found.keyboard, "autocapitalize=none autocorrect=off spellcheck=false autocomplete=off",
        "what the field lets a keyboard change");
      if (page.accessibilityTree) {
        const nodes = [];
        const walk = (node) => { nodes.push(node); (node.children ?? []).forEach(walk); };
        walk(await page.accessibilityTree());
        expect(nodes.some((n) => n.role === "log"), "no log in the accessibility tree");
        expect(nodes.some((n) => n.role === "textbox" && n.name === answerPrompt.trim()),
          `no textbox named "${answerPrompt.trim()}" in the accessibility tree`);
        expect(nodes.some((n) => (n.name ?? "").includes("The tolvane word is:")),
          "the reversed word is not in the accessibility tree");
      }
    },
  },
  {
    name: "loads nothing, asks for no icon, stores nothing and logs no error, from a disk and from a web host",
    own: true,
    async run(browser) {
      const host = await webHost();
      try {
        for (const url of [pageUrl, host.url]) {
          const page = await browser.open(url);
          try {
            await start(page);
            await page.type("x\nno\n");
            await waitForEnd(page);
            await pause(500);
            const found = await page.run(() => ({
              policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
              resources: performance.getEntriesByType("resource").map((entry) => entry.name),
              stored: localStorage.length + sessionStorage.length + document.cookie.length,
            }));
            expect(/^default-src 'none'; script-src ('sha256-[A-Za-z0-9+/=]+' )+'wasm-unsafe-eval'; style-src 'sha256-[A-Za-z0-9+/=]+'; img-src data:; base-uri 'none'; form-action 'none'$/.test(found.policy),
              `the policy allows more: ${found.policy}`);
            expectEqual(found.resources.join(" "), "", "what the page loaded");
            expectEqual(found.stored, 0, "what the page stored");
            // Nothing but the page itself; what an engine takes from data:
            // URLs for itself comes from nowhere.
            const requests = page.requests?.filter((request) => request !== url && !request.startsWith("data:"));
            if (requests) expectEqual(requests.join(" "), "", "the requests made besides the page");
            if (page.errors) expectEqual(page.errors.join("\n"), "", `the console's errors from ${url}`);
          } finally {
            await page.close();
          }
        }
        expectEqual(host.requests.join(" "), "/", "what the web host was asked for");
      } finally {
        host.close();
      }
    },
  },
  {
    name: "says so in plain words where WebAssembly or JavaScript is turned off",
    own: true,
    async run() {
      for (const [settings, words] of [
        [{ webassembly: false }, "This browser cannot run the game here: it does not allow WebAssembly on this page."],
        [{ javascript: false }, "This game runs in the page with JavaScript, which is turned off here."],
      ]) {
        const browser = await launch(settings);
        if (!browser) {
          console.log(`${engine}: note: this driver cannot start the engine with ${JSON.stringify(settings)}`);
          continue;
        }
        try {
          const page = await browser.open(pageUrl);
          const text = await waitFor(page, (p) => p.run(() => document.body.innerText), (t) => t.includes(words),
            `the words "${words}"`);
          expect(!/Start the game|Aborted|CompileError/.test(text), `more than plain words:\n${text}`);
        } finally {
          await browser.close();
        }
      }
    },
  },
  {
    name: "shows another first word from load to load",
    own: true,
    async run(browser) {
      const words = new Set();
      for (let load = 0; load < 10; load++) {
        const page = await browser.open(pageUrl);
        words.add(shownWord(await start(page)));
        await page.close();
      }
      expect(words.size >= 5, `only ${words.size} different first words in 10 loads`);
    },
  },
];

// The time from opening a page to the first prompt, with Enter pressed as
// soon as the page takes it, in ms on the page's own clock; and, to set it
// beside, the time to open a blank page.
async function timeToPrompt(browser) {
  const page = await browser.open(pageUrl);
  await start(page);
  const took = Math.round(await page.run(() => performance.now()));
  await page.close();
  return took;
}
async function timeToBlank(browser, url) {
  const page = await browser.open(url);
  const took = Math.round(await page.run(() => performance.now()));
  await page.close();
  return took;
}

const launch = (settings = {}) =>
  engine === "webkit" ? webkitEngine(settings) : puppeteerEngine(engine, settings);
const browser = await launch();
let failed = 0;
try {
  if (fixtures === "--time-to-prompt") {
    const blank = path.join(mkdtempSync(path.join(tmpdir(), "tolvane-blank-")), "blank.html");
    writeFileSync(blank, "<!DOCTYPE html><title>blank</title>");
    const median = (times) => times.sort((a, b) => a - b)[2];
    const game = [];
    const empty = [];
    for (let load = 0; load < 5; load++) {
      empty.push(await timeToBlank(browser, pathToFileURL(blank).href));
      game.push(await timeToPrompt(browser));
    }
    console.log(`${engine}: to the first prompt, median of 5: ${median([...game])} ms (${game.join(", ")}); ` +
      `a blank page, median of 5: ${median([...empty])} ms (${empty.join(", ")})`);
  } else {
    const only = process.env.TOLVANE_BROWSER_CASE;
    for (const check of cases) {
      if (only && !check.name.includes(only)) continue;
      const started = Date.now();
      let page = null;
      try {
        if (check.own) {
          await check.run(browser);
        } else {
          page = await browser.open(pageUrl, check.viewport);
          await check.run(page);
        }
        console.log(`${engine}: ok: ${check.name} (${Date.now() - started} ms)`);
      } catch (error) {
        failed += 1;
        console.log(`${engine}: FAILED: ${check.name}: ${error.stack ?? error}`);
      } finally {
        await page?.close();
      }
    }
  }
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
