// SPDX-License-Identifier: MIT
// A blind player plays the page with Orca, the GNOME screen reader, in
// Chromium and Firefox, and acts only on what Orca says: it waits to be
// told to press Enter, listens for the word's letters, types the word the
// right way round, listens for the verdict and the question, and answers.
// It plays four rounds, round 1 included, and wins each: the first is the
// word of nine letters, the longest to spell, as the browser's random
// bytes, from which the game seeds its draw, are set; in the fourth it
// asks for the word again, with F2, as soon as Orca begins the letters,
// then answers and says no. Before the first round, and in the middle of
// the second, the player goes away from the browser's window and comes
// back; the letters typed after go to the field all the same. Each text is
// said once. It does so with Orca's own settings, and with its reading of
// a page as it loads turned off.
// Each case runs alone, in a desktop session of its own (a display, a
// D-Bus session, a window manager, the accessibility bus), with an Orca
// of its own in a process namespace of its own (Orca will not start
// beside another of the same user, and with --replace ends every other:
// the player's own, or another run's), which ends with all it started,
// speech-dispatcher among them. Orca speaks through speech-dispatcher
// into silent_speech.sh, which takes each utterance's real time and logs
// when it began and ended. Keys are pressed with xdotool, as a keyboard
// would press them, so that Orca sees them first; the browser is started
// on the page's URL, as a player opens it. The page is read only to time
// it, when each word appeared (its event), against when Orca's own log
// says it was given the letters, and, when the case fails, to print its
// state beside what Orca said. What is judged is
// what the page controls; when Orca begins to speak, which a busy machine
// delays, is printed, and judged only by the rounds, each won.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromiumFlags } from "./engines.mjs";
import { browserCase, engine, modulesPath, outDir, sitePath } from "./harness.mjs";
import { siteHost } from "./host.mjs";
import { fieldOf, listen, pageEvents, pageState, pause, startInstruction } from "./page.mjs";
import { scratchFolder } from "./scratch.mjs";

// A seed of the game's draw, as the browser's random bytes give it, whose
// first word is the table's one word of nine letters, the longest to
// spell: the word shown reversed.
const nineFirst = { seed: 46, shown: "elubanrat" };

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
      // The latest begun with that text: one cut short never ends.
      const open = said.findLast((u) => u.end === null && u.text === words);
      if (open) Object.assign(open, { end: Number(at), sound: Number(sound) });
    }
  }
  return said;
}

// Whether Orca, by its own log, took the field for its focus without
// saying so: it handled the document's taking the focus after the page had
// moved it into the field, took the field from there unannounced, and so
// found nothing new when the field's own focus came. A player then hears
// "Focus mode" and nothing of the field, and moves to the next control
// and back. (Neither Orca's "where am I", which says nothing in the
// field, nor a switch to another window and back, which gives Orca the
// same field again, has it say more.)
function focusTakenUnannounced(debugLog) {
  if (!existsSync(debugLog)) return false;
  const taken = [...readFileSync(debugLog, "utf8").matchAll(/^.* - ORCA: Changing locusOfFocus from .* to \[entry \| .*\]\. Notify: (True|False)$/gm)];
  return taken.length > 0 && taken.every(([, notify]) => notify === "False");
}

// Whether Orca, by its own log, kept out of its focus mode as the field
// took the focus, since it was reading the page aloud from its load (its
// say-all on load) then: it began that before it handled the field's
// focus, which came at once after. A player then hears the page read and
// not "Focus mode", and the letters typed next would be Orca's commands
// to move about the page; they move to the next control and back.
function focusModeKeptOff(debugLog) {
  return existsSync(debugLog) &&
    /^.* - WEB: Not using focus mode because we're in SayAll\.$/m.test(readFileSync(debugLog, "utf8"));
}

// When Orca was first given a text, as its debug log says: the first
// accessibility event it logged that carries the text, at or after the
// time given (seconds since the epoch). The log gives the time of day, in
// the session's time zone, as Orca's process and this one have it.
function givenAt(debugLog, text, after) {
  if (!existsSync(debugLog)) return null;
  for (const [, clock, line] of readFileSync(debugLog, "utf8").matchAll(/^(\d\d:\d\d:\d\d\.\d+) - EVENT MANAGER: (object:.*)$/gm)) {
    if (!line.includes(text)) continue;
    const [hours, minutes, seconds] = clock.split(":").map(Number);
    const day = new Date(after * 1000);
    day.setHours(hours, minutes, 0, 0);
    let at = day.getTime() / 1000 + seconds;
    at += 86400 * Math.round((after - at) / 86400);
    if (at >= after - 0.5) return at;
  }
  return null;
}

