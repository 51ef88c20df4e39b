/*
 * Draws a frame's boxes, spheres, floating labels and screen UI with OpenGL, in at most one draw
 * call per pass. Init readies both fonts, then builds programs, vertex layouts and textures; until
 * it succeeds, Render just clears the statistics. Each pass turns list items into a CPU array,
 * streams that into its own buffer and draws it through one shared index buffer. Render sets the
 * matrices, eye and frustum before the passes that read them. UI text may add glyphs to the small
 * font's atlas, so changed rows are uploaded between building the UI vertices and drawing them.
 */
#include "platform/gl/Renderer.h"

#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/FontData.h"
#include "platform/gl/Shaders.h"
#include "platform/render/ViewFrustum.h"

namespace coil {

namespace {

// One per sphere: the four corners of its quad come from gl_VertexID.
struct SphereInstance {
    // World-space centre in xyz, radius in w.
    glm::vec4 centerRadius;
    uint8_t color[4];
};

// The corners of a face share its normal, and faces share no vertices, so normals are not blended
// across an edge.
struct BoxVertex {
    glm::vec3 pos;
    glm::vec3 normal;
    uint8_t color[4];
    float grid;  // line spacing on an upward face, 0 for none
};

struct TextVertex {
    glm::vec3 pos;
    glm::vec2 uv;
    uint8_t color[4];
};

// params is (value, kind). BuildUiVertices writes kind 0 for a distance-field glyph, 1 for a
// filled shape, 2 for a ring, 3 for a triangle and 4 for a pixel glyph. Glyphs carry their texture
// coordinates in local and leave halfSize zero.
struct UiVertex {
    glm::vec2 pos;
    glm::vec2 local;
    glm::vec2 halfSize;
    glm::vec2 params;
    uint8_t color[4];
};

void PackColor(const Color& c, uint8_t out[4]) {
    // Clamps first because converting a float outside the byte's range is undefined; adding 0.5
    // rounds to nearest, so 0.5 becomes 128.
    const auto channel = [](float v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    out[0] = channel(c.r);
    out[1] = channel(c.g);
    out[2] = channel(c.b);
    out[3] = channel(c.a);
}

// Returns 0 and fills the error on failure, with the shader already deleted. Otherwise the caller
// must delete the result.
GLuint CompileShader(GLenum type, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(const std::string& header, const std::string& vertex, const std::string& fragment,
                   const std::string& name, std::string& error) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, header + vertex, error);
    // The fragment stage is skipped after a vertex failure, so the message still tells of the
    // vertex shader; fs is 0 in either case.
    const GLuint fs = vs != 0 ? CompileShader(GL_FRAGMENT_SHADER, header + fragment, error) : 0;
    if (fs == 0) {
        if (vs != 0) glDeleteShader(vs);
        error = name + " " + error;
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is merely marked for deletion here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = name + " program: " + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// A zero or unnormalised quaternion from the game must not skew or blank an item.
glm::quat SafeRotation(const glm::quat& q) {
    const float length2 = glm::dot(q, q);
    // Written as a negated comparison so that NaN, for which each comparison is false, also ends
    // up as no rotation.
    if (!(length2 > 1e-12f)) return glm::quat(1, 0, 0, 0);
    // (2, 0, 0, 0) has squared length 4 and is scaled by 0.5.
    return q * (1.0f / std::sqrt(length2));
}

// Records the layout in the bound vertex array, reading from the buffer now bound to
// GL_ARRAY_BUFFER. Both must be bound before the call.
void AttribFloat(GLuint index, int components, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
}

// GL_TRUE makes GL map the bytes 0 to 255 onto 0 to 1 for the shader.
void AttribColor(GLuint index, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offset));
}

// Streams a whole buffer each frame; orphaning lets the driver keep the previous one in flight.
void Upload(GLenum target, GLuint buffer, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

}  // namespace

// Owns the renderer's GL objects together with the CPU arrays that fill them. Names start at 0, so
// one that Init gives up halfway can still be destroyed: GL ignores 0 when deleting buffers and
// vertex arrays, and the destructor tests the rest.
struct GlRenderer::Gpu {
    GLuint sphereProgram = 0, boxProgram = 0, worldTextProgram = 0, uiProgram = 0;
    GLuint sphereVao = 0, boxVao = 0, worldTextVao = 0, uiVao = 0;
    GLuint sphereVertices = 0, boxVertices = 0, worldTextVertices = 0, uiVertices = 0, quadIndices = 0;
    GLuint atlas = 0, pixelAtlas = 0;
    // Counted in quads, not indices.
    size_t quadIndexCapacity = 0;
    bool multisampled = false;

    struct {
        GLint view, proj, lightDir, upDir, depthTerms, softEdge, pixelToRay, glow;
    } sphere{};
    struct {
        GLint view, proj, lightDir, upDir, pixelToRay;
    } box{};
    struct {
        GLint viewProj, atlas;
    } worldText{};
    struct {
        GLint viewport, atlas, pixels;
    } ui{};

