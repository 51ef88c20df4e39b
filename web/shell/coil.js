// Picks the build this page can run and starts it. Threads need SharedArrayBuffer, which a
// browser gives only to a cross-origin isolated page (served with COOP same-origin and COEP
// require-corp, over https or from localhost); every other page gets the single-threaded build,
// which plays the same, with the bots' search run inline. ?threads=0 asks for it on purpose.
(function () {
  "use strict";
  var params = new URLSearchParams(window.location.search);
  var threads = window.crossOriginIsolated === true && typeof SharedArrayBuffer === "function" &&
                params.get("threads") !== "0";
  var variant = threads ? "coil-mt" : "coil-st";
  var status = document.getElementById("status");

  // The query is the command line: ?seed=3&bench-frames=600 -> --seed 3 --bench-frames 600.
  var args = [];
  params.forEach(function (value, key) {
    if (key === "threads") return;
    args.push("--" + key);
    if (value !== "") args.push(value);
  });

  function show(text) {
    status.textContent = text;
    status.style.display = text ? "block" : "none";
  }

  window.Module = {
    arguments: args,
    canvas: document.getElementById("canvas"),
    coilVariant: variant,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) { if (text) show(text.replace(/\(\d+\/\d+\)/, "")); },
    onAbort: function (what) { show("Coil stopped: " + what); },
  };
  window.addEventListener("error", function (e) {
    if (e && e.message) show("Coil stopped: " + e.message);
  });

  var script = document.createElement("script");
  script.src = variant + ".js";
  script.onerror = function () { show("Coil could not load " + script.src); };
  document.body.appendChild(script);
})();
