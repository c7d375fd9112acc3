/*
 * Finds a font file for a family name and style, opens it with FreeType and renders single
 * characters as 1-bit masks. A lookup maps the name through a small alias table, prefers faces the
 * program added over those fontconfig lists, and scores the candidates against the style. Bold or
 * slant that the chosen file lacks is synthesised when the face is opened or a character rendered.
 * The FreeType library, the fontconfig configuration, the added faces and the cached family lists
 * are shared by the whole process and created on first use.
 */
#include "host/freetype/freetype_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

#include "host/text_encoding.h"

namespace host {
namespace {

constexpr std::string_view kDefaultFamily = "Liberation Sans";
constexpr std::string_view kFallbackFamily = "DejaVu Sans";
constexpr std::string_view kSystemFamily = "DejaVu Sans";
constexpr int kSystemPixelHeight = 14;
constexpr int kDefaultPixelHeight = 16;
constexpr int kMaxPixelHeight = 2048;
// Slant of a synthesised italic, as a 16.16 shear (about 12 degrees).
constexpr FT_Fixed kItalicShear = 0x366A;

struct FaceAlias {
  std::string_view windows_name;
  std::string_view family;
};
// Matched exactly, case included. The second name is the family that is actually looked up.
constexpr std::array<FaceAlias, 2> kAliases{{{"Arial", "Liberation Sans"}, {"MS Sans Serif", "DejaVu Sans"}}};

// One face of a font file, as lookups see it.
struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;
  bool bold = false;
  bool italic = false;
  int width = FC_WIDTH_NORMAL;
  int weight = FC_WEIGHT_REGULAR;
};

class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    // A failed start leaves null, which the callers test before they open a face.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Library Get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

FT_Library Library() {
  static FreeTypeLibrary library;
  return library.Get();
}

// fontconfig's configuration, loaded once and released at exit (leak checkers
// would otherwise report the library's global state).
class FontConfiguration {
 public:
  FontConfiguration() : config_(FcInitLoadConfigAndFonts()) {}
  ~FontConfiguration() {
    if (config_) FcConfigDestroy(config_);
    FcFini();
  }
  FcConfig* Get() const { return config_; }

