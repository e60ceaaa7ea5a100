/*
 * Runs the material and audio source shortcuts through real engine frames and reads the results
 * back from the objects. Each shortcut makes the object it is called on the target, so DOKill and
 * IsTweening find the tween by that object, and destroying the object ends the tween without
 * OnComplete. Linear easing keeps the expected numbers simple.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/DOTween.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/tween/MediaShortcuts.h"
#include "support/EngineFixture.h"

namespace engine::tween {
namespace {

class MediaTweens : public test::EngineFixture {
protected:
};

TEST_F(MediaTweens, MaterialFloatAndColourTweens) {
  Ref<Material> m = Object::New<Material>(Ref<Shader>());
  m->SetFloat("RideWear", 0.2f);
  m->set_color(Color(0.0f, 0.0f, 0.0f, 1.0f));
  m->SetColor("EmissionColor", Color(1.0f, 1.0f, 1.0f, 1.0f));
  DOFloat(*m, 1.2f, "RideWear", 1.0f).SetEase(Ease::Linear);
  DOFloat(*m, 4.0f, "Unset", 1.0f).SetEase(Ease::Linear);
  DOColor(*m, Color(1.0f, 0.5f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  DOColor(*m, Color(0.0f, 0.0f, 0.0f, 1.0f), "EmissionColor", 1.0f).SetEase(Ease::Linear);
  StepFrame(0.25);
  StepFrame(0.25);
  // Half of the one second has passed: 0.2 + (1.2 - 0.2) * 0.5 = 0.7.
  EXPECT_NEAR(m->GetFloat("RideWear"), 0.7f, 1e-5f);
  EXPECT_NEAR(m->GetFloat("Unset"), 2.0f, 1e-5f);  // a property the material lacked starts from 0
  EXPECT_NEAR(m->color().r, 0.5f, 1e-5f);
  EXPECT_NEAR(m->color().a, 0.5f, 1e-5f);
  EXPECT_NEAR(m->GetColor("EmissionColor").g, 0.5f, 1e-5f);
  EXPECT_TRUE(DOTween::IsTweening(*m));
  StepFrame(0.25);
  StepFrame(0.25);
  EXPECT_EQ(m->GetFloat("RideWear"), 1.2f);
  EXPECT_EQ(m->color(), Color(1.0f, 0.5f, 0.0f, 0.0f));

  // The material is the target: killing by it reaches its tweens, a destroyed one ends them silently.
  DOFloat(*m, 0.0f, "RideWear", 1.0f);
  // The four earlier tweens finished at 1 s and are gone, so just the new one is counted.
  EXPECT_EQ(DOKill(*m), 1);
  bool completed = false;
  DOFloat(*m, 0.0f, "RideWear", 1.0f).OnComplete([&] { completed = true; });
  StepFrame(0.1);
  Object::Destroy(m);
  StepSeconds(1.0);
  EXPECT_FALSE(completed);
}

TEST_F(MediaTweens, AudioSourceFadeWritesTheClampedVolume) {
  Ref<AudioSource> source = Spawn<AudioSource>("Music");
  source->set_volume(0.8f);
  DOFade(*source, 0.0f, 2.0f).SetEase(Ease::Linear);
  StepSeconds(1.0);
  EXPECT_NEAR(source->volume(), 0.4f, 1e-4f);
  // Goes past the 2 s end, so the exact end value is due.
  StepSeconds(1.1);
  EXPECT_EQ(source->volume(), 0.0f);

  DOFade(*source, 2.0f, 1.0f).SetEase(Ease::Linear);
  StepFrame(0.25);
  StepFrame(0.25);
  StepFrame(0.25);
  EXPECT_EQ(source->volume(), 1.0f);  // 1.5 clamped by the source
  // A quarter second is left, so the clamped volume has not ended the tween.
  EXPECT_EQ(DOKill(*source), 1);
  // Its game object owns the tween.
  DOFade(*source, 0.0f, 1.0f);
  Object::Destroy(source->gameObject());
  StepFrame(0.25);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

}  // namespace
}  // namespace engine::tween
