/*
 * Loads JSON data assets by resource name and checks both the typed result and the error log. Two
 * nested structs are registered with the type registry, and LoadData then fills them from files
 * supplied by the fixture's data. The failing cases share one table: each load must return nothing
 * and log the listed fragments. Errors() empties the log after reading it, so each check sees only
 * what was logged since the last one.
 */
#include <string>
#include <vector>

#include "DataFixture.h"
#include "engine/JsonAsset.h"
#include "engine/Resources.h"

namespace engine::test {
namespace {

struct ScatterLayer {
  std::string prefab;
  int weight = 1;
};
struct ScatterSet {
  std::string name;
  float density = 1.0f;
  std::vector<ScatterLayer> layers;
};

class JsonAssetTest : public DataFixture {
protected:
  void RegisterTypes(TypeRegistry& r) override {
    // These strings are the member names looked up in the JSON, and a member outside this list is
    // reported as unknown.
    r.RegisterStruct<ScatterLayer>("ScatterLayer")
        .Field("prefab", &ScatterLayer::prefab)
        .Field("weight", &ScatterLayer::weight);
    r.RegisterStruct<ScatterSet>("ScatterSet")
        .Field("name", &ScatterSet::name)
        .Field("density", &ScatterSet::density)
        .Field("layers", &ScatterSet::layers);
  }
  // The error lines logged by one call, cleared afterwards.
  std::string Errors() {
    std::string out;
    for (const auto& line : log().lines())
      if (line.level == LogLevel::Error) out += line.text + "\n";
    log().Clear();
    return out;
  }
};

TEST_F(JsonAssetTest, ReadsTypedDataByName) {
  std::optional<ScatterSet> forest = Resources::LoadData<ScatterSet>("defs/forest");
  ASSERT_TRUE(forest);
  EXPECT_EQ(forest->name, "forest");
  // 0.25 has an exact float representation, so comparing without a tolerance is sound here.
  EXPECT_EQ(forest->density, 0.25f);
  ASSERT_EQ(forest->layers.size(), 2u);
  EXPECT_EQ(forest->layers[1].prefab, "trees/birch");
  EXPECT_EQ(forest->layers[0].weight, 3);

  Ref<JsonAsset> asset = Resources::Load<JsonAsset>("defs/forest");
  ASSERT_TRUE(asset);
  EXPECT_TRUE(Resources::Load<JsonAsset>("defs/forest") == asset) << "cached";
  EXPECT_EQ(asset->file(), "resources/defs/forest.data.json");
  EXPECT_EQ(asset->declaredType(), "ScatterSet");
  EXPECT_EQ(asset->data()["layers"].size(), 2u);

  // Without a declared type any shape the codecs know can be read.
  EXPECT_EQ(Resources::LoadData<std::vector<int>>("defs/untyped"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Errors(), "");
}

// Every problem names the file and the field, and what is wrong with it.
TEST_F(JsonAssetTest, ProblemsNameTheFileAndWhatIsWrong) {
  // Fragments are searched for verbatim, so "weigth" has to keep this spelling. The first case
  // expects several fields from a single load, which means reading may not stop at the first bad
  // one.
  const struct { const char* name; std::vector<std::string> says; } cases[] = {
      {"defs/broken", {"resources/defs/broken.data.json", "density", "layers[0]", "weigth"}},
      {"defs/other", {"resources/defs/other.data.json", "'SomethingElse'", "'ScatterSet'"}},
      {"defs/nodata", {"resources/defs/nodata.data.json", "data: missing", "typo: unknown member"}},
      {"defs/cut", {"resources/defs/cut.data.json"}},
      {"defs/absent", {"no data asset resources/defs/absent.data.json"}},
      {"../defs/forest", {"refused resource name"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Resources::LoadData<ScatterSet>(c.name));
    const std::string errors = Errors();
    for (const std::string& part : c.says) EXPECT_NE(errors.find(part), std::string::npos) << part << " in:\n" << errors;
  }
  // A text asset of the same name is not a data asset.
  EXPECT_FALSE(Resources::Load<JsonAsset>("texts/hello"));
}

}  // namespace
}  // namespace engine::test
