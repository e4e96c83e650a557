#version 440
// A cover as the developer leaves it: blurred by `blur` pixels, its colours mixed towards grey
// by `saturation` and shifted by `brightness`, clipped to rounded corners.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 size;        // of the item, in pixels
    float blur;       // radius in pixels
    float saturation; // 0 grey … 1 natural
    float brightness; // offset
    float radius;     // corner radius
};
layout(binding = 1) uniform sampler2D source;

float roundedMask(vec2 p, vec2 s, float r)
{
    vec2 q = abs(p - s * 0.5) - (s * 0.5 - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    return clamp(0.5 - d, 0.0, 1.0);
}

void main()
{
    vec2 uv = qt_TexCoord0;
    vec4 colour = texture(source, uv);
    if (blur > 0.01) {
        // Two rings of a spiral: 25 taps, weighted towards the centre.
        vec2 texel = blur / max(size, vec2(1.0));
        vec4 sum = colour;
        float weight = 1.0;
        for (int i = 0; i < 24; ++i) {
            float f = float(i) + 0.5;
            float a = f * 2.39996;
            float r = sqrt(f / 24.0);
            float w = 1.0 - 0.6 * r;
            sum += texture(source, uv + vec2(cos(a), sin(a)) * r * texel) * w;
            weight += w;
        }
        colour = sum / weight;
    }
    float luma = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    vec3 rgb = mix(vec3(luma), colour.rgb, saturation);
    rgb = clamp(rgb + vec3(brightness) * colour.a, 0.0, 1.0);
    float mask = roundedMask(uv * size, size, radius);
    fragColor = vec4(rgb, colour.a) * mask * qt_Opacity;
}
