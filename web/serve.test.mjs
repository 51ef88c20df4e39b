// The page server against hostile requests, on 127.0.0.1 only: every probe gets its status,
// nothing outside the served folder comes back, and the server answers the next request.
// Bounded: a few thousand requests, each with a 5 s limit.   node --test web/serve.test.mjs
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import { createPageServer, parseArgs } from "./serve.mjs";

const serveScript = path.join(path.dirname(fileURLToPath(import.meta.url)), "serve.mjs");
const secret = "the secret outside the served folder";

// root/ holds the page and links; outside/ sits beside it with what must never be served.
function makeFolders() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), "coil-serve-"));
  const root = path.join(top, "root");
  const outside = path.join(top, "outside");
  fs.mkdirSync(path.join(root, "sub"), { recursive: true });
  fs.mkdirSync(outside);
  fs.writeFileSync(path.join(root, "index.html"), "<!doctype html><title>coil</title>");
  fs.writeFileSync(path.join(root, "coil.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(root, "sub", "page.js"), "export {};");
  fs.writeFileSync(path.join(root, ".hidden"), secret);
  fs.writeFileSync(path.join(outside, "secret.txt"), secret);
  fs.symlinkSync(path.join(outside, "secret.txt"), path.join(root, "link-out.txt"));
  fs.symlinkSync(outside, path.join(root, "dir-out"));
  fs.symlinkSync("../outside/secret.txt", path.join(root, "sub", "relative-out.txt"));
  fs.symlinkSync("sub/page.js", path.join(root, "link-in.js"));
  fs.symlinkSync("loop-b", path.join(root, "loop-a"));
  fs.symlinkSync("loop-a", path.join(root, "loop-b"));
  execFileSync("mkfifo", [path.join(root, "pipe.js")]);
  return { top, root };
}

// One request with the path sent byte for byte as given (no client-side normalising).
function get(port, rawPath, method = "GET") {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: "127.0.0.1", port, path: rawPath, method, timeout: 5000 }, (response) => {
      const chunks = [];
      response.on("data", (c) => chunks.push(c));
      response.on("end", () =>
        resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks).toString() }));
      response.on("aborted", () => reject(new Error("response aborted")));
      response.on("error", reject);
    });
    request.on("timeout", () => request.destroy(new Error(`no answer to ${rawPath} in 5 s`)));
    request.on("error", reject);
    request.end();
  });
}

// One GET with extra headers; the body as bytes, undecoded.
function getBytes(port, rawPath, headers) {
  return new Promise((resolve, reject) => {
    const request = http.get({ host: "127.0.0.1", port, path: rawPath, headers, timeout: 5000 }, (response) => {
      const chunks = [];
      response.on("data", (c) => chunks.push(c));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
      response.on("error", reject);
    });
    request.on("timeout", () => request.destroy(new Error(`no answer to ${rawPath} in 5 s`)));
    request.on("error", reject);
  });
}

// Raw bytes on a socket, for what an HTTP client would refuse to send.
function raw(port, text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, "127.0.0.1");
    let data = "";
    socket.setTimeout(5000, () => socket.destroy(new Error("no answer in 5 s")));
    socket.on("connect", () => socket.write(text));
    socket.on("data", (c) => (data += c));
    socket.on("end", () => resolve(data));
    socket.on("close", () => resolve(data));
    socket.on("error", reject);
  });
}

function startCli(args) {
  const child = spawn(process.execPath, [serveScript, ...args], { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => {
      child.kill();
      reject(new Error("the server did not start in 10 s"));
    }, 10000);
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve({ child, port: Number(match[1]) });
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`the server stopped with code ${code}`));
    });
  });
}

function runCli(args) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [serveScript, ...args], { stdio: ["ignore", "pipe", "pipe"] });
    let err = "";
    const timer = setTimeout(() => child.kill(), 10000);
    child.stderr.on("data", (c) => (err += c));
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve({ code, err });
    });
  });
}