 private:
  FcConfig* config_;
};

FcConfig* Configuration() {
  static FontConfiguration configuration;
  return configuration.Get();
}

std::vector<FaceFile>& AddedFaces() {
  static std::vector<FaceFile> faces;
  return faces;
}

// The result may be a view of the argument itself, so it must be used before the argument's text
// goes away.
std::string_view MappedFamily(std::string_view name) {
  for (const FaceAlias& alias : kAliases) {
    if (alias.windows_name == name) return alias.family;
  }
  return name;
}

// The TrueType faces fontconfig lists under exactly this family name.
std::vector<FaceFile> InstalledFaces(std::string_view family) {
  std::vector<FaceFile> faces;
  const std::string name(family);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // The listed patterns carry only the properties named here, so one that is read below has to be
  // in this list.
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTFORMAT, nullptr);
  // fontconfig takes a null configuration to mean its own default one, so the call is skipped when
  // loading failed.
  FcFontSet* set = Configuration() ? FcFontList(Configuration(), pattern, objects) : nullptr;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        std::string_view(reinterpret_cast<const char*>(format)) != "TrueType") {
      continue;
    }
    // fontconfig matches families without regard to case; the window system does not.
    bool exact = false;
    FcChar8* listed = nullptr;
    // A font can carry several family names, for instance in different languages; one exact match
    // is enough.
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &listed) == FcResultMatch; ++n) {
      if (name == reinterpret_cast<const char*>(listed)) exact = true;
    }
    FcChar8* file = nullptr;
    if (!exact || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    FaceFile face;
    face.path = reinterpret_cast<const char*>(file);
    face.family = name;
    // A property the pattern lacks leaves its variable untouched, so the defaults of FaceFile
    // stand.
    FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &face.weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetInteger(font, FC_WIDTH, 0, &face.width);
    // Heavier weights count as bold too. A semibold face does not, so a request for bold thickens
    // it further.
    face.bold = face.weight >= FC_WEIGHT_BOLD;
    // Oblique faces count as italic and are not slanted a second time.
    face.italic = slant != FC_SLANT_ROMAN;
    faces.push_back(face);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

// Added faces hide the installed ones of the same family completely: if only a regular face was
// added, an installed bold one is not considered. A family that is not installed is remembered as
// an empty list, so asking again costs no new listing.
std::vector<FaceFile> FacesOf(std::string_view family) {
  std::vector<FaceFile> faces;
  for (const FaceFile& face : AddedFaces()) {
    if (face.family == family) faces.push_back(face);
  }
  if (!faces.empty()) return faces;
  // The installed fonts do not change while the program runs; each family is listed once.
  static std::map<std::string, std::vector<FaceFile>, std::less<>> installed;
  auto known = installed.find(family);
  if (known == installed.end()) known = installed.emplace(std::string(family), InstalledFaces(family)).first;
  return known->second;
}

// The face closest to the style: right slant first, then weight, then normal width.
std::optional<FaceFile> BestFace(const std::vector<FaceFile>& faces, FontStyle style) {
  std::optional<FaceFile> best;
  int best_score = 0;
  const int wanted_weight = style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  for (const FaceFile& face : faces) {
    // The factors keep the criteria in order. For upright bold, an upright regular face (weight 80
    // against 200) scores 120 * 100 = 12000 and a bold italic one 100000, so the regular face wins
    // and is emboldened later.
    const int score = (face.italic != style.italic) * 100000 + std::abs(face.weight - wanted_weight) * 100 +
                      std::abs(face.width - FC_WIDTH_NORMAL);
    // The strict comparison lets the first of equally good faces win.
    if (!best || score < best_score) {
      best = face;
      best_score = score;
    }
  }
  return best;
}

// Converts font units to whole pixels, rounding to the nearest: 1854 units at 16 pixels with 2048
// units per em are 14.48, giving 14.
int Scaled(int font_units, int pixel_height, int units_per_em) {
  return static_cast<int>(std::lround(static_cast<double>(font_units) * pixel_height / units_per_em));
}

class FreeTypeFace : public FontFace {
 public:
  FreeTypeFace() = default;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  // Also releases a face whose Open failed after the file had been loaded.
  ~FreeTypeFace() override {
    if (face) FT_Done_Face(face);
  }

  const std::string& FamilyName() const override { return family; }
  TextMetrics Metrics() const override { return metrics; }
  void UnderlinePlacement(int& offset, int& thickness) const override {
    offset = underline_offset;
    thickness = underline_thickness;
  }

  FT_Face face = nullptr;
  std::string family;
  int pixel_height = 0;
  bool synthetic_bold = false;
  bool synthetic_italic = false;
  TextMetrics metrics;
  int underline_offset = 0;
  int underline_thickness = 1;

  bool Open(const FaceFile& file, int height, FontStyle wanted) {
    if (!Library() || FT_New_Face(Library(), file.path.c_str(), file.index, &face) != 0) {
      // Keeps the destructor from releasing a handle that was never opened.
      face = nullptr;
      return false;
    }
    // The height is the em size, and width 0 means the same as the height. Faces that hold only
    // bitmaps are refused, as they cannot be scaled freely.
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) return false;
    family = file.family;
    pixel_height = height;
    synthetic_bold = wanted.bold && !file.bold;
    synthetic_italic = wanted.italic && !file.italic;
    if (synthetic_italic) {
      // Moves each point right by about 0.21 of its height above the baseline, so ink 10 pixels up
      // shifts about 2 pixels. The transform stays set on the face and applies to every glyph
      // loaded later.
      FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
      FT_Set_Transform(face, &shear, nullptr);
    }
    ReadMetrics();
    return true;
  }

  // Needs the pixel size to be set on the face and in pixel_height, since both branches give
  // scaled values.
  void ReadMetrics() {
    const int units = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && hhea && units > 0) {
      metrics.ascent = Scaled(os2->usWinAscent, pixel_height, units);
      metrics.descent = Scaled(os2->usWinDescent, pixel_height, units);
      // The line gap beyond what the Windows ascent and descent already cover.
      const int extra = hhea->Line_Gap - ((os2->usWinAscent + os2->usWinDescent) - (hhea->Ascender - hhea->Descender));
      // The descender is negative, so subtracting it adds its depth. With a gap of 67, Windows
      // heights of 1854 + 434 and the same pair in the other table, 67 units remain; at 16 pixels
      // and 2048 units per em that is 0.52, so 1. A negative remainder becomes 0.
      metrics.external_leading = std::max(0, Scaled(extra, pixel_height, units));
    } else {
      // These values are in 64ths of a pixel, and the descender is negative below the baseline:
      // -192 becomes 3.
      metrics.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
      metrics.descent = static_cast<int>(-face->size->metrics.descender >> 6);
    }
    if (units > 0) {
      // FreeType gives the position as negative below the baseline, hence the sign change. The
      // minimum of 1 keeps the line off the baseline and visible at small sizes.
      underline_offset = std::max(1, Scaled(-face->underline_position, pixel_height, units));
      underline_thickness = std::max(1, Scaled(face->underline_thickness, pixel_height, units));
    }
  }

  // A glyph that does not load gives a blank image with no advance; failures after that keep the
  // advance, so the text still takes up its room.
  GlyphImage Render(uint8_t character) const override {
    GlyphImage image;
    // A character the font lacks gives index 0, which draws the font's own missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face, MacRomanToUnicode(character));
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    // The advance is in 64ths of a pixel, and adding 32 rounds it to the nearest: 474 (7.4 pixels)
    // gives 7, 480 (7.5) gives 8.
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (synthetic_bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // A strength of 64 is one pixel, applied across only, so the height stays. It has to come
      // before rendering, which replaces the outline with a bitmap, and the advance grows by the
      // same pixel.
      FT_Outline_EmboldenXY(&slot->outline, 64, 0);
      image.advance += 1;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return image;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A space ends here, with its advance but an empty mask.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.width == 0 || bitmap.rows == 0) return image;
    if (!image.mask.Create(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), 1)) return image;
    // Eight pixels share a byte, so 10 pixels take 2. FreeType's rows may be padded beyond that,
    // which is why the source steps by its pitch while only these bytes are copied.
    const size_t row_bytes = (bitmap.width + 7) / 8;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
      std::copy(source, source + row_bytes, image.mask.Row(static_cast<int>(y)));
    }
    image.left = slot->bitmap_left;
    // FreeType counts upward from the baseline and GlyphImage downward, so a top of 11 becomes
    // -11.
    image.top = -slot->bitmap_top;
    return image;
  }
};

