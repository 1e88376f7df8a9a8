// SPDX-License-Identifier: MIT
// The web page in a real browser engine, played as a person plays it: keys
// typed one by one into the terminal, the game's text read back from the
// terminal's buffer. Chromium and Firefox are driven through puppeteer,
// WebKit (Safari's engine) through WebKitWebDriver and its MiniBrowser.
// Each check loads the page afresh; a screenshot of a round is kept.
// Usage: node browser_test.mjs chromium|firefox|webkit PAGE NODE_MODULES FIXTURES OUTDIR
//        node browser_test.mjs ENGINE PAGE NODE_MODULES --time-to-prompt
import { createServer } from "node:http";
import { spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [engine, pagePath, modules, fixtures, outDir] = process.argv.slice(2);
const require = createRequire(path.resolve(modules, "..", "package.json"));
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;

const answerPrompt = "The word is: ";
const question = "Do you want to run the app again? (yes/no) ";
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- The engines, behind one interface ------------------------------------
// open(url, viewport) gives a page that can type(text), press(key, ctrl),
// paste(text), run(function, ...args) in the page, and screenshot(file).

const chromiumFlags = [
  "--disable-gpu", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--no-first-run", "--disable-default-apps",
  ...(process.getuid() === 0 ? ["--no-sandbox"] : []),
];

async function puppeteerEngine(name) {
  const puppeteer = require("puppeteer-core");
  const browser = await puppeteer.launch({
    browser: name === "chromium" ? "chrome" : "firefox",
    executablePath: name === "chromium" ? "/usr/bin/chromium" : "/usr/bin/firefox-esr",
    headless: true,
    args: name === "chromium" ? chromiumFlags : [],
  });
  return {
    async open(url, viewport = { width: 800, height: 600 }) {
      const page = await browser.newPage();
      await page.setViewport({ ...viewport, hasTouch: viewport.width < 500 });
      const requests = [];
      page.on("request", (request) => requests.push(request.url()));
      await page.goto(url);
      return {
        requests,
        type: (text) => page.keyboard.type(text, { delay: 5 }),
        async press(key, ctrl = false) {
          if (ctrl) await page.keyboard.down("Control");
          await page.keyboard.press(key);
          if (ctrl) await page.keyboard.up("Control");
        },
        run: (fn, ...args) => page.evaluate(fn, ...args),
        screenshot: (file) => page.screenshot({ path: file }),
        tap: (x, y) => (viewport.width < 500 ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
        // The accessibility tree itself where the protocol gives it, else
        // the part of the page that xterm.js keeps for it.
        accessibleText: async () =>
          name === "chromium"
            ? JSON.stringify(await page.accessibility.snapshot({ interestingOnly: false }))
            : page.evaluate(() => document.querySelector(".xterm-accessibility-tree").textContent),
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

async function webkitEngine() {
  const { Builder, Key } = require("selenium-webdriver");
  const port = 4400 + (process.pid % 500);
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: "ignore" });
  await pause(500);
  const session = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": {
        binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
        args: ["--automation"],
      },
    })
    .build();
  const keys = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE };
  return {
    async open(url, viewport = { width: 800, height: 600 }) {
      await session.manage().window().setRect(viewport);
      await session.get(url);
      const run = (fn, ...args) => session.executeScript(`return (${fn})(...arguments);`, ...args);
      return {
        requests: null, // WebDriver does not say; the page's own records do
        async type(text) {
          for (const c of text) {
            await session.actions().sendKeys(c === "\n" ? Key.ENTER : c).perform();
          }
        },
        async press(key, ctrl = false) {
          const k = keys[key] ?? key.replace(/^Key/, "").toLowerCase();
          const actions = session.actions();
          if (ctrl) actions.keyDown(Key.CONTROL);
          actions.sendKeys(k);
          if (ctrl) actions.keyUp(Key.CONTROL);
          await actions.perform();
        },
        run,
        screenshot: async (file) => writeFileSync(file, Buffer.from(await session.takeScreenshot(), "base64")),
        tap: (x, y) => session.actions().move({ x: Math.round(x), y: Math.round(y) }).click().perform(),
        accessibleText: () => run(() => document.querySelector(".xterm-accessibility-tree").textContent),
        close: async () => {},
      };
    },
    close: async () => {
      await session.quit();
      driverProcess.kill();
    },
  };
}

