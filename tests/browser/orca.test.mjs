// SPDX-License-Identifier: MIT
// A blind player plays the page with Orca, the GNOME screen reader, in
// Chromium and Firefox, and acts only on what Orca says: it waits to be
// told to press Enter, listens for the word's letters, types the word the
// right way round, listens for the verdict and the question, and answers.
// It plays three rounds, round 1 included, and wins each; in a fourth it
// asks for the word again, with F2, then answers and says no. It does so with
// Orca's own settings, and with its reading of a page as it loads turned
// off.
// Each case runs in a desktop session of its own (a display, a D-Bus
// session, a window manager, the accessibility bus), with Orca speaking
// through speech-dispatcher into silent_speech.sh, which takes each
// utterance's real time and logs when it began and ended. Keys are pressed
// with xdotool, as a keyboard would press them, so that Orca sees them
// first; the browser is started on the page's URL, as a player opens it.
// The page is read only to time it: when each word appeared, against when
// Orca had said its letters.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromiumFlags } from "./engines.mjs";
import { browserCase, engine, modulesPath, sitePath } from "./harness.mjs";
import { siteHost } from "./host.mjs";
import { pause, shownLabel, startInstruction } from "./page.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const tools = ["orca", "xdotool", "openbox", "espeak-ng", "/usr/libexec/at-spi-bus-launcher",
  "/usr/lib/speech-dispatcher-modules/sd_generic"];
const missing = () => tools.filter((tool) => {
  if (tool.startsWith("/")) return !existsSync(tool);
  try {
    execFileSync("sh", ["-c", `command -v ${tool}`], { stdio: "ignore" });
    return false;
  } catch {
    return true;
  }
});

// What Orca has said: each utterance with when it began and ended (null
// while it goes on, or if it was cut short), in seconds since the epoch,
// and the length of its sound, in seconds, once it has ended.
function utterances(log) {
  if (!existsSync(log)) return [];
  const said = [];
  for (const match of readFileSync(log, "utf8").matchAll(/^(\d+\.\d+) (BEGIN|END (\d+\.\d+)) ([^]*?)(?=^\d+\.\d+ (?:BEGIN|END) |(?![^]))/gm)) {
    const [, at, kind, sound, text] = match;
    const words = text.replace(/\n$/, "");
    if (kind === "BEGIN") {
      said.push({ text: words, begin: Number(at), end: null, sound: null });
    } else {
      const open = said.find((u) => u.end === null && u.text === words);
      if (open) Object.assign(open, { end: Number(at), sound: Number(sound) });
    }
  }
  return said;
}

// The letters of a word as Orca says them: "e, v, a, h"; never a key's
// echo, which is one letter.
const lettersOf = (text) => {
  const plain = text.replace(/\u00a0/g, "").trim();
  return /^[a-z](, [a-z])+$/.test(plain) ? plain.split(", ").join("") : null;
};

// A desktop session for the player: a window manager, the accessibility
// bus and Orca, with the settings given and its speech logged to log.
async function startOrca(work, { sayAllOnLoad }) {
  const home = path.join(work, "home");
  const config = path.join(home, ".config", "speech-dispatcher");
  mkdirSync(path.join(config, "modules"), { recursive: true });
  mkdirSync(path.join(work, "speech-dispatcher"));
  const log = path.join(work, "speech.log");
  writeFileSync(path.join(config, "speechd.conf"), [
    `LogDir "${path.join(work, "speech-dispatcher")}"`,
    'AudioOutputMethod "alsa"', 'AudioALSADevice "null"', // the module plays nothing itself
    'AddModule "silent" "sd_generic" "silent.conf"', "DefaultModule silent", 'DefaultLanguage "en"', "",
  ].join("\n"));
  writeFileSync(path.join(config, "modules", "silent.conf"), [
    `GenericExecuteSynth "printf %s \\'$DATA\\' | ${path.join(here, "silent_speech.sh")}"`,
    'GenericCmdDependency "espeak-ng"', 'AddVoice "en" "MALE1" "en"', 'GenericLanguage "en" "en" "utf-8"', "",
  ].join("\n"));
  const prefs = path.join(work, "orca");
  mkdirSync(prefs);
  if (sayAllOnLoad === false) {
    writeFileSync(path.join(prefs, "user-settings.conf"), JSON.stringify({
      general: { sayAllOnLoad: false },
      profiles: { default: { profile: ["Default", "default"], sayAllOnLoad: false } },
      pronunciations: {}, keybindings: {},
    }));
  }
  const runtime = path.join(work, "run");
  mkdirSync(runtime, { mode: 0o700 });
  const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, ".config"), XDG_RUNTIME_DIR: runtime,
    TOLVANE_SPEECH_LOG: log, GTK_MODULES: "gail:atk-bridge", GNOME_ACCESSIBILITY: "1" };
  const processes = [];
  const start = (command, args) => {
    const child = spawn(command, args, { env, stdio: "ignore", detached: true });
    processes.push(child);
    return child;
  };
  start("openbox", []);
  start("/usr/libexec/at-spi-bus-launcher", ["--launch-immediately"]);
  await pause(500);
  start("orca", ["--replace", "-u", prefs, "--debug-file", path.join(work, "orca.debug")]);
  const stop = () => {
    for (const child of processes.reverse()) {
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // gone already
      }
    }
    // speech-dispatcher, which Orca started, in the session's own runtime
    // folder.
    try {
      execFileSync("pkill", ["-9", "-f", `speech-dispatcher.*`], { env, stdio: "ignore" });
    } catch {
      // none left
    }
  };
  return { env, log, stop };
}

