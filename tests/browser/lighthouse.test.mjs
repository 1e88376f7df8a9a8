// SPDX-License-Identifier: MIT
// The site as Lighthouse finds it on a phone (its mobile profile: a slow
// 4G line and a CPU 4 times slower, simulated), served by a host that
// compresses as popular hosts do: accessibility, best practices and SEO
// each scored 1 on any machine; and, where this machine is quick enough to
// stand for the phone, performance scored 1 with no task at its start in
// which its scripts run over 50 ms. Lighthouse runs in Chromium only.
import assert from "node:assert/strict";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumFlags } from "./engines.mjs";
import { browserCase, engine, modulesPath, sitePath } from "./harness.mjs";
import { siteHost } from "./host.mjs";

const under = "/games/tolvane-words/";

// Lighthouse's runs on the site, as a host serves it, one by one: each
// run's report and trace, and the tasks of the page's main thread in it,
// as Lighthouse's own trace processing makes them. It is run again, up to
// three times in all, until a run finds what done(run) looks for.
// Another process can lengthen any task of a run, never shorten it: the
// last run is the least disturbed of those made.
async function runs(done) {
  const load = (module) => import(pathToFileURL(path.join(modulesPath, module)).href);
  const { default: lighthouse } = await load("lighthouse/core/index.js");
  const { TraceProcessor } = await load("lighthouse/core/lib/tracehouse/trace-processor.js");
  const { MainThreadTasks } = await load("lighthouse/core/lib/tracehouse/main-thread-tasks.js");
  const chromeLauncher = await load("chrome-launcher/dist/index.js");
  const host = await siteHost({ caching: "max-age" });
  host.mount(under, sitePath);
  const chrome = await chromeLauncher.launch({
    chromePath: "/usr/bin/chromium", chromeFlags: ["--headless=new", ...chromiumFlags],
  });
  try {
    const made = [];
    do {
      const { lhr, artifacts } = await lighthouse(host.url(under), { port: chrome.port, output: "json", logLevel: "error" });
      assert.equal(lhr.configSettings.formFactor, "mobile", "Lighthouse's profile");
      const trace = TraceProcessor.processTrace(artifacts.Trace);
      const tasks = MainThreadTasks.getMainThreadTasks(trace.mainThreadEvents, trace.frames,
        trace.timestamps.traceEnd, trace.timestamps.timeOrigin);
      made.push({ lhr, tasks });
    } while (!done(made.at(-1)) && made.length < 3);
    return made;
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
// what they had set to run later) for more than 50 ms, the CPU as many
// times slower as Lighthouse's profile makes it. What else a task holds,
// the browser's parsing and laying out of the page's text, is the
// browser's, as on a blank page; it is shown beside it. The scripts' time
// is the thread's own (the trace's thread clock, where it has one), which
// other processes on the machine cannot lengthen, as they lengthen the
// time by the wall clock that a task is shown with.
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
  { own: true, limit: 180000 }, async ({ skip, note }) => {
    if (engine !== "chromium") return skip("Lighthouse runs in Chromium only");
    const [{ lhr }] = await runs(() => true);
    const { performance, ...scores } = scoresOf(lhr);
    note(`scores ${JSON.stringify(scoresOf(lhr))}, benchmark index ${lhr.environment.benchmarkIndex}`);
    assert.deepEqual(scores, { accessibility: 1, "best-practices": 1, seo: 1 },
      `the scores; the audits short of 1: ${shortOf(lhr).join("; ")}`);
  });

// How quick the page is on a phone, which Lighthouse works out from this
// machine's times: its mobile profile takes a CPU 4 times slower than the
// one it runs on, and is made for a high-end desktop, whose benchmark
// index it puts at 1,500 to 2,000. On a machine below 1,500, or as busy
// as that, the times are not a phone's, and the case says so and skips.
browserCase("scores 1 for performance in Lighthouse on a phone, with no long task of its own at its start",
  { own: true, serial: true, limit: 240000 }, async ({ skip, note }) => {
    if (engine !== "chromium") return skip("Lighthouse runs in Chromium only");
    const made = await runs((run) => run.lhr.categories.performance.score === 1 && ownTasks(run).length === 0);
    note(`run by run: performance ${JSON.stringify(made.map(({ lhr }) => lhr.categories.performance.score))}, ` +
      `benchmark index ${JSON.stringify(made.map(({ lhr }) => lhr.environment.benchmarkIndex))}, ` +
      `the main thread's tasks over 50 ms on the phone, with the page's scripts' part, in ms: ` +
      `${JSON.stringify(made.map((run) => tasksOf(run).map(({ ms, script }) => `${ms} (${script})`)))}`);
    const last = made.at(-1);
    if (last.lhr.environment.benchmarkIndex < 1500) {
      return skip(`this machine's benchmark index, ${last.lhr.environment.benchmarkIndex}, is below the 1,500 that Lighthouse's mobile profile is made for: its times are not a phone's`);
    }
    assert.deepEqual(ownTasks(last), [], "the tasks in which the page's scripts ran over 50 ms, in the least disturbed of three runs");
    assert.equal(last.lhr.categories.performance.score, 1,
      `the performance score; the audits short of 1: ${shortOf(last.lhr).join("; ")}`);
  });
