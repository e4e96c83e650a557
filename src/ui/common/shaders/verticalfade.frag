#version 440
// Fades a picture out from `fadeStart` (a fraction of its height) to its bottom edge.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float fadeStart;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    float keep = clamp((1.0 - qt_TexCoord0.y) / max(1.0 - fadeStart, 0.0001), 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * keep * qt_Opacity;
}
