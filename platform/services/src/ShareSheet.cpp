/*
 * Builds the description of a share sheet instead of showing one, and keeps a copy of it in a
 * record. Present takes the text first, then checks each path, classifies the file as image or
 * plain file by its leading bytes, and copies it when a share directory is set. A bad path is
 * logged and skipped, so the remaining items still go through. The directory and the record live
 * in one State that ResetShareSheet replaces.
 */
#include "engine/ShareSheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

#include "ServicesState.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace engine::services {
namespace {

struct State {
  std::filesystem::path shareDir;
  std::vector<SharePresentation> record;
};

State& S() {
  static State state;
  return state;
}

// Reads the sequence length from the lead byte, gathers six bits from each continuation byte, then
// checks the resulting code point. An empty string is valid.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1Fu; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0Fu; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07u; }
    else return false;
    // The lead byte and its continuation bytes must all fit: with 2 bytes left and extra = 2, the
    // sequence would need 3, so it is rejected before any read past the end.
    if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, surrogates and values beyond Unicode. The bytes C1 81 decode to
    // 0x41, below the two-byte minimum of 0x80, so they fail.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t BigEndian(const unsigned char* p) {
  // Widening before the shift keeps a first byte of 0x80 or more out of the sign bit of int.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The signature and an intact, plausible header chunk: what the device needs to offer an image item.
bool LooksLikePng(const std::filesystem::path& file) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature 8, chunk length 4, type 4, header data 13 and checksum 4 make 33 bytes. A shorter or
  // unreadable file fails the gcount test.
  std::array<unsigned char, 33> head{};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  if (in.gcount() != static_cast<std::streamsize>(head.size())) return false;
  if (!std::equal(std::begin(kSignature), std::end(kSignature), head.begin())) return false;
  if (BigEndian(&head[8]) != 13 || std::string_view(reinterpret_cast<const char*>(&head[12]), 4) != "IHDR") return false;
  const std::uint32_t width = BigEndian(&head[16]), height = BigEndian(&head[20]);
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
  // The checksum covers type and data, 4 + 13 = 17 bytes from offset 12, and is stored right after
  // them at 29.
  return Crc32(&head[12], 17) == BigEndian(&head[29]);
}

// Returns an empty path on failure; Present then adds no copy but keeps the item, which refers to
// the source path.
std::filesystem::path CopyToShareDir(const std::filesystem::path& file) {
  const std::filesystem::path& dir = S().shareDir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path target = dir / file.filename();
  if (!ec) std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    Debug::LogWarning("Share sheet: could not copy " + file.string() + " to " + dir.string() + ": " + ec.message());
    return {};
  }
  return target;
}

}  // namespace

SharePresentation ShareSheet::Present(const ShareRequest& request) {
  SharePresentation p;
  if (!request.text.empty()) p.items.push_back({ShareItemKind::Text, request.text});
  for (const std::string& path : request.paths) {
    std::error_code ec;
    if (!IsValidUtf8(path)) {
      Debug::LogWarning("Share sheet: a path that is not valid UTF-8 was skipped");
      continue;
    }
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, ec)) {
      Debug::LogWarning("Share sheet: " + path + " does not exist; skipped");
      continue;
    }
    p.items.push_back({LooksLikePng(file) ? ShareItemKind::Image : ShareItemKind::File, path});
    if (!S().shareDir.empty())
      if (std::filesystem::path copy = CopyToShareDir(file); !copy.empty()) p.copies.push_back(std::move(copy));
  }
  p.subject = request.subject;
  p.popover = CurrentIdiom() == Idiom::Pad;
  if (p.popover) {
    // The popover is anchored at half the width and a quarter of the height: a 2048 by 1536 screen
    // gives (1024, 384).
    p.anchorX = static_cast<float>(Screen::width()) / 2.0f;
    p.anchorY = static_cast<float>(Screen::height()) / 4.0f;
  }
  Debug::Log(fmt::format("Share sheet would be shown ({}) with {} item(s){}", p.popover ? "popover" : "modal",
                         p.items.size(), p.subject.empty() ? "" : ", subject " + p.subject));
  S().record.push_back(p);
  return p;
}

void ShareSheet::SetShareDir(std::filesystem::path dir) { S().shareDir = std::move(dir); }
const std::vector<SharePresentation>& ShareSheet::record() { return S().record; }

namespace detail {
void ResetShareSheet() { S() = {}; }
}  // namespace detail

}  // namespace engine::services
