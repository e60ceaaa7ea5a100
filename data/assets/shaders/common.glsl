// Shared helpers of the programs; the engine's prelude declares the attributes and the sb_ uniforms.
float sb_FogFactor(float distance) {
  int mode = int(sb_FogParams.x + 0.5);
  if (mode == 1) return clamp((sb_FogParams.w - distance) / max(sb_FogParams.w - sb_FogParams.z, 1e-4), 0.0, 1.0);
  if (mode == 2) return clamp(exp(-sb_FogParams.y * distance), 0.0, 1.0);
  if (mode == 3) { float d = sb_FogParams.y * distance; return clamp(exp(-d * d), 0.0, 1.0); }
  return 1.0;
}

vec3 sb_ApplyFog(vec3 color, float distance) {
  return mix(sb_FogColor.rgb, color, sb_FogFactor(distance));
}