// ---- The page, as a player sees it ----------------------------------------

// The terminal's text: its lines, wrapped ones joined, blanks at their ends
// and empty lines at the end dropped.
const screenOf = (page) =>
  page.run(() => {
    const buffer = terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i++) {
      const line = buffer.getLine(i);
      const text = line.translateToString(true).replace(/ +$/, "");
      if (line.isWrapped && lines.length) lines[lines.length - 1] += text;
      else lines.push(text);
    }
    return lines.join("\n").replace(/\n+$/, "");
  });
const statusOf = (page) => page.run(() => document.getElementById("status").textContent);

// Waits until the screen passes the test, for at most 30 s, and returns it.
async function waitForScreen(page, test, what) {
  let screen = "";
  for (const start = Date.now(); Date.now() - start < 30000; await pause(20)) {
    screen = await screenOf(page);
    if (test(screen)) return screen;
  }
  throw new Error(`waited in vain for ${what}; the screen:\n${screen}`);
}
const endsWith = (text) => (screen) => screen.endsWith(text.trimEnd());
const waitForPrompt = (page, prompt) => waitForScreen(page, endsWith(prompt), JSON.stringify(prompt));
async function waitForEnd(page) {
  for (const start = Date.now(); Date.now() - start < 30000; await pause(20)) {
    const status = await statusOf(page);
    if (status) return status;
  }
  throw new Error(`the page never said the game was over; the screen:\n${await screenOf(page)}`);
}
// The terminal draws what it is given a little later: its screen is
// waited for, and must come to end with the text.
const waitForEnding = (page, text) => waitForScreen(page, endsWith(text), JSON.stringify(text));
const shownWord = (screen) => [...screen.matchAll(/The tolvane word is: ([a-z]+)/g)].pop()[1];
const reversed = (word) => [...word].reverse().join("");
const over = (status) => `The game is over (${status}). Press Enter to play again.`;

function expectEqual(actual, expected, what) {
  if (actual !== expected) {
    throw new Error(`${what}:\n--- expected\n${expected}\n--- actual\n${actual}`);
  }
}
function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// The scripted game's transcript as a terminal shows it: each answer echoed
// after its prompt, blanks at the ends of lines dropped, the words shown
// marked as "{shown}".
function expectedScreen() {
  const answers = readFileSync(path.join(fixtures, "answers.txt"), "utf8").split("\n");
  let next = 0;
  const text = readFileSync(path.join(fixtures, "transcript.txt"), "utf8").replace(
    /The word is: |\(yes\/no\) /g,
    (prompt) => `${prompt}${answers[next++]}\n`);
  return marked(text.replace(/ +\n/g, "\n").replace(/\n+$/, ""));
}
const marked = (screen) => screen.replace(/^(The tolvane word is: )[a-z]+$/gm, "$1{shown}");

// ---- The checks -------------------------------------------------------------

