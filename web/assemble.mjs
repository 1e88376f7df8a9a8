// SPDX-License-Identifier: MIT
// Makes the page one file that opens from a disk or any web host: the
// style sheet, the scripts and the game's WebAssembly (as gameWasm, in
// base64) go inside it, and its Content-Security-Policy lets it run those
// scripts and that style, by their hashes, and the WebAssembly, and load
// nothing (the icon is an empty data: URL, so that no browser asks the
// host for one).
// Usage: node assemble.mjs OUTPUT TEMPLATE WASM STYLESHEET SCRIPT...
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";

const [output, template, wasm, stylesheet, ...scriptFiles] = process.argv.slice(2);
const read = (path) =>
  readFileSync(path, "utf8")
    .replace(/^\/\/# sourceMappingURL=.*$/gm, "") // nothing for a debugger to fetch
    .replaceAll("</script", "<\\/script");
const style = read(stylesheet);
const scripts = [
  `const gameWasm = "${readFileSync(wasm).toString("base64")}";`,
  ...scriptFiles.map(read),
];
const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
const policy = [
  "default-src 'none'",
  `script-src ${scripts.map(hash).join(" ")} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "img-src data:",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
const page = readFileSync(template, "utf8")
  .replace("@CSP@", () => policy)
  .replace("@CSS@", () => style)
  .replace("@SCRIPTS@", () => scripts.map((text) => `<script>${text}</script>`).join("\n"));
writeFileSync(output, page);
