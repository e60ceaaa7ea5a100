// The main texture times the colour times the vertex colour; no light, no fog.
#ifdef VERTEX
out vec2 v_Uv;
out vec4 v_Color;
uniform vec4 u_MainTex_ST;
void main() {
  gl_Position = sb_MatrixVP * (SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0));
  v_Uv = a_Uv * u_MainTex_ST.xy + u_MainTex_ST.zw;
  v_Color = a_Color;
}
#else
in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;
uniform sampler2D u_MainTex;
uniform vec4 u_Color;
void main() { o_Color = texture(u_MainTex, v_Uv) * u_Color * v_Color; }
#endif