    // These arrays live from frame to frame, so clearing them keeps their memory and a steady
    // scene stops allocating.
    std::vector<SphereInstance> sphereInstances;
    std::vector<BoxVertex> boxVerticesCpu;
    std::vector<TextVertex> textVertices;
    std::vector<UiVertex> uiVerticesCpu;

    // Uniforms keep their values in their program from frame to frame, so only a changed value
    // goes out again: on the page every GL call crosses into the browser.
    struct Kept {
        GLuint program;
        GLint location;
        float v[16];
    };
    std::vector<Kept> uniforms;  // a score of them: looked through in order
    GLuint program = 0;          // in use since the frame began (0: none yet)

    // True when `location` of `p` does not hold these `n` floats yet; they are noted.
    bool Fresh(GLuint p, GLint location, const float* v, size_t n) {
        // GL reports -1 for a uniform the linked program does not have; there is nothing to send.
        if (location < 0) return false;
        for (Kept& k : uniforms) {
            if (k.program != p || k.location != location) continue;
            // Compares bytes, not numbers. 0.0 and -0.0 count as different, which costs one extra
            // call and no wrong value.
            if (std::memcmp(k.v, v, n * sizeof(float)) == 0) return false;
            std::memcpy(k.v, v, n * sizeof(float));
            return true;
        }
        uniforms.push_back({p, location, {}});
        std::memcpy(uniforms.back().v, v, n * sizeof(float));
        return true;
    }
    // Must come before Set, which files values under the program noted here and sends them to the
    // one GL has in use.
    void Use(GLuint p) {
        if (p == program) return;
        glUseProgram(p);
        program = p;
    }
    // `n` floats: 1 to 4 a float or vector, 16 a matrix.
    void Set(GLint location, const float* v, size_t n);
    void Set(GLint location, const glm::mat4& m) { Set(location, glm::value_ptr(m), 16); }
    void Set(GLint location, float x) { Set(location, &x, 1); }
    void Set(GLint location, glm::vec2 v) { Set(location, glm::value_ptr(v), 2); }
    void Set(GLint location, glm::vec3 v) { Set(location, glm::value_ptr(v), 3); }
    void Set(GLint location, glm::vec4 v) { Set(location, glm::value_ptr(v), 4); }

    // Both quad passes share one index buffer of two triangles per four vertices.
    void EnsureQuadIndices(size_t quads) {
        if (quads <= quadIndexCapacity) return;
        // Doubles from at least 1024, so growth is rare: 3000 quads take room for 4096.
        size_t capacity = std::max<size_t>(1024, quadIndexCapacity);
        while (capacity < quads) capacity *= 2;
        std::vector<uint32_t> indices(capacity * 6);
        for (size_t q = 0; q < capacity; ++q) {
            const auto base = static_cast<uint32_t>(q * 4);
            // Corners come as bottom left, bottom right, top left, top right. Quad 1 gives 4, 5, 6
            // and 6, 5, 7, two triangles wound the same way.
            const uint32_t quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
            std::memcpy(&indices[q * 6], quad, sizeof(quad));
        }
        // The element buffer binding belongs to the bound vertex array, so this is called with one
        // that uses quadIndices. The buffer's name stays the same, so the other vertex arrays see
        // the new contents too.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        quadIndexCapacity = capacity;
    }

