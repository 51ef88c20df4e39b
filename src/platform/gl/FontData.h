#pragma once
// DejaVu Sans, embedded at build time by cmake/WindowExtra.cmake so the game needs no font file.
#include <cstddef>

extern "C" {
extern const unsigned char coilFontData[];
extern const size_t coilFontDataSize;
}
