#!/usr/bin/env bash
# Coil builds inside another CMake project: a wrapper adds it with add_subdirectory and builds
# the game target (headless, unoptimised, as one unity build, to keep this short), which then runs.
# Usage: subproject.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/wrapper"
cat >"$work/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(wrapper LANGUAGES C CXX)
add_subdirectory("$source" coil)
CMAKE
cmake -S "$work/wrapper" -B "$work/build" -G Ninja -DCOIL_BUILD_WINDOW=OFF -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build "$work/build" --target coil -j "${COIL_SUBPROJECT_JOBS:-2}" >/dev/null
env -u COIL_ASSET_DIR "$work/build/coil/coil" --headless --seconds 0.5 --data-dir "$work/data" >/dev/null
rm -rf "$work"
echo "subproject: ok"