    ~Gpu() {
        // Called only while the context that made these still exists (see GlRenderer's owner).
        const GLuint programs[] = {sphereProgram, boxProgram, worldTextProgram, uiProgram};
        for (GLuint p : programs)
            if (p != 0) glDeleteProgram(p);
        const GLuint vaos[] = {sphereVao, boxVao, worldTextVao, uiVao};
        glDeleteVertexArrays(4, vaos);
        const GLuint buffers[] = {sphereVertices, boxVertices, worldTextVertices, uiVertices, quadIndices};
        glDeleteBuffers(5, buffers);
        if (atlas != 0) glDeleteTextures(1, &atlas);
        if (pixelAtlas != 0) glDeleteTextures(1, &pixelAtlas);
    }
};

// The length picks the GL call, and anything but 1 to 4 is sent as a 4x4 matrix. An unchanged
// value returns before any GL call.
void GlRenderer::Gpu::Set(GLint location, const float* v, size_t n) {
    if (!Fresh(program, location, v, n)) return;
    switch (n) {
        case 1:
            glUniform1fv(location, 1, v);
            break;
        case 2:
            glUniform2fv(location, 1, v);
            break;
        case 3:
            glUniform3fv(location, 1, v);
            break;
        case 4:
            glUniform4fv(location, 1, v);
            break;
        default:
            glUniformMatrix4fv(location, 1, GL_FALSE, v);
            break;
    }
}

namespace {

// The font and characters the atlas was baked from: a cache of another set is baked again.
uint64_t FontHash() {
    uint64_t h = 1469598103934665603ull;
    // Xor followed by multiply makes the order of the values count, not just their sum; unsigned
    // overflow wraps by definition.
    for (size_t i = 0; i < coilFontDataSize; ++i) h = (h ^ coilFontData[i]) * 1099511628211ull;
    for (size_t i = 0; i < coilTextCodepointCount; ++i) h = (h ^ coilTextCodepoints[i]) * 1099511628211ull;
    return h;
}

// Far more than the atlas takes (about half a megabyte): a bound on what is read back.
constexpr std::streamoff kMaxAtlasCache = 16 << 20;

}  // namespace

// The cache file is the 8-byte hash followed by the serialised atlas. A missing, outdated or
// damaged file leads to a fresh bake, and failing to write one does not fail the call. An empty
// path turns the cache off both ways.
bool GlRenderer::LoadFont(std::string& error) {
    const uint64_t hash = FontHash();
    if (!atlasCache_.empty()) {
        std::ifstream in(atlasCache_, std::ios::binary | std::ios::ate);
        // The file was opened at its end, so the position is its size. -1 for a file that did not
        // open fails the test below.
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size > static_cast<std::streamoff>(sizeof hash) && size <= kMaxAtlasCache) {
            std::string bytes(static_cast<size_t>(size), '\0');
            in.seekg(0);
            uint64_t kept = 0;
            std::string why;
            if (in.read(bytes.data(), size)) std::memcpy(&kept, bytes.data(), sizeof kept);
            // The stream is tested again because a short read leaves kept at 0, which says nothing
            // about the file. The reason in why is dropped, as baking follows anyway.
            if (in && kept == hash &&
                font_.Load(reinterpret_cast<const unsigned char*>(bytes.data()) + sizeof hash,
                           bytes.size() - sizeof hash, why))
                return true;
        }
    }
    if (!font_.Build(coilFontData, coilFontDataSize, error)) return false;
    if (!atlasCache_.empty()) {
        // Written whole under another name first: a page closed mid-write leaves no half file.
        const std::string part = atlasCache_ + ".part";
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        const std::string bytes = font_.Serialize();
        out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // The stream is checked after close, since buffered bytes may fail to reach the file until
        // then. If writing or renaming fails, the partial file is removed.
        if (!out || std::rename(part.c_str(), atlasCache_.c_str()) != 0) std::remove(part.c_str());
    }
    return true;
}

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() = default;

// Needs the GL context that made the objects. Afterwards Render draws nothing and ReadPixels
// returns false until Init succeeds again.
void GlRenderer::Release() {
    gpu_.reset();
    ready_ = false;
}

// Builds into a local Gpu and hands it over at the very end. Any early return after its creation
// destroys it along with the GL objects made so far, leaving the renderer not ready.
bool GlRenderer::Init(bool gles, std::string& error) {
    Release();
    if (!LoadFont(error)) return false;
    if (!pixelFont_.Init(coilFontData, coilFontDataSize, error)) return false;

    auto gpu = std::make_unique<Gpu>();
    Gpu& g = *gpu;
    // GLSL wants the version line ahead of the code, so the header goes in front of both stages.
    // GLSL ES has no default float precision in fragment shaders, hence the extra line.
    const std::string header = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    {
        using namespace shaders;
        g.sphereProgram =
            LinkProgram(header, kSphereVertex, std::string(kLighting) + kSphereFragment, "sphere", error);
        g.boxProgram = LinkProgram(header, kBoxVertex, std::string(kLighting) + kBoxFragment, "box", error);
        g.worldTextProgram = LinkProgram(
            header, kWorldTextVertex, std::string(kGlyphCoverage) + kWorldTextFragment, "world text", error);
        g.uiProgram = LinkProgram(header, kUiVertex, std::string(kGlyphCoverage) + kUiFragment, "ui", error);
    }
    // Checked together after all four attempts; if several fail, the error names the last.
    if (g.sphereProgram == 0 || g.boxProgram == 0 || g.worldTextProgram == 0 || g.uiProgram == 0)
        return false;

    // Filled by position: the order must match the members of the struct, or values go to the
    // wrong uniform without a compile error.
    g.sphere = {glGetUniformLocation(g.sphereProgram, "uView"),
                glGetUniformLocation(g.sphereProgram, "uProj"),
                glGetUniformLocation(g.sphereProgram, "uLightDir"),
                glGetUniformLocation(g.sphereProgram, "uUpDir"),
                glGetUniformLocation(g.sphereProgram, "uDepthTerms"),
                glGetUniformLocation(g.sphereProgram, "uSoftEdge"),
                glGetUniformLocation(g.sphereProgram, "uPixelToRay"),
                glGetUniformLocation(g.sphereProgram, "uGlow")};
    g.box = {glGetUniformLocation(g.boxProgram, "uView"), glGetUniformLocation(g.boxProgram, "uProj"),
             glGetUniformLocation(g.boxProgram, "uLightDir"), glGetUniformLocation(g.boxProgram, "uUpDir"),
             glGetUniformLocation(g.boxProgram, "uPixelToRay")};
    g.worldText = {glGetUniformLocation(g.worldTextProgram, "uViewProj"),
                   glGetUniformLocation(g.worldTextProgram, "uAtlas")};
    g.ui = {glGetUniformLocation(g.uiProgram, "uViewport"), glGetUniformLocation(g.uiProgram, "uAtlas"),
            glGetUniformLocation(g.uiProgram, "uPixels")};
    // The texture units never change: the glyph atlas on unit 0, the small font's on unit 1.
    glUseProgram(g.worldTextProgram);
    glUniform1i(g.worldText.atlas, 0);
    glUseProgram(g.uiProgram);
    glUniform1i(g.ui.atlas, 0);
    glUniform1i(g.ui.pixels, 1);
    glUseProgram(0);

    GLuint vaos[4];
    glGenVertexArrays(4, vaos);
    g.sphereVao = vaos[0];
    g.boxVao = vaos[1];
    g.worldTextVao = vaos[2];
    g.uiVao = vaos[3];
    GLuint buffers[5];
    glGenBuffers(5, buffers);
    g.sphereVertices = buffers[0];
    g.boxVertices = buffers[1];
    g.worldTextVertices = buffers[2];
    g.uiVertices = buffers[3];
    g.quadIndices = buffers[4];

    glBindVertexArray(g.sphereVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.sphereVertices);
    // The attribute numbers must agree with the inputs the shaders declare, here and in the
    // layouts below.
    AttribFloat(0, 4, sizeof(SphereInstance), offsetof(SphereInstance, centerRadius));
    AttribColor(1, sizeof(SphereInstance), offsetof(SphereInstance, color));
    // A divisor of 1 moves the attribute on once per instance, so the four corners of a quad read
    // the same sphere.
    glVertexAttribDivisor(0, 1);
    glVertexAttribDivisor(1, 1);
    // Stored in the vertex array, so binding that array before a draw brings the indices along.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);

    glBindVertexArray(g.boxVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.boxVertices);
    AttribFloat(0, 3, sizeof(BoxVertex), offsetof(BoxVertex, pos));
    AttribFloat(1, 3, sizeof(BoxVertex), offsetof(BoxVertex, normal));
    AttribColor(2, sizeof(BoxVertex), offsetof(BoxVertex, color));
    AttribFloat(3, 1, sizeof(BoxVertex), offsetof(BoxVertex, grid));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);

