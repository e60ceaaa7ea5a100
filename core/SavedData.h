#pragma once
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Compares the stored save-format version at start and wipes an older format's progress.
class SaveVersionGuard : public engine::MonoBehaviour {
public:
  std::string versionKey;
  bool guardEnabled = false;  // the guard acts only when this is on

  void Start() override;
  static void Reflect(engine::TypeBuilder<SaveVersionGuard>& type);
};

// A scene-wired eraser of the device preferences; the cloud store and achievements keep their values.
class ResetSavedData : public engine::MonoBehaviour {
public:
  void EraseAll();
  static void Reflect(engine::TypeBuilder<ResetSavedData>& type);
};
