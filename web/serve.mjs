// A small static server for the browser build, with the headers that make the page
// cross-origin isolated (COOP same-origin + COEP require-corp), which threads need.
//   node web/serve.mjs [--root build-web/dist] [--host 127.0.0.1] [--port 8080]
//                      [--cert cert.pem --key key.pem]   (https: threads on other devices)
//                      [--no-isolation]   (as a plain server would: the page then runs without threads)
// --port 0 picks a free port. The URL goes to stdout as "serving http://HOST:PORT/".
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const options = { root: path.join(here, "..", "build-web", "dist"), host: "127.0.0.1", port: "8080" };
const argv = process.argv.slice(2);
let isolate = true;
for (let i = 0; i < argv.length; i++) {
  const flag = argv[i];
  if (flag === "--no-isolation") {
    isolate = false;
    continue;
  }
  const name = flag.replace(/^--/, "");
  if (!["root", "host", "port", "cert", "key"].includes(name) || i + 1 >= argv.length) {
    console.error(`serve: unknown flag or missing value: ${flag}`);
    console.error(
      "usage: node web/serve.mjs [--root DIR] [--host ADDR] [--port N] [--cert FILE --key FILE] [--no-isolation]");
    process.exit(2);
  }
  options[name] = argv[++i];
}
const port = Number(options.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`serve: --port wants 0 to 65535, got "${options.port}"`);
  process.exit(2);
}
if (Boolean(options.cert) !== Boolean(options.key)) {
  console.error("serve: --cert and --key go together");
  process.exit(2);
}
const root = path.resolve(options.root);
if (!fs.existsSync(path.join(root, "index.html"))) {
  console.error(`serve: ${root}/index.html not found: build first with scripts/web --build-only`);
  process.exit(1);
}

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
};

function handle(request, response) {
  const headers = {
    "X-Content-Type-Options": "nosniff",
    // A rebuilt game must never meet a cached half of the old one.
    "Cache-Control": "no-cache",
  };
  if (isolate) {
    headers["Cross-Origin-Opener-Policy"] = "same-origin";
    headers["Cross-Origin-Embedder-Policy"] = "require-corp";
    headers["Cross-Origin-Resource-Policy"] = "same-origin";
  }
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { ...headers, Allow: "GET, HEAD" });
    response.end();
    return;
  }
  let pathname;
  try {
    pathname = decodeURIComponent(new URL(request.url, "http://x").pathname);
  } catch {
    response.writeHead(400, headers);
    response.end("bad path\n");
    return;
  }
  if (pathname.endsWith("/")) pathname += "index.html";
  const file = path.join(root, path.normalize(pathname));
  if (!file.startsWith(root + path.sep)) {
    response.writeHead(403, headers);
    response.end("outside the served folder\n");
    return;
  }
  fs.stat(file, (error, info) => {
    if (error || !info.isFile()) {
      response.writeHead(404, { ...headers, "Content-Type": "text/plain" });
      response.end("not found\n");
      return;
    }
    response.writeHead(200, {
      ...headers,
      "Content-Type": types[path.extname(file)] || "application/octet-stream",
      "Content-Length": info.size,
    });
    if (request.method === "HEAD") {
      response.end();
      return;
    }
    fs.createReadStream(file).pipe(response);
  });
}

const secure = Boolean(options.cert);
const server = secure
  ? https.createServer({ cert: fs.readFileSync(options.cert), key: fs.readFileSync(options.key) }, handle)
  : http.createServer(handle);
server.on("error", (error) => {
  console.error(`serve: ${error.message}`);
  process.exit(1);
});
server.listen(port, options.host, () => {
  const scheme = secure ? "https" : "http";
  const actual = server.address().port;
  const shown = options.host.includes(":") ? `[${options.host}]` : options.host;
  console.log(`serving ${scheme}://${shown}:${actual}/ from ${root}`);
  if (options.host === "0.0.0.0" || options.host === "::") {
    for (const list of Object.values(os.networkInterfaces()))
      for (const a of list || [])
        if (a.family === "IPv4" && !a.internal) console.log(`  on this network: ${scheme}://${a.address}:${actual}/`);
    if (!secure)
      console.log("  other devices get the single-threaded build over plain http (see the README)");
  }
});
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => server.close(() => process.exit(0)));
