// SPDX-License-Identifier: MIT
// Folders that a case or a benchmark writes for itself in the system's
// temporary folder, each removed with all it holds as the process that
// made it ends, however its cases ended.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const made = [];
process.on("exit", () => {
  for (const folder of made) rmSync(folder, { recursive: true, force: true });
});

export function scratchFolder(name) {
  const folder = mkdtempSync(path.join(tmpdir(), `tolvane-${name}-`));
  made.push(folder);
  return folder;
}
