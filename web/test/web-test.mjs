// Plays the browser build in headless Chromium on a phone-sized touch screen, the way a
// person would: taps through the first-run tutorial, taps start, drags the floating joystick
// and checks from the page's own state that the snake turned; then checks that progress
// survives a reload, that the settings screen saves what is tapped on it, that a damaged
// settings file is kept aside, that mouse and keys steer,
// that the canvas follows rotation, that the page installs and plays offline in both builds, takes
// up a new build, pauses on the back gesture and plays run files handed to it, that threaded and
// single-threaded builds play the same match bit for bit, and reports the first load on a slow
// phone link and the page's median frame time next to the desktop build's.
//   node web/test/web-test.mjs   (after scripts/web --build-only; scripts/web-test does both)
//   node web/test/web-test.mjs --figures [--root DIR]   (the slow link and the frame figures alone,
//                                                      of build-web/dist or another build's dist)
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { chromium } from "playwright-core";
import { chromiumArgs, startServer } from "./page-server.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "..", "..");
const outDir = path.join(here, "out");
const chromiumPath = process.env.COIL_CHROMIUM || "/usr/bin/chromium";
const trace = process.env.COIL_WEB_TEST_TRACE === "1";
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

let passed = 0;
let failed = 0;
function check(ok, what, detail = "") {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? `: ${detail}` : ""}`);
  return ok;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(page, predicate, what, timeoutMs, arg) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: timeoutMs, polling: 100 });
    return true;
  } catch {
    if (what) {
      const state = await page.evaluate(() => (window.Module && Module.coilState ? Module.coilState() : null));
      console.log(`  (timed out waiting for ${what}; state: ${JSON.stringify(state)})`);
    }
    return false;
  }
}

const state = (page) => page.evaluate(() => Module.coilState());
// What a failed check shows of the page: whether it runs, plays or watches, and how far.
const briefState = (page) => page.evaluate(() => {
  const s = Module.coilState();
  const watch = s.watch ? { ...s.watch, speedButtons: undefined } : null;
  return { ready: s.ready, error: s.error, alive: s.alive, paused: s.paused, steps: s.steps, watch,
    visible: document.visibilityState, focused: document.hasFocus() };
}).catch((e) => `unreadable: ${e.message}`);

async function open(context, url, log) {
  const page = await context.newPage();
  page.on("console", (message) => log.push(message.text()));
  page.on("pageerror", (error) => log.push(`page error: ${error.message}`));
  await page.goto(url);
  const ready = await waitFor(page, () => window.Module && Module.coilState && Module.coilState().ready, "the game", 30000);
  return { page, ready };
}

// A point inside the named button that no other button covers (the start control lies under
// the snake choice panel, for one).
function pointOn(s, type) {
  const target = s.buttons.find((b) => b.type === type);
  if (!target) return null;
  const others = s.buttons.filter((b) => b !== target);
  const inside = (b, x, y) => Math.abs(x - b.x) <= b.width / 2 && Math.abs(y - b.y) <= b.height / 2;
  const left = Math.max(4, target.x - target.width / 2), right = Math.min(s.canvas.cssWidth - 4, target.x + target.width / 2);
  const top = Math.max(60, target.y - target.height / 2), bottom = Math.min(s.canvas.cssHeight - 4, target.y + target.height / 2);
  for (let fy = 0.5; fy > 0; fy -= 0.1)
    for (const fx of [0.5, 0.3, 0.7]) {
      for (const y of [top + (bottom - top) * fy, top + (bottom - top) * (1 - fy)]) {
        const x = left + (right - left) * fx;
        if (!others.some((b) => inside(b, x, y) && b.width * b.height < target.width * target.height)) return { x, y };
      }
    }
  return null;
}

async function tap(page, point) {
  await page.touchscreen.tap(point.x, point.y);
}

// A finger held on the joystick: down, a few moves to `to`, kept there, then up.
async function drag(cdp, from, to, holdMs) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 1; i <= 6; i++) {
    const t = i / 6;
    await cdp.send("Input.dispatchTouchEvent", {
      type: "touchMove",
      touchPoints: point({ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t }),
    });
    await sleep(16);
  }
  await sleep(holdMs);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

function turnBetween(a, b) {
  const d = Math.abs(a - b) % 360;
  return Math.min(d, 360 - d);
}

// Chromium's screenshots are 8-bit RGB(A), not interlaced: enough of PNG to count colours.
function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("ascii", offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("unexpected PNG format");
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error(`unexpected PNG colour type ${data[9]}`);
    } else if (type === "IDAT") idat.push(data);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels };
}

function colourVariety(png) {
  const counts = new Map();
  const total = png.width * png.height;
  for (let i = 0; i < total; i++) {
    const o = i * png.channels;
    const key = ((png.pixels[o] >> 3) << 10) | ((png.pixels[o + 1] >> 3) << 5) | (png.pixels[o + 2] >> 3);
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  return { colours: counts.size, dominant: Math.max(...counts.values()) / total };
}

// The first run: tutorial stages, start, steering, until the snake has turned under a finger
// and the game has saved something (a best length at a death, or the finished tutorial).
async function playFirstRun(page, cdp) {
  const deadline = Date.now() + 150000;
  let turned = null;
  let best = null;
  let screenshot = null;
  let steerRound = 0;
  let phase = "";
  const startedAt = Date.now();
  while (Date.now() < deadline) {
    const s = await state(page);
    const now = [s.paused ? "paused" : "", s.alive ? "alive" : "", ...s.buttons.map((b) => b.type)].join(" ");
    if (trace && now !== phase) console.log(`  ${((Date.now() - startedAt) / 1000).toFixed(1)} s: ${now || "-"}`);
    phase = now;
    const saved = s.settings.reachedScore > 0 || s.settings.tutorialCompleted === 1;
    if (turned !== null && saved) return { turned, best, screenshot, finalState: s };
    if (s.paused) {
      await tap(page, { x: s.canvas.cssWidth / 2, y: s.canvas.cssHeight / 2 });
    } else if (pointOn(s, "MonoTutorial")) {
      await sleep(300);  // as a person reads the stage first
      await tap(page, pointOn(s, "MonoTutorial"));
    } else if (pointOn(s, "TapStart") && !s.started) {
      await tap(page, pointOn(s, "TapStart"));
      await waitFor(page, () => Module.coilState().alive, "", 2000);
    } else if (pointOn(s, "RetryButton")) {
      await tap(page, pointOn(s, "RetryButton"));
    } else if (s.alive) {
      // A quarter turn off the current heading, whichever way the camera maps the screen.
      const before = s.heading;
      const a = ((before + 90 + 90 * (steerRound++ % 2)) * Math.PI) / 180;
      const from = { x: s.canvas.cssWidth / 2, y: s.canvas.cssHeight * 0.75 };
      const to = { x: from.x + Math.sin(a) * 60, y: from.y - Math.cos(a) * 60 };
      await drag(cdp, from, to, 600);
      const after = await state(page);
      if (!after.alive) continue;
      const degrees = turnBetween(before, after.heading);
      if (best === null || degrees > best.degrees) best = { before, after: after.heading, degrees };
      if (turned === null && degrees > 20) {
        turned = best;
        const file = path.join(outDir, "phone.png");
        screenshot = { file, png: await page.screenshot({ path: file }) };
      }
      continue;
    }
    await sleep(150);
  }
  return { turned, best, screenshot, finalState: await state(page) };
}

function nativeFigure() {
  const binary = path.join(repo, "build", "release", "coil");
  if (!fs.existsSync(binary)) return { note: `${binary} is absent: build it (scripts/build release coil) to compare` };
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "coil-web-test-"));
  try {
    // The page's screen in its pixels: the tutorial waits for what the camera shows, so the
    // shape counts, and drawing is timed on as many pixels.
    const run = ["--bench-frames", "600", "--seed", "1", "--size", "1170x2532", "--data-dir", dataDir];
    const hasDisplay = Boolean(process.env.DISPLAY);
    const command = hasDisplay ? binary : "xvfb-run";
    const args = hasDisplay ? run : ["-a", "-s", "-screen 0 1280x1024x24", binary, ...run];
    const text = execFileSync(command, args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"], timeout: 180000 });
    const logic = /game logic: median ([\d.]+) ms/.exec(text);
    const draw = /drawing: +median ([\d.]+) ms/.exec(text);
    const checksum = /checksum: ([0-9a-f]{16})/.exec(text);
    if (!logic || !draw) return { note: `unexpected output from ${binary}: ${text.trim().split("\n").slice(-3).join(" / ")}` };
    return { logic: Number(logic[1]), draw: Number(draw[1]), total: Number(logic[1]) + Number(draw[1]),
      checksum: checksum ? checksum[1] : undefined };
  } catch (error) {
    return { note: `could not run ${binary} --bench-frames: ${String(error.message).split("\n")[0]}` };
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

// The same phone at 1x: the figures are CPU time per frame, and the software GPU of a test
// machine then keeps up with the frames instead of setting their pace. `rate` slows the CPU as
// Chromium's throttling does, standing in for slower phones (4x mid-range, 6x low-end).
async function bench(browser, url, extra, rate = 1) {
  const context = await browser.newContext({ ...phone, deviceScaleFactor: 1 });
  const log = [];
  const page = await context.newPage();
  page.on("console", (message) => log.push(message.text()));
  await page.goto(`${url}?bench-frames=600&seed=1${extra}`);
  // Set on the page once it is there: set before the navigation, it did not always hold. The
  // game is still loading then, so every bench frame runs throttled.
  if (rate > 1) await (await context.newCDPSession(page)).send("Emulation.setCPUThrottlingRate", { rate });
  const ready = await waitFor(page, () => window.Module && Module.coilState && Module.coilState().ready, "the game", 60000);
  const done = ready && (await waitFor(page, () => Module.coilState().bench.done, "600 bench frames", 240000));
  const s = await state(page);
  const variant = await page.evaluate(() => Module.coilVariant);
  await context.close();
  return { done, s, variant };
}

// Both builds at 1x, 4x and 6x: medians and 95th percentiles per frame, with the phases.
async function benchTable(browser, url, threaded, single) {
  const rows = [["1x", threaded, single]];
  for (const rate of [4, 6])
    rows.push([`${rate}x`, await bench(browser, url, "", rate), await bench(browser, url, "&threads=0", rate)]);
  const cell = (r) => !r.done ? "-" : `${r.s.frameMedianMs.toFixed(2)} / ${r.s.frameP95Ms.toFixed(2)} ms, ` +
    `mean ${r.s.frameMeanMs.toFixed(2)} ` +
    `(logic ${r.s.logicMedianMs.toFixed(2)}, list ${r.s.buildMedianMs.toFixed(2)}, ` +
    `GL ${(r.s.drawMedianMs - r.s.buildMedianMs).toFixed(2)})`;
  // Chromium throttles by pausing the page now and then: the mean counts the pauses in.
  console.log("bench frames, median / 95th percentile per frame (goals: 6x at most 6 / 10 ms, 1x median at most 1 ms):");
  for (const [rate, mt, st] of rows) console.log(`  ${rate.padEnd(3)} threaded ${cell(mt)}; single-threaded ${cell(st)}`);
}

// Runs cross between the builds: one recorded on the page plays to its recorded checksum in the
// desktop build, and one recorded by the desktop build plays to its checksum on the page.
async function crossBuildRuns(browser, url) {
  const binary = path.join(repo, "build", "release", "coil");
  if (!fs.existsSync(binary)) {
    console.log(`runs across builds: ${binary} is absent: build it to compare`);
    return;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "coil-web-runs-"));
  const lastLine = (text) => text.trim().split("\n").slice(-1)[0];
  try {
    // The page records its seeded bench run; the desktop build plays it headless.
    let context = await browser.newContext({ ...phone, deviceScaleFactor: 1 });
    const { page, ready } = await open(context, `${url}?bench-frames=300&seed=2`, []);
    const done = ready && (await waitFor(page, () => Module.coilState().bench.done, "300 bench frames", 240000));
    const saved = done ? await page.evaluate(() => Module.coilSaveRun()) : "";
    const bytes = saved ? await page.evaluate((p) => Array.from(Module.FS.readFile(p)), saved) : [];
    const offered = saved ? await page.evaluate(() => document.getElementById("coil-run-download")?.download) : "";
    const named = /^coil-run-(\d{4})-(\d\d)-(\d\d)-\d{4}-(\d+)m(\d\d)s\.coilrun$/.exec(offered || "");
    check(named && Number(named[1]) >= 2024 && Number(named[4]) * 60 + Number(named[5]) > 0,
      "a saved run's name says when and how long it was", offered || "no link offered");
    await context.close();
    const pageRun = path.join(dir, "page.coilrun");
    fs.writeFileSync(pageRun, Buffer.from(bytes));
    fs.mkdirSync(path.join(dir, "desktop"));
    const played = spawnSync(binary, ["--headless", "--replay", pageRun, "--data-dir", path.join(dir, "desktop")],
      { encoding: "utf8", timeout: 120000 });
    check(saved !== "" && played.status === 0, "a run recorded on the page plays to its checksum on desktop",
      `${bytes.length} bytes; exit ${played.status}: ${lastLine(played.stdout || played.stderr || "")}`);

    // The desktop build records a headless run; the page plays it.
    const recorded = spawnSync(binary, ["--headless", "--seconds", "8", "--seed", "4", "--data-dir", path.join(dir, "desktop")],
      { encoding: "utf8", timeout: 120000 });
    const runs = fs.existsSync(path.join(dir, "desktop", "replays"))
      ? fs.readdirSync(path.join(dir, "desktop", "replays")).filter((n) => n.startsWith("run-")).sort() : [];
    const desktopRun = runs.length > 0 ? fs.readFileSync(path.join(dir, "desktop", "replays", runs[runs.length - 1])) : null;
    // Watched at 1x and at 4x, each must keep the pace chosen; the page prints how well it did.
    for (const speed of [1, 4]) {
      context = await browser.newContext({ ...phone, deviceScaleFactor: 1 });
      const log = [];
      const opened = await open(context, `${url}?watch-speed=${speed}`, log);
      const started = opened.ready && desktopRun !== null && recorded.status === 0 &&
        (await opened.page.evaluate((b) => {
          Module.FS.writeFile("/tmp/desktop.coilrun", new Uint8Array(b));
          return Module.coilPlayRun("/tmp/desktop.coilrun");
        }, Array.from(desktopRun)));
      // The page says how the run ended on its console, as the desktop build does on its terminal.
      const said = () => log.some((l) => /ended on the recorded checksum|left the record|cannot play/.test(l));
      for (let i = 0; started && i < 600 && !said(); i++) await sleep(100);
      const line = log.filter((l) => /replay|cannot/.test(l)).slice(-1)[0] || "no word from the page";
      const ended = started && log.some((l) => /ended on the recorded checksum/.test(l));
      check(ended, `a run recorded on desktop plays to its checksum on the page at ${speed}x`,
        `${desktopRun ? desktopRun.length : 0} bytes; ${line}`);
      const pace = /watched at \dx: ([\d.]+) s of the run in ([\d.]+) s \(([\d.]+) of the speed chosen\)/.exec(line);
      if (pace) console.log(`watch speed on the page at ${speed}x: ${pace[1]} s of the run in ${pace[2]} s, ${pace[3]} of the speed chosen`);
      if (speed === 4 && ended) {
        // Watching again, a tap on the world leaves it for a fresh game, in a new world.
        const before = await state(opened.page);
        await opened.page.evaluate(() => Module.coilPlayRun("/tmp/desktop.coilrun"));
        const watching = await waitFor(opened.page, () => { const w = Module.coilState().watch; return w && !w.skipping; },
          "watching", 20000);
        if (watching) {
          await opened.page.screenshot({ path: path.join(outDir, "watch.png") });
          await opened.page.touchscreen.tap(195, 400);
        }
        const left = watching && (await waitFor(opened.page, () => !Module.coilState().watch, "leaving", 5000));
        const after = await state(opened.page);
        check(left && after.seed !== before.seed, "a tap leaves Watch for a fresh game in a new world",
          `seeds ${before.seed} then ${after.seed}; ${log.filter((l) => /replay/.test(l)).slice(-1)[0] || ""}`);
      }
      await context.close();
    }
    context = await browser.newContext({ ...phone, deviceScaleFactor: 1 });
    const log = [];
    const opened = await open(context, url, log);
    // A run file picked with "Watch a run" is refused as `coil --replay` refuses it, when cut short.
    if (opened.ready && desktopRun !== null) {
      await opened.page.setInputFiles("#run-file",
        { name: "cut.coilrun", mimeType: "application/octet-stream", buffer: desktopRun.subarray(0, 40) });
      for (let i = 0; i < 30 && !log.some((l) => /cannot play/.test(l)); i++) await sleep(100);
      const visible = await opened.page.isVisible("#watch-run");
      check(visible && log.some((l) => /cannot play/.test(l)) && (await state(opened.page)).ready,
        "\"Watch a run\" refuses a run file cut short", log.filter((l) => /cannot|replay/.test(l)).slice(-1)[0] || "no word");
    }
    // Dropped on the page, as from a phone's files or a desktop's folder. A watch is held while
    // its page is out of focus, so the page is brought to the front first.
    await opened.page.bringToFront();
    log.length = 0;
    const started = opened.ready && desktopRun !== null && recorded.status === 0 &&
      (await opened.page.evaluate((b) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(b)], "desktop.coilrun"));
        document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
        return true;
      }, Array.from(desktopRun)));
    // The page says how the run ended on its console, as the desktop build does on its terminal.
    const said = () => log.some((l) => /ended on the recorded checksum|left the record|cannot play/.test(l));
    for (let i = 0; started && i < 600 && !said(); i++) await sleep(100);
    const ended = started && log.some((l) => /ended on the recorded checksum/.test(l));
    // When it fails, what the page was doing says why: never started, held, or still playing.
    const where = ended ? "" : `; state ${JSON.stringify(await briefState(opened.page))}; last lines: ${log.slice(-3).join(" | ")}`;
    check(ended, "a run recorded on desktop, dropped on the page, plays to its checksum",
      `${desktopRun ? desktopRun.length : 0} bytes; ${log.filter((l) => /replay|cannot/.test(l)).slice(-1)[0] || "no word from the page"}${where}`);
    await context.close();
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Sound at the page's output: every voice's output is tapped on the audio thread while a minute
// is played, and each effect's first and last sound above silence is taken. A start or an end
// well above zero is the tick a player hears.
const soundTapInit = () => {
  const processor = `class CoilSoundTap extends AudioWorkletProcessor {
    constructor() {
      super();
      this.quiet = 1e9; this.last = 0; this.starts = []; this.ends = [];
      this.port.onmessage = () => this.port.postMessage({ starts: this.starts, ends: this.ends });
    }
    process(inputs) {
      const ch = inputs[0] && inputs[0][0];
      for (let i = 0; i < 128; i++) {
        const v = ch ? Math.abs(ch[i]) : 0;
        if (v > 1e-5) {
          if (this.quiet >= 64) this.starts.push(v);
          this.quiet = 0;
          this.last = v;
        } else if (++this.quiet === 64) this.ends.push(this.last);
      }
      return true;
    }
  }
  registerProcessor("coil-sound-tap", CoilSoundTap);`;
  const connect = AudioNode.prototype.connect;
  const tapped = new WeakSet();
  window.coilSoundTaps = { voices: [], mix: [] };
  window.coilSoundStarts = { calls: 0 };
  const attach = (ctx, node, list) => {
    if (tapped.has(node)) return;
    tapped.add(node);
    if (!ctx.coilTapReady) {
      ctx.coilPending.push([node, list]);
      return;
    }
    const tap = new AudioWorkletNode(ctx, "coil-sound-tap");
    const sink = ctx.createGain();
    sink.gain.value = 0;
    sink.coilSink = true;
    connect.call(node, tap);
    connect.call(tap, sink);
    connect.call(sink, ctx.destination);
    window.coilSoundTaps[list].push(tap);
  };
  const Base = window.AudioContext;
  window.AudioContext = class extends Base {
    constructor(...args) {
      super(...args);
      this.coilPending = [];
      const url = URL.createObjectURL(new Blob([processor], { type: "text/javascript" }));
      this.audioWorklet.addModule(url).then(() => {
        this.coilTapReady = true;
        for (const [node, list] of this.coilPending.splice(0)) {
          tapped.delete(node);
          attach(this, node, list);
        }
      });
    }
  };
  // Each effect is a buffer source connected to its voice's gain: every voice is tapped once,
  // and so is the game's mix where it meets the speakers.
  AudioNode.prototype.connect = function (destination, ...rest) {
    const result = connect.call(this, destination, ...rest);
    if (this instanceof AudioBufferSourceNode && destination instanceof AudioNode)
      attach(this.context, destination, "voices");
    else if (destination === this.context.destination && !this.coilSink) attach(this.context, this, "mix");
    return result;
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.coilSoundStarts.calls++;
    return start.apply(this, args);
  };
};

// One rare loud start has been seen on a heavily loaded machine and not again in the runs
// before or after it: a minute with one is heard again, and both figures are printed. Any loud
// start in the second minute fails.
async function soundAtTheOutput(browser, url) {
  const first = await listenOneMinute(browser, url);
  if (first.ok || !first.heard) {
    check(first.ok, "effects start and end at zero at the page's output", first.figure);
    return;
  }
  const again = await listenOneMinute(browser, url);
  check(again.ok, "effects start and end at zero at the page's output",
    `first minute: ${first.figure}; heard again: ${again.figure}`);
}

async function listenOneMinute(browser, url) {
  const seconds = 60, threshold = 0.01;
  // At 1x: what is heard does not hang on the pixels, and a slow software GPU plays fewer meals.
  const context = await browser.newContext({ ...phone, deviceScaleFactor: 1 });
  await context.addInitScript(soundTapInit);
  const { page, ready } = await open(context, url, []);
  if (!ready) {
    await context.close();
    return { ok: false, heard: false, figure: "the page did not start" };
  }
  const cdp = await context.newCDPSession(page);
  const until = Date.now() + seconds * 1000;
  let round = 0, pauses = 0, nextPause = Date.now() + 7000;
  while (Date.now() < until) {
    const s = await state(page);
    // Now and then a pause, which mutes, and a resume: the pause comes as a meal pops, so that
    // the mute falls in the middle of the effect (and the short one resumes within it).
    if (s.alive && Date.now() > nextPause) {
      await page.waitForFunction((score) => Module.coilState().score > score, s.score, { timeout: 2000, polling: "raf" })
        .catch(() => {});
      await page.keyboard.press("Escape");
      await sleep(pauses % 2 ? 150 : 40);  // a short one resumes while the effect still sounds
      await page.keyboard.press("Escape");
      pauses++;
      nextPause = Date.now() + 7000;
      continue;
    }
    const target = s.paused ? { x: s.canvas.cssWidth / 2, y: s.canvas.cssHeight / 2 }
      : pointOn(s, "MonoTutorial") || pointOn(s, "RetryButton") || (!s.started && pointOn(s, "TapStart"));
    if (target) await tap(page, target);
    else if (s.alive) {
      const a = (round++ * 137 * Math.PI) / 180;
      const from = { x: s.canvas.cssWidth / 2, y: s.canvas.cssHeight * 0.75 };
      await drag(cdp, from, { x: from.x + Math.sin(a) * 60, y: from.y - Math.cos(a) * 60 }, 400);
      // A death under the finger: a pause while its sound still plays, and a resume before it ends.
      const after = await state(page);
      if (!after.alive && !pointOn(after, "RetryButton")) {
        await page.keyboard.press("Escape");
        await sleep(200);
        await page.keyboard.press("Escape");
        pauses++;
      }
      continue;
    }
    await sleep(250);
  }
  const heard = await page.evaluate(async () => {
    const ask = (taps) => Promise.all(taps.map((t) => new Promise((resolve) => {
      t.port.onmessage = (e) => resolve(e.data);
      t.port.postMessage(0);
    })));
    return { voices: await ask(window.coilSoundTaps.voices), mix: await ask(window.coilSoundTaps.mix),
        scheduled: window.coilSoundStarts };
  });
  await context.close();
  const high = (list) => list.reduce((m, v) => Math.max(m, v), 0);
  const above = (list) => list.filter((v) => v > threshold).length;
  const sum = (taps) => {
    const starts = taps.flatMap((v) => v.starts), ends = taps.flatMap((v) => v.ends);
    return { starts: starts.length, ends: ends.length, loud: above(starts) + above(ends),
      text: `${starts.length} starts, highest ${high(starts).toFixed(4)}, ${above(starts)} above ${threshold}; ` +
        `${ends.length} ends, highest ${high(ends).toFixed(4)}, ${above(ends)} above` };
  };
  const voices = sum(heard.voices), mix = sum(heard.mix);
  const figure = `over ${seconds} s with ${pauses} pauses, ${heard.scheduled.calls} effects on ${heard.voices.length} voices: ` +
    `${voices.text}; at the mix: ${mix.text}`;
  const heardEnough = voices.starts >= 20 && mix.starts > 0;
  return { ok: heardEnough && voices.loud === 0 && mix.loud === 0, heard: heardEnough, figure };
}

// Clicks what is up (a tutorial stage, the start control) until a snake runs, then holds arrow
// keys: the most it turned, in degrees, or -1 when no run started.
async function startAndSteer(page) {
  for (let i = 0; i < 8 && !(await state(page)).alive; i++) {
    const now = await state(page);
    const target = pointOn(now, "MonoTutorial") || pointOn(now, "TapStart");
    if (target) await page.mouse.click(target.x, target.y);
    await waitFor(page, () => Module.coilState().alive, "", 1500);
  }
  if (!(await state(page)).alive) return -1;
  const before = (await state(page)).heading;
  let best = 0;
  for (const key of ["ArrowLeft", "ArrowRight"]) {
    await page.keyboard.down(key);
    await sleep(500);
    await page.keyboard.up(key);
    const now = await state(page);
    if (now.alive) best = Math.max(best, turnBetween(before, now.heading));
  }
  return best;
}

// Waits until the page's service worker has its build stored and controls the page.
async function offlineReady(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }));
    return registration.active.scriptURL.split("/").pop();
  });
}

// Installable as Chromium judges it: the manifest parses, its icons load at their sizes, and
// Chromium lists no installability error.
async function installability(url, launchOptions) {
  // Chromium installs no app from an incognito profile, which every new context is.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "coil-web-profile-"));
  const context = await chromium.launchPersistentContext(profile, { ...launchOptions, ...phone });
  const { page, ready } = await open(context, url, []);
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send("Page.getAppManifest");
  const parsed = manifest.data ? JSON.parse(manifest.data) : {};
  check(ready && manifest.errors.length === 0 && parsed.display === "fullscreen" && parsed.short_name === "Coil",
    "the manifest parses", manifest.errors.map((e) => e.message).join("; ") || `${manifest.url.split("/").pop()}`);
  const icons = await page.evaluate(async (list) => {
    const out = [];
    for (const icon of list) {
      const response = await fetch(new URL(icon.src, document.baseURI));
      const bitmap = await createImageBitmap(await response.blob());
      out.push({ src: icon.src, ok: response.ok && `${bitmap.width}x${bitmap.height}` === icon.sizes });
    }
    for (const link of document.querySelectorAll("link[rel~=icon], link[rel=apple-touch-icon]")) {
      const response = await fetch(link.href);
      out.push({ src: link.getAttribute("href"), ok: response.ok && response.headers.get("content-type") === "image/png" });
    }
    return out;
  }, parsed.icons || []);
  const bad = icons.filter((i) => !i.ok).map((i) => i.src);
  check(icons.length >= 5 && bad.length === 0 && (parsed.icons || []).some((i) => i.purpose === "maskable"),
    "its icons load, a maskable one among them", bad.length ? `failed: ${bad.join(", ")}` : `${icons.length} icons`);
  await offlineReady(page);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  check(installabilityErrors.length === 0, "Chromium finds the page installable",
    installabilityErrors.map((e) => e.errorId).join(", ") || "no installability errors");
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// Load once online, go offline, reload: the game starts from the service worker and a run
// steers, with the build it had online (threads stay where the headers gave them).
async function offlineRun(browser, url, expected) {
  const context = await browser.newContext(phone);
  try {
    const { page, ready } = await open(context, url, []);
    const worker = ready ? await offlineReady(page) : "";
    await context.setOffline(true);
    await page.reload();
    const back = await waitFor(page, () => window.Module && Module.coilState && Module.coilState().ready, "the game offline", 30000);
    const seen = back ? await page.evaluate(() => [Module.coilVariant, window.crossOriginIsolated]) : [];
    const turned = back ? await startAndSteer(page) : -1;
    check(back && seen[0] === expected && turned > 20, `offline, a reload plays on ${expected}`,
      `${worker}; ${seen.join(", ")}; turned ${turned.toFixed(1)} degrees`);
  } finally {
    await context.close();
  }
}

// A rebuilt page (here: a copy whose loader changed, its service worker made again) replaces the
// stored one: the load that finds it runs on the old, the one after is the new build.
async function updatePickedUp(browser) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), "coil-web-update-"));
  const dist = path.join(repo, "build-web", "dist");
  for (const name of fs.readdirSync(dist)) if (!/\.(br|gz)$/.test(name)) fs.cpSync(path.join(dist, name), path.join(copy, name), { recursive: true });
  const served = await startServer(["--root", copy]);
  const context = await browser.newContext(phone);
  try {
    const { page, ready } = await open(context, served.url, []);
    if (ready) await offlineReady(page);
    // Something in the page's IndexedDB, which an update must leave alone.
    await page.evaluate(async () => {
      Module.FS.writeFile("/coil-data/kept-by-update.txt", "kept");
      await new Promise((resolve) => Module.FS.syncfs(false, resolve));
    });
    fs.appendFileSync(path.join(copy, "coil.js"), "\nwindow.coilBuildMark = 2;\n");
    execFileSync(process.execPath, [path.join(repo, "web", "build-page.mjs"), copy], { stdio: "ignore" });
    const mark = () => page.evaluate(() => window.coilBuildMark || 1);
    await page.reload();
    await waitFor(page, () => window.Module && Module.coilState && Module.coilState().ready, "the game", 30000);
    const first = await mark();
    // The new worker takes over once it has the whole new build.
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      for (let i = 0; i < 100 && (registration.installing || registration.waiting); i++)
        await new Promise((resolve) => setTimeout(resolve, 100));
    });
    await page.reload();
    await waitFor(page, () => window.Module && Module.coilState && Module.coilState().ready, "the game", 30000);
    const second = await mark();
    const kept = await page.evaluate(() => {
      try { return Module.FS.readFile("/coil-data/kept-by-update.txt", { encoding: "utf8" }); } catch { return "gone"; }
    });
    check(second === 2 && kept === "kept", "a new build is picked up online, IndexedDB untouched",
      `build ${first} on the load that found it, then ${second}; the stored file ${kept}`);
  } finally {
    await context.close();
    served.server.kill();
    fs.rmSync(copy, { recursive: true, force: true });
  }
}

// The back gesture pauses a run; a second back, from the pause screen, leaves the page. The
// first tap made the page full screen, which the pause keeps, and the screen was kept awake
// in the run and let go at the pause.
async function backGesture(browser, url) {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    if (!navigator.wakeLock) return;
    window.coilWakeLocks = 0;
    const request = navigator.wakeLock.request.bind(navigator.wakeLock);
    navigator.wakeLock.request = async (type) => {
      const lock = await request(type);
      window.coilWakeLocks++;
      lock.addEventListener("release", () => window.coilWakeLocks--);
      return lock;
    };
  });
  try {
    const page = await context.newPage();
    await page.goto("about:blank");
    await page.goto(url);
    await waitFor(page, () => window.Module && Module.coilState && Module.coilState().ready, "the game", 30000);
    const steered = await startAndSteer(page);
    // A tutorial stage on screen is tapped away first, so that the back press meets the run.
    let before = await state(page);
    for (let i = 0; i < 10 && before.alive && pointOn(before, "MonoTutorial"); i++) {
      await tap(page, pointOn(before, "MonoTutorial"));
      await sleep(300);
      before = await state(page);
    }
    await page.mouse.click(5, 200);  // a tap puts the page's own history step in place
    await sleep(300);  // and is the game's before the back press comes
    await sleep(500);
    const awake = await page.evaluate(() => window.coilWakeLocks);
    await page.goBack({ timeout: 2000 }).catch(() => null);
    const paused = await waitFor(page, () => Module.coilState().paused, "", 2000);
    const stayed = page.url() === url;
    await sleep(700);
    const paused_ = await page.evaluate(() => [document.fullscreenElement !== null, window.coilWakeLocks]);
    check(awake === 1 && paused_[0] && paused_[1] === 0, "full screen from the first tap, kept at the pause; awake in the run only",
      `full screen ${paused_[0]}, wake locks ${awake} in the run, ${paused_[1]} paused`);
    await page.goBack({ timeout: 5000 }).catch(() => null);
    await sleep(300);
    check(steered >= 0 && before.alive && paused && stayed && page.url() === "about:blank",
      "the back gesture pauses a run and a second one leaves",
      `${before.alive ? "in a run" : "no run"}, paused ${paused}, then at ${page.url()}`);
  } finally {
    await context.close();
  }
}

// First load of the single-threaded build on a slow phone link (1.6 Mbit/s, 150 ms round trip,
// 4x slower CPU): bytes on the wire up to the start screen's first frame, and the time to it,
// then the same reload from the service worker.
async function slowLink(browser, url) {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const look = () => {
      if (window.Module && Module.coilState && Module.coilState().ready) window.coilFirstFrame = performance.now();
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: false });
    await cdp.send("Network.emulateNetworkConditions",
      { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    let bytes = 0;
    const files = [];
    cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; files.push(e.encodedDataLength); });
    await page.goto(`${url}?threads=0`);
    const first = await waitFor(page, () => window.coilFirstFrame !== undefined, "the first frame on a slow link", 60000);
    const firstMs = await page.evaluate(() => window.coilFirstFrame);
    const runtimeMs = await page.evaluate(() => Module.coilRuntimeAt);
    const firstBytes = bytes;
    check(first && firstBytes <= 400 * 1024, "first load of the single-threaded build is at most 400 KB",
      `${(firstBytes / 1024).toFixed(0)} KB in ${files.length} responses`);
    const worker = first ? await offlineReady(page) : "";
    await page.reload();
    const again = await waitFor(page, () => window.coilFirstFrame !== undefined, "the first frame from the service worker", 60000);
    const againMs = await page.evaluate(() => window.coilFirstFrame);
    const againRuntimeMs = await page.evaluate(() => Module.coilRuntimeAt);
    console.log(`slow link (1.6 Mbit/s, 150 ms, CPU 4x): first load ${(firstBytes / 1024).toFixed(0)} KB, ` +
      `first frame at ${(firstMs / 1000).toFixed(2)} s (goal 3 s; code compiled and data in at ` +
      `${(runtimeMs / 1000).toFixed(2)} s); reload from ${worker || "the service worker"}: first frame at ` +
      `${again ? (againMs / 1000).toFixed(2) : "-"} s (goal 1 s; compiled at ${(againRuntimeMs / 1000).toFixed(2)} s)`);
  } finally {
    await context.close();
  }
}

async function main() {
  fs.mkdirSync(outDir, { recursive: true });
  const rootAt = process.argv.indexOf("--root");
  const root = rootAt > 0 && process.argv.includes("--figures") ? process.argv[rootAt + 1] : path.join("build-web", "dist");
  if (!root || !fs.existsSync(path.join(path.resolve(repo, root), "coil-mt.js"))) {
    console.error(`web-test: ${root}/coil-mt.js is missing: run scripts/web --build-only first`);
    process.exit(1);
  }
  const { server, url } = await startServer(["--root", path.resolve(repo, root)]);
  const launchOptions = { executablePath: chromiumPath, args: chromiumArgs(), headless: true };
  const browser = await chromium.launch(launchOptions);
  if (process.argv.includes("--figures")) {
    // The figures alone, for work on speed: no checks but the runs' own.
    try {
      await slowLink(browser, url);
      const threaded = await bench(browser, url, "");
      const single = await bench(browser, url, "&threads=0");
      check(threaded.done && single.done && threaded.s.checksum === single.s.checksum,
        "both builds play the same match bit for bit", `${threaded.s.checksum} vs ${single.s.checksum}`);
      await benchTable(browser, url, threaded, single);
    } finally {
      await browser.close();
      server.kill();
    }
    return;
  }
  try {
    // One context is one phone: its IndexedDB lasts across the reloads below.
    const context = await browser.newContext(phone);
    const log = [];
    let { page, ready } = await open(context, url, log);
    if (!check(ready, "the page starts the game", log.slice(-3).join(" | "))) return;
    let s = await state(page);
    const variant = await page.evaluate(() => [Module.coilVariant, window.crossOriginIsolated]);
    check(variant[0] === "coil-mt" && variant[1] === true, "an isolated page gets the threaded build", variant.join(", "));
    check(s.threads.supported && s.threads.workers >= 2, "jobs run on worker threads", `${s.threads.workers} workers`);
    check(s.canvas.width === 1170 && s.canvas.height === 2532, "the canvas fills the screen at the pixel ratio",
      `${s.canvas.width}x${s.canvas.height} for 390x844 at 3x`);
    check(s.storage.persistent, "settings are kept in IndexedDB");
    check(s.settings.tutorialCompleted === 0 && pointOn(s, "MonoTutorial") !== null, "a first run opens on the tutorial");

    const contextBefore = await page.evaluate(() =>
      typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "none");
    const cdp = await context.newCDPSession(page);
    const run = await playFirstRun(page, cdp);
    const turn = run.turned || run.best;
    check(run.turned !== null, "dragging the joystick turns the snake",
      turn ? `heading ${turn.before.toFixed(1)} -> ${turn.after.toFixed(1)} degrees` : "never steered");
    if (run.screenshot) {
      const variety = colourVariety(decodePng(run.screenshot.png));
      check(variety.colours > 40 && variety.dominant < 0.9, "the screenshot shows the game",
        `${variety.colours} colours, the commonest on ${(variety.dominant * 100).toFixed(0)}% of ${run.screenshot.file}`);
    } else check(false, "the screenshot shows the game", "none taken");
    // Web Audio starts on the first tap, as browsers require; the volume setting's default holds.
    const sound = await page.evaluate(() => ({
      context: typeof AL !== "undefined" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "none",
      ...Module.coilState().audio,
    }));
    // Headless Chromium lets audio start untouched, so the state before the tap is only shown.
    check(sound.open && sound.context === "running" && Math.abs(sound.volume - 0.8) < 1e-6,
      "sound plays after the first tap", `${contextBefore} before, ${JSON.stringify(sound)}`);
    // A phone suspends audio on an interruption (a call); the next tap brings it back.
    await page.evaluate(() => AL.currentCtx.audioCtx.suspend());
    await tap(page, { x: s.canvas.cssWidth - 12, y: s.canvas.cssHeight * 0.3 });
    check(await waitFor(page, () => AL.currentCtx.audioCtx.state === "running", "", 3000),
      "a tap resumes suspended sound", await page.evaluate(() => AL.currentCtx.audioCtx.state));
    const saved = run.finalState.settings;
    check(saved.reachedScore > 0 || saved.tutorialCompleted === 1, "play saves progress", JSON.stringify(saved));
    check(await waitFor(page, () => Module.coilState().storage.pendingWrites === 0, "IndexedDB writes", 10000),
      "the save reaches IndexedDB");

    // Both integers survive a reload; a finished tutorial stays finished. The run went on playing
    // through the checks above, so what was stored is read again just before the reload (a
    // death in between can only raise the best).
    const stored = (await state(page)).settings;
    await page.reload();
    await waitFor(page, () => Module.coilState && Module.coilState().ready, "the game after a reload", 30000);
    s = await state(page);
    const survived = Object.keys(stored).every((k) =>
      k === "reachedScore" ? s.settings[k] >= stored[k] : s.settings[k] === stored[k]);
    check(survived && (stored.tutorialCompleted === 0 || pointOn(s, "MonoTutorial") === null),
      "progress survives a reload",
      `${JSON.stringify(stored)} -> ${JSON.stringify(s.settings)}, tutorial ${stored.tutorialCompleted ? "done" : "not finished in the run"}`);

    // The settings screen from the start screen's gear: what is tapped there is saved at once and
    // outlives a reload; Done closes it without starting a run.
    // The gear shows with the start control, so a tutorial stage that hides it is tapped away first.
    const host = (now, operation) => now.buttons.find((b) => b.type === "SettingsScreen" && b.operation === operation);
    for (let i = 0; i < 6 && !host(s, "Open") && pointOn(s, "MonoTutorial"); i++) {
      await tap(page, pointOn(s, "MonoTutorial"));
      await sleep(300);
      s = await state(page);
    }
    const gear = host(s, "Open");
    if (check(gear !== undefined && gear.width >= 48 && gear.height >= 48, "the start screen has a settings gear",
      gear ? `${gear.width.toFixed(0)}x${gear.height.toFixed(0)} CSS px` : "none")) {
      await tap(page, gear);
      const opened = await waitFor(page, () => Module.coilState().settingsOpen, "the settings screen", 3000);
      s = await state(page);
      const controls = s.buttons.filter((b) => b.type === "SettingsScreen");
      const small = controls.filter((b) => b.width < 48 || b.height < 48).map((b) => b.operation);
      check(opened && controls.length === 11 && small.length === 0, "the gear opens the settings screen, every control 48 CSS px or more",
        small.length ? `too small: ${small.join(", ")}` : `${controls.length} controls`);
      for (const operation of ["LeftHanded", "FrameCap30", "EffectsFull", "VolumeDown"]) if (host(s, operation)) await tap(page, host(s, operation));
      await waitFor(page, () => Module.coilState().settings.volume === 70, "", 3000);
      if (host(s, "Done")) await tap(page, host(s, "Done"));
      await waitFor(page, () => !Module.coilState().settingsOpen, "", 3000);
      const chosen = await state(page);
      const expected = (x) => x.leftHanded === 1 && x.frameCap === 30 && x.effects === 1 && x.volume === 70 && x.haptics === 1;
      check(expected(chosen.settings) && !chosen.settingsOpen && !chosen.started,
        "the settings screen saves each tap and Done closes it without starting a run", JSON.stringify(chosen.settings));
      await waitFor(page, () => Module.coilState().storage.pendingWrites === 0, "IndexedDB writes", 10000);
      await page.reload();
      await waitFor(page, () => Module.coilState && Module.coilState().ready, "the game after a reload", 30000);
      s = await state(page);
      check(expected(s.settings), "the settings outlive a reload", JSON.stringify(s.settings));
    }

    // Mouse and keys: click what is up (a tutorial stage, the start control) until a snake runs,
    // then hold arrow keys.
    for (let i = 0; i < 6 && !(await state(page)).alive; i++) {
      const now = await state(page);
      const target = pointOn(now, "MonoTutorial") || pointOn(now, "TapStart");
      if (target) await page.mouse.click(target.x, target.y);
      await waitFor(page, () => Module.coilState().alive, "", 1500);
    }
    if (check((await state(page)).alive, "mouse clicks start a run")) {
      const before = (await state(page)).heading;
      let best = 0;
      for (const key of ["ArrowLeft", "ArrowUp", "ArrowRight"]) {
        await page.keyboard.down(key);
        await sleep(500);
        await page.keyboard.up(key);
        const now = await state(page);
        if (now.alive) best = Math.max(best, turnBetween(before, now.heading));
      }
      check(best > 20, "arrow keys steer", `turned up to ${best.toFixed(1)} degrees`);
      // Escape pauses and mutes; Escape again resumes with sound.
      await page.keyboard.press("Escape");
      const paused = await waitFor(page, () => Module.coilState().paused && Module.coilState().audio.muted, "", 2000);
      await page.keyboard.press("Escape");
      const resumed = await waitFor(page, () => !Module.coilState().paused && !Module.coilState().audio.muted, "", 2000);
      check(paused && resumed, "a paused game is muted", JSON.stringify((await state(page)).audio));
    }

    // Rotation: landscape, then back.
    await page.setViewportSize({ width: 844, height: 390 });
    const rotated = await waitFor(page, () => Module.coilState().canvas.width === 2532, "the canvas to follow rotation", 5000);
    s = await state(page);
    check(rotated && s.canvas.height === 1170, "the canvas follows rotation", `${s.canvas.width}x${s.canvas.height}`);
    await page.setViewportSize(phone.viewport);

    // A damaged settings file: kept aside, the game starts from defaults, a clear message.
    await page.evaluate(async () => {
      Module.FS.writeFile("/coil-data/settings.json", '{"version": 1, "values": {"reachedScore": ');
      await new Promise((resolve) => Module.FS.syncfs(false, resolve));
    });
    log.length = 0;
    await page.reload();
    await waitFor(page, () => Module.coilState && Module.coilState().ready, "the game after damage", 30000);
    s = await state(page);
    const kept = await page.evaluate(() => Module.FS.readdir("/coil-data").filter((n) => n.includes(".damaged-")));
    check(s.settings.tutorialCompleted === 0 && s.settings.reachedScore === 0 && kept.length === 1 &&
      log.some((l) => l.includes("is damaged")),
      "a damaged settings file is kept aside and play starts from defaults", kept.join(", "));
    await context.close();

    // A turned phone with a notch: the page's safe-area insets reach the game, which centres the
    // tutorial's tap area in what is left (Chromium reports no insets of its own, so the test
    // stands in for the CSS).
    const insets = [47, 21, 47, 0];  // left, bottom, right, top
    const notched = await browser.newContext({ ...phone, viewport: { width: 844, height: 390 } });
    await notched.addInitScript((values) => {
      let module;
      Object.defineProperty(window, "Module", {
        configurable: true,
        get: () => module,
        set: (v) => { if (v) v.coilSafeInsets = () => values; module = v; },
      });
    }, insets);
    const opened = await open(notched, url, []);
    const area = opened.ready ? (await state(opened.page)).buttons.find((b) => b.type === "MonoTutorial") : null;
    const centre = [insets[0] + (844 - insets[0] - insets[2]) / 2, insets[3] + (390 - insets[1] - insets[3]) / 2];
    check(area && Math.abs(area.x - centre[0]) < 1 && Math.abs(area.y - centre[1]) < 1,
      "the UI keeps to the safe area of a notched phone",
      area ? `tap area centred at ${area.x.toFixed(1)}, ${area.y.toFixed(1)}; safe centre ${centre.join(", ")}` : "no tutorial");
    await notched.close();

    // Served without the isolation headers, as a plain server would: no threads, same game.
    const plain = await startServer(["--no-isolation"]);
    try {
      const plainContext = await browser.newContext(phone);
      const opened = await open(plainContext, plain.url, []);
      const seen = await opened.page.evaluate(() => [Module.coilVariant, window.crossOriginIsolated]);
      const plainState = opened.ready ? await state(opened.page) : null;
      check(opened.ready && seen[0] === "coil-st" && seen[1] === false && plainState.threads.workers === 1,
        "a page that is not isolated plays on the single-threaded build", `${seen.join(", ")}`);
      await plainContext.close();
    } finally {
      plain.server.kill();
    }

    // The page as a phone gets it: installable, offline in both builds, updated, the back gesture.
    await installability(url, launchOptions);
    await offlineRun(browser, url, "coil-mt");
    await offlineRun(browser, `${url}?threads=0`, "coil-st");
    await updatePickedUp(browser);
    await backGesture(browser, url);
    await slowLink(browser, url);

    // The default match, seeded, 600 frames: threaded and single-threaded builds.
    const benchStart = Date.now();
    const threaded = await bench(browser, url, "");
    const single = await bench(browser, url, "&threads=0");
    check(threaded.done && single.done, "600 benchmark frames in both builds",
      `${((Date.now() - benchStart) / 1000).toFixed(0)} s`);
    check(single.variant === "coil-st", "?threads=0 gets the single-threaded build", single.variant);
    check(threaded.s.checksum === single.s.checksum, "both builds play the same match bit for bit",
      `${threaded.s.checksum} (${threaded.s.threads.workers} workers) vs ${single.s.checksum} (1)`);
    await benchTable(browser, url, threaded, single);

    await crossBuildRuns(browser, url);

    await soundAtTheOutput(browser, url);

    const native = nativeFigure();
    if (native.total !== undefined) {
      check(native.checksum === threaded.s.checksum, "the page plays the native build's match bit for bit",
        `page ${threaded.s.checksum}, native ${native.checksum}`);
    } else {
      console.log(`native checksum: ${native.note}`);
    }
    const page_ = threaded.s;
    console.log(`page, ${page_.canvas.width}x${page_.canvas.height}: median frame ${page_.frameMedianMs.toFixed(3)} ms` +
      ` (logic ${page_.logicMedianMs.toFixed(3)} + drawing ${page_.drawMedianMs.toFixed(3)}), single-threaded` +
      ` ${single.s.frameMedianMs.toFixed(3)} ms`);
    if (native.total !== undefined) {
      const ratio = page_.frameMedianMs / native.total;
      console.log(`native build: ${native.total.toFixed(3)} ms (logic ${native.logic.toFixed(3)} + drawing ` +
        `${native.draw.toFixed(3)}); page / native = ${ratio.toFixed(2)} (target: within 1.5)`);
    } else {
      console.log(`native build: ${native.note}`);
    }
  } finally {
    await browser.close();
    server.kill();
  }
}

main()
  .catch((error) => {
    check(false, "the browser test ran to its end", error.stack || String(error));
  })
  .finally(() => {
    console.log(`web-test: ${passed} passed, ${failed} failed`);
    process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
  });
