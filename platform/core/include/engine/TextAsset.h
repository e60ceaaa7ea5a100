#pragma once
#include <cstddef>
#include <span>
#include <string>

#include "engine/Object.h"

namespace engine {

// The contents of a .txt, .csv or .bytes file, kept byte for byte.
class TextAsset final : public Object {
public:
  TextAsset(std::string name, std::string contents) : contents_(std::move(contents)) { set_name(std::move(name)); }

  const std::string& text() const { return contents_; }
  std::span<const std::byte> bytes() const {
    return {reinterpret_cast<const std::byte*>(contents_.data()), contents_.size()};
  }

protected:
  Object* CloneObject() const override { return new TextAsset(name(), contents_); }

private:
  TextAsset(const TextAsset&) = delete;
  std::string contents_;
};

}  // namespace engine
