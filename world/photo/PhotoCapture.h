#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The photo camera's share request, as the in-level menu makes it; the picture itself comes with the
// photo capture.
class PhotoCapture : public engine::MonoBehaviour {
public:
  int ShareRequests = 0;

  void SharePhoto();

  static void Reflect(engine::TypeBuilder<PhotoCapture>& type);
};
