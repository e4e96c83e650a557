#version 440
// The ruler of a gauge section: a full-height first tick, then a tick 0.6 as high every 4
// points, each 1 point wide.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;
    vec4 colour;
};

void main()
{
    vec2 p = qt_TexCoord0 * size;
    float column = floor(p.x);
    bool onTick = mod(column, 4.0) < 0.5;
    bool tall = column < 0.5 || p.y < size.y * 0.6;
    fragColor = (onTick && tall) ? colour * qt_Opacity : vec4(0.0);
}
