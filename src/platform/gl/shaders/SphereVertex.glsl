// One instance per sphere; gl_VertexID (0..3, from the quad indices) picks the corner.
layout(location = 0) in vec4 aCenterRadius;
layout(location = 1) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
flat out vec4 vSphere;  // view-space centre, radius
flat out vec4 vColor;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec3 c = (uView * vec4(aCenterRadius.xyz, 1.0)).xyz;
    float r = aCenterRadius.w;
    float d2 = dot(c, c);
    vSphere = vec4(c, r);
    vColor = aColor;
    if (d2 <= r * r * 1.0001 || r <= 0.0) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // eye inside the sphere: nothing sensible to show
        return;
    }
    // A quad through the centre, facing the eye, that just holds the sphere's silhouette cone.
    float d = sqrt(d2);
    vec3 axis = c / d;
    vec3 helper = abs(axis.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 right = normalize(cross(helper, axis));
    vec3 up = cross(axis, right);
    float extent = r * d / sqrt(d2 - r * r);
    gl_Position = uProj * vec4(c + (right * corner.x + up * corner.y) * extent, 1.0);
}
