// SPDX-License-Identifier: MIT
// The site as Lighthouse finds it on a phone (its mobile profile: a slow
// 4G line and a phone's CPU, simulated), served by a host that compresses
// as popular hosts do: accessibility, best practices and SEO each scored
// 1, and each of the timings of its load, with no task at its start in
// which its scripts run over 50 ms. Lighthouse runs in Chromium only.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumFlags } from "./engines.mjs";
import { browserCase, engine, modulesPath, sitePath } from "./harness.mjs";
import { siteHost } from "./host.mjs";
import { scratchFolder } from "./scratch.mjs";

const under = "/games/tolvane-words/";

// The phone that Lighthouse's mobile profile stands for: a CPU 4 times
// slower than the high-end desktop that the profile is made for, whose
// benchmark index Lighthouse puts at 1,500 to 2,000 (the middle, here).
const phoneIndex = 1750 / 4;

// Lighthouse's run on the site, as a host serves it: its report, and the
// tasks of the page's main thread, as Lighthouse's own trace processing
// makes them. Lighthouse measures this machine's speed (its benchmark
// index) as it loads the page; the load is then judged with the CPU
// slowed down to the phone's from that speed, as Lighthouse's own guide
// to throttling says to calibrate it, rather than by 4 from any machine's.
// A busy machine measures slower as it loads slower: the phone stays the
// phone. The slowdown is null where this machine is slower than the phone.
async function run() {
  const load = (module) => import(pathToFileURL(path.join(modulesPath, module)).href);
  const { default: lighthouse } = await load("lighthouse/core/index.js");
  const { TraceProcessor } = await load("lighthouse/core/lib/tracehouse/trace-processor.js");
  const { MainThreadTasks } = await load("lighthouse/core/lib/tracehouse/main-thread-tasks.js");
  const chromeLauncher = await load("chrome-launcher/dist/index.js");
  const host = await siteHost({ caching: "max-age" });
  host.mount(under, sitePath);
  // Its temporary files in a folder of the case's: chrome-launcher ends
  // the browser with SIGKILL, which leaves them behind.
  const chrome = await chromeLauncher.launch({
    chromePath: "/usr/bin/chromium", chromeFlags: ["--headless=new", ...chromiumFlags],
    envVars: { ...process.env, TMPDIR: scratchFolder("lighthouse-browser") },
  });
  const saved = scratchFolder("lighthouse");
  try {
    await lighthouse(host.url(under), { port: chrome.port, logLevel: "error", gatherMode: saved });
    // Lighthouse's simulated throttling slows nothing down as it loads the
    // page; the slowdown is applied as it works out the phone's times from
    // the load, and so set in the saved run's settings before that.
    const savedRun = path.join(saved, "artifacts.json");
    const gathered = JSON.parse(readFileSync(savedRun, "utf8"));
    assert.equal(gathered.settings.throttlingMethod, "simulate", "Lighthouse's throttling");
    const index = gathered.BenchmarkIndex;
    const slowdown = index / phoneIndex;
    const throttling = { cpuSlowdownMultiplier: Math.max(slowdown, 1) };
    Object.assign(gathered.settings.throttling, throttling);
    writeFileSync(savedRun, JSON.stringify(gathered));
    const { lhr, artifacts } = await lighthouse(undefined, { auditMode: saved, output: "json", logLevel: "error", throttling });
    assert.equal(lhr.configSettings.formFactor, "mobile", "Lighthouse's profile");
    const trace = TraceProcessor.processTrace(artifacts.Trace);
    const tasks = MainThreadTasks.getMainThreadTasks(trace.mainThreadEvents, trace.frames,
      trace.timestamps.traceEnd, trace.timestamps.timeOrigin);
    return { lhr, tasks, index, slowdown: slowdown >= 1 ? slowdown : null };
  } finally {
    await chrome.kill();
    await host.close();
  }
}
const scoresOf = (lhr) => Object.fromEntries(Object.entries(lhr.categories).map(([name, category]) => [name, category.score]));
// The audits that scored short of 1.
const shortOf = (lhr) => Object.values(lhr.audits)
  .filter((audit) => audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== "informative")
  .map((audit) => `${audit.id}: ${audit.displayValue ?? audit.explanation ?? audit.score}`);

