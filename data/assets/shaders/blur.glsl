// The blurred backdrop: a 3 x 3 tent of taps spread by BlurAmount texels.
#ifdef VERTEX
out vec2 v_Uv;
void main() { gl_Position = sb_MatrixVP * (SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0)); v_Uv = a_Uv; }
#else
in vec2 v_Uv;
out vec4 o_Color;
uniform sampler2D u_MainTex;
uniform vec4 u_MainTex_TexelSize;
uniform float u_BlurAmount;
void main() {
  vec2 d = u_MainTex_TexelSize.xy * u_BlurAmount;
  vec4 sum = vec4(0.0);
  float weights[3] = float[3](1.0, 2.0, 1.0);
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) sum += texture(u_MainTex, v_Uv + vec2(float(i), float(j)) * d) * weights[i + 1] * weights[j + 1];
  o_Color = sum / 16.0;
}
#endif
