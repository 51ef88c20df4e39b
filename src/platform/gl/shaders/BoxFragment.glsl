// Grid lines a fixed world width wide, anti-aliased over one pixel, fading out where the
// cells shrink to a few pixels so distant lines do not shimmer.
flat in vec3 vNormal;
flat in vec4 vColor;
flat in float vGrid;
in vec2 vGround;
uniform vec4 uPixelToRay;
out vec4 fragColor;
void main() {
    vec3 v = -normalize(vec3(gl_FragCoord.xy * uPixelToRay.xy + uPixelToRay.zw, -1.0));
    vec3 base = vColor.rgb;
    if (vGrid > 0.0) {
        vec2 cell = vGround / vGrid;
        vec2 toLine = abs(fract(cell - 0.5) - 0.5) * vGrid;  // world distance to the nearest line
        vec2 pixel = max(fwidth(vGround), vec2(1e-5));
        vec2 cover = clamp((0.03 - toLine) / pixel + 0.5, 0.0, 1.0);
        float fade = clamp(1.5 - max(pixel.x, pixel.y) / vGrid * 12.0, 0.0, 1.0);
        base = mix(base, base * 1.3 + vec3(0.015), max(cover.x, cover.y) * fade);
    }
    fragColor = vec4(Shade(base, normalize(vNormal), v, 0.12), vColor.a);
}
