// Distance-field coverage with a one-pixel ramp, whatever the text's scale.
uniform sampler2D uAtlas;
float Coverage(float field, float threshold) {
    float ramp = max(fwidth(field), 1e-3);
    return clamp((field - threshold) / ramp + 0.5, 0.0, 1.0);
}