// Fonts through fontconfig's lists, font files added by the program and FreeType.
class FreeTypeFonts : public FontBackend {
 public:
  bool IsFaceInstalled(std::string_view face_name) override {
    if (face_name.empty()) return false;
    for (const FaceAlias& alias : kAliases) {
      // An aliased name counts as installed without a check that its replacement family is there.
      if (alias.windows_name == face_name) return true;
    }
    return !FacesOf(MacRomanToUtf8(face_name)).empty();
  }

  // Looks in the folders fontconfig scans, with every folder below them.
  std::string FindFontFile(std::string_view file_name) override {
    const std::string wanted = MacRomanToUtf8(file_name);
    if (wanted.empty() || wanted.find('/') != std::string::npos || wanted == "." || wanted == ".." ||
        !Configuration()) {
      return {};
    }
    std::string found;
    // This list already includes the subfolders, so the loop below need not descend into them.
    FcStrList* folders = FcConfigGetFontDirs(Configuration());
    while (FcChar8* folder = folders ? FcStrListNext(folders) : nullptr) {
      std::error_code error;
      // With the error code, a folder that cannot be opened counts as empty instead of throwing.
      for (const auto& entry : std::filesystem::directory_iterator(reinterpret_cast<const char*>(folder), error)) {
        if (entry.is_regular_file(error) && ::strcasecmp(entry.path().filename().c_str(), wanted.c_str()) == 0) {
          found = entry.path().string();
          break;
        }
      }
      if (!found.empty()) break;
    }
    if (folders) FcStrListDone(folders);
    return found;
  }

  // Records what each scalable, named face in the file offers and closes it again. OpenFace later
  // reopens the file by this path, so it must stay in place until removed. Faces that do not open
  // are skipped, and one usable face is enough for success.
  bool AddFontFile(const std::string& native_path) override {
    if (!Library()) return false;
    FT_Face face = nullptr;
    // Opened once just to learn how many faces the file holds.
    if (FT_New_Face(Library(), native_path.c_str(), 0, &face) != 0) return false;
    const long count = face->num_faces;
    FT_Done_Face(face);
    bool added = false;
    for (long index = 0; index < count; ++index) {
      if (FT_New_Face(Library(), native_path.c_str(), index, &face) != 0) continue;
      if (FT_IS_SCALABLE(face) && face->family_name) {
        FaceFile file;
        file.path = native_path;
        file.index = static_cast<int>(index);
        file.family = face->family_name;
        file.bold = face->style_flags & FT_STYLE_FLAG_BOLD;
        file.italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
        // The style flags tell only bold from not bold, so the weight is set to match for
        // BestFace's scoring.
        file.weight = file.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
        AddedFaces().push_back(file);
        added = true;
      }
      FT_Done_Face(face);
    }
    return added;
  }

  void RemoveFontFile(const std::string& native_path) override {
    // The path must be spelled as it was when added. Faces already opened from the file keep
    // working.
    std::erase_if(AddedFaces(), [&](const FaceFile& face) { return face.path == native_path; });
  }

  std::unique_ptr<FontFace> OpenFace(std::string_view face_name, int pixel_height, FontStyle style) override {
    // The sign is dropped and 0 takes the default: -13 gives 13, 0 gives 16 and 5000 is cut to
    // 2048.
    int height = pixel_height == 0 ? kDefaultPixelHeight : std::abs(pixel_height);
    height = std::min(height, kMaxPixelHeight);
    std::vector<FaceFile> faces;
    if (!face_name.empty()) faces = FacesOf(MappedFamily(MacRomanToUtf8(face_name)));
    // An unknown or empty name falls through to the default family and then the fallback; null
    // results only when neither has a face or the chosen file does not open.
    if (faces.empty()) faces = FacesOf(kDefaultFamily);
    if (faces.empty()) faces = FacesOf(kFallbackFamily);
    std::optional<FaceFile> file = BestFace(faces, style);
    if (!file) return nullptr;
    auto face = std::make_unique<FreeTypeFace>();
    if (!face->Open(*file, height, style)) return nullptr;
    return face;
  }

  // The stock system font's stand-in, which has its ascent 13 and descent 3.
  std::unique_ptr<FontFace> OpenSystemFace() override {
    return OpenFace(kSystemFamily, kSystemPixelHeight, FontStyle{.bold = true});
  }
};

}  // namespace

// Loads nothing yet: FreeType and fontconfig start with the first query that needs them.
void UseFreeTypeFonts() { UseFontBackend(std::make_unique<FreeTypeFonts>()); }

}  // namespace host
