#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// Base of the engine's own errors; callback boundaries catch and log them.
class EngineError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A null or destroyed handle was dereferenced.
class MissingReference : public EngineError {
public:
  using EngineError::EngineError;
};

class IndexOutOfRange : public EngineError {
public:
  using EngineError::EngineError;
};

class ArgumentError : public EngineError {
public:
  using EngineError::EngineError;
};

// A preference write could not be committed.
class PlayerPrefsException : public EngineError {
public:
  using EngineError::EngineError;
};

class FormatError : public EngineError {
public:
  using EngineError::EngineError;
};

// An invalid data file: names the file, the object path, the component and the field.
class DataError : public EngineError {
public:
  DataError(std::string file, std::string objectPath, std::string component, std::string field,
            std::string message)
      : EngineError(Describe(file, objectPath, component, field, message)),
        file_(std::move(file)), objectPath_(std::move(objectPath)), component_(std::move(component)),
        field_(std::move(field)), message_(std::move(message)) {}

  const std::string& file() const { return file_; }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& component() const { return component_; }
  const std::string& field() const { return field_; }
  const std::string& message() const { return message_; }

private:
  static std::string Describe(const std::string& file, const std::string& objectPath,
                              const std::string& component, const std::string& field,
                              const std::string& message) {
    std::string s = file;
    if (!objectPath.empty()) s += ": " + objectPath;
    if (!component.empty()) s += " [" + component + "]";
    if (!field.empty()) s += " ." + field;
    s += ": " + message;
    return s;
  }
  std::string file_, objectPath_, component_, field_, message_;
};

}  // namespace engine
