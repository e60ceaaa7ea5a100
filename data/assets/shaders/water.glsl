// Water: the surface moves as a sum of sine waves (the same table as the water follower's), coloured by
// the water colour and the planar reflection, looked up where the viewer's clip position falls.
#include "common.glsl"
#ifdef VERTEX
out vec4 v_Clip;
out vec3 v_World;
uniform float u_WaveScale;
uniform float u_WaveHeight;
uniform float u_WaveSpeed;
uniform float u_WaveCount;
const float kXFrequencies[8] = float[8](1.0, 1.7, 2.3, 3.1, 0.6, 4.3, 5.9, 0.8);
const float kZFrequencies[8] = float[8](1.3, 0.7, 2.9, 1.9, 3.7, 0.5, 4.7, 6.1);
const float kXSpeeds[8] = float[8](1.0, 1.3, 0.7, 1.9, 0.5, 2.3, 1.1, 0.9);
const float kZSpeeds[8] = float[8](0.8, 1.2, 1.7, 0.6, 2.1, 0.9, 1.4, 2.6);
float WaveHeight(float x, float z, float t) {
  float a = u_WaveHeight;
  int n = int(u_WaveCount + 0.5);
  if (n == 1) return a * sin(x * u_WaveScale + t * u_WaveSpeed) + a * sin(z * u_WaveScale + t * u_WaveSpeed);
  if (n != 2 && n != 4 && n != 8) return 0.0;
  float h = 0.0;
  for (int i = 0; i < n; ++i) {
    h += sin(x * u_WaveScale * kXFrequencies[i] + t * u_WaveSpeed * kXSpeeds[i]);
    h += sin(z * u_WaveScale * kZFrequencies[i] + t * u_WaveSpeed * kZSpeeds[i]);
  }
  return h * a / float(n);
}
void main() {
  vec4 world = SB_OBJECT_TO_WORLD * vec4(a_Position, 1.0);
  world.y += WaveHeight(world.x, world.z, sb_Time.y);
  v_World = world.xyz;
  v_Clip = sb_MatrixVP * world;
  gl_Position = v_Clip;
}
#else
in vec4 v_Clip;
in vec3 v_World;
out vec4 o_Color;
uniform sampler2D u_ReflectionTex;
uniform vec4 u_Color;
uniform float u_Reflectivity;
void main() {
  vec2 uv = v_Clip.xy / v_Clip.w * 0.5 + 0.5;
  vec4 reflection = texture(u_ReflectionTex, uv);
  vec3 color = mix(u_Color.rgb, reflection.rgb, u_Reflectivity);
  o_Color = vec4(sb_ApplyFog(color, distance(v_World, sb_CameraPosition)), u_Color.a);
}
#endif
