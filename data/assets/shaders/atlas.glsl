// One cell of a texture atlas (CellOffset, CellScale) tinted by CellTint, lit like the level surfaces.
#include "common.glsl"
#ifdef VERTEX
out vec2 v_Uv;
out vec3 v_Normal;
out vec3 v_World;
uniform vec4 u_CellOffset;
uniform vec4 u_CellScale;
void main() {
  vec4 world = SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0);
  gl_Position = sb_MatrixVP * world;
  v_World = world.xyz;
  v_Normal = mat3(SB_OBJECT_TO_WORLD) * a_Normal;
  v_Uv = a_Uv * u_CellScale.xy + u_CellOffset.xy;
}
#else
in vec2 v_Uv;
in vec3 v_Normal;
in vec3 v_World;
out vec4 o_Color;
uniform sampler2D u_MainTex;
uniform vec4 u_CellTint;
void main() {
  vec4 base = texture(u_MainTex, v_Uv) * u_CellTint;
  vec3 n = length(v_Normal) > 1e-5 ? normalize(v_Normal) : vec3(0.0, 1.0, 0.0);
  vec3 light = sb_AmbientColor.rgb + sb_LightColor.rgb * max(dot(n, sb_LightDirection.xyz), 0.0) * sb_LightDirection.w;
  o_Color = vec4(sb_ApplyFog(base.rgb * light, distance(v_World, sb_CameraPosition)), base.a);
}
#endif