describe("the page server process", { timeout: 60000 }, () => {
  let folders;
  let server;
  before(async () => {
    folders = makeFolders();
    server = await startCli(["--root", folders.root, "--host", "127.0.0.1", "--port", "0"]);
  });
  after(() => {
    server?.child.kill();
    fs.rmSync(folders.top, { recursive: true, force: true });
  });

  test("serves the page with the headers that threads need", async () => {
    for (const [url, type] of [
      ["/", "text/html; charset=utf-8"],
      ["/coil.wasm", "application/wasm"],
      ["/sub/page.js", "text/javascript; charset=utf-8"],
      ["/link-in.js", "text/javascript; charset=utf-8"],
    ]) {
      const r = await get(server.port, url);
      assert.equal(r.status, 200, url);
      assert.equal(r.headers["content-type"], type, url);
      assert.equal(r.headers["cross-origin-opener-policy"], "same-origin", url);
      assert.equal(r.headers["cross-origin-embedder-policy"], "require-corp", url);
      assert.equal(r.headers["cross-origin-resource-policy"], "same-origin", url);
      assert.equal(r.headers["x-content-type-options"], "nosniff", url);
    }
    const head = await get(server.port, "/coil.wasm", "HEAD");
    assert.equal(head.status, 200);
    assert.equal(head.headers["content-length"], "8");
    assert.equal(head.body, "");
  });

  test("every hostile path gets its status, never the file outside, and the server goes on", async () => {
    const cases = [
      ["/%00", 400],
      ["/index.html%00.js", 400],
      ["/%E0%A4%A", 400],
      // A climb is clamped at the root: these name root/outside/secret.txt, which is not there.
      ["/%2e%2e%2foutside%2fsecret.txt", 404],
      ["/..%2f..%2foutside/secret.txt", 404],
      ["/sub/%2e%2e%2f%2e%2e%2foutside%2fsecret.txt", 404],
      ["/..%5coutside%5csecret.txt", 404],
      ["/link-out.txt", 404],
      ["/dir-out/secret.txt", 404],
      ["/sub/relative-out.txt", 404],
      ["/loop-a", 404],
      ["/pipe.js", 404],
      ["/.hidden", 404],
      ["/missing.js", 404],
      ["/sub", 404],
      ["/" + "a".repeat(5000), 404],
    ];
    for (const [url, status] of cases) {
      const r = await get(server.port, url);
      assert.equal(r.status, status, url);
      assert.ok(!r.body.includes(secret), `${url} leaked the file outside`);
      assert.equal(r.headers["x-content-type-options"], "nosniff", url);
    }
    assert.equal((await get(server.port, "/", "POST")).status, 405);
    // Paths no HTTP client would send: straight dots, and a request line that is not HTTP at all.
    for (const text of ["GET /../outside/secret.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                        "GET /sub/../../outside/secret.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                        "\x00\x01 nonsense\r\n\r\n"]) {
      const answer = await raw(server.port, text);
      assert.match(answer, /^HTTP\/1\.1 (400|403|404) /, JSON.stringify(text));
      assert.ok(!answer.includes(secret));
    }
    assert.equal((await get(server.port, "/")).status, 200, "the server still answers");
  });
});

// In-process, so that fs can be made to fail at the exact moment a rebuild would.
describe("a file that vanishes mid-request", { timeout: 30000 }, () => {
  let folders;
  let server;
  let port;
  const logged = [];
  const realCreateReadStream = fs.createReadStream;
  before(async () => {
    folders = makeFolders();
    server = createPageServer({ root: folders.root, log: (line) => logged.push(line) });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    port = server.address().port;
  });
  after(async () => {
    fs.createReadStream = realCreateReadStream;
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(folders.top, { recursive: true, force: true });
  });

  test("gone between the open and the read: the opened file is sent whole, and the server goes on", async () => {
    const file = path.join(folders.root, "gone.js");
    fs.writeFileSync(file, "export {};");
    fs.createReadStream = (...args) => {
      fs.unlinkSync(file);
      return realCreateReadStream(...args);
    };
    try {
      const r = await get(port, "/gone.js");
      assert.equal(r.status, 200);
      assert.equal(r.body, "export {};");
      assert.equal(r.headers["cross-origin-embedder-policy"], "require-corp");
    } finally {
      fs.createReadStream = realCreateReadStream;
    }
    assert.equal((await get(port, "/gone.js")).status, 404);
    assert.equal((await get(port, "/")).status, 200);
  });

  test("a read that fails halfway cuts that response only", async () => {
    const file = path.join(folders.root, "big.data");
    fs.writeFileSync(file, Buffer.alloc(1 << 20, 7));
    fs.createReadStream = (...args) => {
      const stream = realCreateReadStream(...args);
      stream.once("data", () => stream.destroy(Object.assign(new Error("EIO: i/o error, read"), { code: "EIO" })));
      return stream;
    };
    try {
      await assert.rejects(get(port, "/big.data"));
    } finally {
      fs.createReadStream = realCreateReadStream;
    }
    assert.ok(logged.some((line) => line.includes("EIO")), logged.join("\n"));
    assert.equal((await get(port, "/")).status, 200);
  });
});

