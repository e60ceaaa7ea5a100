// Gamma and radial blur image effects. GAMMA: colour^(1/Gamma) times Intensity. RADIAL: the average of
// SampleCount taps along the line towards the centre, over Strength * BlurAmount of the distance.
#ifdef VERTEX
out vec2 v_Uv;
void main() { gl_Position = sb_MatrixVP * (SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0)); v_Uv = a_Uv; }
#else
in vec2 v_Uv;
out vec4 o_Color;
uniform sampler2D u_MainTex;
uniform float u_Gamma;
uniform float u_Intensity;
uniform float u_SampleCount;
uniform float u_Strength;
uniform float u_CenterX;
uniform float u_CenterY;
uniform float u_BlurAmount;
void main() {
  vec4 color = texture(u_MainTex, v_Uv);
#ifdef RADIAL
  int n = clamp(int(u_SampleCount + 0.5), 1, 64);
  vec2 toward = vec2(u_CenterX, u_CenterY) - v_Uv;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < n; ++i) sum += texture(u_MainTex, v_Uv + toward * (u_Strength * u_BlurAmount * float(i) / float(n)));
  color = sum / float(n);
#endif
#ifdef GAMMA
  color.rgb = pow(max(color.rgb, vec3(0.0)), vec3(1.0 / max(u_Gamma, 1e-3))) * u_Intensity;
#endif
  o_Color = color;
}
#endif
