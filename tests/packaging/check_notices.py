#!/usr/bin/env python3
"""Every library the game links or embeds has its entry in THIRD_PARTY_NOTICES.
Usage: check_notices.py BUILD_DIR SOURCE_DIR
What is carried, read from the build itself: the headers its objects were compiled with (ninja's
dependency log), the shared libraries the executable needs, the embedded font and the generator
of the GL loader; each mapped to its Debian source package. The browser build adds emscripten's
libraries and the page server its npm packages (web/package-lock.json, dev packages aside)."""
import json
import os
import pathlib
import re
import subprocess
import sys

# The system's C and C++ runtime and kernel headers.
EXEMPT = {"glibc", "gcc-12", "linux", "libxcrypt"}
TARGETS = ("coil", "coil_app", "coil_game", "coil_platform", "coil_platform_sdl", "coil_platform_audio")


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def source_packages(paths):
    owners, missing = {}, []
    paths = sorted(set(paths))
    out = run("dpkg", "-S", *paths) if paths else ""
    for line in out.splitlines():
        packages, _, path = line.partition(": ")
        if "diversion" in line:
            continue
        owners[path] = packages.split(", ")[0].split(":")[0]
    for p in paths:
        if p not in owners:
            real = os.path.realpath(p)
            found = run("dpkg", "-S", real).split(": ")[0].split(", ")[0].split(":")[0]
            if found:
                owners[p] = found
            else:
                missing.append(p)
    binaries = sorted(set(owners.values()))
    sources = {}
    for line in run("dpkg-query", "-W", "-f=${Package} ${source:Package}\n", *binaries).splitlines():
        binary, source = line.split()
        sources[binary] = source
    return {p: sources.get(b, b) for p, b in owners.items()}, missing


def main():
    build, source = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    notices = (source / "THIRD_PARTY_NOTICES").read_text()
    listed = set(re.findall(r"^Debian source package: (\S+)$", notices, re.M))
    listed_npm = set(re.findall(r"^npm package: (\S+)$", notices, re.M))

    carried = {}  # path -> why
    deps = run("ninja", "-C", str(build), "-t", "deps")
    current = None
    for line in deps.splitlines():
        if line and not line.startswith(" "):
            current = line.split(":")[0]
        elif line.startswith("    ") and current and current.startswith(tuple(f"CMakeFiles/{t}.dir/" for t in TARGETS)):
            path = os.path.normpath(line.strip())
            if not path.startswith((str(source) + "/", str(build) + "/")) and os.path.isabs(path):
                carried.setdefault(path, "header of " + current)
    if not carried:
        sys.exit("check_notices: no compile dependencies found (is BUILD_DIR a Ninja build of the game?)")
    exe = build / "coil"
    ldconfig = {}
    for line in run("ldconfig", "-p").splitlines():
        m = re.match(r"\s*(\S+) \(([^)]*)\) => (\S+)", line)
        # The 64-bit x86 build's libraries; the 32-bit ones may sit beside them.
        if m and "x86-64" in m.group(2):
            ldconfig.setdefault(m.group(1), m.group(3))
    for name in re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", str(exe))):
        if name not in ldconfig:
            sys.exit(f"check_notices: cannot find {name}, which the executable needs")
        carried[ldconfig[name]] = "linked library " + name
    cache = (build / "CMakeCache.txt").read_text()
    for key, why in (("COIL_FONT_FILE", "embedded font"), ("COIL_GLAD_EXECUTABLE", "generator of compiled code")):
        m = re.search(rf"^{key}:[A-Z]+=(.+)$", cache, re.M)
        if m:
            carried[m.group(1)] = why

    owners, missing = source_packages(carried)
    failures = [f"{p} ({carried[p]}) belongs to no Debian package" for p in missing]
    needed = {}
    for path, src in owners.items():
        if src not in EXEMPT:
            needed.setdefault(src, path)
    if (source / "web" / "CMakeLists.txt").exists():
        needed.setdefault("emscripten", "the browser build")
    for src, path in sorted(needed.items()):
        if src not in listed:
            failures.append(f"no entry for the Debian source package {src} (carried: {path}, {carried.get(path, '')})")
    lock = source / "web" / "package-lock.json"
    if lock.exists():
        for key, info in json.loads(lock.read_text())["packages"].items():
            name = key.split("node_modules/")[-1]
            if key and not info.get("dev") and name not in listed_npm:
                failures.append(f"no entry for the npm package {name} (web/package-lock.json)")
    # What workbox-build bundled into the service workers of a browser build at hand.
    for sw in sorted((source / "build-web" / "dist").glob("sw-*.js")):
        for module in sorted(set(re.findall(r"workbox:([a-z-]+):", sw.read_text(errors="replace")))):
            if f"workbox-{module}" not in listed_npm:
                failures.append(f"no entry for workbox-{module}, bundled into {sw.name}")
    if failures:
        print("\n".join("check_notices: " + f for f in failures))
        return 1
    print(f"check_notices: {len(needed)} Debian source packages and {len(listed_npm)} npm packages have their entries")
    return 0


sys.exit(main())
