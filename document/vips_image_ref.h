// One reference to a libvips image, dropped when it goes: the decoder and the encoder chain
// libvips operations with it, each step's result taking its input's place.
#pragma once

#include <vips/vips.h>

class VipsImageRef {
 public:
  VipsImageRef() = default;
  explicit VipsImageRef(VipsImage* image) : image_(image) {}
  ~VipsImageRef() { Reset(nullptr); }
  VipsImageRef(const VipsImageRef&) = delete;
  VipsImageRef& operator=(const VipsImageRef&) = delete;

  VipsImage* Get() const { return image_; }
  // Takes the result of one step in place of its input.
  void Reset(VipsImage* next) {
    if (image_ != nullptr) g_object_unref(image_);
    image_ = next;
  }

 private:
  VipsImage* image_ = nullptr;
};
