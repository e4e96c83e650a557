#version 440
// A cover that cannot play: without colour and darker by `darken` (of full brightness).
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float darken;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 colour = texture(source, qt_TexCoord0); // premultiplied
    float grey = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    fragColor = vec4(vec3(max(grey - darken * colour.a, 0.0)), colour.a) * qt_Opacity;
}
