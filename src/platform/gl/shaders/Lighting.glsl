// Shared by the lit passes. All vectors in GL view space.
uniform vec3 uLightDir;
uniform vec3 uUpDir;
vec3 Shade(vec3 base, vec3 n, vec3 v, float specular) {
    float diffuse = max(dot(n, uLightDir), 0.0);
    float sky = dot(n, uUpDir) * 0.5 + 0.5;
    vec3 ambient = base * mix(0.32, 0.58, sky);
    float shine = pow(max(dot(n, normalize(uLightDir + v)), 0.0), 48.0) * specular;
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * 0.35;
    return ambient + base * diffuse * 0.62 + vec3(shine) + rim * mix(base, vec3(1.0), 0.5);
}
