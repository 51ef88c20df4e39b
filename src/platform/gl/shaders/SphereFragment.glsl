// The eye ray comes from the pixel position, which keeps the interpolated inputs to two flat
// vectors: on software GL triangle set-up cost grows with every varying.
flat in vec4 vSphere;
flat in vec4 vColor;
uniform vec4 uPixelToRay;  // view-space ray (xy) at z = -1 from gl_FragCoord.xy
uniform vec2 uDepthTerms;  // clip z = x * view z + y, clip w = -view z
uniform float uSoftEdge;   // 1 with multisampling: the edge goes to alpha-to-coverage
uniform float uGlow;       // 1: an unlit halo that fades out toward its rim
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vec3(gl_FragCoord.xy * uPixelToRay.xy + uPixelToRay.zw, -1.0));
    vec3 centre = vSphere.xyz;
    float radius = vSphere.w;
    float along = dot(dir, centre);
    float miss2 = dot(centre, centre) - along * along;
    float r2 = radius * radius;
    float miss = sqrt(max(miss2, 0.0));
    float coverage = clamp((radius - miss) / max(fwidth(miss), 1e-6) + 0.5, 0.0, 1.0);
    if (uSoftEdge > 0.5 ? coverage <= 0.0 : miss2 > r2) discard;
    float t = along - sqrt(max(r2 - miss2, 0.0));
    vec3 hit = dir * t;
    vec3 n = (hit - centre) / radius;
    float clipZ = uDepthTerms.x * hit.z + uDepthTerms.y;
    gl_FragDepth = clamp(0.5 * clipZ / -hit.z + 0.5, 0.0, 1.0);
    if (uGlow > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.6, 1.0, miss / radius)));
        return;
    }
    vec3 rgb = Shade(vColor.rgb, n, -dir, 0.45);
    fragColor = vec4(rgb, vColor.a * (uSoftEdge > 0.5 ? coverage : 1.0));
}
