// A receiver drawn again over itself: the shadow texture looked up through the shadow matrix (object space
// to the texture's 0..1). The first pass multiplies the surface by the texel (transparent white where there
// is no shadow); the inverse pass adds the light spots.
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
#ifdef INVERSE
  o_Color = vec4(texel.rgb * texel.a, 0.0);
#else
  o_Color = vec4(mix(vec3(1.0), texel.rgb, texel.a), 1.0);
#endif
}
#endif
