// vParams.y picks the item: 0 distance-field glyph (vLocal is the atlas uv), 1 rounded rect
// (vLocal is the pixel offset from the rect's centre, vParams.x the corner radius), 2 ring
// (vParams.x its thickness), 3 triangle with its tip at the top centre, 4 glyph of the pixel
// font (vLocal is its atlas uv, one texel per pixel).
uniform sampler2D uPixels;
in vec2 vLocal;
flat in vec2 vHalfSize;
flat in vec2 vParams;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float alpha;
    if (vParams.y < 0.5) {
        alpha = Coverage(texture(uAtlas, vLocal).r, 0.5);
    } else if (vParams.y > 3.5) {
        alpha = texture(uPixels, vLocal).r;
    } else if (vParams.y < 1.5) {
        vec2 q = abs(vLocal) - vHalfSize + vParams.x;
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vParams.x;
        alpha = clamp(0.5 - dist, 0.0, 1.0);
    } else if (vParams.y < 2.5) {
        float r = min(vHalfSize.x, vHalfSize.y);
        float dist = abs(length(vLocal) - r + 0.5 * vParams.x) - 0.5 * vParams.x;
        alpha = clamp(0.5 - dist, 0.0, 1.0);
    } else {
        // Signed distance to the slanted sides and the base, in pixels.
        vec2 h = vHalfSize;
        vec2 n = normalize(vec2(2.0 * h.y, h.x));
        float side = dot(vec2(abs(vLocal.x), vLocal.y - h.y), n);
        float dist = max(side, -h.y - vLocal.y);
        alpha = clamp(0.5 - dist, 0.0, 1.0);
    }
    if (alpha <= 0.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
