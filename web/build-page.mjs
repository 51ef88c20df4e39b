// The last build step of the page: a service worker per build of the game, then a brotli and
// a gzip twin of every file the page server (or any static host) can send compressed.
//   node web/build-page.mjs DIST
// Each service worker precaches the page and the one build it starts, every file under its
// content hash: a rebuilt game is fetched whole before it replaces the old one, never half.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

let generateSW;
try {
  ({ generateSW } = await import("workbox-build"));
} catch (error) {
  if (error.code !== "ERR_MODULE_NOT_FOUND") throw error;
  console.error("build-page: its npm packages are missing: run `npm ci` in web/ first (or scripts/web --deps-only)");
  process.exit(1);
}

const dist = process.argv[2];
if (!dist || !fs.existsSync(path.join(dist, "index.html"))) {
  console.error("usage: node web/build-page.mjs DIST   (DIST holds the built page's index.html)");
  process.exit(2);
}

// What every build needs besides its own files: the page, its loader, manifest and icons.
const shared = ["index.html", "coil.js", "manifest.webmanifest", "icons/*.png", "favicon.png"];

for (const variant of ["coil-st", "coil-mt"]) {
  const own = [`${variant}.js`, `${variant}.wasm`, `${variant}.data`, `${variant}.worker.js`].filter((name) =>
    fs.existsSync(path.join(dist, name)));
  const { count, size, warnings } = await generateSW({
    globDirectory: dist,
    globPatterns: [...shared, ...own],
    swDest: path.join(dist, `sw-${variant}.js`),
    mode: "production",
    inlineWorkboxRuntime: true,
    sourcemap: false,
    // The query is the game's command line (?seed=3): any of them is the same page.
    ignoreURLParametersMatching: [/.*/],
    directoryIndex: "index.html",
    maximumFileSizeToCacheInBytes: 16 * 1024 * 1024,
    // A new build takes over at once; the page that found it runs on from memory, the next
    // load is the new build.
    skipWaiting: true,
    clientsClaim: true,
    cleanupOutdatedCaches: true,
  });
  for (const warning of warnings) console.error(`build-page: ${warning}`);
  console.log(`build-page: sw-${variant}.js precaches ${count} files, ${(size / 1024).toFixed(0)} KB`);
}

// Compressed twins, made again only when the file changed.
const compressible = new Set([".wasm", ".js", ".data", ".html", ".json", ".webmanifest"]);
let packed = 0;
for (const name of fs.readdirSync(dist)) {
  if (!compressible.has(path.extname(name))) continue;
  const file = path.join(dist, name);
  const stat = fs.statSync(file);
  if (!stat.isFile()) continue;
  const twins = [
    [`${file}.br`, (data) => zlib.brotliCompressSync(data, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
    })],
    [`${file}.gz`, (data) => zlib.gzipSync(data, { level: 9 })],
  ];
  let data;
  for (const [twin, compress] of twins) {
    if (fs.existsSync(twin) && fs.statSync(twin).mtimeMs >= stat.mtimeMs) continue;
    data ??= fs.readFileSync(file);
    fs.writeFileSync(`${twin}.tmp`, compress(data));
    fs.renameSync(`${twin}.tmp`, twin);
    packed++;
  }
}
console.log(`build-page: ${packed} compressed twins written`);
