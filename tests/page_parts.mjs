// SPDX-License-Identifier: MIT
// Checks what the browser cases know of the page against the page itself:
// the ids and the controls' selector in tests/browser/parts.mjs against
// web/page.html and the page's script, every id that a case spells
// against parts.mjs, and that no module of the page's script keeps state
// in a binding of its own that web/script/state.js does not name. Each
// fault is a line that says where it is and what to change.
// Usage: node tests/page_parts.mjs
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { controls, ids } from "./browser/parts.mjs";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const read = (file) => readFileSync(path.join(root, file), "utf8");
const jsIn = (folder) => readdirSync(path.join(root, folder)).filter((name) => /\.m?js$/.test(name))
  .map((name) => path.join(folder, name));
const faults = [];
const lineOf = (text, at) => text.slice(0, at).split("\n").length;

// The ids that the page has, and that its script looks up.
const html = read("web/page.html");
const pageIds = new Set([...html.matchAll(/\sid="([^"]+)"/g)].map((m) => m[1]));
pageIds.add("game-code"); // the game's code, which the build puts in the page
const known = new Set(Object.values(ids));
const scripts = jsIn("web/script");
const lookedUp = new Map();
for (const file of scripts) {
  const text = read(file);
  for (const m of text.matchAll(/getElementById\("([^"]+)"\)/g)) lookedUp.set(m[1], `${file}:${lineOf(text, m.index)}`);
}
for (const [id, where] of lookedUp) {
  if (!pageIds.has(id)) faults.push(`${where}: looks up the id "${id}", which web/page.html does not give`);
  if (!known.has(id)) faults.push(`${where}: looks up the id "${id}", which tests/browser/parts.mjs does not name`);
}
for (const [name, id] of Object.entries(ids)) {
  if (!lookedUp.has(id)) {
    faults.push(`tests/browser/parts.mjs: ids.${name} is "${id}", which the page's script (web/script/) never looks up`);
  }
}

// The controls' selector, as focus.js puts it together.
const focus = read("web/script/focus.js");
const constants = Object.fromEntries([...focus.matchAll(/^const (\w+) = ["`]([^"`]*)["`];$/gm)].map((m) => [m[1], m[2]]));
const pageControls = constants.controlSelector?.replace(/\$\{(\w+)\}/g, (_, name) => constants[name] ?? `\${${name}}`);
if (pageControls !== controls) {
  faults.push(`tests/browser/parts.mjs: controls is "${controls}", where web/script/focus.js's controlSelector is ` +
    `"${pageControls}"`);
}

// Every id that a case or its helpers spell, but for those they make.
for (const file of jsIn("tests/browser")) {
  const text = read(file);
  const made = new Set([...text.matchAll(/\.id = "([^"]+)"/g)].map((m) => m[1]));
  for (const m of text.matchAll(/getElementById\("([^"]+)"\)|["'`]#([a-z][\w-]*)/g)) {
    const id = m[1] ?? m[2];
    if (!known.has(id) && !made.has(id)) {
      faults.push(`${file}:${lineOf(text, m.index)}: spells the id "${id}", which tests/browser/parts.mjs does not name`);
    }
  }
}

// A module's own state: the bindings it declares with let or var at its
// top level, each named in state.js as "FILE: NAME".
const stateText = read("web/script/state.js");
for (const file of scripts) {
  const text = read(file);
  for (const m of text.matchAll(/^(?:let|var) (\w+)/gm)) {
    if (!stateText.includes(`${path.basename(file)}: ${m[1]}`)) {
      faults.push(`${file}:${lineOf(text, m.index)}: keeps state in "${m[1]}", which web/script/state.js does not ` +
        `name (as "${path.basename(file)}: ${m[1]}")`);
    }
  }
}

for (const fault of faults) console.log(fault);
if (faults.length) process.exit(1);
console.log(`page_parts: ${known.size} ids, the controls' selector and the modules' own state agree`);