    glBindVertexArray(g.worldTextVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.worldTextVertices);
    AttribFloat(0, 3, sizeof(TextVertex), offsetof(TextVertex, pos));
    AttribFloat(1, 2, sizeof(TextVertex), offsetof(TextVertex, uv));
    AttribColor(2, sizeof(TextVertex), offsetof(TextVertex, color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);

    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVertices);
    AttribFloat(0, 2, sizeof(UiVertex), offsetof(UiVertex, pos));
    AttribFloat(1, 2, sizeof(UiVertex), offsetof(UiVertex, local));
    AttribFloat(2, 2, sizeof(UiVertex), offsetof(UiVertex, halfSize));
    AttribFloat(3, 2, sizeof(UiVertex), offsetof(UiVertex, params));
    AttribColor(4, sizeof(UiVertex), offsetof(UiVertex, color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.quadIndices);
    // The sphere pass draws the first six indices without asking for them, so they have to exist
    // from here on.
    g.EnsureQuadIndices(1024);
    glBindVertexArray(0);

    glGenTextures(1, &g.atlas);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    // Rows of one-byte texels follow each other without padding; GL's default alignment of 4 would
    // misread widths not divisible by 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.Width(), font_.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.Pixels().data());
    // No mip levels: averaging a distance field lowers the ridge of a thin stroke until it
    // vanishes ("l", the stem of "J"), while one bilinear sample of the field stays a distance.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Texel on pixel by construction, so nearest sampling is exact and never reaches a neighbour.
    glGenTextures(1, &g.pixelAtlas);
    glBindTexture(GL_TEXTURE_2D, g.pixelAtlas);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, PixelFont::kAtlasSize, PixelFont::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, pixelFont_.Pixels().data());
    // The whole texture has just been sent, so the first UI pass uploads just what it adds.
    pixelFont_.ClearDirty();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLint samples = 0;
    // Asked once. More than one sample lets DrawSpheres smooth outlines through coverage.
    glGetIntegerv(GL_SAMPLES, &samples);
    g.multisampled = samples > 1;

