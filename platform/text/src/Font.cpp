/*
 * Supplies character advances, kerning and line metrics as fractions of the font size. FontFace
 * reads them from a font file through FreeType, and TMP_FontAsset layers overrides on top of an
 * optional face. LoadFontAsset builds such an asset from JSON: the face first, then metric
 * overrides, then single-character advances. DecodeUtf8 turns text into the code points these
 * lookups take.
 */
#include "engine/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>

#include "engine/Asset.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {
namespace text {

// Owns the FreeType handles together with the memory they read. The destructor body runs before
// the members are destroyed, so bytes outlives the face.
struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string bytes;  // FreeType reads the face from this memory for its whole life
  float unitsPerEm = 1.0f;
  mutable std::map<char32_t, std::optional<float>> advances;
  ~Impl() {
    // The face was created from the library and has to be released first.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// Defined here because unique_ptr needs the complete Impl to delete it.
FontFace::~FontFace() = default;

std::shared_ptr<FontFace> FontFace::Load(const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<FontFace> {
    throw DataError(file.string(), "", "", "", why);
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot open the font file");
  // The constructor is private, so make_shared could not call it. From here on a failure releases
  // whatever was already opened through the Impl destructor.
  std::shared_ptr<FontFace> f(new FontFace());
  f->impl_ = std::make_unique<Impl>();
  Impl& impl = *f->impl_;
  impl.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (FT_Init_FreeType(&impl.library) != 0) return fail("FreeType could not start");
  if (FT_New_Memory_Face(impl.library, reinterpret_cast<const FT_Byte*>(impl.bytes.data()),
                         static_cast<FT_Long>(impl.bytes.size()), 0, &impl.face) != 0)
    return fail("not a font FreeType can read");
  if (!FT_IS_SCALABLE(impl.face) || impl.face->units_per_EM == 0) return fail("not a scalable font");
  impl.unitsPerEm = static_cast<float>(impl.face->units_per_EM);
  FontMetrics& m = f->metrics_;
  // Design units divided by units per em: an ascender of 1536 in a 2048-unit face becomes 0.75.
  m.ascender = static_cast<float>(impl.face->ascender) / impl.unitsPerEm;
  m.descender = static_cast<float>(impl.face->descender) / impl.unitsPerEm;
  m.lineHeight = static_cast<float>(impl.face->height) / impl.unitsPerEm;
  // Advance divides by unitsPerEm, so this must follow its assignment. A face without a question
  // mark falls back to 0.55.
  m.defaultAdvance = f->Advance(U'?').value_or(0.55f);
  return f;
}

// Looks up the cache first and asks FreeType only on a miss. Missing glyphs are cached as nullopt
// too, so they are not looked up again.
std::optional<float> FontFace::Advance(char32_t c) const {
  auto it = impl_->advances.find(c);
  if (it != impl_->advances.end()) return it->second;
  std::optional<float> value;
  const FT_UInt glyph = FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c));
  // Glyph index 0 is FreeType's answer for a character the face does not map. FT_LOAD_NO_SCALE
  // keeps the advance in design units.
  if (glyph != 0 && FT_Load_Glyph(impl_->face, glyph, FT_LOAD_NO_SCALE) == 0)
    value = static_cast<float>(impl_->face->glyph->advance.x) / impl_->unitsPerEm;
  impl_->advances.emplace(c, value);
  return value;
}

bool FontFace::hasKerning() const { return FT_HAS_KERNING(impl_->face); }

float FontFace::Kerning(char32_t left, char32_t right) const {
  if (!hasKerning()) return 0.0f;
  const FT_UInt l = FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(left));
  const FT_UInt r = FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(right));
  if (l == 0 || r == 0) return 0.0f;
  FT_Vector k{};
  // Unscaled kerning is in design units, so it takes the same division as the advances.
  if (FT_Get_Kerning(impl_->face, l, r, FT_KERNING_UNSCALED, &k) != 0) return 0.0f;
  return static_cast<float>(k.x) / impl_->unitsPerEm;
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  auto cont = [&](std::size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The count of leading one bits gives the length; 0 marks a stray continuation byte or an
    // impossible lead byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0;
    for (int k = 1; ok && k < len; ++k) {
      ok = cont(i + static_cast<std::size_t>(k));
      if (ok) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : len == 4 ? 0x10000 : 0;
    // A sequence longer than its value needs, a surrogate or a value past U+10FFFF is treated as
    // invalid.
    if (ok && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Only one byte is skipped, so decoding resumes at the next one: E2 82 41 gives U+FFFD,
      // U+FFFD, then A.
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

namespace {

Ref<TMP_FontAsset> LoadFontAsset(AssetLoadContext& ctx) {
  auto json = ctx.ReadJson();
  if (!json) return {};
  auto font = std::make_unique<TMP_FontAsset>();
  if (json->contains("file")) {
    const auto& file = (*json)["file"];
    if (!file.is_string()) {
      ctx.Error("file", "expected the data path of a TrueType file");
      return {};
    }
    std::filesystem::path dataDir = "data";
    // The file path is relative to the current engine's data folder, or to "data" when no engine
    // is running.
    if (Engine* e = Engine::CurrentOrNull()) dataDir = e->options().dataDir;
    try {
      font->SetFace(FontFace::Load(dataDir / file.get<std::string>()));
    } catch (const DataError& e) {
      ctx.Error("file", e.what());
      return {};
    }
  }
  // Starts from the face's metrics, or the defaults without a face, so keys absent from the JSON
  // keep those values. This has to follow SetFace, which overwrites the metrics.
  FontMetrics m = font->metrics();
  for (auto [key, slot] : {std::pair<const char*, float*>{"lineHeight", &m.lineHeight}, {"ascender", &m.ascender},
                           {"descender", &m.descender}, {"defaultAdvance", &m.defaultAdvance}}) {
    if (!json->contains(key)) continue;
    const auto& v = (*json)[key];
    if (!v.is_number()) ctx.Error(key, "expected a number");
    else *slot = static_cast<float>(v.get<double>());
  }
  font->SetMetrics(m);
  if (json->contains("advances")) {
    const auto& adv = (*json)["advances"];
    if (!adv.is_object()) ctx.Error("advances", "expected an object of character advances");
    else
      for (const auto& [ch, v] : adv.items()) {
        const std::u32string c = DecodeUtf8(ch);
        // The key must decode to exactly one code point; a bad entry is reported and the loop goes
        // on to the others.
        if (c.size() != 1 || !v.is_number()) {
          ctx.Error("advances." + ch, "expected one character with a number");
          continue;
        }
        font->SetAdvance(c[0], static_cast<float>(v.get<double>()));
      }
  }
  // Errors in metrics and advances are collected up to here, so one load can report several of
  // them.
  if (!ctx.ok()) return {};
  // The unique_ptr gives up ownership before the object system adopts the pointer.
  TMP_FontAsset* raw = font.release();
  detail::AdoptObject(raw);
  raw->set_name(ctx.name());
  return Ref<TMP_FontAsset>(raw);
}

}  // namespace

void RegisterTypes(TypeRegistry&) {
  AssetRegistry::RegisterKind<TMP_FontAsset>(".font.json", &LoadFontAsset);
}

}  // namespace text

void TMP_FontAsset::SetFace(std::shared_ptr<text::FontFace> face) {
  face_ = std::move(face);
  if (face_) metrics_ = face_->metrics();
}

// An explicit override wins over the face, and the default advance covers characters that neither
// knows.
float TMP_FontAsset::Advance(char32_t c) const {
  if (auto it = advances_.find(c); it != advances_.end()) return it->second;
  if (face_)
    if (auto a = face_->Advance(c)) return *a;
  return metrics_.defaultAdvance;
}

float TMP_FontAsset::Kerning(char32_t left, char32_t right) const {
  return face_ ? face_->Kerning(left, right) : 0.0f;
}

Ref<TMP_FontAsset> TMP_FontAsset::Builtin() {
  static Ref<TMP_FontAsset> builtin;
  // Created on first use, then shared by later callers.
  if (!builtin) {
    builtin = Object::New<TMP_FontAsset>();
    builtin->set_name("Builtin");
  }
  return builtin;
}

Ref<TMP_FontAsset> TMP_FontAsset::Default() {
  if (Ref<TMP_FontAsset> f = LoadAsset<TMP_FontAsset>("assets/fonts/default")) return f;
  return Builtin();
}

}  // namespace engine