const checks = {
  async "plays the scripted game, typed key by key, as its transcript says"(page) {
    for (const answer of readFileSync(path.join(fixtures, "answers.txt"), "utf8").trim().split("\n")) {
      await waitForScreen(page, (s) => s.endsWith(answerPrompt.trim()) || s.endsWith(question.trim()), "a prompt");
      await page.type(answer);
      await page.press("Enter");
      await waitForScreen(page, (s) => !s.endsWith(answer), "the answer taken");
    }
    expectEqual(await waitForEnd(page), over("exit status 0"), "the page's word on the end");
    expectEqual(marked(await screenOf(page)), expectedScreen(), "the screen");
  },

  async "judges an answer 10 seconds late too late, on the page's clock"(page) {
    const word = reversed(shownWord(await waitForPrompt(page, answerPrompt)));
    await page.run(() => {
      const now = performance.now.bind(performance);
      performance.now = () => now() + 10000;
    });
    await page.type(word);
    await page.press("Enter");
    const screen = await waitForPrompt(page, question);
    expect(screen.endsWith(`${answerPrompt}${word}\n--------------------\nYou took too long!\nYou lost!\n${question.trim()}`),
      `no late verdict for the right word:\n${screen}`);
  },

  async "ends on Ctrl-D at either prompt, as at a terminal"(page) {
    await waitForPrompt(page, answerPrompt);
    await page.press("KeyD", true);
    expectEqual(await waitForEnd(page), over("exit status 1"), "Ctrl-D at the answer");
    await waitForEnding(page, `${answerPrompt.trim()}\ntolvane-words: end of input`);
    await page.press("Enter");
    await waitForScreen(page, (s) => s.split("Running application...").length === 3, "a new game");
    await waitForPrompt(page, answerPrompt);
    await page.type("x\n");
    await waitForPrompt(page, question);
    await page.press("KeyD", true);
    expectEqual(await waitForEnd(page), over("exit status 1"), "Ctrl-D at the question");
    await waitForEnding(page, `${question.trim()}\ntolvane-words: end of input`);
  },

  async "takes a line ended by Ctrl-D, and goes on on a new line"(page) {
    await waitForPrompt(page, answerPrompt);
    await page.type("hav");
    await page.press("KeyD", true);
    await page.press("KeyD", true);
    expectEqual(await waitForEnd(page), over("exit status 1"), "the end of input after the line");
    await waitForEnding(page,
      `${answerPrompt}hav\n--------------------\nWrong word!\nYou lost!\n${question.trim()}\ntolvane-words: end of input`);
  },

  async "ends at once on Ctrl-C, with nothing after ^C"(page) {
    await waitForPrompt(page, answerPrompt);
    await page.type("ha");
    await page.press("KeyC", true);
    expectEqual(await waitForEnd(page), over("interrupted by Ctrl-C"), "the page's word on the end");
    await pause(500);
    expect((await screenOf(page)).endsWith(`${answerPrompt}ha^C`), `something after ^C:\n${await screenOf(page)}`);
    await page.press("Enter");
    await waitForPrompt(page, answerPrompt);
    expectEqual(await statusOf(page), "", "the page's word once a new game started");
  },

  async "keeps keys typed ahead of a prompt for it"(page) {
    await page.type("x\nno\n"); // at once, the page barely loaded
    expectEqual(await waitForEnd(page), over("exit status 0"), "the page's word on the end");
    const screen = await waitForEnding(page, "Exiting the application.");
    expect(screen.includes("Wrong word!\nYou lost!"), `the answer typed ahead was not judged:\n${screen}`);
  },

  async "edits a line with Backspace and Ctrl-U"(page) {
    const word = reversed(shownWord(await waitForPrompt(page, answerPrompt)));
    await page.type("qqqq");
    await page.press("KeyU", true);
    await page.type(`${word}z`);
    await page.press("Backspace");
    await page.press("Enter");
    const screen = await waitForPrompt(page, question);
    expect(screen.endsWith(`${answerPrompt}${word}\n--------------------\nYou Won!\n${question.trim()}`),
      `the edited line was not the word:\n${screen}`);
  },

  async "judges a pasted line of a megabyte wrong, with the game's memory flat"(page) {
    await waitForPrompt(page, answerPrompt);
    const before = await page.run(() => game.module.HEAP8.length);
    // The terminal's own paste, which a paste from the clipboard goes
    // through (engines keep the text of a made-up paste event from pages).
    await page.run(() => terminal.paste(`${"x".repeat(1 << 20)}\nno\n`));
    // The pasted lines are echoed as they come, ahead of the game's text,
    // as typed-ahead lines are at a terminal; "no" ended the game.
    expectEqual(await waitForEnd(page), over("exit status 0"), "the page's word on the end");
    const screen = await waitForEnding(page, "Exiting the application.");
    expect(screen.includes(`x\nno\n--------------------\nWrong word!\nYou lost!\n${question.trim()}`),
      `the pasted lines were not two answers:\n${screen.slice(-400)}`);
    expectEqual(await page.run(() => game.module.HEAP8.length), before, "the game's memory in bytes");
  },

  async "loads nothing, stores nothing, and says so in its policy"(page) {
    await waitForPrompt(page, answerPrompt);
    const found = await page.run(() => ({
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
      resources: performance.getEntriesByType("resource").map((entry) => entry.name),
      stored: localStorage.length + sessionStorage.length + document.cookie.length,
    }));
    expect(/^default-src 'none'; script-src ('sha256-[A-Za-z0-9+/=]+' )+'wasm-unsafe-eval'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'$/.test(found.policy),
      `the policy allows more: ${found.policy}`);
    expectEqual(found.resources.join(" "), "", "what the page loaded");
    expectEqual(found.stored, 0, "what the page stored");
    if (page.requests) {
      expectEqual(page.requests.filter((url) => url !== pageUrl).join(" "), "", "the requests made");
    }
  },

  async "shows its text to screen readers"(page) {
    await waitForPrompt(page, answerPrompt);
    let text = "";
    for (const start = Date.now(); Date.now() - start < 30000 && !text.includes("The tolvane word is:"); await pause(100)) {
      text = await page.accessibleText();
    }
    expect(text.includes("The tolvane word is:"), "the reversed word is not in the accessibility tree");
  },
};