    // GL holds on to an error until it is read, so one query here covers the calls above. It also
    // catches an error left by GL code that ran before Init.
    if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%04X", status);
        error = std::string("renderer set-up left GL error ") + code;
        return false;
    }
    gpu_ = std::move(gpu);
    ready_ = true;
    return true;
}

void GlRenderer::Render(const DrawList& list, int pixelWidth, int pixelHeight) {
    const auto start = std::chrono::steady_clock::now();
    // Cleared ahead of the test, so a skipped frame reports zeros and not the last frame's counts.
    stats_ = {};
    if (!ready_ || pixelWidth <= 0 || pixelHeight <= 0) return;

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, pixelWidth, pixelHeight);
    // glClear obeys the write masks, so both must be open before it.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    // Colour blends by source alpha, but alpha itself uses factor 1. Half-transparent over opaque
    // then gives 0.5 + 1 * 0.5 = 1; using source alpha twice would give 0.75 and leave the frame
    // see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);

    // Other code may have switched programs since the last frame. Forgetting the noted one makes
    // the first Use call GL; the uniform values stay noted, as they belong to the programs.
    gpu_->program = 0;
    viewportSize_ = {pixelWidth, pixelHeight};
    viewMatrix_ = ViewMatrix(list.camera);
    projMatrix_ =
        ProjectionMatrix(list.camera, static_cast<float>(pixelWidth) / static_cast<float>(pixelHeight));
    eye_ = list.camera.position;
    // Taken from projection times view, so Visible can test world-space positions directly.
    frustum_ = ViewFrustum::Of(projMatrix_ * viewMatrix_);

    // Boxes come first, so that glows blend over them; spheres then cover the glows, and labels
    // and UI are laid on top without a depth test. Moving a pass changes what hides what.
    DrawBoxes(list);
    DrawSpheres(list.glows, true);
    DrawSpheres(list.spheres, false);
    DrawWorldTexts(list);
    DrawUi(list, pixelWidth, pixelHeight);
    glBindVertexArray(0);

    // Time the CPU spent on this call. GL may carry out the commands later, so it does not measure
    // the GPU's work.
    stats_.submitMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sends both directions in view space. Taking the 3x3 part of the view matrix drops its
// translation, which must not affect a direction. The caller has to Use its program first.
void GlRenderer::SetLightUniforms(int lightLocation, int upLocation) const {
    // Light from high above, a little from the camera's side, so snakes read as round from above.
    const glm::mat3 toView(viewMatrix_);
    gpu_->Set(lightLocation, glm::normalize(toView * glm::normalize(glm::vec3(-0.35f, 1.0f, -0.45f))));
    gpu_->Set(upLocation, glm::normalize(toView * glm::vec3(0, 1, 0)));
}

// Packs a scale in xy and an offset in zw, so that pixel * xy + zw is the slope of the view ray at
// that pixel. With width 800 and rayX 0.8 the step is 0.002: pixel 0 gives -0.8, 400 gives 0 and
// 800 gives 0.8.
void GlRenderer::SetRayUniform(int location) const {
    const float rayX = 1.0f / projMatrix_[0][0], rayY = 1.0f / projMatrix_[1][1];
    gpu_->Set(location, glm::vec4(2.0f * rayX / static_cast<float>(viewportSize_.x),
                                  2.0f * rayY / static_cast<float>(viewportSize_.y), -rayX, -rayY));
}

bool GlRenderer::Visible(glm::vec3 center, float radius) const {
    return frustum_.Sees(center, radius);
}

