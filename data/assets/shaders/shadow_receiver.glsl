// A receiver drawn again over itself: the shadow texture looked up through the shadow matrix (object space
// to the texture's 0..1). The quads were blended onto transparent white (first pass) or transparent black
// (inverse pass), so the texel's colour is already the shade: the first pass multiplies the surface by it,
// the inverse pass adds it.
#ifdef VERTEX
out vec4 v_Shadow;
uniform mat4 u_ShadowMatrix;
void main() {
  gl_Position = sb_MatrixVP * (SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0));
  v_Shadow = u_ShadowMatrix * vec4(a_Position, 1.0);
}
#else
#ifdef INVERSE
#define EMPTY vec4(0.0)
#else
#define EMPTY vec4(1.0, 1.0, 1.0, 0.0)
#endif
in vec4 v_Shadow;
out vec4 o_Color;
uniform sampler2D u_ShadowTex;
void main() {
  vec2 uv = v_Shadow.xy / v_Shadow.w;
  vec4 texel = (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) ? EMPTY : texture(u_ShadowTex, uv);
  o_Color = vec4(texel.rgb, 1.0);
}
#endif