// A file that flips between a plain file and a link out (and its folder between a folder and a
// link out) while requests run: every answer is the inside bytes or a 404.
describe("links swapped in during requests", { timeout: 60000 }, () => {
  let folders;
  let server;
  let port;
  before(async () => {
    folders = makeFolders();
    server = createPageServer({ root: folders.root, log: () => {} });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    port = server.address().port;
  });
  after(async () => {
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(folders.top, { recursive: true, force: true });
  });

  test("no outside byte is served and the server stays up", async () => {
    // As long as the outside file, so that a leak cannot show as a cut response instead.
    const inside = "i".repeat(secret.length);
    const outside = path.join(folders.top, "outside");
    fs.writeFileSync(path.join(outside, "flip.js"), secret);
    fs.mkdirSync(path.join(folders.root, "real-dir"));
    fs.writeFileSync(path.join(folders.root, "real-dir", "flip.js"), inside);
    fs.writeFileSync(path.join(folders.root, "plain-flip.js"), inside);
    fs.symlinkSync(path.join(outside, "flip.js"), path.join(folders.root, "link-flip.js"));
    fs.symlinkSync(outside, path.join(folders.root, "link-dir"));
    // rename() swaps atomically, so at every instant the name is one or the other.
    let flipping = true;
    let flips = 0;
    const flipper = (async () => {
      const swap = (a, b) => {
        fs.renameSync(path.join(folders.root, a), path.join(folders.root, "tmp"));
        fs.renameSync(path.join(folders.root, b), path.join(folders.root, a));
        fs.renameSync(path.join(folders.root, "tmp"), path.join(folders.root, b));
      };
      while (flipping) {
        swap("plain-flip.js", "link-flip.js");
        swap("real-dir", "link-dir");
        flips++;
        // Every other turn of the event loop, so requests get through between flips too; and now
        // and then a short rest, so that on a fast machine some requests also run from start to
        // end between two flips and are served.
        if (flips % 16 === 0) await new Promise((resolve) => setTimeout(resolve, 2));
        else await new Promise((resolve) => setImmediate(flips % 2 ? resolve : () => setImmediate(resolve)));
      }
    })();
    const counts = { 200: 0, 404: 0 };
    try {
      for (let round = 0; round < 625; round++) {
        const answers = await Promise.all(
          ["/plain-flip.js", "/real-dir/flip.js", "/plain-flip.js", "/real-dir/flip.js"].map((url) => get(port, url)));
        for (const r of answers) {
          assert.ok(!r.body.includes("secret"), "an outside file was served");
          assert.ok(r.status === 404 || (r.status === 200 && r.body === inside), `${r.status} ${r.body}`);
          counts[r.status]++;
        }
      }
    } finally {
      flipping = false;
      await flipper;
    }
    assert.ok(flips > 100 && counts[200] > 0, `${flips} flips, ${JSON.stringify(counts)}`);
    assert.equal((await get(port, "/")).status, 200);
  });
});