// Boxes go out as their camera-facing faces only, already in world space: on software GL the
// per-vertex and per-triangle cost dominates, and a box never shows more than three faces.
void GlRenderer::DrawBoxes(const DrawList& list) {
    if (list.boxes.empty()) return;
    Gpu& g = *gpu_;
    std::vector<BoxVertex>& vertices = g.boxVerticesCpu;
    vertices.clear();
    for (const BoxItem& box : list.boxes) {
        // A negative size counts as its positive twin; otherwise the faces would turn inside out.
        const glm::vec3 half = glm::abs(box.size) * 0.5f;
        // The half diagonal is the radius of a sphere around the box, whatever its rotation: size
        // (2, 4, 4) has half (1, 2, 2) and radius 3.
        if (!Visible(box.center, glm::length(half))) {
            ++stats_.culled;
            continue;
        }
        const glm::mat3 axes = glm::mat3_cast(SafeRotation(box.rotation));
        // The box's half edges in world space; each face centre and corner is a sum of these.
        const glm::vec3 extent[3] = {axes[0] * half.x, axes[1] * half.y, axes[2] * half.z};
        uint8_t color[4];
        PackColor(box.color, color);
        for (int axis = 0; axis < 3; ++axis) {
            // The other two axes span the face, taken in a cycle: for axis 2 they are 0 and 1.
            const glm::vec3& u = extent[(axis + 1) % 3];
            const glm::vec3& v = extent[(axis + 2) % 3];
            for (float side : {1.0f, -1.0f}) {
                const glm::vec3 normal = axes[axis] * side;
                const glm::vec3 faceCenter = box.center + extent[axis] * side;
                // The eye must lie strictly in front of the face's plane. Of two opposite faces at
                // most one passes, and with the eye inside the box none does.
                if (glm::dot(normal, eye_ - faceCenter) <= 0.0f) continue;
                // normal.y is the cosine of the tilt, so tops leaning up to about 25 degrees keep
                // their grid. A negative spacing counts as none.
                const float grid = normal.y > 0.9f ? std::max(box.gridSpacing, 0.0f) : 0.0f;
                const glm::vec3 corners[4] = {faceCenter - u - v, faceCenter + u - v, faceCenter - u + v,
                                              faceCenter + u + v};
                for (const glm::vec3& corner : corners)
                    vertices.push_back({corner, normal, {color[0], color[1], color[2], color[3]}, grid});
            }
        }
        // Counts boxes that passed the frustum test, even if no face was added.
        ++stats_.boxes;
    }
    if (vertices.empty()) return;
    const size_t quads = vertices.size() / 4;
    g.Use(g.boxProgram);
    g.Set(g.box.view, viewMatrix_);
    g.Set(g.box.proj, projMatrix_);
    SetLightUniforms(g.box.lightDir, g.box.upDir);
    SetRayUniform(g.box.pixelToRay);
    glBindVertexArray(g.boxVao);
    // Needs boxVao bound, because growing the indices binds the element buffer.
    g.EnsureQuadIndices(quads);
    Upload(GL_ARRAY_BUFFER, g.boxVertices, vertices.data(), vertices.size() * sizeof(BoxVertex));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
}

// Every sphere of a pass in one instanced draw of the first quad's six indices: the CPU writes
// one instance per sphere, not four vertices, and the triangles are the ones four vertices made.
// Glows go first and leave the depth buffer alone, so every part drawn after covers them.
void GlRenderer::DrawSpheres(const std::vector<SphereItem>& spheres, bool glow) {
    if (spheres.empty()) return;
    Gpu& g = *gpu_;
    std::vector<SphereInstance>& instances = g.sphereInstances;
    // Sized for the case where nothing is culled; count marks how many entries are filled, and
    // just those are uploaded. Entries beyond it may hold an earlier pass's data.
    instances.resize(spheres.size());
    size_t count = 0;
    for (const SphereItem& sphere : spheres) {
        if (!Visible(sphere.center, sphere.radius)) continue;
        SphereInstance& in = instances[count++];
        in.centerRadius = glm::vec4(sphere.center, sphere.radius);
        PackColor(sphere.color, in.color);
    }
    stats_.culled += static_cast<int>(spheres.size() - count);
    if (count == 0) return;
    g.Use(g.sphereProgram);
    g.Set(g.sphere.view, viewMatrix_);
    g.Set(g.sphere.proj, projMatrix_);
    // glm indexes by column, then row: these two entries scale and shift view-space z into
    // clip-space z.
    g.Set(g.sphere.depthTerms, glm::vec2(projMatrix_[2][2], projMatrix_[3][2]));
    // Follows the same condition as the coverage switch below; the two must change together.
    g.Set(g.sphere.softEdge, g.multisampled && !glow ? 1.0f : 0.0f);
    g.Set(g.sphere.glow, glow ? 1.0f : 0.0f);
    SetLightUniforms(g.sphere.lightDir, g.sphere.upDir);
    SetRayUniform(g.sphere.pixelToRay);
    glBindVertexArray(g.sphereVao);
    Upload(GL_ARRAY_BUFFER, g.sphereVertices, instances.data(), count * sizeof(SphereInstance));
    const bool coverage = g.multisampled && !glow;
    // Turns alpha into a share of covered samples, which smooths an outline without sorting the
    // spheres by distance. It is switched off after the draw so that labels and UI blend normally.
    if (coverage) glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    if (glow) glDepthMask(GL_FALSE);
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    // Restored at once, since the solid spheres drawn next must write depth to hide each other
    // properly.
    if (glow) glDepthMask(GL_TRUE);
    if (coverage) glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    // Glows are left out of this count, though they do add to the culled items and draw calls.
    if (!glow) stats_.spheres = static_cast<int>(count);
    ++stats_.drawCalls;
}

