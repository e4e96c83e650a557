#version 440
// Subtitle lines over any picture: three soft black shadows around the glyphs, none offset
// (radius 1 at 95 %, 2 at 85 %, 6 at 50 %), under the lines themselves.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 pixel; // one pixel of the source, in texture coordinates
};
layout(binding = 1) uniform sampler2D source;

// The glyphs grown by `radius` pixels: the most coverage on a ring of that radius.
float grown(float radius)
{
    float most = texture(source, qt_TexCoord0).a;
    for (int i = 0; i < 12; ++i) {
        float angle = float(i) * 0.5235988;
        most = max(most, texture(source, qt_TexCoord0 + vec2(cos(angle), sin(angle)) * pixel * radius).a);
    }
    return most;
}

// The glyphs' coverage spread over a disc of `radius` pixels: the centre and two rings.
float spread(float radius)
{
    float sum = texture(source, qt_TexCoord0).a;
    float weight = 1.0;
    for (int i = 0; i < 12; ++i) {
        float angle = float(i) * 0.5235988 + 0.26;
        vec2 direction = vec2(cos(angle), sin(angle)) * pixel;
        sum += texture(source, qt_TexCoord0 + direction * radius * 0.45).a;
        sum += 0.6 * texture(source, qt_TexCoord0 + direction * radius).a;
        weight += 1.6;
    }
    return sum / weight;
}

void main()
{
    vec4 glyphs = texture(source, qt_TexCoord0); // premultiplied
    float near = grown(1.0);
    float middle = max(near, grown(2.0));
    float far = min(1.0, 4.0 * spread(6.0));
    float shadow = 1.0 - (1.0 - 0.95 * near) * (1.0 - 0.85 * middle) * (1.0 - 0.5 * far);
    fragColor = (glyphs + vec4(0.0, 0.0, 0.0, shadow) * (1.0 - glyphs.a)) * qt_Opacity;
}
