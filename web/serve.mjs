// The page server for the browser build: static files through the `send` package (paths,
// ranges, conditional requests), with the headers that make the page cross-origin isolated
// (COOP same-origin + COEP require-corp), which threads need.
//   node web/serve.mjs [--root build-web/dist] [--host 127.0.0.1] [--port 8080] [--lan]
//                      [--cert cert.pem --key key.pem]   (https: threads on other devices)
//                      [--no-isolation]   (as a plain server would: the page then runs without threads)
// --port 0 picks a free port. The URL goes to stdout as "serving http://HOST:PORT/".
// Nothing outside the root is served, through symbolic links neither; a request that fails
// gets its status and the server goes on.
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import send from "send";

const here = path.dirname(fileURLToPath(import.meta.url));
const usage =
  "usage: node web/serve.mjs [--root DIR] [--host ADDR] [--port N] [--lan] [--cert FILE --key FILE] [--no-isolation]";

// The game's own files, named so that no guess of a library decides them.
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".png": "image/png",
};

// Parses the command line; throws an Error whose message is the one line to print.
export function parseArgs(argv) {
  const options = {
    root: path.join(here, "..", "build-web", "dist"),
    host: "127.0.0.1",
    port: 8080,
    cert: "",
    key: "",
    isolate: true,
  };
  for (let i = 0; i < argv.length; i++) {
    const flag = argv[i];
    if (flag === "--no-isolation") {
      options.isolate = false;
    } else if (flag === "--lan") {
      options.host = "0.0.0.0";
    } else if (flag === "-h" || flag === "--help") {
      options.help = true;
    } else if (["--root", "--host", "--port", "--cert", "--key"].includes(flag)) {
      if (i + 1 >= argv.length) throw new Error(`${flag} needs a value`);
      options[flag.slice(2)] = argv[++i];
    } else {
      throw new Error(`unknown flag ${JSON.stringify(flag)}`);
    }
  }
  const port = Number(options.port);
  if (!/^\d{1,5}$/.test(String(options.port)) || port > 65535) {
    throw new Error(`--port wants 0 to 65535, got ${JSON.stringify(String(options.port))}`);
  }
  options.port = port;
  if (Boolean(options.cert) !== Boolean(options.key)) throw new Error("--cert and --key go together");
  return options;
}

function inside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

// Request path -> the real file under root, or an HTTP status. A link whose target lies outside
// the root counts as missing, so the answer tells nothing about what is out there.
async function resolveInside(root, urlPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return { status: 400 };
  }
  if (decoded.includes("\0")) return { status: 400 };
  if (decoded.endsWith("/")) decoded += "index.html";
  // Resolving against "/" first leaves no ".." that could climb above the root.
  const wanted = path.join(root, path.posix.normalize("/" + decoded));
  if (!inside(root, wanted)) return { status: 403 };
  let real;
  try {
    real = await fs.promises.realpath(wanted);
  } catch (error) {
    return { status: ["ENOENT", "ENOTDIR", "ENAMETOOLONG", "ELOOP"].includes(error.code) ? 404 : 500, error };
  }
  if (!inside(root, real)) return { status: 404 };
  // Only plain files: reading a FIFO or a device would hold the request (and a file-system
  // thread) forever.
  try {
    if (!(await fs.promises.stat(real)).isFile()) return { status: 404 };
  } catch (error) {
    return { status: error.code === "ENOENT" ? 404 : 500, error };
  }
  return { file: real };
}

function plain(response, status, headers) {
  if (response.headersSent) {
    // Part of a body went out already: cutting the connection is the only honest answer.
    response.destroy();
    return;
  }
  const text = `${status} ${http.STATUS_CODES[status] || "error"}\n`;
  response.writeHead(status, {
    ...headers,
    "Content-Type": "text/plain; charset=utf-8",
    "Content-Length": Buffer.byteLength(text),
  });
  response.end(response.req.method === "HEAD" ? undefined : text);
}

