// Building the fill-in-the-blanks activity on the headless stage, with a
// bank of 100 words, one of them long, and a story of 100 words, in a font
// of blocks 3 pixels apart over tiles whose middle piece is 3 pixels wide:
// a word of 2,000 characters is a tile of 2,000 middle pieces, each an
// animation on the stage.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/lifetime.h"
#include "engine/platform/stream.h"
#include "engine/script/animation.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/services.h"
#include "engine/script/stage.h"
#include "engine/script/text.h"
#include "game/activities/paragraph.h"
#include "game/base/font_cache.h"
#include "game/objects/object_classes.h"
#include "host/clock.h"
#include "host/headless_display.h"
#include "host/random.h"
#include "host/resource_image.h"
#include "resources/program_resources.h"
#include "tests/support/nfnt_test_font.h"

namespace {

std::map<int16_t, std::vector<uint8_t>>& Aseqs() {
  static std::map<int16_t, std::vector<uint8_t>> aseqs;
  return aseqs;
}

std::vector<uint8_t>& LabelFont() {
  static std::vector<uint8_t> font;
  return font;
}

ZQIStream* Serve(const std::vector<uint8_t>& bytes) {
  return new ZQIStreamMem(static_cast<int32_t>(bytes.size()), bytes.data());
}

ZQIStream* LoadAseq(int16_t id) {
  auto found = Aseqs().find(id);
  return found == Aseqs().end() ? nullptr : Serve(found->second);
}

ZQIStream* LoadFontResource(int16_t id, std::string_view type, int32_t /*chunk_size*/) {
  return type == "NFNT" && id == Paragraph::kLabelFont ? Serve(LabelFont()) : nullptr;
}

// Left cap, middle piece and right cap, 2, 3 and 2 pixels wide and 6 high.
std::vector<uint8_t> TileAseq(uint8_t ink) {
  std::vector<ZQSpriteFrame> frames;
  const int32_t widths[] = {2, 3, 2};
  for (uint8_t part = 0; part < 3; ++part) {
    const std::vector<uint8_t> pixels(static_cast<size_t>(widths[part] * 6), static_cast<uint8_t>(ink + part));
    frames.push_back(*EncodeFrame(pixels.data(), widths[part], widths[part], 6, -1));
  }
  const auto entry = [](int16_t code) { return ZQAseqEntry{0, 0, code, 0}; };
  return WriteAseq(
      *ZQAseq::Compose(10, {}, {{entry(kAseqHold), entry(0), entry(1), entry(2), entry(kAseqEnd)}}, std::move(frames)));
}

// Every character from 0x21 up a block 2 pixels wide and 3 high, 3 pixels apart.
std::vector<uint8_t> BlockFont() {
  NfntFont font = TestNfntFont(255, 3, 1);
  for (int c = 0x21; c <= 0xFF; ++c)
    font.glyphs[static_cast<size_t>(c)] = TestNfntGlyph(3, 1, {"##", "##", "##", ".."});
  font.glyphs[' '] = TestNfntGlyph(3, 1, {"..", "..", "..", ".."});
  return WriteNfnt(font, false);
}

// A backdrop whose picture the activity paints its words into.
class PaperBackdrop : public ZQBackdrop {
 public:
  PaperBackdrop() : picture_(640, 480, 8) { picture_.Erase(ZQColor(30)); }
  ZQCanvas* Canvas() override { return &picture_; }

 private:
  ZQMemCanvas picture_;
};

class ActivityStage {
 public:
  ActivityStage() {
    host::InstallProgramResources(EmbeddedProgramResources());
    host::UseFakeClock();
    host::UseHeadlessDisplay();
    SetDirectDrawRequested(false);
    app_ = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
    stage_ = MakeOwned<ZQTrinketStage>(ZQRect(0, 0, 640, 480), new PaperBackdrop);
    stage_->Activate();
    Aseqs()[Paragraph::kWordTile] = TileAseq(120);
    for (int type = 0; type < 3; ++type) Aseqs()[Paragraph::kTypeTiles[type]] = TileAseq(130 + 10 * type);
    LabelFont() = BlockFont();
    ZQAnimation::SetLoaderHook(LoadAseq);
    ZQServices services;
    services.load_resource = LoadFontResource;
    services.get_font = GetFontById;
    services.release_font = ReleaseFont;
    services.share_font = ShareFont;
    InstallServices(services);
    RText::Register();
    RegisterAnimationClass();
    RegisterGameObjectClasses();
  }
  ~ActivityStage() {
    UnregisterGameObjectClasses();
    UnregisterAnimationClass();
    RText::Unregister();
    stage_.reset();
    DestroyFontCache();
    app_.reset();
    host::UseRealClock();
  }
  ZQTrinketStage* Stage() { return stage_.get(); }

 private:
  std::unique_ptr<ZQApplication> app_;
  ZQOwned<ZQTrinketStage> stage_;
};

// The activity's texts: a bank of 99 short words of types 0 and 1 and one
// of `long_word` characters of type 2 (a distractor, alone of its type), and
// a story of 97 painted words and a blank of types 0 and 1, with one of type
// 2 as well when `long_blank` (a tile as wide as the long word, as every
// tile of its type is).
struct ParagraphTexts {
  std::string bank;
  std::string story;
};
ParagraphTexts Texts(size_t long_word, bool long_blank) {
  ParagraphTexts texts;
  const char markers[] = {'*', '@'};
  for (int i = 0; i < 99; ++i) texts.bank += "palavra" + std::to_string(i) + markers[i % 2] + " ";
  texts.bank += std::string(long_word, 'x') + "&";
  for (int i = 0; i < 97; ++i) texts.story += "era" + std::to_string(i) + " ";
  texts.story += long_blank ? "* @ &" : "* @";
  return texts;
}

void Build(benchmark::State& state, bool long_blank) {
  const ParagraphTexts texts = Texts(static_cast<size_t>(state.range(0)), long_blank);
  Paragraph::Layout layout;
  layout.bank_at = ZQPoint(170, 10);
  layout.bank_width = 300;
  layout.paragraph_at = ZQPoint(20, 150);
  layout.paragraph_width = 600;
  layout.line_gap = 4;
  ActivityStage stage;
  for (auto _ : state) {
    host::SeedRandom(5);
    auto* paragraph = new Paragraph(texts.bank, texts.story, "palavra0 palavra1", layout, stage.Stage());
    state.PauseTiming();
    DestroyObject(paragraph);
    state.ResumeTiming();
  }
}

void BuildParagraph(benchmark::State& state) { Build(state, false); }
BENCHMARK(BuildParagraph)->Arg(10)->Arg(300)->Arg(2000)->Unit(benchmark::kMillisecond);

void BuildParagraphWithALongBlank(benchmark::State& state) { Build(state, true); }
BENCHMARK(BuildParagraphWithALongBlank)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
