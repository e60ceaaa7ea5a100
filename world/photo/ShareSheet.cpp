/*
 * Builds up a share request through chained setters and passes its files, subject and text to the
 * native function in one call. Files pile up over repeated AddFile calls, while the text setters
 * overwrite.
 */
#include "world/photo/ShareSheet.h"

#include <filesystem>
#include <memory>

#include "core/GameTexts.h"
#include "engine/Log.h"
#include "native/ShareSheetNative.h"

ShareSheet& ShareSheet::SetSubject(const char* subject) {
  if (subject) Subject = subject;
  return *this;
}

ShareSheet& ShareSheet::SetText(const char* text) {
  if (text) Text = text;
  return *this;
}

ShareSheet& ShareSheet::SetTitle(const char* title) {
  if (title) Title = title;
  return *this;
}

ShareSheet& ShareSheet::SetTarget(const char* first, const char* second) {
  // Without a first part the whole call is dropped, second included; a null second keeps the
  // earlier one.
  if (!first || !*first) return *this;
  TargetFirst = first;
  if (second) TargetSecond = second;
  return *this;
}

ShareSheet& ShareSheet::AddFile(const char* path, const char* mimeType) {
  std::error_code ec;
  // With the error code, a failed lookup counts as a missing file instead of throwing.
  if (!path || !*path || !std::filesystem::exists(path, ec)) {
    engine::Debug::LogError(std::string(texts::logs::kShareFileNotFound) + (path ? path : ""));
    return *this;
  }
  Files.emplace_back(path);
  MimeTypes.emplace_back(mimeType ? mimeType : "");
  return *this;
}

void ShareSheet::Share() {
  if (Files.empty() && Subject.empty() && Text.empty()) {
    engine::Debug::LogWarning(texts::logs::kShareNothing);
    return;
  }
  // UTF-8 copies that live until the native call has returned.
  std::vector<std::unique_ptr<char[]>> copies;
  // Each copy has its own heap buffer, so pointers handed out earlier stay valid when the vector
  // grows.
  auto copy = [&copies](const std::string& s) {
    copies.push_back(std::make_unique<char[]>(s.size() + 1));
    std::copy(s.begin(), s.end(), copies.back().get());
    copies.back()[s.size()] = '\0';
    return copies.back().get();
  };
  std::vector<const char*> files;
  for (const std::string& f : Files) files.push_back(copy(f));
  // The null entry ends the list but is not counted: two files give three pointers and a count of
  // 2.
  files.push_back(nullptr);
  ShareSheetNative(files.data(), static_cast<int>(Files.size()), copy(Subject), copy(Text));
}
