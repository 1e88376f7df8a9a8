// SPDX-License-Identifier: MIT
// Makes the page one file that opens from a disk or any web host: the
// style sheets, the scripts and the game's WebAssembly (as gameWasm, in
// base64) go inside it, and its Content-Security-Policy lets it run those
// scripts, by their hashes, and the WebAssembly, and load nothing.
// Usage: node assemble.mjs OUTPUT TEMPLATE WASM STYLESHEET... -- SCRIPT...
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";

const [output, template, wasm, ...rest] = process.argv.slice(2);
const split = rest.indexOf("--");
const read = (path) =>
  readFileSync(path, "utf8")
    .replace(/^\/\/# sourceMappingURL=.*$/gm, "") // nothing for a debugger to fetch
    .replaceAll("</script", "<\\/script");
const styles = rest.slice(0, split).map(read).join("\n");
const scripts = [
  `const gameWasm = "${readFileSync(wasm).toString("base64")}";`,
  ...rest.slice(split + 1).map(read),
];
const hashes = scripts.map((text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`);
// xterm.js sets its own styles as it draws, so styles cannot be listed by
// hash; they load nothing either way.
const policy = [
  "default-src 'none'",
  `script-src ${hashes.join(" ")} 'wasm-unsafe-eval'`,
  "style-src 'unsafe-inline'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
const page = readFileSync(template, "utf8")
  .replace("@CSP@", () => policy)
  .replace("@CSS@", () => styles)
  .replace("@SCRIPTS@", () => scripts.map((text) => `<script>${text}</script>`).join("\n"));
writeFileSync(output, page);
