#include "native/ShareSheetNative.h"

#include <string>
#include <string_view>

#include "engine/Log.h"
#include "engine/ShareSheet.h"
#include "engine/Strings.h"

namespace {

// A string the device cannot turn into text is left out of the sheet rather than ending the process.
bool Usable(const char* s, std::string_view what) {
  if (!s || !*s) return false;
  if (engine::text::IsValidUtf8(s)) return true;
  engine::Debug::LogWarning(std::string("Share sheet: a ") + std::string(what) + " that is not valid UTF-8 was skipped");
  return false;
}

}  // namespace

// On this build the sheet is the share-sheet stand-in, which presents it as the device would.
extern "C" void ShareSheetNative(const char* const* files, int count, const char* subject, const char* text) {
  engine::services::ShareRequest request;
  if (Usable(text, "text")) request.text = text;
  for (int i = 0; files && i < count && files[i]; ++i)
    if (Usable(files[i], "file path")) request.paths.emplace_back(files[i]);
  if (Usable(subject, "subject")) request.subject = subject;
  engine::services::ShareSheet::Present(request);
}
