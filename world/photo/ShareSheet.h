#pragma once
#include <string>
#include <vector>

// Collects what to share and hands it to the native share function; setters chain.
class ShareSheet {
public:
  std::string Subject;
  std::string Text;
  std::vector<std::string> Files;
  std::vector<std::string> MimeTypes;  // one per file; the native function does not receive them
  std::string Title;
  std::string TargetFirst, TargetSecond;

  // A null argument is ignored; any other string, the empty one too, replaces the field.
  ShareSheet& SetSubject(const char* subject);
  ShareSheet& SetText(const char* text);
  ShareSheet& SetTitle(const char* title);
  ShareSheet& SetTarget(const char* first, const char* second);
  // A null or empty path, or one naming no file, adds nothing and logs an error with the path.
  ShareSheet& AddFile(const char* path, const char* mimeType = nullptr);
  // Nothing to share: a warning and no sheet.
  void Share();
};
