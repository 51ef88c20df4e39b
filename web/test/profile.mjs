// Where the page's frame goes, by phase, from the browser's own sampling profiler: 600 seeded
// bench frames on a 390 x 844 phone at 1x pixel ratio, with Chromium's CPU throttling standing
// in for a slower phone, in both builds. Needs a build with function names:
//   scripts/web-profile [--rate N]     (builds build-web-profile, then runs this)
//   node web/test/profile.mjs --root build-web-profile/dist [--rate N] [--top K]
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { chromiumArgs, startServer } from "./page-server.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "..", "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const root = option("--root", "build-web-profile/dist");
const rate = Number(option("--rate", "6"));
const top = Number(option("--top", "12"));
if (!(rate >= 1 && rate <= 20) || !(top >= 0 && top <= 100)) {
  console.error("usage: node web/test/profile.mjs [--root DIR] [--rate 1..20] [--top 0..100]");
  process.exit(2);
}

// A sample's phase, from its stack (root first). The bench frame's three parts are the
// game's step, building the draw list (the poses between steps are worked out inside it) and
// handing the list to WebGL; JavaScript under a part is that part's glue.
// "(program)" is the browser's own native work, and with throttling its pauses too.
const phases = ["logic", "logic: JS glue", "list building and interpolation", "GL submission (wasm)",
  "GL submission: JS glue and WebGL", "page loop and other JS", "browser (GC, compile, other)"];
function phaseOf(stack) {
  let part = null;
  for (const f of stack) {
    const name = f.functionName;
    if (/HostDriver::Step\b/.test(name)) part = "logic";
    else if (/HostDriver::BuildFrame\b/.test(name)) part = "list building and interpolation";
    else if (/WebApp::Draw\b/.test(name)) part = "GL submission (wasm)";
  }
  const leaf = stack[stack.length - 1];
  // The game's own code is the wasm; anything else under a part is JavaScript or the browser's.
  const wasm = leaf.url.includes("wasm") || /^wasm-function|::/.test(leaf.functionName);
  if (part === "logic") return wasm ? part : "logic: JS glue";
  if (part === "GL submission (wasm)") return wasm ? part : "GL submission: JS glue and WebGL";
  if (part !== null) return part;
  if (leaf.functionName === "(idle)") return null;
  if (leaf.functionName === "(program)" || leaf.functionName === "(garbage collector)")
    return "browser (GC, compile, other)";
  return "page loop and other JS";
}

async function profile(browser, url, extra) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await page.goto(`${url}?bench-frames=600&seed=1${extra}`);
  if (rate > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate });
  await page.waitForFunction(() => window.Module && Module.coilState && Module.coilState().ready, null, { timeout: 60000 });
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  await cdp.send("Profiler.start");
  await page.waitForFunction(() => Module.coilState().bench.done, null, { timeout: 300000, polling: 500 });
  const { profile: p } = await cdp.send("Profiler.stop");
  const s = await page.evaluate(() => Module.coilState());
  await context.close();

  const nodes = new Map(p.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of p.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const stackOf = new Map();
  const stack = (id) => {
    if (stackOf.has(id)) return stackOf.get(id);
    const up = parent.has(id) ? stack(parent.get(id)) : [];
    const st = [...up, nodes.get(id).callFrame];
    stackOf.set(id, st);
    return st;
  };
  const byPhase = new Map(phases.map((x) => [x, 0]));
  const bySelf = new Map();
  let total = 0;
  for (let i = 0; i < p.samples.length; i++) {
    const dt = (p.timeDeltas[i + 1] ?? 0) / 1000;  // ms until the next sample
    const st = stack(p.samples[i]);
    const ph = phaseOf(st);
    if (ph === null) continue;
    byPhase.set(ph, byPhase.get(ph) + dt);
    total += dt;
    const leaf = `${ph === "page loop and other JS" ? "[page] " : ""}${st[st.length - 1].functionName || "(anonymous)"}`;
    bySelf.set(leaf, (bySelf.get(leaf) || 0) + dt);
  }
  return { s, byPhase, bySelf, total, frames: s.bench.frames || 600 };
}

const { server, url } = await startServer(["--root", path.resolve(repo, root)]);
// The browser test's own launch, so the figures compare with its frame figures.
const browser = await chromium.launch({ executablePath: process.env.COIL_CHROMIUM || "/usr/bin/chromium", args: chromiumArgs(), headless: true });
try {
  const runs = [["threaded", await profile(browser, url, "")], ["single-threaded", await profile(browser, url, "&threads=0")]];
  console.log(`where a bench frame goes at ${rate}x CPU throttling, ms of CPU per frame (share of the busy time):`);
  console.log(`  ${"phase".padEnd(36)} ${runs.map(([n]) => n.padStart(22)).join(" ")}`);
  for (const ph of phases) {
    const cells = runs.map(([, r]) => {
      const ms = r.byPhase.get(ph) / r.frames;
      return `${ms.toFixed(3)} (${((100 * r.byPhase.get(ph)) / r.total).toFixed(0)} %)`.padStart(22);
    });
    console.log(`  ${ph.padEnd(36)} ${cells.join(" ")}`);
  }
  console.log(`  ${"busy in all".padEnd(36)} ${runs.map(([, r]) => `${(r.total / r.frames).toFixed(3)}`.padStart(22)).join(" ")}`);
  console.log(`  ${"the page's own median frame".padEnd(36)} ${runs.map(([, r]) => `${r.s.frameMedianMs.toFixed(3)}`.padStart(22)).join(" ")}`);
  for (const [name, r] of runs) {
    if (top === 0) break;
    console.log(`${name}: the ${top} functions with the most self time, ms per frame`);
    for (const [fn, ms] of [...r.bySelf].sort((a, b) => b[1] - a[1]).slice(0, top))
      console.log(`  ${(ms / r.frames).toFixed(3)}  ${fn.slice(0, 110)}`);
  }
} finally {
  await browser.close();
  server.kill();
}
