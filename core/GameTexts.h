/*
 * Gathers the program's fixed names, stored keys, log lines and display texts as compile-time
 * constants, in nested namespaces by area of use. It has no functions and no changeable state; the
 * string views point at literals, which live as long as the program. Callers join many of the
 * texts with numbers or names, so leading and trailing spaces are part of their meaning. Several
 * arrays are read by position, and their order is as binding as their spelling. Stored keys also
 * name data already saved on a device or in the cloud, so changing one cuts the program off from
 * the old value.
 */
#pragma once
// Fixed texts shared by code, scene data, the challenge table and the tests. Texts are ASCII and
// case-sensitive; every use takes its text from here.
#include <array>
#include <string_view>

namespace texts {

// Level keys: world digit, separator, level digit ("2-5"); also the scene name and leaderboard id.
namespace level {
// Has to stay one character, because GameManager::ParseSceneName expects the level digit at
// position 2. CompletionKey also puts it before the challenge number, as in 2-5-3.
inline constexpr char kSeparator = '-';
// A scene name gives the world a single digit, so nine is the most this scheme can hold. A larger
// count also needs more entries in cloudkeys::kWorldUnlock and menu::kWorldTitles.
inline constexpr int kWorldCount = 5;
// The highest level digit ParseSceneName accepts; 1-9 falls back to level 1. GameManager's
// literals 24, 48 and 72 are this 8 times 3, 6 and 9, and have to change with it.
inline constexpr int kLevelsPerWorld = 8;
// 5 x 8 = 40 levels.
inline constexpr int kLevelCount = kWorldCount * kLevelsPerWorld;
// Three tiers of three challenges. GameManager writes 3, 6 and 9 out as literals for one, two and
// three open tiers, so a change here has to reach those too.
inline constexpr int kChallengesPerLevel = 9;
}  // namespace level

namespace scenes {
inline constexpr std::string_view kSplash = "splash";
// The tutorial scenes are ordinary level keys, so ParseSceneName reads this one as world 1, level
// 1, and progress is stored under it as for other levels.
inline constexpr std::string_view kTutorialLevel1 = "1-1";
inline constexpr std::string_view kTutorialLevel2 = "1-2";
// The menu names have no digit at positions 0 and 2. While such a scene is active, ParseSceneName
// sets world 1, level 1 and logs both fallbacks.
inline constexpr std::string_view kMainMenu = "menu_main";
inline constexpr std::string_view kHub = "menu_hub";
inline constexpr std::string_view kExtra = "menu_extra";
}  // namespace scenes

// Keys of the cloud-mirrored store. Fixed keys start with a letter, suffixes with '.', so neither
// can collide with the keys built from a level key.
namespace cloudkeys {
inline constexpr std::string_view kTierSuffix = ".tier";
// Follows the level key directly: the best score of level 2-5 is stored under 2-5.best.
inline constexpr std::string_view kBestScoreSuffix = ".best";
// World w sits at index w - 2, so world 4 is at index 2. World 1 has no entry because it is open
// from the start. GameManager also looks up unlock messages by these texts, so the message records
// have to use the same spelling.
inline constexpr std::array<std::string_view, 4> kWorldUnlock = {"unlock.world2", "unlock.world3",
                                                                 "unlock.world4", "unlock.world5"};
// The tier keys serve twice: as stored flags in IsTierUnlocked and as message keys in
// GetTierRequirement.
inline constexpr std::string_view kTier2Unlock = "unlock.tier2";
inline constexpr std::string_view kTier3Unlock = "unlock.tier3";
// Tested beside the own key of each world and tier, so setting it opens them without writing their
// flags. The outfits are not covered.
inline constexpr std::string_view kUnlockAll = "unlock.all";
inline constexpr std::string_view kOutfitsUnlock = "unlock.outfits";
inline constexpr std::string_view kManualAbility = "ability.manual";
inline constexpr std::string_view kNoseManualAbility = "ability.nosemanual";
inline constexpr std::string_view kGroundTrickAbility = "ability.groundtricks";
inline constexpr std::string_view kTrickPromptAbility = "ability.trickprompt";
inline constexpr std::string_view kAchievementDoneSuffix = ".done";
inline constexpr std::string_view kMessagePrefix = "msg.";
}  // namespace cloudkeys

// Keys of the device preferences only.
namespace devicekeys {
// LoadSettings reads this and the ambience key through the local call, not the one used for
// progress flags, so the sound choice belongs to the device.
inline constexpr std::string_view kEffectsSound = "settings.effects";
inline constexpr std::string_view kAmbientSound = "settings.ambience";
inline constexpr std::string_view kFreeSpinStop = "settings.freespinstop";
inline constexpr std::string_view kVibration = "settings.vibration";
inline constexpr std::string_view kOutfitChoice = "outfit.choice";
inline constexpr std::string_view kSaveVersion = "save.version";
// Has to differ from kLongHighSuffix; with equal endings, two entries built on the same key would
// overwrite each other.
inline constexpr std::string_view kLongLowSuffix = ".lo";
inline constexpr std::string_view kLongHighSuffix = ".hi";
}  // namespace devicekeys

inline constexpr int kSaveFormatVersion = 8008;

// Typed stored values in the device preferences.
namespace stored {
// Base64 text consists of letters, digits, plus, slash and the equals sign. An encoded element
// therefore cannot contain the bar, and splitting at it returns exactly the elements that were
// joined.
inline constexpr char kStringArraySeparator = '|';  // not in the Base64 alphabet
inline constexpr std::string_view kCorrupt = "Stored value is corrupt: ";
// A middle piece: the spaces at both ends keep it apart from the words joined before and after it.
inline constexpr std::string_view kIsNotOfType = " is not of type ";
inline constexpr std::string_view kIsOfType = " is of type ";
inline constexpr std::string_view kTypeClose = ".";
inline constexpr std::string_view kNotBoolArray = " is not a bool array";
inline constexpr std::string_view kNotStringArray = " is not a string array";
inline constexpr std::string_view kElementTooLong = "String array element longer than 255: ";
}  // namespace stored

// Object names of the first scene and its persistent object.
namespace objects {
// Objects are found by these texts, so renaming one in a scene means changing it here as well.
inline constexpr std::string_view kPersistent = "Persistent";
inline constexpr std::string_view kSaveVersionGuard = "SaveVersionGuard";
// Fixed-name objects of a level scene.
inline constexpr std::string_view kBikeRoot = "BikeRoot";
inline constexpr std::string_view kBikeBody = "BikeBody";
inline constexpr std::string_view kBikeFollow = "BikeFollow";
inline constexpr std::string_view kLevelManager = "LevelManager";
inline constexpr std::string_view kTutorial = "Tutorial";
inline constexpr std::string_view kStickLeft = "StickLeft";
inline constexpr std::string_view kStickRight = "StickRight";
inline constexpr std::string_view kRiderModel = "RiderModel";
inline constexpr std::string_view kRagdoll = "Ragdoll";
inline constexpr std::string_view kCameraRig = "CameraRig";
inline constexpr std::string_view kCameraModes = "CameraModes";
inline constexpr std::string_view kRideCamera = "RideCamera";
inline constexpr std::string_view kCameraRefresher = "CameraRefresher";
inline constexpr std::string_view kBikeTrails = "BikeTrails";
inline constexpr std::string_view kCrashFollow = "CrashFollow";
// The number in the name equals the index, counted from 00 with two digits: index 5 is
// RagdollPart05. The numbered shader values further down count from 1 instead.
inline constexpr std::array<std::string_view, 13> kRagdollParts = {
    "RagdollPart00", "RagdollPart01", "RagdollPart02", "RagdollPart03", "RagdollPart04", "RagdollPart05", "RagdollPart06",
    "RagdollPart07", "RagdollPart08", "RagdollPart09", "RagdollPart10", "RagdollPart11", "RagdollPart12"};
inline constexpr std::string_view kRagdollAttached = "RagdollAttached";
inline constexpr std::string_view kBikeModel = "BikeModel";
inline constexpr std::string_view kHudCanvas = "HudCanvas";
inline constexpr std::string_view kLevelMenu = "LevelMenu";
inline constexpr std::string_view kTrickPrompt = "TrickPrompt";
inline constexpr std::string_view kTutorialTip = "TutorialTip";
inline constexpr std::string_view kPhotoCamera = "PhotoCamera";
// Children of trick surfaces and trick zones that mark the ends of their segment.
inline constexpr std::string_view kStartMarker = "Start";
inline constexpr std::string_view kEndMarker = "End";
inline constexpr std::string_view kSpeedFx = "SpeedFx";
inline constexpr std::string_view kPhotoHolder = "PhotoHolder";
inline constexpr std::string_view kPhotoRider = "PhotoRider";
inline constexpr std::string_view kPhotoBike = "PhotoBike";
}  // namespace objects

// Tags and physics layers of a level scene.
namespace tags {
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kGround = "Ground";
inline constexpr std::string_view kZoneB = "ZoneB";
inline constexpr std::string_view kCrashZone = "CrashZone";
}  // namespace tags

namespace layers {
// The layers are indices, not bit masks. Read as a mask, 9 would mean layers 0 and 3 together; the
// mask for layer 9 is 1 shifted left by 9, which is 512.
inline constexpr int kIgnoredByRiderA = 9;
inline constexpr int kIgnoredByRiderB = 10;
inline constexpr int kTrickSurface = 11;
inline constexpr int kTerrain = 12;
inline constexpr int kIgnoredByRiderC = 15;
inline constexpr int kContactBonus = 16;
}  // namespace layers

// Virtual button of the keyboard path.
namespace buttons {
inline constexpr std::string_view kRestart = "Restart";
}  // namespace buttons

namespace resources {
inline constexpr std::string_view kChallengeTable = "data/challenges";
// Unlock card pictures: the prefix before a message record's picture name.
inline constexpr std::string_view kCardPictures = "cards/";
// GetMedalSpriteName takes index code - 1 for codes 1 to 4 and index 4 for any other code. The
// "none" picture therefore has to stay last, and a new medal picture needs a change in that method
// too.
inline constexpr std::array<std::string_view, 5> kMedalSprites = {
    "medals/medal_1", "medals/medal_2", "medals/medal_3", "medals/medal_4", "medals/medal_none"};
// Joined with the first name below it gives outfits/outfit_1. The menu namespace repeats this
// prefix and both names, so a moved or renamed resource has to be changed in both places.
inline constexpr std::string_view kOutfitPrefix = "outfits/";
inline constexpr std::array<std::string_view, 2> kOutfitNames = {"outfit_1", "outfit_2"};
// In the temporary cache folder; every share overwrites it.
inline constexpr std::string_view kPhotoFile = "photo.png";
}  // namespace resources

// Rendering: shader names and properties, fixed objects, layers and log lines of the rendering helpers,
// the water, the blob shadows and the image effects.
namespace rendering {
// Property names have to match the shaders letter for letter. world::kTintColor and
// world::kMainTex repeat this text and the next one for the props and creatures.
inline constexpr std::string_view kColor = "Color";
inline constexpr std::string_view kMainTex = "MainTex";
inline constexpr std::string_view kTrailTint = "TrailTint";
inline constexpr std::string_view kRideWear = "RideWear";
inline constexpr std::array<std::string_view, 3> kCrashWear = {"CrashWearA", "CrashWearB", "CrashWearC"};
// The same text stands in shaderprops::kBlurAmount; renaming the property in a shader that both
// address means changing both.
inline constexpr std::string_view kBlurAmount = "BlurAmount";
inline constexpr std::string_view kWaveScale = "WaveScale";
inline constexpr std::string_view kWaveHeight = "WaveHeight";
inline constexpr std::string_view kWaveSpeed = "WaveSpeed";
inline constexpr std::string_view kReflectionTex = "ReflectionTex";
// Ends in an underscore so that whatever is appended stays apart from the fixed part. The texture
// prefix below differs before its underscore, so equal endings still give different names.
inline constexpr std::string_view kReflectionCameraPrefix = "WaterReflectionCamera_";
inline constexpr std::string_view kReflectionTexturePrefix = "WaterReflection_";
inline constexpr std::string_view kNameInfix = "_";
inline constexpr std::string_view kCellOffset = "CellOffset";
inline constexpr std::string_view kCellScale = "CellScale";
inline constexpr std::string_view kCellTint = "CellTint";
inline constexpr std::array<std::string_view, 3> kGlobalColors = {"GlobalColorA", "GlobalColorB", "GlobalColorC"};
// Names count from 1 and indices from 0: index 0 is GlobalFloat1 and index 14 is GlobalFloat15.
// Inserting an entry in the middle would shift every later value to another shader property.
inline constexpr std::array<std::string_view, 15> kGlobalFloats = {
    "GlobalFloat1",  "GlobalFloat2",  "GlobalFloat3",  "GlobalFloat4",  "GlobalFloat5",
    "GlobalFloat6",  "GlobalFloat7",  "GlobalFloat8",  "GlobalFloat9",  "GlobalFloat10",
    "GlobalFloat11", "GlobalFloat12", "GlobalFloat13", "GlobalFloat14", "GlobalFloat15"};
inline constexpr std::string_view kGlobalTexture = "GlobalTexture";
inline constexpr std::string_view kSharedTexture = "SharedTexture";
inline constexpr std::string_view kSharedValueA = "SharedValueA";
inline constexpr std::string_view kSharedValueB = "SharedValueB";
inline constexpr std::string_view kSharedValueC = "SharedValueC";
inline constexpr std::string_view kGlobalTime = "GlobalTime";
inline constexpr std::string_view kGlobalTextureFolder = "textures/";
// Lower case, unlike kVariantBaseTransparent. Comparisons are case-sensitive, so searching for one
// does not find the other and the two cannot be exchanged.
inline constexpr std::string_view kVariantMarker = "transparent";
inline constexpr std::string_view kVariantBaseTransparent = "Transparent";
inline constexpr std::string_view kVariantBaseOpaque = "Opaque";
inline constexpr std::string_view kVariantSeparator = "_";
inline constexpr std::string_view kVariantPrefixPlain = "Level/";
// Starts with the whole of kVariantPrefixPlain, so a test for the plain prefix also accepts these
// names. Code that tells the two apart has to test this longer one first.
inline constexpr std::string_view kVariantPrefixKeywords = "Level/Variant/";
inline constexpr std::string_view kShadowTex = "ShadowTex";
inline constexpr std::string_view kShadowMatrix = "ShadowMatrix";
inline constexpr std::string_view kShadowPerspMatrix = "ShadowPerspMatrix";
inline constexpr std::string_view kReceiverShader = "Shadow/Receiver";
// Begins with the full text of kReceiverShader; the two have to be told apart by the whole name,
// not by its start.
inline constexpr std::string_view kReceiverInverseShader = "Shadow/ReceiverInverse";
inline constexpr std::string_view kTerrainShadowShader = "Shadow/Terrain";
// Each size is twice the one before, 64 shifted left by the index: index 2 gives 256 and index 4
// gives 1024. A stored or serialised index would pick another size if the order changed.
inline constexpr std::array<int, 5> kShadowTextureSizes = {64, 128, 256, 512, 1024};
inline constexpr std::string_view kShadowManager = "ShadowManager";
inline constexpr std::string_view kShadowInverseCamera = "ShadowInverseCamera";
inline constexpr std::string_view kShadowQuad = "ShadowQuad";
// This and kReceiverLayer are layer names, whereas the layers namespace holds layer numbers.
inline constexpr std::string_view kShadowLayer = "ShadowQuads";
inline constexpr std::string_view kReceiverLayer = "ShadowReceivers";
inline constexpr std::string_view kCombinedMesh = "CombinedMesh";
inline constexpr std::string_view kScreenEffectShader = "Effects/Screen";
inline constexpr std::string_view kDeviceVersionPrefix = "GL";
inline constexpr std::string_view kGamma = "Gamma";
inline constexpr std::string_view kIntensity = "Intensity";
inline constexpr std::string_view kTexWidth = "TexWidth";
inline constexpr std::string_view kTexHeight = "TexHeight";
inline constexpr std::string_view kSampleCount = "SampleCount";
inline constexpr std::string_view kStrength = "Strength";
inline constexpr std::string_view kCenterX = "CenterX";
inline constexpr std::string_view kCenterY = "CenterY";
inline constexpr std::string_view kMotionBlurTex = "MotionBlurTex";
inline constexpr std::string_view kReprojection = "Reprojection";
inline constexpr std::string_view kBlurMix = "BlurMix";
inline constexpr std::string_view kBlurTex = "BlurTex";
inline constexpr std::string_view kLightProjection = "LightProjection";
inline constexpr std::string_view kUnknownProfile = "ProfileShape: unknown type ";
inline constexpr std::string_view kUnknownPalette = "ColorPalette: unknown palette ";
inline constexpr std::string_view kNoWavesHeight = "WaterFollower: waves not supported (height)";
inline constexpr std::string_view kNoWavesNormal = "WaterFollower: waves not supported (normal)";
// The three colour texts of the palettes.
inline constexpr std::array<std::string_view, 3> kPaletteTexts = {"F2C14E", "5FAD56", "4D9DE0"};
}  // namespace rendering

namespace logs {
inline constexpr std::string_view kResetToTarget = "ResetToTarget: moved to target";
// An ordinary line rather than an error, since ParseSceneName reaches it in any scene whose name
// does not start with a digit, the menus included.
inline constexpr std::string_view kNoWorldDigit = "GameManager: no world digit in scene name, world 1 used";
inline constexpr std::string_view kNoLevelDigit = "GameManager: no level digit in scene name, level 1 used";
// The 8 is written out in the text and has to follow level::kLevelsPerWorld.
inline constexpr std::string_view kLevelAbove8 = "GameManager: level above 8 in scene name, level 1 used";
// Awake appends the key directly, so the trailing space is needed. The line means that the later
// record was left out of the lookup, though it still stands in Messages.
inline constexpr std::string_view kDuplicateMessageKey = "GameManager: duplicate message key ";
inline constexpr std::string_view kSeveralTricks = "Challenge: several tricks in combo text";
inline constexpr std::string_view kCountNotNumber = "Challenge: count is not a number: ";
// The opening bracket here and the closing one at the start of kUnknownTrickMiddle enclose the
// unknown name, which makes stray spaces inside it visible in the log.
inline constexpr std::string_view kUnknownTrickPrefix = "Challenge: unknown trick name <";
inline constexpr std::string_view kUnknownTrickMiddle = "> in: ";
// With the row number and kTableRowMiddle this reads as "Challenge table: row 12 not read: "
// followed by the reason.
inline constexpr std::string_view kTableRowPrefix = "Challenge table: row ";
inline constexpr std::string_view kTableRowMiddle = " not read: ";
inline constexpr std::string_view kTableMissing = "Challenge table: text asset not found: ";
inline constexpr std::string_view kTableEmpty = "Challenge table: no challenges in ";
inline constexpr std::string_view kSurfaceScaled = "TrickSurface: scale is not 1";
inline constexpr std::string_view kSurfaceBadTakeOff = "TrickSurface: bad take-off";
inline constexpr std::string_view kZoneScaled = "TrickZone: scale is not 1";
inline constexpr std::string_view kNoTrickLevels = "ComboScorer: trick has no levels";
inline constexpr std::string_view kComboScorerMessage = "ComboScorer: message";
// Starts with a colon because the name of the reporting part goes in front of it and the index
// after it.
inline constexpr std::string_view kNoUnlockMessage = ": no unlock message at index ";
inline constexpr std::string_view kCardNoNextPage = "MessageCard: this card has no next page";
inline constexpr std::string_view kCardUnsupportedPages = "MessageCard: a second page needs a picture";
inline constexpr std::string_view kShareFileNotFound = "ShareSheet: file not found: ";
inline constexpr std::string_view kShareNothing = "ShareSheet: nothing to share";
inline constexpr std::string_view kPhotoNotWritten = "PhotoCapture: photo not written: ";
}  // namespace logs

// Texts the combo scorer shows on the HUD.
namespace combo {
inline constexpr std::string_view kContactPrefix = "Contact +";
inline constexpr int kTrickTimeDigits = 1;
inline constexpr std::string_view kTrickTimeSuffix = "s";
}  // namespace combo

// The trick popup's words; the popup upper-cases the whole text it builds.
namespace popup {
inline constexpr std::string_view kContinuation = "+ ";
// The spin and flip words end in a space, so they can be put one after another before a trick name
// without kPartSeparator: "reverse " and "backflip " join to "reverse backflip ".
inline constexpr std::string_view kLeftSpin = "reverse ";
inline constexpr std::string_view kPartSeparator = " ";
inline constexpr std::string_view kFrontFlip = "frontflip ";
inline constexpr std::string_view kBackFlip = "backflip ";
// Has a space on both sides because it stands between two names, whereas kContinuation opens a
// text and has one only after the plus.
inline constexpr std::string_view kNameSeparator = " + ";
// The count words carry no space of their own, unlike the flip words above, so one of them needs
// kPartSeparator before the next word: "double", a space, then "backflip ".
inline constexpr std::string_view kSingle = "single";
inline constexpr std::string_view kDouble = "double";
inline constexpr std::string_view kTriple = "triple";
inline constexpr std::string_view kQuadruple = "quadruple";
inline constexpr std::string_view kMany = "multi";
// Declared before kTrickNames because that array uses it for ids 6 and 35 to 38. Those places have
// to stay filled: id 39 is found at index 38, and dropping an unnamed entry would move pivot and
// everything after it.
inline constexpr std::string_view kFallbackName = "trick";
// Display names of ids 1 to 48 (index = id - 1); the unnamed ids show the fallback.
inline constexpr std::array<std::string_view, 48> kTrickNames = {{
    "tailwhip",        "barspin",         "superman",        "toboggan",       "hands free",     kFallbackName,
    "tabletop",        "rocket",          "whirl",           "turndown",       "one hander",     "candybar",
    "lookback",        "can can",         "seat grab",       "x up",           "double tailwhip", "triple tailwhip",
    "quad tailwhip",   "mega tailwhip",   "double barspin",  "triple barspin", "quad barspin",   "mega barspin",
    "double whirl",    "triple whirl",    "quad whirl",      "mega whirl",     "lazy boy",       "twister",
    "double twister",  "triple twister",  "quad twister",    "quad twister",   kFallbackName,    kFallbackName,
    kFallbackName,     kFallbackName,     "pivot",           "manual",         "heel clicker",   "bar twist",
    "double bar twist", "triple bar twist", "quad bar twist", "mega bar twist", "cliffhanger",   "nose manual",
}};
}  // namespace popup

// Parameter and state names of the rider's animator controller.
namespace rider {
// The texts have to match the animator controller exactly. Manual and nose manual each have two
// entries, a plain one and one ending in Pose, which are separate names there.
inline constexpr std::string_view kRiding = "riding";
inline constexpr std::string_view kManual = "manual";
inline constexpr std::string_view kNoseManual = "noseManual";
inline constexpr std::string_view kManualPose = "manualPose";
inline constexpr std::string_view kNoseManualPose = "noseManualPose";
inline constexpr std::string_view kAirborne = "airborne";
inline constexpr std::string_view kObstacleHit = "obstacleHit";
inline constexpr std::string_view kLanding = "landing";
inline constexpr std::string_view kLandingVariant = "landingVariant";
inline constexpr std::string_view kCue = "cue";
inline constexpr std::string_view kBodyHeight = "bodyHeight";
inline constexpr std::string_view kRotationPose = "rotationPose";
inline constexpr std::string_view kRotationRate = "rotationRate";
inline constexpr std::string_view kBlendA = "blendA";
inline constexpr std::string_view kBlendB = "blendB";
inline constexpr std::string_view kSway = "sway";
inline constexpr std::string_view kSpare1 = "spare1";
inline constexpr std::string_view kSpare2 = "spare2";
inline constexpr std::string_view kTrickIndex = "trickIndex";
inline constexpr std::string_view kTrickTrigger = "trickTrigger";
inline constexpr std::string_view kTrickSpeed = "trickSpeed";
// Parameter and state differ only in the first letter: idle here, Idle in kIdleState. Swapping
// them would address a name of the wrong kind.
inline constexpr std::string_view kIdle = "idle";
inline constexpr std::string_view kIdleState = "Idle";
}  // namespace rider

// The challenge table: comma-separated text with a header line.
namespace table {
// The reader implements these two patterns by hand (tests check it against them).
inline constexpr std::string_view kLineBreakPattern = "\r\n|\n\r|\n|\r";
// Splits at a comma followed by an even number of quotes up to the end of the line, that is, one
// outside quotes. In a,"b,c",d the commas have 2, 1 and 0 quotes after them, so the middle one
// stays and the line gives three cells.
inline constexpr std::string_view kCellSeparatorPattern = ",(?=(?:[^\"]*\"[^\"]*\")*[^\"]*$)";
inline constexpr char kCellSeparator = ',';
// The separator pattern leaves the quotes in the cell; taking them off its ends turns "b,c" into
// b,c.
inline constexpr char kTrimCharacter = '"';
// A single backslash; the source needs two to write one.
inline constexpr char kRemovedCharacter = '\\';
// The column names are matched against the table's header line, so they have to be spelled as they
// are there.
inline constexpr std::string_view kDescriptionColumn = "description";
inline constexpr std::string_view kLevelColumn = "level";
inline constexpr std::string_view kNumberColumn = "number";
}  // namespace table

// Words of the challenge descriptions; every test is a case-sensitive substring test.
namespace challenge {
inline constexpr std::string_view kContact = "contact";
// The trailing space matters: without it the test would also hit words such as "nose" in "nose
// manual". It still hits kNoFlips and kNoSpins, since both start with this text.
inline constexpr std::string_view kZero = "no ";
inline constexpr std::string_view kUnder1 = "fewer than";
inline constexpr std::string_view kUnder2 = "less than";
inline constexpr std::string_view kFlock1 = "flock";
inline constexpr std::string_view kFlock2 = "herd";
// A sentence such as "without scaring the flock" contains kFlock1 as well, so both tests are true
// for it and the code that reads it has to weigh this one first.
inline constexpr std::string_view kNoFlock = "without scaring";
inline constexpr std::string_view kFinishSentence = "Reach the finish";
inline constexpr std::string_view kTotalHold = "in total";
inline constexpr std::string_view kSingleHold = "in one go";
// Does not contain kTotalHold: "a total of" lacks the words "in total", so a distance sentence
// does not pass as a total hold through this phrase.
inline constexpr std::string_view kTotalDistance = "Grind a total of ";
inline constexpr std::string_view kDistance = "metres";
inline constexpr std::string_view kLimit = "at most";
// The capitals limit the match to words written like a sentence start; "catch" in the middle of a
// text is not found. "Avoid" stands in the same list, so a sentence about avoiding things passes
// the same test as one about collecting them.
inline constexpr std::array<std::string_view, 6> kCollect = {"Collect", "Pick up", "Gather",
                                                             "Snatch",  "Catch",   "Avoid"};
// Holds the same text as kSequence, just as kSequenceExtra repeats kPhotoSequence. New wording in
// the table needs both constants of a pair changed.
inline constexpr std::string_view kSequenceDrop = "Land ";
inline constexpr std::string_view kDisplayDrop1 = "the ";
inline constexpr std::string_view kDisplayDrop2 = "all ";
// Together with kScoreEnd it frames the points, as in "Score 5000 in one combo". The ending is
// different from kCombo, so "different combos" is not taken for a score sentence.
inline constexpr std::string_view kScore = "Score ";
inline constexpr std::string_view kScoreEnd = "in one combo";
inline constexpr std::string_view kCombo = "different combos";
// Contains kZero, so a sentence with "no flips" also passes the general zero test; the same holds
// for "no spins".
inline constexpr std::string_view kNoFlips = "no flips";
inline constexpr std::string_view kNoSpins = "no spins";
inline constexpr std::string_view kSequence = "Land ";
inline constexpr std::string_view kPhotoSequence = "Photo ";
inline constexpr std::string_view kSequenceExtra = "Photo ";
inline constexpr std::string_view kExact = "exactly";
// Three bracket pairs mark three kinds of content: braces for zones, square brackets for groups
// and angle brackets for tricks. Since the pairs differ, a scanner can find one kind without being
// misled by the others.
inline constexpr char kZoneOpen = '{';
inline constexpr char kZoneClose = '}';
inline constexpr char kGroupOpen = '[';
inline constexpr char kGroupClose = ']';
inline constexpr char kTrickOpen = '<';
inline constexpr char kTrickClose = '>';
inline constexpr char kWordSeparator = ' ';
// Patterns of the grammar; the scanners implement them by hand (tests check it against them).
inline constexpr std::string_view kNumberPattern = "[0-9]+";
// The longer form comes first because the alternatives are tried in order: 2.5 is read whole,
// while the reverse order would stop at 2. A plain 3 falls through to the second form.
inline constexpr std::string_view kDecimalPattern = "[0-9]+\\.[0-9]+|[0-9]+";
// The name excludes both brackets and needs at least one character, so an empty pair does not
// match and two neighbouring tricks are read as two names. The captured part is the name without
// its brackets, such as "can can".
inline constexpr std::string_view kTrickNamePattern = "<([^<>]+)>";
}  // namespace challenge

// Trick vocabulary of the challenge descriptions.
namespace tricks {
// Has no trailing space, unlike popup::kLeftSpin, because it is searched for in a description and
// not joined to another word.
inline constexpr std::string_view kReverse = "reverse";
// The sign gives the direction: back flips are negative and front flips positive, so "triple
// backflip" is -3 and "double frontflip" is 2. Searching the list from the top keeps "double
// backflip" from being read as the -1 of plain "backflip".
struct FlipWord {
  std::string_view word;
  int flips;
};
// Larger counts first: a word for a larger count contains the word for a smaller one.
inline constexpr std::array<FlipWord, 8> kFlipWords = {{{"quadruple backflip", -4},
                                                        {"triple backflip", -3},
                                                        {"double backflip", -2},
                                                        {"backflip", -1},
                                                        {"quadruple frontflip", 4},
                                                        {"triple frontflip", 3},
                                                        {"double frontflip", 2},
                                                        {"frontflip", 1}}};
// No word in this list contains another, so their order does not matter among themselves. As
// substrings, though, "spin" is also found in "barspin" and "flip" in each entry of kFlipWords.
inline constexpr std::array<std::string_view, 6> kTrickWords = {"360", "720", "1080", "1440", "spin", "flip"};
// The same character that the manual and pivot replacements below insert, so the split falls
// exactly where they cut.
inline constexpr std::string_view kSegmentSeparator = "|";
// The id is the one popup::kTrickNames uses, where id 16 is at index 15. Several names may share
// an id: "x up" and "cross up" both give 16. Some ids have a popup name but no entry in kNames,
// such as 8 and 29 to 34, so a description cannot ask for them by name.
struct TrickName {
  std::string_view name;
  int id;
};
// Covers the plain manual; the nose manual has its own id, 48. In popup::kTrickNames this id is
// index 39.
inline constexpr int kManualId = 40;
inline constexpr int kPivotId = 39;
// Each base trick followed by its levels; two names for id 16.
inline constexpr std::array<TrickName, 37> kNames = {{
    {"tailwhip", 1},         {"double tailwhip", 17},  {"triple tailwhip", 18},  {"quad tailwhip", 19},
    {"mega tailwhip", 20},   {"barspin", 2},           {"double barspin", 21},   {"triple barspin", 22},
    {"quad barspin", 23},    {"mega barspin", 24},     {"bar twist", 42},        {"double bar twist", 43},
    {"triple bar twist", 44}, {"quad bar twist", 45},  {"mega bar twist", 46},   {"superman", 3},
    {"hands free", 5},       {"can can", 14},          {"tabletop", 7},          {"one hander", 11},
    {"x up", 16},            {"turndown", 10},         {"seat grab", 15},        {"cross up", 16},
    {"nose manual", 48},     {"heel clicker", 41},     {"candybar", 12},         {"lookback", 13},
    {"cliffhanger", 47},     {"whirl", 9},             {"double whirl", 25},     {"triple whirl", 26},
    {"quad whirl", 27},      {"mega whirl", 28},       {"toboggan", 4},          {"pivot", kPivotId},
    {"manual", kManualId},
}};
// Also the end of "nose manual", so it has to be compared as a whole name; a substring search
// would take the nose manual for a manual.
inline constexpr std::string_view kManualName = "manual";
inline constexpr std::string_view kPivotName = "pivot";
// Cut a sequence where the combo scorer closes a step: around each manual-type trick.
inline constexpr std::string_view kManualMark = "<manual>";
// A sequence of x up, manual, barspin is cut into three segments, with the manual alone in the
// middle one. A manual at the start leaves an empty segment before it, and two manuals in a row
// leave one between them, so the split has to cope with empty segments.
inline constexpr std::string_view kManualReplacement = "|<manual>|";
// The brackets belong to the mark, so the replacement hits the whole trick name and not the word
// inside another one.
inline constexpr std::string_view kPivotMark = "<pivot>";
inline constexpr std::string_view kPivotReplacement = "|<pivot>|";
}  // namespace tricks

// Texts of the menus, the level info panel, the results and the small UI components.
namespace uitexts {
// Three spellings are in use: ON here, On in kToggleOn and On again in menu::kOptionOn, which is
// stored. As comparisons are case-sensitive, a label read back has to be tested against the
// constant it was written with.
inline constexpr std::string_view kOn = "ON";  // two-state buttons and labels
inline constexpr std::string_view kOff = "OFF";
inline constexpr std::string_view kToggleOn = "On";  // settings toggles
inline constexpr std::string_view kToggleOff = "Off";
inline constexpr std::string_view kBestPrefix = "Best: ";
inline constexpr std::string_view kLockedTier = "Locked";
// Opens the sentence that the tier texts finish: "Complete ", the number, then " more challenges
// to open tier 2". The singular form is for exactly 1.
inline constexpr std::string_view kStatusPrefix = "Complete ";
inline constexpr std::string_view kTier2Singular = " more challenge to open tier 2";
inline constexpr std::string_view kTier2Plural = " more challenges to open tier 2";
inline constexpr std::string_view kTier3Singular = " more challenge to open tier 3";
inline constexpr std::string_view kTier3Plural = " more challenges to open tier 3";
inline constexpr std::string_view kFinishTier1 = "Finish tier 1 to play tier 2";
inline constexpr std::string_view kFinishTier2 = "Finish tier 2 to play tier 3";
// Has no colon, unlike kBestPrefix; the results and the level panel write the best score
// differently.
inline constexpr std::string_view kResultsBestPrefix = "Best ";
inline constexpr std::string_view kCompletionSuffix = "%";
}  // namespace uitexts

// The HUD's texts around its numbers.
namespace hudtexts {
inline constexpr std::string_view kDistanceSuffix = "m";
inline constexpr std::string_view kDistancePrefix = "";
inline constexpr std::string_view kComboSeparator = " x";
inline constexpr std::string_view kLevelPrefix = "Level ";
// Written out whole, so it has to be changed together with kDistanceSuffix.
inline constexpr std::string_view kTotalDistanceInitial = "0.0m";
}  // namespace hudtexts

namespace uiobjects {
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kWorldMap = "WorldMap";
inline constexpr std::string_view kFirstEntry = "FirstEntry";
inline constexpr std::string_view kSecondEntry = "SecondEntry";
inline constexpr std::string_view kScoreBar = "Bar";
inline constexpr std::string_view kIntroState = "Intro";  // the crash results screen's animator state
}  // namespace uiobjects

namespace uiresources {
inline constexpr std::string_view kLevelPicturePrefix = "levels/";
// World n is at index n - 1. Worlds 1 to 4 have a picture of their own, and index 4 holds the
// general one, so adding a world means inserting its picture before the last entry.
inline constexpr std::array<std::string_view, 5> kBackdrops = {"backdrops/world1", "backdrops/world2",
                                                               "backdrops/world3", "backdrops/world4",
                                                               "backdrops/other"};
// Laid out like kBackdrops: four numbered pictures, then the default at index 4.
inline constexpr std::array<std::string_view, 5> kMenuBackgrounds = {
    "menu/background1", "menu/background2", "menu/background3", "menu/background4", "menu/background_default"};
}  // namespace uiresources

namespace shaderprops {
inline constexpr std::string_view kBlurAmount = "BlurAmount";
inline constexpr std::string_view kUiFade = "UiFade";
}  // namespace shaderprops

namespace uilogs {
inline constexpr std::string_view kThemeOutOfRange = "UIColorTheme: theme out of range";
inline constexpr std::string_view kScalePulseGrow = "UIScalePulse: grow";
inline constexpr std::string_view kScalePulseShrink = "UIScalePulse: shrink";
inline constexpr std::string_view kNothingToFade = "PanelTweenSet: record has nothing to fade";
}  // namespace uilogs

// The world's props, zones and creatures.
namespace world {
inline constexpr std::string_view kMainCameraTag = "MainCamera";
inline constexpr std::string_view kAmbientCharacterTag = "AmbientCharacter";
inline constexpr std::string_view kSpotAreaTag = "SpotArea";
inline constexpr std::string_view kSpotPointTag = "SpotPoint";
inline constexpr std::string_view kEnvironment = "Environment";
inline constexpr std::string_view kFlockIgnoredCollider = "CameraCollider";
inline constexpr std::string_view kOcclusionAreaPrefix = "OcclusionArea_";
inline constexpr std::string_view kDebugPanelTarget = "AmbientSpawner";
inline constexpr std::string_view kLeafPart = "Leaf";
// Index i holds critter i + 1, so index 2 is critter3. Reordering the list changes which creature
// a saved or serialised index means.
inline constexpr std::array<std::string_view, 7> kCreaturePrefabs = {
    "creatures/critter1", "creatures/critter2", "creatures/critter3", "creatures/critter4",
    "creatures/critter5", "creatures/critter6", "creatures/critter7"};
inline constexpr std::string_view kCreatureVariantSuffix = "_v";
inline constexpr std::string_view kHitEffect = "creatures/hit_effect";
inline constexpr std::string_view kClipOpen = "open";
inline constexpr std::string_view kClipClose = "close";
// Ambient creature animator: states by full path, parameters by name.
inline constexpr std::string_view kCreatureIdleState = "Base.Idle";
// The part before the dot is the animator layer and the part after it the state. Renaming either
// in the controller breaks the text, while rider::kIdleState carries no layer.
inline constexpr std::string_view kCreatureTakeOffState = "Base.TakeOff";
inline constexpr std::string_view kCreatureMoving = "moving";
inline constexpr std::string_view kCreatureLanding = "landing";
inline constexpr std::string_view kCreatureTurn = "turn";
inline constexpr std::string_view kCreatureHit = "hit";
// Numbered from 0, so the number in the name equals the index, unlike the creature prefabs above.
inline constexpr std::array<std::string_view, 4> kCreatureIdleVariants = {"idleVar0", "idleVar1", "idleVar2",
                                                                          "idleVar3"};
inline constexpr std::string_view kCreatureIdleVariantNumber = "idleVarNum";
inline constexpr std::string_view kCreatureIdleBlend = "idleBlend";
// Messages between creatures and their spawner.
inline constexpr std::string_view kMsgSetSpawner = "SetSpawner";
// The constant's name and its text differ: the message sent is TravelTo, while the text WalkTo
// belongs to kCreatureTripRoutine below. Using one for the other would address the wrong method.
inline constexpr std::string_view kMsgWalkTo = "TravelTo";
inline constexpr std::string_view kCreatureTripRoutine = "WalkTo";
inline constexpr std::string_view kMsgPause = "Pause";
inline constexpr std::string_view kMsgResume = "Resume";
inline constexpr std::string_view kMsgFlee = "Flee";
inline constexpr std::string_view kMsgLeaveSpot = "LeaveSpot";
inline constexpr std::string_view kMsgHit = "Hit";
inline constexpr std::string_view kMsgHitWithForce = "HitWithForce";
inline constexpr std::string_view kMsgSendToSpot = "SendToSpot";
inline constexpr std::string_view kMsgShowHitEffect = "ShowHitEffect";
inline constexpr std::string_view kMsgSpawnMany = "SpawnMany";
inline constexpr std::string_view kMsgSetCamera = "SetCamera";
// Flock members' animator states.
inline constexpr std::array<std::string_view, 3> kFlockIdleStates = {"Idle1", "Idle2", "Idle3"};
inline constexpr std::string_view kFlockFlightState = "Flight";
// Shader properties.
inline constexpr std::string_view kTintColor = "Color";
// Repeats rendering::kMainTex, as kTintColor repeats rendering::kColor.
inline constexpr std::string_view kMainTex = "MainTex";
inline constexpr std::string_view kFadeAmount = "FadeAmount";
inline constexpr std::string_view kDelayedPosition = "DelayedPosition";
inline constexpr std::string_view kCurrentPosition = "CurrentPosition";
inline constexpr std::string_view kSpriteRect = "SpriteRect";
inline constexpr std::string_view kImpactPoint = "ImpactPoint";
inline constexpr std::string_view kImpactIntensity = "ImpactIntensity";
inline constexpr std::string_view kSwitchAmount = "SwitchAmount";
inline constexpr std::string_view kDressingShade = "DressingShade";
// Log lines.
inline constexpr std::string_view kSpinnerToggled = "Spinner: toggled";
inline constexpr std::string_view kCookieNoLight = "AnimatedCookie: no light";
inline constexpr std::string_view kAreaBoundsMissing = "AreaBounds: no renderer or terrain";
inline constexpr std::string_view kLightmapSeparator = ", ";
inline constexpr std::string_view kMedalLog = "Medal: ";
inline constexpr std::string_view kPositionLog = "Position: ";
// Development panel: button captions (the first is also its message), labels, the fire button.
inline constexpr std::string_view kPanelSpawn = "Spawn";
// Only a caption. The button's message is kPanelFleeMessage, so this text can be reworded without
// breaking a call, which is not true of the spawn caption.
inline constexpr std::string_view kPanelFlee = "Flee";
inline constexpr std::string_view kPanelPause = "Pause";
inline constexpr std::string_view kPanelResume = "Resume";
inline constexpr std::string_view kPanelCamera = "Camera";
inline constexpr std::string_view kPanelFleeMessage = "FleeAll";
// The panel's message is TogglePause, while kMsgPause and kMsgResume address one state each. The
// caption "Pause" happens to equal kMsgPause but is a separate constant.
inline constexpr std::string_view kPanelPauseMessage = "TogglePause";
// The third label quotes the captions Spawn, Flee and Camera and has to follow them when they are
// reworded.
inline constexpr std::array<std::string_view, 3> kPanelLabels = {
    "A / D or the arrow keys: turn the camera", "Click a creature to knock it down",
    "Spawn, Flee, Camera: test the ambient creatures"};
inline constexpr std::string_view kFireButton = "Fire";
}  // namespace world
// Achievement counters: stored keys, also the game-services achievement ids (completion: key + done suffix).
namespace achievements {
inline constexpr std::string_view kRunsEnded = "ach.runs";
// The two challenge counters have keys of their own. The larger number, 360, is also the most
// GetTotalCompleted can return: 5 worlds x 8 levels x 9 challenges; 180 is half of it.
inline constexpr std::string_view kChallenges180 = "ach.challenges180";
inline constexpr std::string_view kChallenges360 = "ach.challenges360";
// The two crash achievements use separate keys, so each keeps its own stored count.
inline constexpr std::string_view kCrashes100 = "ach.crashes100";
inline constexpr std::string_view kCrashes500 = "ach.crashes500";
inline constexpr std::string_view kFlips = "ach.flips";
inline constexpr std::string_view kSpins = "ach.spins";
inline constexpr std::string_view kFlocks = "ach.flocks";
inline constexpr std::string_view kPoints = "ach.points";
inline constexpr std::string_view kGroundTrick = "ach.groundtrick";
inline constexpr std::string_view kManual = "ach.manual";
// A log line, not a counter key, although it stands among them; it must not be passed on as an
// achievement id.
inline constexpr std::string_view kSignedIn = "Achievements: player signed in";
}  // namespace achievements

// The level's challenge tracking during a run.
namespace tracking {
// HUD messages of the pending-slot combinations: 1, 2, 3, 1+2, 2+3, 1+3.
inline constexpr std::array<std::string_view, 6> kMessages = {
    "Challenge 1 complete",         "Challenge 2 complete",         "Challenge 3 complete",
    "Challenges 1 and 2 complete", "Challenges 2 and 3 complete", "Challenges 1 and 3 complete"};
inline constexpr std::string_view kGroupMissing = "ChallengeManager: pick-up group not found";
inline constexpr std::string_view kReviewTitle = "Enjoying the ride?";
inline constexpr std::string_view kReviewMessage = "Please rate the game.";
inline constexpr std::string_view kReviewAppId = "0";
// The object whose collider triggers ChallengeItem pick-ups.
inline constexpr std::string_view kItemTrigger = "BikeItemTrigger";
inline constexpr std::array<std::string_view, 4> kItemClips = {"pickup_a", "pickup_b", "pickup_c", "pickup_d"};
}  // namespace tracking

// Developer readouts: the six pieces of the camera readout and its two named objects.
namespace developer {
// The pieces alternate with the values, so their order is fixed by that of the numbers. Each piece
// after the first starts with a space, which separates it from the value written before it.
inline constexpr std::array<std::string_view, 6> kInfoPieces = {"cam ", " tracked ", " near ", " far ", " w ", " h "};
inline constexpr std::string_view kTracked = "DebugTracked";
inline constexpr std::string_view kCamera = "DebugCamera";
}  // namespace developer

// The main menu, its world and level selection, settings switches and customisation.
namespace menu {
// Because the label itself is stored, changing or translating this text would leave saved settings
// that match neither option.
inline constexpr std::string_view kOptionOn = "On";  // stored option labels
inline constexpr std::string_view kOptionOff = "Off";
inline constexpr std::string_view kToggleSeparator = ": ";
inline constexpr std::string_view kTrueWord = "True";
inline constexpr std::string_view kFalseWord = "False";
inline constexpr std::string_view kCompletionPrefix = "Completed: ";
inline constexpr std::string_view kCompletionSuffix = "%";
// World n is at index n - 1, so world 5 is at index 4.
inline constexpr std::array<std::string_view, 5> kWorldTitles = {"World 1", "World 2", "World 3", "World 4",
                                                                 "World 5"};
inline constexpr std::string_view kWorldPercentSuffix = "%";
inline constexpr std::string_view kRemainingPrefix = "";
// The number goes directly in front, so the leading space is needed: "1 challenge left", but "4
// challenges left" with the plural.
inline constexpr std::string_view kRemainingSingular = " challenge left";
inline constexpr std::string_view kRemainingPlural = " challenges left";
inline constexpr std::string_view kRemainingShort = " left";
inline constexpr std::string_view kCloudStatus = "Cloud progress updated";
inline constexpr std::string_view kButtonLocked = "Locked";
inline constexpr std::string_view kButtonTapToOpen = "Tap to open";
// Builds "Complete 1 more challenge" or "Complete 5 more challenges" with the number and one of
// the two endings below.
inline constexpr std::string_view kLockedTitlePrefix = "Complete ";
inline constexpr std::string_view kLockedTitleSingular = " more challenge";
inline constexpr std::string_view kLockedTitlePlural = " more challenges";
inline constexpr std::string_view kOpenTitleSingular = " challenge done";
inline constexpr std::string_view kOpenTitlePlural = " challenges done";
inline constexpr std::string_view kCountPrefix = "";
inline constexpr std::string_view kCountSuffix = " left";
inline constexpr std::string_view kCountSecondSuffix = " open";
inline constexpr std::string_view kProgressSingular = " challenge";
inline constexpr std::string_view kProgressPlural = " challenges";
inline constexpr std::string_view kProgressLocked = "Locked";
inline constexpr std::string_view kWorldSeenPrefix = "world.seen.";
// Does not fit names that start with kSceneLoadSecondPrefix, since the underscore stands where the
// other has an m. Neither prefix has a digit at position 0 or 2, so ParseSceneName falls back to
// world 1, level 1 for a scene named this way.
inline constexpr std::string_view kSceneLoadPrefix = "world_";
inline constexpr std::string_view kSceneLoadSecondPrefix = "worldmap_";
inline constexpr std::string_view kPercentSign = "%";
// Contains the percent sign already, so kPercentSign must not be added to it.
inline constexpr std::string_view kCardStartPercent = "0%";
inline constexpr std::string_view kPopupRemainingSuffix = " left";
inline constexpr std::string_view kLevelCarousel = "LevelCarousel";
inline constexpr std::string_view kSelectionApplier = "WorldSelection";
// Level button children; the world progress label's text uses the title name.
inline constexpr std::string_view kChildPicture = "Picture";
inline constexpr std::string_view kChildTitle = "Title";
inline constexpr std::string_view kChildLock = "Lock";
inline constexpr std::string_view kChildLockText = "LockText";
inline constexpr std::string_view kChildCount = "Count";
// World panel and level card children.
inline constexpr std::string_view kChildName = "Name";
inline constexpr std::string_view kChildPercent = "Percent";
inline constexpr std::string_view kChildPercentFill = "PercentFill";
inline constexpr std::string_view kChildDetails = "Details";
// Parallel to kChildTicks: the same index in both arrays belongs to the same row, so index 0 pairs
// Challenge1 with Tick1. Both lists have to keep the same length and order.
inline constexpr std::array<std::string_view, 3> kChildChallenges = {"Challenge1", "Challenge2", "Challenge3"};
inline constexpr std::array<std::string_view, 3> kChildTicks = {"Tick1", "Tick2", "Tick3"};
inline constexpr std::string_view kChildLevelImage = "LevelImage";
// Customisation.
inline constexpr std::string_view kPaintSaved = "paint.saved";
// kPaintSaved starts with this prefix as well, so a paint part called "saved" would share its key;
// keep that name free.
inline constexpr std::string_view kPaintKeyPrefix = "paint.";
inline constexpr std::string_view kOutfitPrefix = "outfits/";
// The same text as the first entry of resources::kOutfitNames, and kOutfit2Material matches the
// second; keep them equal.
inline constexpr std::string_view kOutfit1Material = "outfit_1";
inline constexpr std::string_view kOutfit2Material = "outfit_2";
inline constexpr std::string_view kUnknownPaintSlot = "PaintColorPicker: not a paint part: ";
// The scene name is appended after the trailing space.
inline constexpr std::string_view kMissingScene = "level scene missing: ";
}  // namespace menu

}  // namespace texts