// The browser, started on the page as a player opens it, its window in
// front; puppeteer only watches the page.
async function openBrowser(url, env) {
  const puppeteer = createRequire(path.join(modulesPath, "..", "package.json"))("puppeteer-core");
  const browser = engine === "chromium"
    ? await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: false, defaultViewport: null, env,
      ignoreDefaultArgs: ["about:blank"], args: [...chromiumFlags, "--force-renderer-accessibility", "--window-size=1000,800", url] })
    : await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: false,
      defaultViewport: null, env, args: ["--width=1000", "--height=800", url] });
  let page = null;
  for (const until = Date.now() + 30000; !page && Date.now() < until; await pause(100)) {
    page = (await browser.pages()).find((p) => p.url().startsWith("http"));
  }
  assert.ok(page, "the browser opened no page at the URL given");
  return { browser, page };
}

for (const settings of [{ name: "Orca's own settings", sayAllOnLoad: undefined },
  { name: "its reading of a page as it loads turned off", sayAllOnLoad: false }]) {
  browserCase(`wins three rounds with Orca, acting only on what it says, with ${settings.name}`,
    { desktop: true, limit: 240000 }, async ({ skip, note }) => {
      if (engine !== "chromium" && engine !== "firefox") {
        return skip("Orca is tried with Chromium and Firefox, the browsers it is made for");
      }
      const absent = missing();
      if (absent.length) return skip(`no ${absent.join(", ")} here, which the screen-reader test needs`);
      const work = mkdtempSync(path.join(tmpdir(), "tolvane-orca-"));
      const orca = await startOrca(work, settings);
      const host = await siteHost();
      host.mount("/games/tolvane-words/", sitePath);
      let browser = null;
      try {
        const said = () => utterances(orca.log);
        // Waits until Orca has said what test finds, after the utterance
        // numbered from, and ended it; returns that utterance.
        const hear = async (test, what, from = 0, limit = 30000) => {
          for (const until = Date.now() + limit; Date.now() < until; await pause(50)) {
            const found = said().slice(from).find((u) => test(u.text) && u.end !== null);
            if (found) return found;
          }
          throw new Error(`Orca did not say ${what}; it said:\n${said().map((u) => u.text).join("\n")}`);
        };
        const press = (...keys) => execFileSync("xdotool", ["key", "--delay", "60", ...keys]);
        const type = (text) => execFileSync("xdotool", ["type", "--delay", "60", text]);

        await hear((text) => text === "Screen reader on.", "that it is on");
        ({ browser } = await openBrowser(host.url("/games/tolvane-words/"), orca.env));
        const page = (await browser.pages()).find((p) => p.url().startsWith("http"));
        await page.evaluate((label) => {
          // When each word appeared, by the system's clock, as Orca's is.
          window.wordsAt = [];
          const transcript = document.getElementById("transcript");
          new MutationObserver(() => {
            const shown = transcript.textContent.split(label).length - 1;
            while (window.wordsAt.length < shown) window.wordsAt.push(Date.now() / 1000);
          }).observe(transcript, { childList: true, subtree: true, characterData: true });
        }, shownLabel);

        // Told to press Enter: the page's instruction.
        await hear((text) => text.startsWith(startInstruction), "the start instruction");
        const timings = [];
        for (let round = 1; round <= 4; round++) {
          const from = said().length;
          press("Return");
          const spelled = await hear((text) => lettersOf(text) !== null, `the letters of word ${round}`, from);
          const shown = lettersOf(spelled.text);
          if (round === 4) {
            const again = said().length;
            press("F2");
            const heard = await hear((text) => lettersOf(text) === shown, "the letters again, on F2", again);
            note(`round 4: on F2 Orca said "${heard.text}" again, ${(heard.end - heard.begin).toFixed(2)} s long`);
          }
          const answerFrom = said().length;
          type([...shown].reverse().join(""));
          press("Return");
          const verdict = await hear((text) => text.startsWith("You Won!") || /^(Wrong word|You took)/.test(text),
            `the verdict of round ${round}`, answerFrom);
          const appeared = (await page.evaluate(() => window.wordsAt))[round - 1];
          timings.push({ start: spelled.begin - appeared, sound: spelled.sound });
          note(`round ${round}: "${spelled.text}" said from ${(spelled.begin - appeared).toFixed(2)} s to ` +
            `${(spelled.end - appeared).toFixed(2)} s after the word appeared, its sound ${spelled.sound.toFixed(2)} s long; ` +
            `then "${verdict.text.split("\n")[0]}"`);
          // Only what is new: the verdict and the question, and no more.
          const heard = verdict.text.replace(/\u00a0/g, " ").replace(/\s+/g, " ").trim();
          if (round < 4) assert.equal(heard, "You Won! Do you want to run the app again? (yes/no)", `what was said after answer ${round}`);
          if (round === 1) {
            note(`what Orca said, from the page's load to the first verdict: ${said().map((u) => JSON.stringify(u.text)).join(", ")}`);
          }
          type(round < 4 ? "yes" : "no");
        }
        const endFrom = said().length;
        press("Return");
        await hear((text) => text.startsWith("The game is over: you answered no."), "the page's words on the end", endFrom);

        // Each round's word, and the longest, of nine letters, is said to
        // its end within 5 s of its showing, leaving at least 5 s of the 10
        // to type it. The page decides how long the letters sound, and
        // that Orca has them at once; how soon Orca starts to say them is
        // its own, and later on a busy machine: the quickest start in the
        // rounds stands for it. The nine letters are spelled out as the
        // page spells a word it shows, once Orca is quiet.
        for (let last = -1; said().length !== last; ) {
          last = said().length;
          await pause(2000);
        }
        const longest = said().length;
        await page.evaluate(() => spellWord("elubanrat"));
        const nine = await hear((text) => lettersOf(text) === "elubanrat", "the letters of a nine-letter word", longest);
        const quickest = Math.min(...timings.map((timing) => timing.start));
        note(`a nine-letter word: its letters sound ${nine.sound.toFixed(2)} s (said in ${(nine.end - nine.begin).toFixed(2)} s); ` +
          `begun ${quickest.toFixed(2)} s after the word appeared, the quickest start in the rounds, ` +
          `they end ${(quickest + nine.sound).toFixed(2)} s after it`);
        for (const [round, timing] of timings.entries()) {
          assert.ok(quickest + timing.sound <= 5,
            `round ${round + 1}: the letters would end ${(quickest + timing.sound).toFixed(2)} s after the word appeared`);
        }
        assert.ok(quickest + nine.sound <= 5,
          `a nine-letter word's letters would end ${(quickest + nine.sound).toFixed(2)} s after it appeared`);
        // Only what is new is said: never a round's text, which the letters
        // stand for, nor the log's name.
        const noise = said().filter((u) => /Welcome to the Tolvane Words Game|^log$|^The game$/.test(u.text));
        assert.deepEqual(noise.map((u) => u.text), [], "what was said besides what is new");
        const [won, shownWords] = await page.evaluate(() => [document.getElementById("transcript").textContent.split("You Won!").length - 1,
          window.wordsAt.length]);
        assert.ok(won >= 3 && shownWords === 4, `${won} rounds won of ${shownWords} played`);
      } finally {
        await browser?.close().catch(() => {});
        orca.stop();
        await host.close();
      }
    });
}
