#pragma once
// DejaVu Sans, embedded at build time by cmake/WindowExtra.cmake so the game needs no font file.
#include <cstddef>

extern "C" {
extern const unsigned char coilFontData[];
extern const size_t coilFontDataSize;
// The characters the game's texts use beyond the atlas's own set, sorted (generated).
extern const unsigned int coilTextCodepoints[];
extern const size_t coilTextCodepointCount;
}
