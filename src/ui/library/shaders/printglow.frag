#version 440
// The light over a developing print: a soft glow rising from the bottom edge and breathing
// slowly, brighter as the work advances, in the tint of the work. The result carries alpha 0,
// so premultiplied blending adds it to the picture beneath: it only ever brightens.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 bounds;   // x, y, width, height of the layer
    float time;    // seconds, wrapped at 1000
    float level;   // 0 … 1
    vec4 tint;
    float radius;  // corner radius of the cover
};

float roundedMask(vec2 p, vec2 size, float r)
{
    vec2 q = abs(p - size * 0.5) - (size * 0.5 - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    return clamp(0.5 - d, 0.0, 1.0);
}

void main()
{
    vec2 uv = qt_TexCoord0;
    vec2 p = uv * bounds.zw;
    float l = clamp(level, 0.0, 1.0);
    // The developer's surface climbs with the level; a slow wave runs along it.
    float surface = 1.0 - (0.25 + 0.75 * l);
    float wave = 0.04 * sin(uv.x * 7.0 + time * 1.3) + 0.03 * sin(uv.x * 13.0 - time * 0.9);
    float rise = smoothstep(surface - 0.35, surface + 0.25 + wave, uv.y);
    float breath = 0.75 + 0.25 * sin(time * 1.7);
    float sweep = pow(max(0.0, sin(uv.x * 3.14159 + time * 0.6)), 8.0) * 0.35;
    float edge = 1.0 - smoothstep(0.0, 0.55, distance(uv, vec2(0.5, 1.05)) - 0.35);
    float intensity = (0.06 + 0.22 * l) * (rise * breath + sweep * rise) * (0.6 + 0.4 * edge);
    float mask = roundedMask(p, bounds.zw, radius);
    fragColor = vec4(tint.rgb * intensity * mask, 0.0) * qt_Opacity;
}