// Lays out each label around its own position, turns the quads into world space and draws all
// labels in one call. Labels are not tested against the frustum here; GL clips them.
void GlRenderer::DrawWorldTexts(const DrawList& list) {
    if (list.worldTexts.empty()) return;
    Gpu& g = *gpu_;
    std::vector<TextVertex>& vertices = g.textVertices;
    vertices.clear();
    for (const WorldTextItem& item : list.worldTexts) {
        glyphScratch_.clear();
        font_.Layout(item.text, TextAlign::Center, glyphScratch_);
        const std::vector<GlyphQuad>& glyphs = glyphScratch_;
        const glm::quat rotation = SafeRotation(item.rotation);
        // Layout works in line units, so both axes carry the label's height: a corner at x = 0.5
        // with height 2 lies 1 world unit along the turned x axis.
        const glm::vec3 xAxis = rotation * glm::vec3(item.height, 0, 0);
        const glm::vec3 yAxis = rotation * glm::vec3(0, item.height, 0);
        uint8_t color[4];
        PackColor(item.color, color);
        for (const GlyphQuad& q : glyphs) {
            const glm::vec3 corners[4] = {
                item.position + xAxis * q.x0 + yAxis * q.y0, item.position + xAxis * q.x1 + yAxis * q.y0,
                item.position + xAxis * q.x0 + yAxis * q.y1, item.position + xAxis * q.x1 + yAxis * q.y1};
            // Same corner order as the positions and the shared indices; changing one alone twists
            // or mirrors the letters.
            const glm::vec2 uvs[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u0, q.v1}, {q.u1, q.v1}};
            for (int i = 0; i < 4; ++i)
                vertices.push_back({corners[i], uvs[i], {color[0], color[1], color[2], color[3]}});
        }
    }
    if (vertices.empty()) return;
    const size_t quads = vertices.size() / 4;
    g.Use(g.worldTextProgram);
    g.Set(g.worldText.viewProj, projMatrix_ * viewMatrix_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glBindVertexArray(g.worldTextVao);
    g.EnsureQuadIndices(quads);
    Upload(GL_ARRAY_BUFFER, g.worldTextVertices, vertices.data(), vertices.size() * sizeof(TextVertex));
    // Name tags float above the field: a body passing under one must not cut letters out of it.
    // They come after the world and before all UI, so no panel or button is ever covered.
    glDisable(GL_DEPTH_TEST);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    glEnable(GL_DEPTH_TEST);
    // Counts quads, so spaces are not included.
    stats_.glyphs += static_cast<int>(quads);
    ++stats_.drawCalls;
}

// Puts shapes and both kinds of glyph into one array in list order. With the depth test off, that
// order decides what lies on top: later items cover earlier ones. It starts by clearing the array,
// since DrawUi may call it twice in a frame.
void GlRenderer::BuildUiVertices(const DrawList& list) {
    std::vector<UiVertex>& vertices = gpu_->uiVerticesCpu;
    vertices.clear();
    for (const DrawList::UiItem& item : list.ui) {
        uint8_t color[4];
        if (item.isText) {
            const UiTextItem& text = item.text;
            PackColor(text.color, color);
            glyphScratch_.clear();
            // Small text comes from pixel glyphs, already in screen pixels. Other heights use the
            // distance field, whose line units are scaled and moved below.
            const bool pixelGlyphs = PixelFont::Handles(text.pixelHeight);
            if (pixelGlyphs) {
                pixelFont_.Layout(text.text, text.align, text.position, text.pixelHeight, glyphScratch_);
            } else {
                font_.Layout(text.text, text.align, glyphScratch_);
                const float s = text.pixelHeight;
                for (GlyphQuad& q : glyphScratch_) {
                    q.x0 = text.position.x + q.x0 * s;
                    q.x1 = text.position.x + q.x1 * s;
                    q.y0 = text.position.y + q.y0 * s;
                    q.y1 = text.position.y + q.y1 * s;
                }
            }
            // Tells the shader which atlas the quad belongs to, since both are bound for the same
            // draw.
            const glm::vec2 params(0.0f, pixelGlyphs ? 4.0f : 0.0f);
            for (const GlyphQuad& q : glyphScratch_) {
                const glm::vec2 corners[4] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x0, q.y1}, {q.x1, q.y1}};
                const glm::vec2 uvs[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u0, q.v1}, {q.u1, q.v1}};
                for (int i = 0; i < 4; ++i)
                    vertices.push_back(
                        {corners[i], uvs[i], {0, 0}, params, {color[0], color[1], color[2], color[3]}});
            }
            stats_.glyphs += static_cast<int>(glyphScratch_.size());
        } else {
            const UiRectItem& rect = item.rect;
            const float fill = std::clamp(rect.fillAmount, 0.0f, 1.0f);
            const glm::vec2 half = glm::abs(rect.size) * 0.5f;
            // An empty shape is skipped before the count below, so it does not appear in uiItems.
            if (fill <= 0.0f || half.x <= 0.0f || half.y <= 0.0f) continue;
            PackColor(rect.color, color);
            // No corner radius can exceed half the shorter side: a 100 by 20 rectangle is limited
            // to 10.
            const float limit = std::min(half.x, half.y);
            const float radius = rect.circle ? limit : std::clamp(rect.cornerRadius, 0.0f, limit);
            // A triangle takes precedence over a ring, and a ring over a filled shape. The value
            // that goes with the kind is chosen in the same order, so a ring passes its capped
            // ring value and not the radius.
            const float kind = rect.triangle ? 3.0f : rect.ring > 0.0f ? 2.0f : 1.0f;
            const float param = rect.triangle ? 0.0f : rect.ring > 0.0f ? std::min(rect.ring, limit) : radius;
            // One pixel of margin holds the anti-aliased edge; the fill cut stays hard.
            const float left = -half.x - 1.0f;
            // A partial fill cuts the quad but not halfSize, so the shape is cropped and not
            // squeezed. With half width 50 and fill 0.25 the right edge is -50 + 25 = -25; a full
            // one ends at 51, margin included.
            const float right = fill < 1.0f ? -half.x + fill * 2.0f * half.x : half.x + 1.0f;
            const float bottom = -half.y - 1.0f, top = half.y + 1.0f;
            const glm::vec2 locals[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
            for (const glm::vec2& local : locals)
                vertices.push_back({rect.position + local,
                                    local,
                                    half,
                                    {param, kind},
                                    {color[0], color[1], color[2], color[3]}});
        }
        ++stats_.uiItems;
    }
}

