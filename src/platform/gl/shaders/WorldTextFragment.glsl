in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float field = texture(uAtlas, vUv).r;
    // A thin dark outline keeps labels readable over any ground colour.
    float fill = Coverage(field, 0.5);
    float outline = Coverage(field, 0.36) * 0.6;
    float alpha = fill + outline * (1.0 - fill);
    if (alpha <= 0.0) discard;
    fragColor = vec4(vColor.rgb * (fill / alpha), alpha * vColor.a);
}
