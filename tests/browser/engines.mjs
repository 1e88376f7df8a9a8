// SPDX-License-Identifier: MIT
// The browser engines behind one interface, for the browser cases, the
// monkey run and the page's benchmark. Chromium and Firefox are driven
// through puppeteer, WebKit (Safari's engine) through WebKitWebDriver and
// its MiniBrowser.
//
// launch(engine, modules, settings) starts a browser (whose oneWindow is
// true where it shows one page at a time, a new one in place of the last,
// and connected() false once it has gone),
// with JavaScript or WebAssembly turned off where settings say so
// ({ javascript: false }, { webassembly: false }), as a user or an
// administrator turns them off, and with a name that it takes for this
// machine ({ hostName }: a host by that name is not a secure one, as a
// host by another name over plain HTTP is not); null where the driver
// cannot.
// open(url, viewport) gives a page that can: type(text), press(key, mods),
// pressTwice(key, ms) (a key pressed again ms after it was), hold(key,
// repeats) (a held key and its repeats), click(x, y), rightClick(x, y),
// drag(x1, y1, x2, y2), tap(x, y) and wheel(x, y, dy) (the wheel turned dy
// pixels down, or up where less than 0) at points of the viewport,
// run(function, ...args) in the page, hide() and show() itself (another tab
// in front, or its window minimized), resize(viewport), goto(url),
// reload(), back() and forward() (as the browser's buttons), and take a
// screenshot(file). What a driver cannot do is null:
// offline(on) (the browser's offline mode), cdp(method, params)
// (Chromium's DevTools protocol), throttle(rate) (the CPU that many times
// slower), insertText(text) (text put in without a key, as predictive text
// and dictation do), keyAt(key, code, mods) (a key whose character and
// place differ, as on another layout), pinch(x, y, scale),
// scheme(light|dark), accessibilityTree(), rendererKiB() (the memory of
// the page's process), errors (console errors) and requests (every URL the
// page asked for).
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { machine } from "node:os";
import path from "node:path";

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const desktop = { width: 800, height: 600 };

// What each engine's driver can do beyond the common steps, by the names
// that a case gives as its needs (harness.mjs): a page's steps of those
// names (where the others' are null), several pages open at once (tabs),
// JavaScript or WebAssembly turned off (javascript-off, webassembly-off),
// WebAssembly stopped by a Content-Security-Policy that does not allow it
// (wasm-csp: WebKitGTK compiles it all the same), Back to a page that the
// browser restores as it was left (back: Firefox's driver waits in vain for
// a load that a restore never makes), a right-click that leaves a
// selection alone where the page does (its driver's own: WebKit's clears
// it), a name of its own for this machine (host-name), and the tools made
// for the engine (Lighthouse, Orca). A case is made only for the engines
// that can do all it needs.
export const abilities = {
  chromium: ["insertText", "keyAt", "pinch", "cdp", "throttle", "scheme", "accessibilityTree", "rendererKiB",
    "errors", "requests", "offline", "tabs", "javascript-off", "webassembly-off", "wasm-csp", "back", "right-click",
    "host-name", "lighthouse", "orca"],
  firefox: ["errors", "requests", "offline", "tabs", "javascript-off", "webassembly-off", "wasm-csp", "right-click",
    "host-name", "orca"],
  webkit: ["javascript-off", "back"],
};
export const phone = { width: 390, height: 844, mobile: true };

export const chromiumFlags = [
  "--disable-gpu", "--disable-background-networking", "--disable-component-update",
  "--disable-sync", "--no-first-run", "--disable-default-apps",
  ...(process.getuid() === 0 ? ["--no-sandbox"] : []),
];

// The resident memory, in KiB, of the largest of a browser's renderer
// processes: those of its descendants started as renderers.
function rendererKiB(browserPid) {
  const parents = new Map();
  const renderers = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      parents.set(Number(pid), Number(status.match(/^PPid:\s+(\d+)/m)[1]));
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer")) {
        renderers.push({ pid: Number(pid), kib: Number(status.match(/^VmRSS:\s+(\d+)/m)?.[1] ?? 0) });
      }
    } catch {
      // a process that ended meanwhile
    }
  }
  const descends = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) ?? 0) if (at === browserPid) return true;
    return false;
  };
  return Math.max(0, ...renderers.filter((r) => descends(r.pid)).map((r) => r.kib));
}