// The letters of a word as Orca says them: "e, v, a, h"; never a key's
// echo, which is one letter.
const lettersOf = (text) => {
  const plain = text.replace(/\u00a0/g, "").trim();
  return /^[a-z](, [a-z])+$/.test(plain) ? plain.split(", ").join("") : null;
};

// A process namespace for Orca, with the user's own id: there it sees no
// other Orca, and what it starts ends with it.
const ownProcesses = ["--map-current-user", "--pid", "--fork", "--mount-proc", "--kill-child"];
const namespaceRefused = () => {
  try {
    execFileSync("unshare", [...ownProcesses, "true"], { stdio: "ignore" });
    return null;
  } catch (error) {
    return error.message.split("\n")[0];
  }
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
  // Each in a process group of its own, ended with it; Orca's namespace
  // ends with what Orca started.
  const stop = () => {
    for (const child of processes.reverse()) {
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {
        // gone already
      }
    }
  };
  // The window manager first, as a session starts it, and managing the
  // screen before anything else comes to the display.
  const managing = path.join(work, "window-manager-up");
  const manager = start("openbox", ["--startup", `touch '${managing}'`]);
  for (const until = Date.now() + 20000; !existsSync(managing); await pause(50)) {
    if (manager.exitCode !== null || Date.now() > until) {
      const managerLog = path.join(home, ".cache", "openbox", "openbox.log");
      stop();
      const said = existsSync(managerLog) ? readFileSync(managerLog, "utf8") : "nothing";
      throw new Error(`the window manager did not start; it said: ${said}`);
    }
  }
  start("/usr/libexec/at-spi-bus-launcher", ["--launch-immediately"]);
  await pause(500);
  start("unshare", [...ownProcesses, "orca", "-u", prefs, "--debug-file", path.join(work, "orca.debug")]);
  return { env, log, debugLog: path.join(work, "orca.debug"), stop };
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
  browserCase(`wins four rounds of four with Orca, acting only on what it says, with ${settings.name}`,
    { desktop: true, serial: true, limit: 240000, needs: ["orca"] }, async ({ skip, note }) => {
      if (engine !== "chromium" && engine !== "firefox") {
        return skip("Orca is tried with Chromium and Firefox, the browsers it is made for");
      }
      const absent = missing();
      if (absent.length) return skip(`no ${absent.join(", ")} here, which the screen-reader test needs`);
      const refused = namespaceRefused();
      if (refused) {
        return skip(`no process namespace here (${refused}), in which the case's Orca runs beside any other`);
      }
      const work = scratchFolder("orca");
      const orca = await startOrca(work, settings);
      const host = await siteHost();
      host.mount("/games/tolvane-words/", sitePath);
      let browser = null;
      let watched = null;
      try {
        const said = () => utterances(orca.log);
        // Waits until Orca has said what test finds, after the utterance
        // numbered from, and ended it (or begun it, where said); returns
        // that utterance.
        const hear = async (test, what, from = 0, limit = 30000, { begun = false } = {}) => {
          for (const until = Date.now() + limit; Date.now() < until; await pause(50)) {
            const found = said().slice(from).find((u) => test(u.text) && (begun || u.end !== null));
            if (found) return found;
          }
          throw new Error(`Orca did not say ${what}; it said:\n${said().map((u) => u.text).join("\n")}`);
        };
        const press = (...keys) => execFileSync("xdotool", ["key", "--delay", "60", ...keys]);
        const type = (text) => execFileSync("xdotool", ["type", "--delay", "60", text]);
        // The player away and back: the browser's window minimized, then
        // activated again, as by a switch to another window and back; and
        // then a moment, 3 s, for the screen reader to take the window
        // back, as a player waits for it before typing.
        const awayAndBack = async () => {
          const shown = execFileSync("xdotool", ["getactivewindow"]).toString().trim();
          execFileSync("xdotool", ["windowminimize", "--sync", shown]);
          await pause(500);
          execFileSync("xdotool", ["windowactivate", "--sync", shown]);
          await pause(3000);
        };

        await hear((text) => text === "Screen reader on.", "that it is on");
        ({ browser } = await openBrowser(host.url("/games/tolvane-words/"), orca.env));
        const page = (await browser.pages()).find((p) => p.url().startsWith("http"));
        await page.evaluate((asked, seed) => {
          // When each word appeared, by the system's clock, as Orca's is,
          // as the page's event tells it.
          window.wordsAt = [];
          document.addEventListener(asked, () => window.wordsAt.push(Date.now() / 1000));
          // The browser's random bytes, from which the game seeds its
          // draw, those of the seed, so that the first word is the longest.
          const bytes = [seed & 255, (seed >> 8) & 255, (seed >> 16) & 255, seed >>> 24];
          let next = 0;
          crypto.getRandomValues = (array) => {
            for (let i = 0; i < array.length; i++) array[i] = bytes[next++ % bytes.length];
            return array;
          };
        }, pageEvents.answerAsked, nineFirst.seed);
        watched = { run: (fn, ...args) => page.evaluate(fn, ...args) };
        await listen(watched);

        // Told to press Enter: the page's instruction. Then away and back,
        // before the first round and in the middle of the second.
        // Where Orca did not take up the field as it took the focus, the
        // player takes it there, as the page's document says: where Orca
        // said "Focus mode" and nothing of the field, Tab to the button and
        // Shift+Tab back; where it read the page instead, in its browse
        // mode, its key for the next entry, E, which brings it to the
        // field, then Orca+A (Insert+A), which has it take the field in
        // focus mode (a Tab would end its reading and have it put its
        // cursor where it read to, out of the field).
        const instructed = (text) => text.startsWith(startInstruction);
        try {
          await hear(instructed, "the start instruction", 0, 15000);
        } catch (error) {
          if (!focusTakenUnannounced(orca.debugLog)) throw error;
          note("Orca took the field for its focus unannounced, as it handled the document's focus late; " +
            "the player presses Tab and Shift+Tab, to the button and back, as the page's document says");
          const back = said().length;
          press("Tab");
          await hear((text) => /push button/.test(text), "the button, on Tab", back);
          press("shift+Tab");
          await hear(instructed, "the start instruction, on Shift+Tab back to the field", back);
        }
        if (!said().some((u) => u.text === "Focus mode") && focusModeKeptOff(orca.debugLog)) {
          note("Orca read the page aloud from its load, and kept out of its focus mode as the field took the focus; " +
            "the player presses E, Orca's key for the next entry, then Orca+A for its focus mode, as the page's document says");
          const back = said().length;
          press("e");
          await hear(instructed, "the start instruction, on E", back);
          press("Insert+a");
          await hear((text) => text === "Focus mode", "that it is in focus mode, on Orca+A", back);
          assert.equal(await fieldOf(watched), "", "the field, after E");
        }
        await awayAndBack();
        const rounds = [];
        for (let round = 1; round <= 4; round++) {
          const from = said().length;
          press("Return");
          // In round 4 the player asks for the word again as soon as Orca
          // begins its letters, as one who missed them does.
          const spelled = await hear((text) => lettersOf(text) !== null, `the letters of word ${round}`, from,
            30000, { begun: round === 4 });
          const shown = lettersOf(spelled.text);
          let again = null;
          if (round === 4) {
            const asked = said().length;
            press("F2");
            again = await hear((text) => lettersOf(text) === shown, "the letters again, on F2", asked);
          }
          if (round === 2) await awayAndBack();
          const answerFrom = said().length;
          type([...shown].reverse().join(""));
          press("Return");
          const verdict = await hear((text) => text.startsWith("You Won!") || /^(Wrong word|You took)/.test(text),
            `the verdict of round ${round}`, answerFrom);
          const appeared = (await page.evaluate(() => window.wordsAt))[round - 1];
          const given = givenAt(orca.debugLog, [...shown].join(", "), appeared);
          const heard = verdict.text.replace(/\u00a0/g, " ").replace(/\s+/g, " ").trim();
          rounds.push({ round, shown, given: given === null ? null : given - appeared, begin: spelled.begin - appeared,
            sound: (again ?? spelled).sound, heard });
          note(`round ${round}: the letters "${spelled.text}" given to Orca ${given === null ? "(not in its log)" : `${(given - appeared).toFixed(2)} s`} ` +
            `after the word appeared; Orca began them at ${(spelled.begin - appeared).toFixed(2)} s, ` +
            `${spelled.sound === null ? "and F2 cut them short" : `their sound ${spelled.sound.toFixed(2)} s`}` +
            `${again ? `; on F2 said again from ${(again.begin - appeared).toFixed(2)} s to ${(again.end - appeared).toFixed(2)} s` : ""}` +
            `; then "${verdict.text.split("\n")[0]}"`);
          if (round === 1) {
            note(`what Orca said, from the page's load to the first verdict: ${said().map((u) => JSON.stringify(u.text)).join(", ")}`);
          }
          type(round < 4 ? "yes" : "no");
        }
        const endFrom = said().length;
        press("Return");
        await hear((text) => text.startsWith("The game is over: you answered no."), "the page's words on the end", endFrom);

        // What the page controls, judged: that the letters reach the screen
        // reader as the word appears (the page puts them in its live region
        // in the very task that shows the word; 2 s is twenty times what the
        // browser and the accessibility bus take on an idle machine), and
        // how long they sound (a matter of the text alone: at most 4 s for
        // the longest word, of nine letters, leaving 6 of the 10 for Orca
        // to begin and the player to type). When Orca begins to speak is
        // its own, later on a busy machine, and judged only by its end:
        // every round won by a player who acts on what it says. The first
        // word is the nine-letter one, from the seed given to the draw.
        note(`Orca began the rounds' letters ${rounds.map((r) => r.begin.toFixed(2)).join(", ")} s after each word appeared`);
        assert.equal(rounds[0].shown, nineFirst.shown,
          `the first word, drawn from seed ${nineFirst.seed}: not the nine-letter one (has the game's draw changed?)`);
        for (const { round, given, sound, heard } of rounds) {
          assert.ok(given !== null && given <= 2, `round ${round}: the letters given to Orca ${given?.toFixed(2)} s after the word appeared`);
          assert.ok(sound <= 4, `round ${round}: the letters sound ${sound?.toFixed(2)} s`);
          // Only what is new: the verdict and the question, and no more.
          assert.equal(heard, "You Won! Do you want to run the app again? (yes/no)", `what was said after answer ${round}`);
        }
        // Each text is said once: no utterance repeats the one before it,
        // but the letters that the player asked for again, the echo of a
        // key pressed twice (a word and a blank, as Orca echoes a key),
        // and the browser's window, whose name Orca says
        // each time the window takes the focus (Firefox's, on a busy
        // machine, twice as it starts, before the page is there).
        const plain = (u) => u.text.replace(/\u00a0/g, "").trim();
        const repeats = said().filter((u, i, all) => i > 0 && plain(u) === plain(all[i - 1]) &&
          !/^\S+ $/.test(u.text) && lettersOf(u.text) !== rounds[3].shown && !/ frame\.$/.test(plain(u)));
        assert.deepEqual(repeats.map((u) => u.text), [], "what was said twice in a row");
        // Only what is new is said: never a round's text, which the letters
        // stand for, nor the log's name.
        const noise = said().filter((u) => /Welcome to the Tolvane Words Game|^log$|^The game$/.test(u.text));
        assert.deepEqual(noise.map((u) => u.text), [], "what was said besides what is new");
        const [won, shownWords] = await page.evaluate(() => [document.getElementById("transcript").textContent.split("You Won!").length - 1,
          window.wordsAt.length]);
        assert.ok(won === 4 && shownWords === 4, `${won} rounds won of ${shownWords} played`);
      } catch (error) {
        // What the page shows and told, beside what Orca said (in the
        // error's message).
        if (watched) error.message += `\nthe page, as it stands:\n${(await pageState(watched)).join("\n")}`;
        // And why Orca said what it said: its own log, kept where the
        // case's screenshots are, since the case's folder goes with it.
        const kept = path.join(outDir, `orca-${engine}-${settings.sayAllOnLoad === false ? "no-say-all" : "own"}.debug`);
        try {
          copyFileSync(orca.debugLog, kept);
          error.message += `\nOrca's log of what it did and why: ${kept}`;
        } catch {
          error.message += "\nOrca left no log of what it did";
        }
        throw error;
      } finally {
        await browser?.close().catch(() => {});
        orca.stop();
        await host.close();
      }
    });
}