// Checks that need a page of their own making.
const pageChecks = {
  async "fits a phone's screen, and a tap brings up the keyboard"(browser) {
    const page = await browser.open(pageUrl, { width: 390, height: 844 });
    try {
      await waitForPrompt(page, answerPrompt);
      await page.type("x\n");
      await waitForPrompt(page, question);
      const layout = await page.run(() => {
        const box = document.getElementById("terminal").getBoundingClientRect();
        document.activeElement.blur();
        return {
          scrollWidth: document.documentElement.scrollWidth, width: window.innerWidth,
          right: box.right, bottom: box.bottom, height: window.innerHeight,
          rows: terminal.rows, x: box.left + box.width / 2, y: box.top + 20,
        };
      });
      expect(layout.scrollWidth <= layout.width && layout.right <= layout.width,
        `sideways scrolling: ${JSON.stringify(layout)}`);
      expect(layout.bottom <= layout.height && layout.rows >= 12,
        `a round does not fit: ${JSON.stringify(layout)}`);
      await page.tap(layout.x, layout.y);
      const focused = await page.run(() => document.activeElement.className);
      expect(focused.includes("xterm-helper-textarea"), `a tap focused ${focused}, not the terminal's input`);
    } finally {
      await page.close();
    }
  },

  async "shows another first word from load to load"(browser) {
    const words = new Set();
    for (let load = 0; load < 10; load++) {
      const page = await browser.open(pageUrl);
      words.add(shownWord(await waitForPrompt(page, answerPrompt)));
      await page.close();
    }
    expect(words.size >= 5, `only ${words.size} different first words in 10 loads`);
  },

  async "plays from a web host as from a disk"(browser) {
    const server = createServer((request, response) => {
      response.setHeader("Content-Type", "text/html; charset=utf-8");
      response.end(readFileSync(pagePath));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const page = await browser.open(`http://127.0.0.1:${server.address().port}/`);
      await waitForPrompt(page, answerPrompt);
      await page.close();
    } finally {
      server.close();
    }
  },
};

// The time from opening the page (the start of its navigation) to the
// first prompt on its screen, in ms, on the page's own clock.
async function timeToPrompt(browser) {
  const page = await browser.open(pageUrl);
  await waitForPrompt(page, answerPrompt);
  const took = Math.round(await page.run(() => performance.now()));
  await page.close();
  return took;
}

const browser = engine === "webkit" ? await webkitEngine() : await puppeteerEngine(engine);
let failed = 0;
try {
  if (fixtures === "--time-to-prompt") {
    const times = [];
    for (let load = 0; load < 5; load++) times.push(await timeToPrompt(browser));
    console.log(`${engine}: time to the first prompt, median of 5: ${times.sort((a, b) => a - b)[2]} ms (${times.join(", ")})`);
  } else {
    for (const [name, check] of Object.entries(checks)) {
      const page = await browser.open(pageUrl);
      try {
        await check(page);
        console.log(`${engine}: ok: ${name}`);
        if (name.startsWith("plays the scripted game")) {
          await page.screenshot(path.join(outDir, `browser-${engine}.png`));
        }
      } catch (error) {
        failed += 1;
        console.log(`${engine}: FAILED: ${name}: ${error.stack ?? error}`);
      } finally {
        await page.close();
      }
    }
    for (const [name, check] of Object.entries(pageChecks)) {
      try {
        await check(browser);
        console.log(`${engine}: ok: ${name}`);
      } catch (error) {
        failed += 1;
        console.log(`${engine}: FAILED: ${name}: ${error.stack ?? error}`);
      }
    }
  }
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
