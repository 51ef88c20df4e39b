/* The browser build's stand-in for the desktop GL loader: WebGL 2 is GLES 3.0, whose
   functions emscripten links directly, so there is nothing to load. */
#pragma once
#include <GLES3/gl3.h>
