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

  // Safe-area insets in CSS pixels (left, bottom, right, top), read again on every resize.
  var safeArea = document.getElementById("safe-area");
  function safeInsets() {
    if (!safeArea) return [0, 0, 0, 0];
    var s = window.getComputedStyle(safeArea);
    return [s.paddingLeft, s.paddingBottom, s.paddingRight, s.paddingTop].map(function (v) {
      var n = parseFloat(v);
      return isFinite(n) && n > 0 ? n : 0;
    });
  }

  window.Module = {
    coilSafeInsets: safeInsets,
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
