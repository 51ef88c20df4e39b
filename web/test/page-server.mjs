// What the browser test and the profiler share: the page server on a free port, and how
// Chromium is started, so that their figures compare.
import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

// Resolves to { server, url } once web/serve.mjs says where it serves; `extra` are its flags.
export function startServer(extra = []) {
  const serve = [path.join(repo, "web", "serve.mjs"), "--host", "127.0.0.1", "--port", "0", ...extra];
  const server = spawn(process.execPath, serve, { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("the page server did not start in 10 s")), 10000);
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const match = /serving (http:\/\/\S+)/.exec(text);
      if (match) {
        clearTimeout(timer);
        resolve({ server, url: match[1] });
      }
    });
    server.on("exit", (code) => reject(new Error(`the page server stopped with code ${code}`)));
  });
}

// Chromium's flags: GL through ANGLE on the machine's GL, nothing fetched in the background.
export function chromiumArgs() {
  const args = ["--use-gl=angle", "--use-angle=gl-egl", "--ignore-gpu-blocklist", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return args;
}