// The request handler for a root folder (resolved to its real path here).
export function createHandler({ root, isolate = true, log = (line) => console.error(line) }) {
  const realRoot = fs.realpathSync(root);
  const base = {
    "X-Content-Type-Options": "nosniff",
    // A rebuilt game must never meet a cached half of the old one.
    "Cache-Control": "no-cache",
  };
  if (isolate) {
    base["Cross-Origin-Opener-Policy"] = "same-origin";
    base["Cross-Origin-Embedder-Policy"] = "require-corp";
    base["Cross-Origin-Resource-Policy"] = "same-origin";
  }
  const fail = (response, status, error) => {
    if (status >= 500) log(`serve: ${response.req.method} ${response.req.url}: ${error ? error.message : status}`);
    plain(response, status, base);
  };

  return async function handle(request, response) {
    try {
      for (const [name, value] of Object.entries(base)) response.setHeader(name, value);
      if (request.method !== "GET" && request.method !== "HEAD") {
        plain(response, 405, { ...base, Allow: "GET, HEAD" });
        return;
      }
      let urlPath;
      try {
        urlPath = new URL(request.url, "http://localhost").pathname;
      } catch {
        fail(response, 400);
        return;
      }
      const found = await resolveInside(realRoot, urlPath);
      if (!found.file) {
        fail(response, found.status, found.error);
        return;
      }
      // `send` gets the real path, so no link is followed between the check above and the read.
      const relative = path.relative(realRoot, found.file).split(path.sep).map(encodeURIComponent).join("/");
      send(request, "/" + relative, {
        root: realRoot,
        index: false,
        dotfiles: "ignore",
        cacheControl: false,
      })
        .on("headers", (res, file) => {
          const type = types[path.extname(file)];
          if (type) res.setHeader("Content-Type", type);
        })
        .on("directory", () => fail(response, 404))
        .on("error", (error) => fail(response, error.status || error.statusCode || 500, error))
        .pipe(response);
    } catch (error) {
      fail(response, 500, error);
    }
  };
}

// An http server, or https with both cert and key (PEM text or Buffers).
export function createPageServer({ root, isolate = true, cert, key, log }) {
  const handle = createHandler({ root, isolate, log });
  const server = cert ? https.createServer({ cert, key }, handle) : http.createServer(handle);
  // Slow or idle clients on a shared network must not pin connections forever.
  server.headersTimeout = 20000;
  server.requestTimeout = 60000;
  return server;
}

function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (error) {
    console.error(`serve: ${error.message}`);
    console.error(usage);
    process.exit(2);
  }
  if (options.help) {
    console.log(usage);
    return;
  }
  const root = path.resolve(options.root);
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve: ${root}/index.html not found: build first with scripts/web --build-only`);
    process.exit(1);
  }
  let tls = {};
  if (options.cert) {
    try {
      tls = { cert: fs.readFileSync(options.cert), key: fs.readFileSync(options.key) };
    } catch (error) {
      console.error(`serve: cannot read the certificate or key: ${error.message}`);
      process.exit(2);
    }
  }
  let server;
  try {
    server = createPageServer({ root, isolate: options.isolate, ...tls });
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(2);
  }
  const secure = Boolean(options.cert);
  server.on("error", (error) => {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  });
  server.listen(options.port, options.host, () => {
    const scheme = secure ? "https" : "http";
    const actual = server.address().port;
    const shown = options.host.includes(":") ? `[${options.host}]` : options.host;
    console.log(`serving ${scheme}://${shown}:${actual}/ from ${root}`);
    if (options.host === "0.0.0.0" || options.host === "::") {
      for (const list of Object.values(os.networkInterfaces()))
        for (const a of list || [])
          if (a.family === "IPv4" && !a.internal) console.log(`  on this network: ${scheme}://${a.address}:${actual}/`);
      if (!secure) console.log("  other devices get the single-threaded build over plain http (see the README)");
    }
  });
  for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => server.close(() => process.exit(0)));
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) main();
