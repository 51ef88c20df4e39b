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
    onRuntimeInitialized: function () { Module.coilRuntimeAt = performance.now(); },
  };
  window.addEventListener("error", function (e) {
    if (e && e.message) show("Coil stopped: " + e.message);
  });

  // Only what the shell needs: the whole state (Module.coilState) is for tests and costs a frame.
  function state() {
    return window.Module && Module.coilBrief ? Module.coilBrief() : { ready: false };
  }
  var inRun = function (s) { return s.ready && s.alive && !s.paused; };

  // A phone's habits: full screen from the first tap (where the browser allows it, and again
  // after the browser left it), the back gesture pausing a run, the screen kept awake in a run.
  var coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
  var root = document.documentElement;
  function enterFullScreen() {
    if (!coarse || document.fullscreenElement || !root.requestFullscreen) return;
    if (window.matchMedia("(display-mode: fullscreen)").matches) return;
    root.requestFullscreen({ navigationUI: "hide" }).catch(function () {});
  }
  // One page of history stands between the game and the page before it: a back gesture lands
  // on it, and pauses a run (or closes the settings); a second one, from the pause screen, leaves.
  function guard() {
    if (!history.state || history.state.coil !== "guard") history.pushState({ coil: "guard" }, "");
  }
  function pressBack() {
    for (var type of ["keydown", "keyup"])
      window.dispatchEvent(new KeyboardEvent(type, { key: "Escape", code: "Escape", bubbles: true }));
  }
  window.addEventListener("popstate", function () {
    var s = state();
    if (inRun(s) || s.settingsOpen) {
      pressBack();
      guard();
    } else {
      history.back();
    }
  });
  window.addEventListener("pointerup", function () {
    enterFullScreen();
    guard();
  }, true);

  var wakeLock = null;
  function keepAwake(wanted) {
    if (!("wakeLock" in navigator)) return;
    if (wanted && !wakeLock) {
      wakeLock = navigator.wakeLock.request("screen").then(function (lock) {
        lock.addEventListener("release", function () { wakeLock = null; });
        return lock;
      }, function () { wakeLock = null; return null; });
    } else if (!wanted && wakeLock) {
      var held = wakeLock;
      wakeLock = null;
      held.then(function (lock) { if (lock) lock.release(); });
    }
  }

  // Runs travel as files: dropped on the page, picked with "Watch a run", or opened with the
  // installed app. The game refuses a bad file as `coil --replay` does; this only bounds its size.
  var watchButton = document.getElementById("watch-run");
  var runFile = document.getElementById("run-file");
  var maxRunBytes = 64 * 1024 * 1024;
  var waitingRuns = [];
  function watch(file) {
    if (!state().ready) {
      waitingRuns.push(file);
      return;
    }
    if (file.size > maxRunBytes) {
      console.warn("coil: " + file.name + " is " + file.size + " bytes, more than a run file can be");
      return;
    }
    file.arrayBuffer().then(function (bytes) {
      var path = "/tmp/watched.coilrun";
      Module.FS.writeFile(path, new Uint8Array(bytes));
      if (!Module.coilPlayRun(path)) console.warn("coil: cannot play " + file.name);
    });
  }
  Module.coilWatchFile = watch;
  if (watchButton && runFile) {
    watchButton.addEventListener("click", function () { runFile.click(); });
    runFile.addEventListener("change", function () {
      if (runFile.files.length > 0) watch(runFile.files[0]);
      runFile.value = "";
    });
  }
  document.addEventListener("dragover", function (e) {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", function () { document.body.classList.remove("dragging"); });
  document.addEventListener("drop", function (e) {
    e.preventDefault();
    document.body.classList.remove("dragging");
    var files = e.dataTransfer ? e.dataTransfer.files : [];
    if (files.length > 0) watch(files[0]);
  });
  if ("launchQueue" in window) {
    window.launchQueue.setConsumer(function (params) {
      if (params.files && params.files.length > 0) params.files[0].getFile().then(watch);
    });
  }

  // Offline: once the start screen is up, a service worker keeps this build for next time.
  function registerWorker() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw-" + variant + ".js").catch(function (error) {
      console.warn("coil: no offline copy: " + error.message);
    });
  }

  var registered = false;
  setInterval(function () {
    var s = state();
    if (!s.ready) return;
    if (!registered) {
      registered = true;
      registerWorker();
    }
    // A run handed over while the game was starting (or starting again) is watched now.
    waitingRuns.splice(0).forEach(watch);
    keepAwake(inRun(s) && document.visibilityState === "visible");
    if (watchButton) watchButton.style.display = s.alive ? "none" : "block";
  }, 500);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState !== "visible") keepAwake(false);
  });

  // The code and the data download alongside the loader rather than after it.
  for (var file of [variant + ".wasm", variant + ".data"]) {
    var hint = document.createElement("link");
    hint.rel = "preload";
    hint.as = "fetch";
    hint.crossOrigin = "anonymous";
    hint.href = file;
    document.head.appendChild(hint);
  }
  var script = document.createElement("script");
  script.src = variant + ".js";
  script.onerror = function () { show("Coil could not load " + script.src); };
  document.body.appendChild(script);
})();
