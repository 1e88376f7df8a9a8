// SPDX-License-Identifier: MIT
// Makes the web page's site, the folder a static host serves: index.html,
// one file that also opens from a disk, with the style sheet, the scripts
// and the game's WebAssembly (in base64, in a data block that no script
// engine parses, for game.js to read) inside it; and, for a
// host, the web app's manifest, its icons (the PNGs drawn by the build
// beforehand) and its service worker, which keeps all of them for use with
// no network. The release is named by the version and a hash of every
// file, so that a new release's worker differs from the old one's; the
// page carries the name in a meta element, and the worker the SHA-256 of
// each of the other files. The page's
// Content-Security-Policy lets it run those scripts and that style, by
// their hashes, and the WebAssembly, and load nothing but its own
// manifest, worker and icon; from a disk its icon is an empty data: URL,
// so that no browser asks for one.
// What the worker holds, its release and its files with their SHA-256, is
// also in release.json, for the page to learn what the host serves now and
// for whoever measures a visit. Each script's source map, SCRIPT.map where
// there is one, goes to MAPDIR, naming the sources by their paths from
// here (the folder this runs in), or the files made by the build by their
// names.
// Usage: node assemble.mjs OUTDIR MAPDIR VERSION TEMPLATE WASM STYLESHEET MANIFEST WORKER ICON
//                          [FILE...] -- SCRIPT...
//   FILE: the site's other files, already in OUTDIR (the PNG icons)
import { createHash } from "node:crypto";
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

const args = process.argv.slice(2);
const split = args.indexOf("--");
const [outDir, mapDir, version, template, wasm, stylesheet, manifest, worker, icon, ...built] = args.slice(0, split);
const scriptFiles = args.slice(split + 1);

const read = (file) =>
  readFileSync(file, "utf8")
    .replace(/^\/\/# sourceMappingURL=.*$/gm, "") // nothing for a debugger to fetch
    .replaceAll("</script", "<\\/script");
const style = read(stylesheet);
const scripts = scriptFiles.map(read);
const code = `<script type="application/octet-stream" id="game-code">${readFileSync(wasm).toString("base64")}</script>`;
const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
const policy = [
  "default-src 'none'",
  `script-src ${scripts.map(hash).join(" ")} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`,
  "img-src 'self' data:",
  // Nothing the page asks for, but what a checker asks for in its name,
  // such as the site's robots.txt.
  "connect-src 'self'",
  "manifest-src 'self'",
  "worker-src 'self'",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
// The page's colour, light and dark, as its style sheet has it: the
// colour a browser gives its window, and an installed app its title bar
// and splash screen, in the page and its manifest alike.
const pageColour = (block) => block.match(/--page: (#[0-9a-f]{6})/)?.[1];
const colours = { light: pageColour(style), dark: pageColour(style.slice(style.indexOf("prefers-color-scheme: dark"))) };
if (!colours.light || !colours.dark) throw new Error(`${stylesheet} gives no --page colour, light and dark`);
const coloured = (text) => text.replaceAll("@LIGHT@", colours.light).replaceAll("@DARK@", colours.dark);

// The page's description for search engines is the manifest's.
const description = JSON.parse(readFileSync(manifest, "utf8")).description.replaceAll("&", "&amp;").replaceAll('"', "&quot;");
const page = coloured(readFileSync(template, "utf8"))
  .replace("@DESCRIPTION@", () => description)
  .replace("@CSP@", () => policy)
  .replace("@CSS@", () => style)
  .replace("@SCRIPTS@", () => [...scripts.map((text) => `<script>${text}</script>`), code].join("\n"));

// The files the worker keeps, as a host serves them: the page by its
// folder's URL first (index.html is the same file), then the others.
const files = ["./", path.basename(manifest), path.basename(icon), ...built.map((file) => path.basename(file))];

const digest = createHash("sha256");
const manifestText = coloured(readFileSync(manifest, "utf8"));
for (const part of [page, manifestText, readFileSync(icon), ...built.map((file) => readFileSync(path.join(outDir, path.basename(file)))),
  readFileSync(worker)]) {
  digest.update(part);
}
const release = `${version}+${digest.digest("hex").slice(0, 12)}`;

writeFileSync(path.join(outDir, "index.html"), page.replace("@RELEASE@", () => release));
writeFileSync(path.join(outDir, path.basename(manifest)), manifestText);
copyFileSync(icon, path.join(outDir, path.basename(icon)));
// The decorations' SHA-256, by which the worker knows each as this
// release's; the page it knows by the release's name in it.
const digests = Object.fromEntries(files.slice(1).map((file) =>
  [file, createHash("sha256").update(readFileSync(path.join(outDir, file))).digest("hex")]));
writeFileSync(path.join(outDir, path.basename(worker)), readFileSync(worker, "utf8")
  .replace("@RELEASE@", () => release)
  .replace("@FILES@", () => JSON.stringify(files))
  .replace("@DIGESTS@", () => JSON.stringify(digests)));
writeFileSync(path.join(outDir, "release.json"), `${JSON.stringify({ release, files, digests }, null, 2)}\n`);

mkdirSync(mapDir, { recursive: true });
for (const script of scriptFiles.filter((file) => existsSync(`${file}.map`))) {
  const map = JSON.parse(readFileSync(`${script}.map`, "utf8"));
  map.sources = map.sources.map((source) => {
    const from = path.relative(".", path.resolve(path.dirname(script), source));
    return from.startsWith("..") ? path.basename(from) : from;
  });
  writeFileSync(path.join(mapDir, `${path.basename(script)}.map`), JSON.stringify(map));
}
