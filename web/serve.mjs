// The page server for the browser build: static files through the `send` package (paths,
// ranges, conditional requests), with the headers that make the page cross-origin isolated
// (COOP same-origin + COEP require-corp), which threads need.
//   node web/serve.mjs [--root build-web/dist] [--host 127.0.0.1] [--port 8080] [--lan]
//                      [--cert cert.pem --key key.pem]   (https: threads on other devices)
//                      [--no-isolation]   (as a plain server would: the page then runs without threads)
// --port 0 picks a free port. The URL goes to stdout as "serving http://HOST:PORT/".
// Nothing outside the root is served, through symbolic links neither, even ones swapped in
// while a request runs; a request that fails gets its status and the server goes on. A file
// with a .br or .gz beside it goes out in that encoding to a client that takes it.
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

// Run before `npm ci`, a bare import would end in a module-not-found stack.
let send;
try {
  ({ default: send } = await import("send"));
} catch (error) {
  if (error.code !== "ERR_MODULE_NOT_FOUND") throw error;
  console.error("serve: its npm packages are missing: run `npm ci` in web/ first (or scripts/web --deps-only)");
  process.exit(1);
}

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
  ".webmanifest": "application/manifest+json",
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

// Built files that the build also keeps precompressed, best encoding first.
const compressible = new Set([".wasm", ".js", ".data", ".html", ".json", ".webmanifest"]);
const encodings = { br: ".br", gzip: ".gz" };

// The encodings a client takes (RFC 9110 Accept-Encoding; q=0 refuses), best first.
export function acceptedEncodings(header) {
  const taken = new Map();
  for (const item of String(header || "").split(",")) {
    const [name, ...params] = item.trim().toLowerCase().split(";");
    const q = params.map((p) => /^\s*q=([0-9.]+)\s*$/.exec(p)).find(Boolean);
    taken.set(name.trim(), q ? Number(q[1]) : 1);
  }
  const wanted = (name) => (taken.has(name) ? taken.get(name) > 0 : taken.has("*") && taken.get("*") > 0);
  return Object.keys(encodings).filter(wanted);
}

function inside(root, file) {
  return file === root || file.startsWith(root + path.sep);
}

const openFlags = fs.constants.O_RDONLY | (fs.constants.O_NOFOLLOW || 0) | (fs.constants.O_NONBLOCK || 0);
const missing = ["ENOENT", "ENOTDIR", "ENAMETOOLONG", "ELOOP", "EISDIR", "ENXIO"];

// Where an open descriptor really leads. Linux names it under /proc; elsewhere the name is
// resolved again and must still be the very file that was opened.
async function descriptorPath(handle, name, stat) {
  try {
    return await fs.promises.readlink(`/proc/self/fd/${handle.fd}`);
  } catch {
    const real = await fs.promises.realpath(name);
    const again = await fs.promises.stat(real);
    return again.dev === stat.dev && again.ino === stat.ino ? real : null;
  }
}

// Request path -> an open handle on a plain file under root, or an HTTP status. The file is
// opened once and everything after (the checks, the bytes sent) goes through that descriptor,
// so no link or rename swapped in meanwhile can bring an outside file in. A link whose target
// lies outside the root counts as missing, so the answer tells nothing about what is out there.
async function openInside(root, urlPath) {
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
  let handle;
  try {
    // Links inside the root are followed by name first; the open itself follows none at the last
    // step, and never blocks on a FIFO.
    const real = await fs.promises.realpath(wanted);
    if (!inside(root, real)) return { status: 404 };
    handle = await fs.promises.open(real, openFlags);
    const stat = await handle.stat();
    // Only plain files: reading a FIFO or a device would hold the request forever.
    const where = stat.isFile() ? await descriptorPath(handle, real, stat) : null;
    if (!where || !inside(root, where)) {
      await handle.close();
      return { status: 404 };
    }
    return { handle, stat, file: real };
  } catch (error) {
    if (handle) await handle.close().catch(() => {});
    return { status: missing.includes(error.code) ? 404 : 500, error };
  }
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
      const found = await openInside(realRoot, urlPath);
      if (!found.handle) {
        fail(response, found.status, found.error);
        return;
      }
      let chosen = found;
      response.setHeader("Vary", "Accept-Encoding");
      const type = types[path.extname(found.file)];
      if (compressible.has(path.extname(found.file))) {
        const named = urlPath.endsWith("/") ? urlPath + "index.html" : urlPath;
        for (const encoding of acceptedEncodings(request.headers["accept-encoding"])) {
          const packed = await openInside(realRoot, named + encodings[encoding]);
          if (packed.handle) {
            chosen = packed;
            response.setHeader("Content-Encoding", encoding);
            break;
          }
        }
        if (chosen !== found) await found.handle.close();
      }
      const { handle, stat } = chosen;
      // Closing waits for a read in flight, so the descriptor is never reused under one.
      if (response.destroyed || response.closed) {
        await handle.close().catch(() => {});
        return;
      }
      response.once("close", () => handle.close().catch(() => {}));
      const relative = path.relative(realRoot, chosen.file).split(path.sep).map(encodeURIComponent).join("/");
      const sender = send(request, "/" + relative, {
        root: realRoot,
        index: false,
        dotfiles: "ignore",
        cacheControl: false,
      });
      // `send` keeps ranges and conditional requests; the bytes come from the descriptor opened
      // above, never from the name again.
      sender.sendFile = function (name) {
        this.emit("file", name, stat);
        this.send(name, stat);
      };
      sender.stream = function (name, options) {
        const stream = fs.createReadStream(null, { ...options, fd: handle, autoClose: false });
        this.emit("stream", stream);
        stream.pipe(response);
        response.once("close", () => stream.destroy());
        stream.on("error", (error) => {
          stream.destroy();
          this.onStatError(error);
        });
        stream.on("end", () => this.emit("end"));
      };
      sender
        .on("headers", (res) => {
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
