// Level surfaces: vertex colour times texture times colour, lit by the ambient colour and one directional
// light, shaded towards the global shade colour below the global height, then fogged.
#include "common.glsl"
#ifdef VERTEX
out vec2 v_Uv;
out vec4 v_Color;
out vec3 v_Normal;
out vec3 v_World;
uniform vec4 u_MainTex_ST;
void main() {
  vec4 world = SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0);
  gl_Position = sb_MatrixVP * world;
  v_World = world.xyz;
  v_Normal = mat3(SB_OBJECT_TO_WORLD) * a_Normal;
  v_Uv = a_Uv * u_MainTex_ST.xy + u_MainTex_ST.zw;
  v_Color = a_Color;
}
#else
in vec2 v_Uv;
in vec4 v_Color;
in vec3 v_Normal;
in vec3 v_World;
out vec4 o_Color;
uniform sampler2D u_MainTex;
uniform vec4 u_Color;
uniform vec4 u_GlobalColorA;   // shade colour below the height
uniform float u_GlobalFloat1;  // the height
uniform float u_GlobalFloat2;  // the height over which the shade fades in
void main() {
  vec4 base = texture(u_MainTex, v_Uv) * u_Color * v_Color;
  vec3 n = length(v_Normal) > 1e-5 ? normalize(v_Normal) : vec3(0.0, 1.0, 0.0);
  vec3 light = sb_AmbientColor.rgb + sb_LightColor.rgb * max(dot(n, sb_LightDirection.xyz), 0.0) * sb_LightDirection.w;
  vec3 color = base.rgb * light;
  float below = clamp((u_GlobalFloat1 - v_World.y) / max(u_GlobalFloat2, 1e-3), 0.0, 1.0);
  color = mix(color, color * u_GlobalColorA.rgb, below);
#if defined(USE_FOG) || !defined(NO_FOG)
  color = sb_ApplyFog(color, distance(v_World, sb_CameraPosition));
#endif
  o_Color = vec4(color, base.a);
}
#endif
