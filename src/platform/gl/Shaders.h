#pragma once

// The renderer's GLSL, one constant per file of src/platform/gl/shaders, embedded at build time
// (cmake/Shaders.cmake). Each is the text after the dialect's #version line; the lighting and
// glyph-coverage parts are put in front of the fragment shaders that use them.
namespace coil::shaders {

extern const char* const kLighting;
extern const char* const kGlyphCoverage;
extern const char* const kSphereVertex;
extern const char* const kSphereFragment;
extern const char* const kBoxVertex;
extern const char* const kBoxFragment;
extern const char* const kWorldTextVertex;
extern const char* const kWorldTextFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace coil::shaders
