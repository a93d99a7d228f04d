// The built-in shader pairs. Positions are row vectors multiplied by Proj; colours arrive
// as the device's normalised vertex colours.
#include "Core/Render/Shaders/DX9/ShaderImplDX9.h"

namespace render {

// POSITION has three components, matching the line and rectangle vertex; w is fixed at 1.0 before
// the row-vector product with Proj.
const char* const gVertexShaderGeomText = R"(//gVertexShaderGeomText
#version 330
uniform mat4 Proj;
in vec3 POSITION;
in vec4 COLOR0;
out vec4 vColor;
void vertex_shader() {
  gl_Position = vec4(POSITION, 1.0) * Proj;
  vColor = COLOR0;
}
)";

// Passes the interpolated vertex colour through unchanged.
const char* const gPixelShaderGeomText = R"(//gPixelShaderGeomText
#version 330
in vec4 vColor;
out vec4 outColor;
void pixel_shader() {
  outColor = vColor;
}
)";

// The four-component position is used as given; COLOR1 is declared but not read.
const char* const gVertexShaderTexturedMultText = R"(//gVertexShaderTexturedMultText
#version 330
uniform mat4 Proj;
in vec4 POSITION;
in vec4 COLOR0;
in vec4 COLOR1;
in vec2 TEXCOORD0;
out vec4 vColor;
out vec2 vUv;
void vertex_shader() {
  gl_Position = POSITION * Proj;
  vColor = COLOR0;
  vUv = TEXCOORD0;
}
)";

// A vertex colour of (1, 1, 1, 0.5) draws the texel with half its alpha.
const char* const gPixelShaderTexturedMultText = R"(//gPixelShaderTexturedMultText
#version 330
uniform sampler2D TextureSampler;
in vec4 vColor;
in vec2 vUv;
out vec4 outColor;
void pixel_shader() {
  outColor = vColor * texture(TextureSampler, vUv);
}
)";

// COLOR1 carries the tint weight in green and its complement in blue.
const char* const gVertexShaderTexturedTintText = R"(//gVertexShaderTexturedTintText
#version 330
uniform mat4 Proj;
in vec4 POSITION;
in vec4 COLOR0;
in vec4 COLOR1;
in vec2 TEXCOORD0;
out vec4 vColor;
out vec2 vUv;
out vec2 vTint;
void vertex_shader() {
  gl_Position = POSITION * Proj;
  vColor = COLOR0;
  vUv = TEXCOORD0;
  vTint = vec2(COLOR1.g, COLOR1.b);
}
)";

// Green 1 and blue 0 give the vertex colour's rgb with the alpha of texel times colour, a tinted
// silhouette; green 0 and blue 1 give the texel's rgb unchanged.
const char* const gPixelShaderTexturedTintText = R"(//gPixelShaderTexturedTintText
#version 330
uniform sampler2D TextureSampler;
in vec4 vColor;
in vec2 vUv;
in vec2 vTint;
out vec4 outColor;
void pixel_shader() {
  vec4 texel = texture(TextureSampler, vUv);
  outColor = vec4(texel.rgb * vTint.y + vColor.rgb * vTint.x, texel.a * vColor.a);
}
)";

}  // namespace render