async function puppeteerEngine(require, name, { javascript = true, webassembly = true, hostName = null }) {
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
      ...(hostName ? [`--host-resolver-rules=MAP ${hostName} 127.0.0.1`] : []),
    ] : [],
    extraPrefsFirefox: {
      ...(javascript ? {} : { "javascript.enabled": false }),
      ...(webassembly ? {} : { "javascript.options.wasm": false }),
      ...(hostName ? { "network.dns.localDomains": hostName } : {}),
    },
  });
  const chromium = name === "chromium";
  return {
    async open(url, viewport = desktop) {
      const page = await browser.newPage();
      const errors = [];
      const requests = [];
      page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
      page.on("pageerror", (error) => errors.push(String(error)));
      page.on("request", (request) => requests.push(request.url()));
      const cdp = chromium ? await page.createCDPSession() : null;
      // A phone's viewport is a touch screen's, as puppeteer emulates one.
      const resize = (size) => page.setViewport({ width: size.width, height: size.height,
        isMobile: Boolean(size.mobile), hasTouch: Boolean(size.mobile) });
      await resize(viewport);
      await page.goto(url);
      let front = null;
      const withMods = async ({ ctrl = false, shift = false }, act) => {
        if (ctrl) await page.keyboard.down("Control");
        if (shift) await page.keyboard.down("Shift");
        await act();
        if (shift) await page.keyboard.up("Shift");
        if (ctrl) await page.keyboard.up("Control");
      };
      return {
        errors,
        requests,
        type: (text) => page.keyboard.type(text, { delay: 5 }),
        press: (key, mods = {}) => withMods(mods, () => page.keyboard.press(key)),
        async pressTwice(key, ms) {
          await page.keyboard.press(key);
          await pause(ms);
          await page.keyboard.press(key);
        },
        // A key pressed again while down is sent as its repeat.
        async hold(key, repeats) {
          for (let i = 0; i <= repeats; i++) {
            await page.keyboard.down(key);
            await pause(30);
          }
          await page.keyboard.up(key);
        },
        click: (x, y) => page.mouse.click(x, y),
        rightClick: (x, y) => page.mouse.click(x, y, { button: "right" }),
        async drag(x1, y1, x2, y2) {
          await page.mouse.move(x1, y1);
          await page.mouse.down();
          await page.mouse.move(x2, y2, { steps: 5 });
          await page.mouse.up();
        },
        tap: (x, y) => page.touchscreen.tap(x, y),
        async wheel(x, y, dy) {
          await page.mouse.move(x, y);
          await page.mouse.wheel({ deltaY: dy });
        },
        // CDP's Input.insertText: an input event with no key, as an input
        // method sends it.
        insertText: chromium ? (text) => page.keyboard.sendCharacter(text) : null,
        keyAt: chromium ? async (key, code, { ctrl = false } = {}) => {
          const event = { key, code, modifiers: ctrl ? 2 : 0,
            windowsVirtualKeyCode: code.charCodeAt(3) };
          await cdp.send("Input.dispatchKeyEvent", { type: "rawKeyDown", ...event });
          await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
        } : null,
        pinch: chromium ? (x, y, scale) =>
          cdp.send("Input.synthesizePinchGesture", { x, y, scaleFactor: scale, gestureSourceType: "mouse" })
          : null,
        run: (fn, ...args) => page.evaluate(fn, ...args),
        goto: (to) => page.goto(to),
        reload: () => page.reload(),
        back: () => page.goBack(),
        forward: () => page.goForward(),
        offline: (on) => page.setOfflineMode(on),
        cdp: chromium ? (method, params = {}) => cdp.send(method, params) : null,
        throttle: chromium ? (rate) => cdp.send("Emulation.setCPUThrottlingRate", { rate }) : null,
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
        scheme: chromium
          ? (value) => page.emulateMediaFeatures([{ name: "prefers-color-scheme", value }])
          : null,
        accessibilityTree: chromium
          ? () => page.accessibility.snapshot({ interestingOnly: false })
          : null,
        rendererKiB: chromium ? () => rendererKiB(browser.process().pid) : null,
        screenshot: (file) => page.screenshot({ path: file }),
        close: async () => {
          await front?.close();
          await page.close();
        },
      };
    },
    oneWindow: false,
    connected: () => browser.connected,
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
  const mine = (file) => Number(file.includes(`/${machine()}-`));
  found.sort((a, b) => mine(b) - mine(a));
  if (!found.length) throw new Error("no MiniBrowser in /usr/lib/*/webkit*gtk-*/: install webkit2gtk-driver");
  return found[0];
}

