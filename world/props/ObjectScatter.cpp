/*
 * Gives a placed object its random scale and rotation, and describes the scatter data types to the
 * registry. Apply works on the transform directly and takes its ranges from the settings passed
 * in.
 */
#include "world/props/ObjectScatter.h"

#include "engine/Random.h"

// ClearPlaced only empties the list; it does not destroy the objects in it.
void ScatterBrush::Reflect(engine::TypeBuilder<ScatterBrush>& type) {
  type.Field("Placed", &ScatterBrush::Placed).Method("ClearPlaced", &ScatterBrush::ClearPlaced);
}

void ScatterSettings::Apply(engine::Transform& transform, const ScatterSettings& settings) {
  using engine::Random;
  if (settings.RandomScale) {
    // In uniform mode this one draw serves all three axes and the Y and Z ranges are ignored: a
    // draw of 1.1 gives (1.1, 1.1, 1.1). Otherwise three draws are made, so the mode also changes
    // how many random numbers are used up.
    const float x = Random::Range(settings.ScaleX.min, settings.ScaleX.max);
    if (settings.UniformScale) {
      transform.set_localScale(engine::Vector3(x, x, x));
    } else {
      const float y = Random::Range(settings.ScaleY.min, settings.ScaleY.max);
      const float z = Random::Range(settings.ScaleZ.min, settings.ScaleZ.max);
      transform.set_localScale(engine::Vector3(x, y, z));
    }
  }
  if (!settings.RandomRotationX && !settings.RandomRotationY && !settings.RandomRotationZ) return;
  // Starting from the current world angles keeps the axes that are not randomized. A drawn angle
  // replaces the old one and is not added to it.
  engine::Vector3 e = transform.eulerAngles();
  if (settings.RandomRotationX) e.x = Random::Range(settings.RotationRangeX.min, settings.RotationRangeX.max);
  if (settings.RandomRotationY) e.y = Random::Range(settings.RotationRangeY.min, settings.RotationRangeY.max);
  if (settings.RandomRotationZ) e.z = Random::Range(settings.RotationRangeZ.min, settings.RotationRangeZ.max);
  transform.set_eulerAngles(e);
}

void RegisterScatterTypes(engine::TypeRegistry& registry) {
  // These strings must match the keys in the definition files, so renaming a member must not
  // change its string.
  registry.RegisterStruct<SPS_Scatter_Object>("SPS_Scatter_Object")
      .Field("hierarchyName", &SPS_Scatter_Object::hierarchyName)
      .Field("prefab", &SPS_Scatter_Object::prefab)
      .Field("include", &SPS_Scatter_Object::include)
      .Field("spacing", &SPS_Scatter_Object::spacing)
      .Field("minScale", &SPS_Scatter_Object::minScale)
      .Field("maxScale", &SPS_Scatter_Object::maxScale)
      .Field("minYOffset", &SPS_Scatter_Object::minYOffset)
      .Field("maxYOffset", &SPS_Scatter_Object::maxYOffset)
      .Field("tilt", &SPS_Scatter_Object::tilt)
      .Field("rotation", &SPS_Scatter_Object::rotation)
      .Field("yRotationOffset", &SPS_Scatter_Object::yRotationOffset)
      .Field("alignment", &SPS_Scatter_Object::alignment)
      .Field("slopeLimit", &SPS_Scatter_Object::slopeLimit)
      .Field("perlinScale", &SPS_Scatter_Object::perlinScale)
      .Field("minPerlin", &SPS_Scatter_Object::minPerlin)
      .Field("maxPerlin", &SPS_Scatter_Object::maxPerlin)
      .Field("seed", &SPS_Scatter_Object::seed);
  registry.RegisterStruct<ScatterWorldDefinition>("ScatterWorldDefinition")
      .Field("scatterObjects", &ScatterWorldDefinition::scatterObjects);
  registry.Register<ScatterBrush>("ScatterBrush");
}
