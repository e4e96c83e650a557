#version 440
// A soft glow around a rounded rectangle inset by `spread` pixels: the card's amber halo.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;
    float spread;
    float radius;
    vec4 colour;
};

void main()
{
    vec2 p = qt_TexCoord0 * size;
    vec2 inner = size * 0.5 - vec2(spread);
    vec2 q = abs(p - size * 0.5) - (inner - vec2(radius));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    float sigma = max(spread / 2.5, 0.5);
    float a = d <= 0.0 ? 1.0 : exp(-(d * d) / (2.0 * sigma * sigma));
    fragColor = colour * a * qt_Opacity;
}