// MiniBrowser takes WebKit's settings on its command line; none of them,
// nor anything else that reaches its web process, turns WebAssembly off.
// Its web process draws the page without GL, as Chromium does here
// (--disable-gpu): on a display with no GPU, its compositor's and Skia's
// threads draw with Mesa's software GL, in which they crashed it (a
// segfault in swrast_dri.so, another in libLLVM, by the kernel's log),
// and the driver then ends the session "because of page crash or hang".
// The driver listens at an address of the loopback drawn for it (all of
// 127.0.0.0/8 is the loopback), on a port free there, and is used once it
// answers there. A port found free is free only until something takes it:
// drawn at 127.0.0.1, the same port could go to a driver that another case
// started at the same moment, which would then answer in this one's place.
// A key held down is sent once by this driver: its repeats are sent as the
// page's own events.
async function webkitEngine(require, { javascript = true, webassembly = true, hostName = null }) {
  if (!webassembly || hostName) return null;
  const { Builder, Key, Origin } = require("selenium-webdriver");
  const { DriverService } = require("selenium-webdriver/remote");
  const { findFreePort } = require("selenium-webdriver/net/portprober");
  const host = `127.${[0, 0, 0].map(() => 1 + Math.floor(Math.random() * 254)).join(".")}`;
  const port = await findFreePort(host);
  const driver = new DriverService("WebKitWebDriver", {
    hostname: host, port, args: [`--host=${host}`, `--port=${port}`],
    env: { ...process.env, WEBKIT_DISABLE_COMPOSITING_MODE: "1" },
  });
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
  let closed = false;
  const keys = {
    Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, Delete: Key.DELETE,
    Home: Key.HOME, End: Key.END, ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT,
    ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, Escape: Key.ESCAPE, F2: Key.F2,
  };
  return {
    async open(url, viewport = desktop) {
      let size = viewport;
      await session.manage().window().setRect({ width: size.width, height: size.height });
      await session.get(url);
      const run = (fn, ...args) => session.executeScript(`return (${fn})(...arguments);`, ...args);
      const at = (x, y) => session.actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT });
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
        pressTwice: (key, ms) =>
          session.actions().sendKeys(keys[key] ?? key).pause(ms).sendKeys(keys[key] ?? key).perform(),
        async hold(key, repeats) {
          await session.actions().keyDown(keys[key] ?? key).perform();
          for (let i = 0; i < repeats; i++) {
            await pause(30);
            await run((name) => (document.activeElement ?? document.body).dispatchEvent(
              new KeyboardEvent("keydown", { key: name, code: name, repeat: true, bubbles: true, cancelable: true })), key);
          }
          await session.actions().keyUp(keys[key] ?? key).perform();
        },
        click: (x, y) => at(x, y).click().perform(),
        rightClick: (x, y) => at(x, y).contextClick().perform(),
        drag: (x1, y1, x2, y2) => at(x1, y1).press().move({ x: Math.round(x2), y: Math.round(y2),
          origin: Origin.VIEWPORT, duration: 100 }).release().perform(),
        tap: (x, y) => at(x, y).click().perform(),
        wheel: (x, y, dy) => session.actions().scroll(Math.round(x), Math.round(y), 0, Math.round(dy)).perform(),
        insertText: null,
        keyAt: null,
        pinch: null,
        run,
        goto: (to) => session.get(to),
        reload: () => session.navigate().refresh(),
        back: () => session.navigate().back(),
        forward: () => session.navigate().forward(),
        offline: null,
        cdp: null,
        throttle: null,
        hide: () => session.manage().window().minimize(),
        show: () => session.manage().window().setRect({ width: size.width, height: size.height }),
        async resize(next) {
          size = next;
          await session.manage().window().setRect({ width: size.width, height: size.height });
        },
        scheme: null,
        accessibilityTree: null,
        rendererKiB: null,
        screenshot: async (file) => writeFileSync(file, Buffer.from(await session.takeScreenshot(), "base64")),
        close: async () => {},
      };
    },
    oneWindow: true,
    connected: () => !closed,
    close: async () => {
      closed = true;
      await session.quit().catch(() => {});
      await driver.kill();
    },
  };
}

// The engine's browser, its drivers taken from the npm packages in modules.
export function launch(engine, modules, settings = {}) {
  const require = createRequire(path.resolve(modules, "..", "package.json"));
  return engine === "webkit" ? webkitEngine(require, settings) : puppeteerEngine(require, engine, settings);
}

