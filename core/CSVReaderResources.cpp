/*
 * Loads a text asset by name and has Parse read it; a missing asset is logged and yields no rows.
 */
#include "core/CSVReader.h"
#include "core/GameTexts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"

std::vector<CsvRow> CSVReader::Read(std::string_view resourceName) {
  auto asset = engine::Resources::Load<engine::TextAsset>(resourceName);
  if (!asset) {
    engine::Debug::LogError(std::string(texts::logs::kTableMissing) + std::string(resourceName));
    return {};
  }
  return Parse(asset->text());
}
