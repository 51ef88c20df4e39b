layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalfSize;
layout(location = 3) in vec2 aParams;
layout(location = 4) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vLocal;
flat out vec2 vHalfSize;
flat out vec2 vParams;
out vec4 vColor;
void main() {
    vLocal = aLocal;
    vHalfSize = aHalfSize;
    vParams = aParams;
    vColor = aColor;
    gl_Position = vec4(aPos / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