void GlRenderer::UploadPixelGlyphs() {
    if (!pixelFont_.Dirty()) return;
    const int begin = pixelFont_.DirtyBegin();
    // Whole rows are sent because they lie next to each other in memory: a band from 10 to 22 is
    // 12 rows starting at byte 10 * 1024.
    const int rows = pixelFont_.DirtyEnd() - begin;
    // Binds to whichever texture unit is active, so DrawUi calls this before it sets up its own
    // two units.
    glBindTexture(GL_TEXTURE_2D, gpu_->pixelAtlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, begin, PixelFont::kAtlasSize, rows, GL_RED, GL_UNSIGNED_BYTE,
                    pixelFont_.Pixels().data() + static_cast<size_t>(begin) * PixelFont::kAtlasSize);
    pixelFont_.ClearDirty();
}

void GlRenderer::DrawUi(const DrawList& list, int pixelWidth, int pixelHeight) {
    if (list.ui.empty()) return;
    Gpu& g = *gpu_;
    // Kept because a second build would otherwise count the same items and glyphs twice.
    const RenderStats before = stats_;
    BuildUiVertices(list);
    if (pixelFont_.Overflowed()) {
        // The atlas filled up with sizes of earlier frames: start it over with this frame's.
        pixelFont_.Reset();
        stats_ = before;
        // All items are built again, as Reset gives glyphs new places and the coordinates from the
        // first build are void. There is no third try: what still does not fit is left out of this
        // frame.
        BuildUiVertices(list);
    }
    const std::vector<UiVertex>& vertices = g.uiVerticesCpu;
    // Rows that became dirty stay marked when nothing is drawn and go out with a later frame.
    if (vertices.empty()) return;
    UploadPixelGlyphs();
    const size_t quads = vertices.size() / 4;
    g.Use(g.uiProgram);
    g.Set(g.ui.viewport, glm::vec2(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)));
    // Both atlases are bound so that one draw can hold either kind of glyph. Unit 0 is made active
    // last, which is where the label pass binds its texture.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.pixelAtlas);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glBindVertexArray(g.uiVao);
    g.EnsureQuadIndices(quads);
    Upload(GL_ARRAY_BUFFER, g.uiVertices, vertices.data(), vertices.size() * sizeof(UiVertex));
    // UI vertices carry no depth and must cover the scene; the test is turned back on to leave the
    // state as Render set it.
    glDisable(GL_DEPTH_TEST);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    glEnable(GL_DEPTH_TEST);
    ++stats_.drawCalls;
}

// Reads the default framebuffer, so call it after Render and before the buffers are swapped, when
// GL no longer promises their contents. On false the vector may already be resized.
bool GlRenderer::ReadPixels(int pixelWidth, int pixelHeight, std::vector<uint8_t>& rgba) {
    if (!ready_ || pixelWidth <= 0 || pixelHeight <= 0) return false;
    const size_t rowBytes = static_cast<size_t>(pixelWidth) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(pixelHeight));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Empties out older errors, so the check after the read speaks for the read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, pixelWidth, pixelHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL hands rows bottom first; images want the top row first.
    std::vector<uint8_t> row(rowBytes);
    // Swaps rows from both ends towards the middle. With height 5 it swaps 0 with 4 and 1 with 3,
    // and row 2 stays where it is.
    for (int y = 0; y < pixelHeight / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * rowBytes;
        uint8_t* b = rgba.data() + static_cast<size_t>(pixelHeight - 1 - y) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return true;
}

}  // namespace coil
