/*
 * Checks how resource names turn into assets: which names are refused, how loaded assets are
 * shared, and which file kinds are tried. A malformed name logs an error, while a well-formed name
 * that finds nothing gives null silently, so the log tells the two apart.
 */
#include <string>

#include "DataFixture.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"

namespace engine::test {
namespace {

class ResourcesTest : public DataFixture {};

TEST_F(ResourcesTest, RefusesUnsafeNamesWithOneErrorEach) {
  // Covers climbing out with "..", absolute and drive paths, backslashes, spaces, doubled slashes
  // and a trailing slash, which is refused even though texts/hello exists.
  const char* refused[] = {"../x", "/etc/x", "a\\b", "a b", "", "a/../b", "C:x", "a//b", "texts/hello/"};
  for (const char* name : refused) {
    // Cleared for each name so the count covers just the two loads below, one error from the
    // untyped and one from the typed call.
    log().Clear();
    EXPECT_FALSE(Resources::Load(name)) << name;
    EXPECT_FALSE(Resources::Load<TextAsset>(name)) << name;
    EXPECT_EQ(log().Count(LogLevel::Error), 2) << name;
    EXPECT_TRUE(log().Contains(LogLevel::Error, "refused resource name")) << name;
  }
}

TEST_F(ResourcesTest, LoadsTextAssetsOnceAndByKind) {
  Ref<TextAsset> hello = Resources::Load<TextAsset>("texts/hello");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->name(), "hello");
  EXPECT_EQ(hello->text(), "hello, world\nsecond line\n");
  EXPECT_EQ(hello->bytes().size(), hello->text().size());
  // Compares identity and not content: a second load must return the very same object.
  EXPECT_TRUE(Resources::Load<TextAsset>("texts/hello") == hello) << "cached";
  EXPECT_TRUE(Resources::Load("texts/hello") == hello) << "untyped takes the first kind that exists";

  Ref<TextAsset> table = Resources::Load<TextAsset>("table");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->text(), "a,b\n1,2\n");
}

TEST_F(ResourcesTest, MissingOrOtherTypeIsNullWithoutLog) {
  // The file exists but holds text, so asking for a GameObject counts as not found and is no
  // error.
  EXPECT_FALSE(Resources::Load<GameObject>("texts/hello"));
  EXPECT_FALSE(Resources::Load<TextAsset>("texts/absent"));
  EXPECT_FALSE(Resources::Load("nothing/here"));
  EXPECT_EQ(log().lines().size(), 0u) << log().Dump();
}

TEST_F(ResourcesTest, UnloadUnusedAssetsIsCounted) {
  Resources::UnloadUnusedAssets();
  Resources::UnloadUnusedAssets();
  // Expects exactly 2, so the counter must stand at zero when the test begins.
  EXPECT_EQ(Resources::unloadUnusedAssetsCalls(), 2);
}

TEST_F(ResourcesTest, ModulesRegisterKindsTriedInLayoutOrder) {
  int loads = 0;
  // Registers an extra kind whose loader counts its calls through the captured local, so the test
  // can tell whether it was ever consulted.
  AssetRegistry::RegisterKind<TextAsset>(".zzz.json", [&loads](AssetLoadContext& c) -> Ref<TextAsset> {
    ++loads;
    return Object::New<TextAsset>(c.name(), "zzz");
  });
  const auto suffixes = AssetRegistry::Suffixes();
  ASSERT_FALSE(suffixes.empty());
  EXPECT_EQ(suffixes.back(), ".zzz.json") << "suffixes outside the layout come last";
  EXPECT_TRUE(Resources::Load<TextAsset>("texts/hello"));
  EXPECT_EQ(loads, 0) << "a kind is tried only when its file exists";
}

}  // namespace
}  // namespace engine::test