// The page's own long tasks on the phone, in ms: each task of the main
// thread in which the page's scripts ran (were compiled, or ran, or ran
// what they had set to run later) for more than 50 ms, the CPU slowed
// down to the phone's. What else a task holds, the browser's parsing and
// laying out of the page's text, is the browser's, as on a blank page; it
// is shown beside it. The scripts' time is the thread's own (the trace's
// thread clock, where it has one), which other processes on the machine
// cannot lengthen, as they lengthen the time by the wall clock that a
// task is shown with.
const scripting = new Set(["scriptEvaluation", "scriptParseCompile"]);
function threadTime(task) {
  const { event, endEvent } = task;
  if (event.tdur !== undefined) return event.tdur / 1000;
  if (event.tts !== undefined && endEvent?.tts !== undefined) return (endEvent.tts - event.tts) / 1000;
  return task.duration;
}
function scriptTime(task) {
  const own = Math.max(0, threadTime(task) - task.children.reduce((sum, child) => sum + threadTime(child), 0));
  return (scripting.has(task.group.id) ? own : 0) + task.children.reduce((sum, child) => sum + scriptTime(child), 0);
}
const tasksOf = ({ lhr, tasks }) => {
  const slower = lhr.configSettings.throttling.cpuSlowdownMultiplier;
  return tasks.filter((task) => !task.parent && task.duration * slower > 50).map((task) => ({
    ms: Math.round(task.duration * slower), script: Math.round(scriptTime(task) * slower),
  }));
};
const ownTasks = (run) => tasksOf(run).filter((task) => task.script > 50);

// What the page is and says, which no machine's speed changes.
browserCase("scores 1 for accessibility, best practices and SEO in Lighthouse on a phone",
  { own: true, limit: 180000, needs: ["lighthouse"] }, async ({ skip, note }) => {
    if (engine !== "chromium") return skip("Lighthouse runs in Chromium only");
    const { lhr } = await run();
    const { performance, ...scores } = scoresOf(lhr);
    note(`scores ${JSON.stringify(scoresOf(lhr))}, benchmark index ${lhr.environment.benchmarkIndex}`);
    assert.deepEqual(scores, { accessibility: 1, "best-practices": 1, seo: 1 },
      `the scores; the audits short of 1: ${shortOf(lhr).join("; ")}`);
  });

// How quick the page is on the phone, which Lighthouse works out from this
// machine's times, slowed down to the phone's: the times of its load,
// each scored 1 (when the first text and the largest are drawn, how soon
// the view is filled in, and how still it keeps), and no task of its own
// over 50 ms, which is the page's part of the time that the phone could
// not answer a touch. The browser's own tasks at the start, in which the
// trace shows nothing of the page (no script, parsing or layout of it),
// come and go from run to run, from none to over 200 ms on the phone; the
// performance score, which counts them in that time, is shown, not judged.
const timings = ["first-contentful-paint", "largest-contentful-paint", "speed-index", "cumulative-layout-shift"];
browserCase("scores 1 in each of Lighthouse's timings of its load on a phone, with no long task of its own at its start",
  { own: true, serial: true, limit: 180000, needs: ["lighthouse"] }, async ({ skip, note }) => {
    if (engine !== "chromium") return skip("Lighthouse runs in Chromium only");
    const result = await run();
    const { lhr, index, slowdown } = result;
    const scored = Object.fromEntries(timings.map((id) => [id, lhr.audits[id].score]));
    note(`benchmark index ${Math.round(index)}, so the CPU slowed down by ${slowdown?.toFixed(2)}; ` +
      `timings ${JSON.stringify(Object.fromEntries(timings.map((id) => [id, lhr.audits[id].displayValue])))}; ` +
      `performance ${lhr.categories.performance.score}, total blocking time ${lhr.audits["total-blocking-time"].displayValue}; ` +
      `the main thread's tasks over 50 ms on the phone, with the page's scripts' part, in ms: ` +
      `${JSON.stringify(tasksOf(result).map(({ ms, script }) => `${ms} (${script})`))}`);
    if (slowdown === null) {
      return skip(`this machine's benchmark index, ${Math.round(index)}, is below the phone's, ${phoneIndex}: no slowdown makes it the phone`);
    }
    assert.deepEqual(ownTasks(result), [], "the tasks in which the page's scripts ran over 50 ms");
    assert.deepEqual(scored, Object.fromEntries(timings.map((id) => [id, 1])),
      `the timings' scores; the audits short of 1: ${shortOf(lhr).join("; ")}`);
  });
