// Box faces come already placed in world space and culled on the CPU (see DrawBoxes).
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGrid;
uniform mat4 uView;
uniform mat4 uProj;
flat out vec3 vNormal;
flat out vec4 vColor;
flat out float vGrid;
out vec2 vGround;  // world x, z: where the grid lines fall
void main() {
    vNormal = mat3(uView) * aNormal;
    vColor = aColor;
    vGrid = aGrid;
    vGround = aPos.xz;
    gl_Position = uProj * (uView * vec4(aPos, 1.0));
}
