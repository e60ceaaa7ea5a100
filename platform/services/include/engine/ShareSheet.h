#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace engine::services {

struct ShareRequest {
  std::string text;
  std::vector<std::string> paths;
  std::string subject;
};

enum class ShareItemKind { Text, Image, File };

struct ShareItem {
  ShareItemKind kind = ShareItemKind::Text;
  std::string value;  // the text, or the path
};

// What the device would present: popover on a pad idiom, modal on a phone.
struct SharePresentation {
  std::vector<ShareItem> items;
  std::string subject;
  bool popover = false;
  float anchorX = 0.0f, anchorY = 0.0f, anchorWidth = 0.0f, anchorHeight = 0.0f;
  std::vector<std::filesystem::path> copies;  // files copied into the share folder
};

class ShareSheet {
public:
  static SharePresentation Present(const ShareRequest& request);
  static void SetShareDir(std::filesystem::path dir);  // empty: no copies
  static const std::vector<SharePresentation>& record();
};

}  // namespace engine::services
