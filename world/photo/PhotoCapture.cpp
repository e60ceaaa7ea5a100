#include "world/photo/PhotoCapture.h"

void PhotoCapture::SharePhoto() { ++ShareRequests; }

void PhotoCapture::Reflect(engine::TypeBuilder<PhotoCapture>& type) {
  type.Method("SharePhoto", &PhotoCapture::SharePhoto);
}