describe("precompressed files", { timeout: 30000 }, () => {
  let folders;
  let server;
  let port;
  const wasm = Buffer.alloc(4096, 1);
  before(async () => {
    folders = makeFolders();
    fs.writeFileSync(path.join(folders.root, "game.wasm"), wasm);
    fs.writeFileSync(path.join(folders.root, "game.wasm.br"), zlib.brotliCompressSync(wasm));
    fs.writeFileSync(path.join(folders.root, "game.wasm.gz"), zlib.gzipSync(wasm));
    fs.writeFileSync(path.join(folders.root, "index.html.gz"), zlib.gzipSync(fs.readFileSync(path.join(folders.root, "index.html"))));
    // A compressed twin that leads outside is not used; the plain file is.
    fs.writeFileSync(path.join(folders.top, "outside", "evil.br"), secret);
    fs.writeFileSync(path.join(folders.root, "only.js"), "export {};");
    fs.symlinkSync(path.join(folders.top, "outside", "evil.br"), path.join(folders.root, "only.js.br"));
    server = createPageServer({ root: folders.root, log: () => {} });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    port = server.address().port;
  });
  after(async () => {
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(folders.top, { recursive: true, force: true });
  });

  test("the best encoding the client takes, with its type and Vary", async () => {
    for (const [accept, encoding] of [
      ["gzip, deflate, br", "br"],
      ["gzip", "gzip"],
      ["br;q=0, gzip;q=0.5", "gzip"],
      ["*", "br"],
      ["identity", undefined],
      [undefined, undefined],
    ]) {
      const r = await getBytes(port, "/game.wasm", accept ? { "Accept-Encoding": accept } : {});
      assert.equal(r.status, 200, accept);
      assert.equal(r.headers["content-encoding"], encoding, accept);
      assert.equal(r.headers["content-type"], "application/wasm", accept);
      assert.equal(r.headers.vary, "Accept-Encoding", accept);
      const body = encoding === "br" ? zlib.brotliDecompressSync(r.body) : encoding === "gzip" ? zlib.gunzipSync(r.body) : r.body;
      assert.ok(body.equals(wasm), accept);
    }
    const page = await getBytes(port, "/", { "Accept-Encoding": "gzip" });
    assert.equal(page.headers["content-encoding"], "gzip");
    assert.equal(page.headers["content-type"], "text/html; charset=utf-8");
    assert.match(zlib.gunzipSync(page.body).toString(), /<title>coil/);
    const r = await getBytes(port, "/only.js", { "Accept-Encoding": "br" });
    assert.equal(r.headers["content-encoding"], undefined);
    assert.equal(r.body.toString(), "export {};");
  });
});

test("run before npm ci, the server says what to run in one line", async () => {
  const bare = fs.mkdtempSync(path.join(os.tmpdir(), "coil-serve-bare-"));
  try {
    fs.copyFileSync(serveScript, path.join(bare, "serve.mjs"));
    const run = spawnSync(process.execPath, [path.join(bare, "serve.mjs")], { encoding: "utf8", timeout: 10000 });
    assert.equal(run.status, 1);
    assert.equal(run.stderr.trim().split("\n").length, 1, run.stderr);
    assert.match(run.stderr, /npm ci/);
  } finally {
    fs.rmSync(bare, { recursive: true, force: true });
  }
});

test("the command line: flags, and refusals as one line with exit code 2", async () => {
  assert.equal(parseArgs(["--lan"]).host, "0.0.0.0");
  assert.equal(parseArgs(["--port", "0"]).port, 0);
  assert.equal(parseArgs(["--no-isolation"]).isolate, false);
  for (const [args, message] of [
    [["--port", "65536"], /--port wants 0 to 65535/],
    [["--port", "8e3"], /--port wants 0 to 65535/],
    [["--cert", "c.pem"], /--cert and --key go together/],
    [["--host"], /--host needs a value/],
    [["--wat"], /unknown flag "--wat"/],
  ]) {
    const run = await runCli(args);
    assert.equal(run.code, 2, args.join(" "));
    assert.match(run.err.split("\n")[0], message);
  }
  const empty = fs.mkdtempSync(path.join(os.tmpdir(), "coil-serve-empty-"));
  try {
    const run = await runCli(["--root", empty, "--port", "0"]);
    assert.equal(run.code, 1);
    assert.match(run.err, /index\.html not found/);
  } finally {
    fs.rmSync(empty, { recursive: true, force: true });
  }
});
