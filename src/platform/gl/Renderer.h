#pragma once
// OpenGL 3.3 core / GLES 3.0 back end of IRenderer. Everything of one kind goes out in one
// draw call: spheres as ray-traced impostor quads, boxes as their visible faces, world labels,
// and the whole UI (rects and text interleaved in list order) from one glyph atlas.
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/FontAtlas.h"
#include "platform/gl/PixelFont.h"
#include "platform/render/DrawList.h"
#include "platform/render/ViewFrustum.h"

namespace coil {

struct RenderStats {
    int drawCalls = 0;
    int spheres = 0;  // drawn, after culling
    int boxes = 0;    // drawn, after culling
    int culled = 0;   // spheres and boxes outside the view, skipped on the CPU
    int glyphs = 0;
    int uiItems = 0;
    double submitMilliseconds = 0;  // CPU time of the last Render(), without presenting
};

class GlRenderer final : public IRenderer {
  public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current context whose functions are already loaded. `gles` picks the shader
    // dialect (GLSL ES 3.00 instead of 3.30 core). Returns false with the reason on failure.
    bool Init(bool gles, std::string& error);
    // A file that keeps the baked glyph atlas from one start to the next (set before Init):
    // baking takes a slow phone most of a second. An absent, stale or damaged file is baked
    // again and rewritten; one that cannot be written costs only the bake.
    void SetAtlasCache(std::string path) { atlasCache_ = std::move(path); }
    bool Ready() const { return ready_; }
    // Frees the GPU objects; call while the context is still current (before it is destroyed).
    void Release();

    void Render(const DrawList& list, int pixelWidth, int pixelHeight) override;
    bool ReadPixels(int pixelWidth, int pixelHeight, std::vector<uint8_t>& rgba) override;

    const RenderStats& LastStats() const { return stats_; }
    const FontAtlas& Font() const { return font_; }
    // Small screen text: where its glyphs land is what the window tests compare.
    PixelFont& SmallFont() { return pixelFont_; }

  private:
    struct Gpu;
    bool LoadFont(std::string& error);
    void DrawBoxes(const DrawList& list);
    void DrawSpheres(const std::vector<SphereItem>& spheres, bool glow);
    void DrawWorldTexts(const DrawList& list);
    void DrawUi(const DrawList& list, int pixelWidth, int pixelHeight);
    void BuildUiVertices(const DrawList& list);
    void UploadPixelGlyphs();
    void SetLightUniforms(int lightLocation, int upLocation) const;
    void SetRayUniform(int location) const;
    bool Visible(glm::vec3 center, float radius) const;

    std::unique_ptr<Gpu> gpu_;
    FontAtlas font_;
    std::string atlasCache_;
    PixelFont pixelFont_;
    RenderStats stats_;
    bool ready_ = false;
    glm::mat4 viewMatrix_{1.0f};
    glm::mat4 projMatrix_{1.0f};
    glm::ivec2 viewportSize_{1, 1};
    glm::vec3 eye_{0, 0, 0};
    ViewFrustum frustum_;
    std::vector<GlyphQuad> glyphScratch_;
};

}  // namespace coil
