// Camera motion blur. Pass 0 writes the picture at a smaller size; pass 1 mixes, per pixel, the picture
// with the small one sampled along the screen motion that the reprojection matrix gives (for a point on
// the far plane), weighted by BlurMix (1 - Amount: 1 keeps the picture unblurred).
#ifdef VERTEX
out vec2 v_Uv;
void main() { gl_Position = sb_MatrixVP * (SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0)); v_Uv = a_Uv; }
#else
in vec2 v_Uv;
out vec4 o_Color;
uniform sampler2D u_MainTex;
uniform sampler2D u_BlurTex;
uniform mat4 u_Reprojection;
uniform float u_BlurMix;
void main() {
#if PASS == 0
  o_Color = texture(u_MainTex, v_Uv);
#else
  vec4 clip = vec4(v_Uv * 2.0 - 1.0, 1.0, 1.0);
  vec4 previous = u_Reprojection * clip;
  vec2 before = abs(previous.w) > 1e-6 ? (previous.xy / previous.w) * 0.5 + 0.5 : v_Uv;
  vec2 motion = clamp(before - v_Uv, vec2(-0.1), vec2(0.1));
  vec4 blurred = vec4(0.0);
  for (int i = 0; i < 8; ++i) blurred += texture(u_BlurTex, v_Uv + motion * (float(i) / 7.0));
  blurred /= 8.0;
  o_Color = mix(blurred, texture(u_MainTex, v_Uv), clamp(u_BlurMix, 0.0, 1.0));
#endif
}
#endif
