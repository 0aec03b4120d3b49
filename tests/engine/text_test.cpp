// Text layout arithmetic on the real default font's metrics: no GL, no rendering (except the
// atlas packing tests, which render bitmaps with FreeType only).
#include "engine/render/font_library.h"
#include "engine/render/text_atlas.h"
#include "engine/render/text_layout.h"

#include "engine/content/folder_source.h"
#include "engine/core/log.h"

#include "support/hook_recorder.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace eng {
namespace {

using test::LogCapture;

// The game's own fonts, as the content ships them.
std::shared_ptr<const ContentSource> game_content() { return std::make_shared<FolderSource>(CREWGUN_CONTENT_DIR); }

struct Layout : ::testing::Test {
  Log log{false};
  LogCapture logged{log};
  FontLibrary fonts{log, game_content()};
  TextLayout layout{fonts};
  FontId font = no_font;
  FontMetrics m;

  void SetUp() override {
    font = fonts.default_font();
    ASSERT_NE(font, no_font) << "no content/fonts/default.ttf (tools/make_font.py)";
    m = fonts.metrics(font);
  }
  TextLayoutParams params(glm::vec2 box, float size = 20.0f) {
    return TextLayoutParams{.font = font, .font_size = size, .box = box};
  }
  /// Width of `s` (no tags, one line) at `size` points of one unit.
  float width(std::u32string_view s, float size = 20.0f) {
    float w = 0;
    for (char32_t c : s) w += fonts.advance(font, c) * size;
    return w;
  }
  std::u32string glyphs(const LaidText& t) {
    std::u32string s;
    for (const PlacedGlyph& g : t.glyphs) s += g.c;
    return s;
  }
  std::vector<std::u32string> lines(const LaidText& t) {
    std::vector<std::u32string> out;
    for (const TextLine& l : t.lines) {
      std::u32string s;
      for (int i = l.first; i < l.first + l.count; ++i) s += t.glyphs[i].c;
      out.push_back(s);
    }
    return out;
  }
};

TEST(Utf8, DecodesEveryLengthAndReplacesBadBytesOneAtATime) {
  struct Case {
    std::string bytes;
    std::u32string want;
  };
  // Some literals are split before a letter because a hex escape swallows every hex digit that
  // follows: "\x80a" would be read as one escape, not as a byte and an 'a'.
  const Case cases[] = {
      {"Az", U"Az"},
      {"\xC3\xA9", U"\u00E9"},                      // é
      {"你好", U"\u4F60\u597D"},
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},        // four bytes
      {"\x80" "a", U"\uFFFDa"},                     // lone continuation byte
      {"\xE4\xBD", U"\uFFFD\uFFFD"},                // truncated at the end
      {"\xE4\xBD" "a", U"\uFFFD\uFFFDa"},           // cut short by a plain byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},      // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF", U"\uFFFD"},
  };
  for (const Case& c : cases) {
    std::u32string got;
    // Each call decodes one character and moves pos forward. For E4 BD 'a', the lead byte lacks
    // its third byte, so E4 alone is replaced; BD is then a stray continuation byte and is
    // replaced too, and 'a' decodes normally.
    for (std::size_t pos = 0; pos < c.bytes.size();) got += decode_utf8(c.bytes, pos);
    EXPECT_EQ(got, c.want) << "bytes of " << c.bytes.size();
  }
}

TEST_F(Layout, TheDefaultFontIsTheCjkFontAndHasChinese) {
  EXPECT_TRUE(fonts.has_glyph(font, U'你'));
  EXPECT_TRUE(fonts.has_glyph(font, U'A'));
  EXPECT_GT(m.ascender, 0.0f);
  // The descender is negative because it lies below the baseline, so ascender minus descender is
  // the full height of a line's glyphs, the form used in the height sums of the other tests.
  EXPECT_LT(m.descender, 0.0f);
  EXPECT_GE(m.line_height, m.ascender - m.descender - 1e-3f);
  EXPECT_GT(fonts.advance(font, U'你'), fonts.advance(font, U'i')) << "a CJK character is a full em wide";
}

TEST_F(Layout, NineWayAlignmentPlacesTheBlockInTheBox) {
  const glm::vec2 box{300, 120};
  // A block of one line is as tall as its glyphs. The font's line height plays no part until there
  // is a second line.
  const float w = width(U"Hi"), h = (m.ascender - m.descender) * 20.0f;
  struct Case {
    TextAlignment a;
    float x, top;
  };
  // Free space goes wholly before the text, or is split in half: text 20 wide in the box of 300
  // would start at 280 when right-aligned and at 140 when centred.
  const float cx = (box.x - w) / 2, rx = box.x - w, my = (box.y - h) / 2, by = box.y - h;
  const Case cases[] = {
      {TextAlignment::upper_left, 0, 0},   {TextAlignment::upper_center, cx, 0},  {TextAlignment::upper_right, rx, 0},
      {TextAlignment::middle_left, 0, my}, {TextAlignment::middle_center, cx, my}, {TextAlignment::middle_right, rx, my},
      {TextAlignment::lower_left, 0, by},  {TextAlignment::lower_center, cx, by}, {TextAlignment::lower_right, rx, by},
  };
  for (const Case& c : cases) {
    TextLayoutParams p = params(box);
    p.alignment = c.a;
    const LaidText& t = layout.layout("Hi", p);
    ASSERT_EQ(t.glyphs.size(), 2u);
    EXPECT_NEAR(t.glyphs[0].pen.x, c.x, 1e-3) << static_cast<int>(c.a);
    // The pen sits on the baseline, one ascender below the top of the block.
    EXPECT_NEAR(t.glyphs[0].pen.y, c.top + m.ascender * 20.0f, 1e-3) << static_cast<int>(c.a);
    EXPECT_NEAR(t.glyphs[1].pen.x - t.glyphs[0].pen.x, fonts.advance(font, U'H') * 20.0f, 1e-3);
    EXPECT_NEAR(t.extent.x, w, 1e-3);
    EXPECT_NEAR(t.extent.y, h, 1e-3);
    EXPECT_TRUE(t.fits);
  }
  // Each line of a centred block is centred on its own.
  TextLayoutParams p = params(box);
  p.alignment = TextAlignment::upper_center;
  const LaidText& t = layout.layout("Hi\nHello", p);
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_NEAR(t.glyphs[0].pen.x, (box.x - w) / 2, 1e-3);
  // Index 2 is the H of "Hello": "Hi" takes 0 and 1, and the newline places no glyph.
  EXPECT_NEAR(t.glyphs[2].pen.x, (box.x - width(U"Hello")) / 2, 1e-3);
}

TEST_F(Layout, LinesWrapAtTheBoxWidthBetweenWordsAndBetweenChineseCharacters) {
  struct Case {
    const char* text;
    float box_width;  // in widths of `unit`
    std::u32string unit;
    std::vector<std::u32string> want;
  };
  const Case cases[] = {
      {"aaa bbb aaa", 1.0f, U"aaa bbb", {U"aaabbb", U"aaa"}},
      {"aaa bbb aaa", 0.99f, U"aaa bbb", {U"aaa", U"bbb", U"aaa"}},
      {"aaa   aaa", 1.0f, U"aaa", {U"aaa", U"aaa"}},            // spaces hang at the break
      {"abcdefgh", 1.0f, U"abc", {U"abc", U"def", U"gh"}},       // a word wider than the box
      {"你们你们你们", 1.0f, U"你们 ", {U"你们", U"你们", U"你们"}},
      {"ab 你们他", 1.0f, U"ab 你", {U"ab你", U"们他"}},        // mixed scripts
      // Closing punctuation never starts a line, nor an opening bracket ends one: the character
      // before moves down with it.
      {"你们你、们你", 1.0f, U"你们你", {U"你们", U"你、们", U"你"}},
      {"你们你。」们", 1.0f, U"你们你", {U"你们", U"你。」", U"们"}},
      {"你们《你们》", 1.0f, U"你们《", {U"你们", U"《你", U"们》"}},
      {"、、、、", 1.0f, U"你你", {U"、、", U"、、"}},                // nothing but punctuation: breaks anyway
      {"one\n\ntwo", 100.0f, U"x", {U"one", U"", U"two"}},       // newlines, an empty line
      {"end\n", 100.0f, U"x", {U"end", U""}},
  };
  for (const Case& c : cases) {
    const LaidText& t = layout.layout(c.text, params({width(c.unit) * c.box_width, 1000}));
    EXPECT_EQ(lines(t), c.want) << c.text;
    EXPECT_TRUE(t.fits) << c.text;
    for (const TextLine& l : t.lines) {
      if (l.count == 0) continue;
      EXPECT_FLOAT_EQ(t.glyphs[l.first].pen.x, 0.0f) << c.text << ": every line starts at the left";
    }
  }
  TextLayoutParams p = params({width(U"aaa"), 1000});
  p.wrap = false;
  EXPECT_EQ(layout.layout("aaa bbb", p).lines.size(), 1u) << "wrapping off";
  EXPECT_FALSE(layout.layout("aaa bbb", p).fits);
}

TEST_F(Layout, LineSpacingIsAMultipleOfTheFontsLineHeight) {
  for (float spacing : {1.0f, 2.0f, 0.5f}) {
    TextLayoutParams p = params({500, 500});
    p.line_spacing = spacing;
    const LaidText& t = layout.layout("A\nB\nC", p);
    ASSERT_EQ(t.lines.size(), 3u);
    const float step = m.line_height * 20.0f * spacing;
    EXPECT_NEAR(t.lines[1].baseline - t.lines[0].baseline, step, 1e-3) << spacing;
    EXPECT_NEAR(t.lines[2].baseline - t.lines[1].baseline, step, 1e-3) << spacing;
    // Three lines span one glyph height plus two steps, as nothing is added after the last. With a
    // glyph height of 1.1, a line height of 1.2, size 20 and spacing 2, the step would be 48 and
    // the extent 22 + 96 = 118.
    EXPECT_NEAR(t.extent.y, (m.ascender - m.descender) * 20.0f + 2 * step, 1e-3) << spacing;
  }
  // Units per point scale everything: a screen at 2 pixels per point.
  TextLayoutParams p = params({500, 500});
  p.units_per_point = 2.0f;
  const LaidText& t = layout.layout("A\nB", p);
  EXPECT_NEAR(t.lines[1].baseline - t.lines[0].baseline, m.line_height * 40.0f, 1e-3);
  EXPECT_NEAR(t.glyphs[0].size, 40.0f, 1e-6);
}

TEST_F(Layout, AutoSizeTakesTheLargestWholeStepThatFits) {
  const auto fits_at = [&](const char* text, glm::vec2 box, float size) {
    return layout.layout(text, params(box, size)).fits;
  };
  TextLayoutParams p = params({0, 0});
  p.auto_size = true;
  p.min_size = 8;
  p.max_size = 40;

  // Fits at the maximum: the maximum, whatever font_size says.
  p.box = {1000, 200};
  EXPECT_FLOAT_EQ(layout.layout("short", p).font_size, 40.0f);

  // A long text in a small box shrinks to the largest size that fits, wrapping on the way.
  const char* long_text = "the quick brown fox jumps over the lazy dog 恭喜过关";
  p.box = {200, 80};
  const LaidText& t = layout.layout(long_text, p);
  const float chosen = t.font_size;
  EXPECT_TRUE(t.fits);
  EXPECT_GT(t.lines.size(), 1u);
  EXPECT_LT(chosen, 40.0f);
  EXPECT_GE(chosen, 8.0f);
  EXPECT_FLOAT_EQ(chosen, std::floor(chosen)) << "whole steps down from a whole maximum";
  EXPECT_TRUE(fits_at(long_text, p.box, chosen));
  EXPECT_FALSE(fits_at(long_text, p.box, chosen + 1)) << "one step larger overflows";

  // Never below the minimum: the minimum, reported as not fitting.
  p.box = {30, 10};
  const LaidText& small = layout.layout(long_text, p);
  EXPECT_FLOAT_EQ(small.font_size, 8.0f);
  EXPECT_FALSE(small.fits);

  // A fractional range ends on the minimum exactly.
  p.min_size = 8.5f;
  p.max_size = 10.0f;
  EXPECT_FLOAT_EQ(layout.layout(long_text, p).font_size, 8.5f);
}

TEST_F(Layout, RichTextTagsStyleTheTextAndAreNotDrawn) {
  TextLayoutParams p = params({1000, 200});
  p.color = {0.2f, 0.2f, 0.2f, 0.5f};
  const LaidText& t = layout.layout("<b>A</b><color=#ff000080>B</color><size=30>C</size><color=blue>D</color>E", p);
  ASSERT_EQ(glyphs(t), U"ABCDE");
  EXPECT_TRUE(t.glyphs[0].bold);
  EXPECT_FALSE(t.glyphs[1].bold);
  EXPECT_NEAR(t.glyphs[1].color.r, 1.0f, 1e-6);
  // Hex 80 is 128, so the alpha is 128 / 255 times the label's 0.5, or about 0.25.
  EXPECT_NEAR(t.glyphs[1].color.a, (128 / 255.0f) * 0.5f, 1e-6) << "a tag's alpha fades with the label's";
  EXPECT_FLOAT_EQ(t.glyphs[2].size, 30.0f);
  // A named colour carries no transparency of its own, which leaves the label's 0.5 as the final
  // alpha.
  EXPECT_EQ(t.glyphs[3].color, glm::vec4(0, 0, 1, 0.5f));
  EXPECT_EQ(t.glyphs[4].color, p.color) << "closed tags restore the label's colour";
  EXPECT_FLOAT_EQ(t.glyphs[4].size, 20.0f);
  // Tags take no room: B starts where A ends.
  EXPECT_NEAR(t.glyphs[1].pen.x, fonts.advance(font, U'A') * 20.0f, 1e-3);

  // Unknown tags, bad values and rich text off show as typed; so does an unclosed '<'.
  const struct {
    const char* text;
    bool rich;
    std::u32string want;
  } shown[] = {
      {"<x>a", true, U"<x>a"},
      {"<color=#zz0000>a", true, U"<color=#zz0000>a"},
      {"<size=-3>a", true, U"<size=-3>a"},
      {"<b>a</b>", false, U"<b>a</b>"},
      {"1 < 2", true, U"1<2"},
      {"</color></b>ok", true, U"ok"},  // closing more than was opened is harmless
  };
  for (const auto& s : shown) {
    p.rich_text = s.rich;
    EXPECT_EQ(glyphs(layout.layout(s.text, p)), s.want) << s.text;
  }
}

TEST_F(Layout, WarmLayoutReusesItsBuffers) {
  const TextLayoutParams p = params({200, 400});
  const LaidText& first = layout.layout("关卡 world, a line long enough to wrap twice over", p);
  const PlacedGlyph* glyph_data = first.glyphs.data();
  const TextLine* line_data = first.lines.data();
  for (int i = 0; i < 3; ++i) layout.layout("关卡 world, a line long enough to wrap twice over", p);
  EXPECT_EQ(layout.layout("short", p).glyphs.data(), glyph_data);
  EXPECT_EQ(layout.layout("short", p).lines.data(), line_data);
}

TEST(Fonts, AssetsResolveBelowContentAndFallBackToTheDefault) {
  Log log{false};
  LogCapture logged{log};
  // A content folder with the game's default font, a second copy as a label's own font asset,
  // and a file that is not a font.
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "fonts");
  { std::ofstream(dir.path() / "fonts/bad.ttf") << "not a font"; }
  const std::filesystem::path shipped_font = std::filesystem::path(CREWGUN_CONTENT_DIR) / FontLibrary::default_font_asset;
  std::filesystem::copy_file(shipped_font, dir.path() / FontLibrary::default_font_asset);
  std::filesystem::copy_file(shipped_font, dir.path() / "fonts/own.ttf");
  FontLibrary fonts(log, std::make_shared<FolderSource>(dir.path()));
  const FontId def = fonts.default_font();
  ASSERT_NE(def, no_font);
  EXPECT_EQ(fonts.file(def), FontLibrary::default_font_asset);
  EXPECT_EQ(fonts.font(""), def);
  EXPECT_EQ(fonts.font(FontLibrary::default_font_asset), def);
  EXPECT_EQ(fonts.font("fonts/missing.ttf"), def);
  EXPECT_TRUE(logged.has(LogLevel::warn, {"fonts/missing.ttf", "default font"}));
  EXPECT_EQ(fonts.font("fonts/bad.ttf"), def);
  EXPECT_TRUE(logged.has(LogLevel::warn, {"bad.ttf"}));
  const std::size_t lines = logged.count();
  fonts.font("fonts/missing.ttf");
  fonts.font("fonts/bad.ttf");
  EXPECT_EQ(logged.count(), lines) << "each bad asset is logged once";
  // Read from memory, a label's font draws Chinese (its bytes live as long as the face).
  const FontId own = fonts.font("fonts/own.ttf");
  EXPECT_NE(own, no_font);
  EXPECT_NE(own, def);
  EXPECT_EQ(fonts.file(own), "fonts/own.ttf");
  GlyphBitmap guan;
  ASSERT_TRUE(fonts.render(own, U'\u5173', 24, guan));  // 关
  EXPECT_GT(guan.width, 0);

  // Queries on no font answer zeros; layout with it places nothing visible and does not crash.
  EXPECT_EQ(fonts.advance(no_font, U'a'), 0.0f);
  GlyphBitmap b;
  EXPECT_FALSE(fonts.render(no_font, U'a', 20, b));
  TextLayout layout(fonts);
  const LaidText& t = layout.layout("abc", TextLayoutParams{.font = no_font, .box = {100, 100}});
  EXPECT_EQ(t.extent, glm::vec2(0, 0));
}

// No system font stands in: content without its default font (or none at all) draws no text,
// and says so once.
TEST(Fonts, WithoutTheContentsDefaultFontTextDrawsNothingAndSaysSoOnce) {
  test_support::TempDir empty, bad;
  std::filesystem::create_directories(bad.path() / "fonts");
  { std::ofstream(bad.path() / FontLibrary::default_font_asset) << "not a font"; }
  struct Case {
    const char* what;
    std::shared_ptr<const ContentSource> source;
    const char* says;
  };
  const Case cases[] = {
      {"no font file", std::make_shared<FolderSource>(empty.path()), "not found"},
      {"not a font", std::make_shared<FolderSource>(bad.path()), "not a font"},
      {"no content", nullptr, "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Log log{false};
    LogCapture logged{log};
    FontLibrary fonts(log, c.source);
    EXPECT_EQ(fonts.default_font(), no_font);
    EXPECT_EQ(fonts.font("fonts/any.ttf"), no_font);
    EXPECT_EQ(fonts.default_font(), no_font);
    int lines = 0;
    for (const auto& l : logged.lines()) lines += l.text.find("no default font") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << "one clear line";
    EXPECT_TRUE(logged.has(LogLevel::error, {"fonts/default.ttf", c.says, "make_font.py"}));
    TextAtlas atlas(fonts);
    EXPECT_EQ(atlas.glyph(no_font, U'a', 20).page, -1);
  }
}

// The shipped font is tools/make_font.py's cut of the CJK font and has a glyph for every
// character of every text the content and the system show.
TEST(Fonts, TheDefaultFontCoversEveryShownText) {
  if (!std::filesystem::exists(test_support::system_python())) GTEST_SKIP() << "no /usr/bin/python3";
  test_support::TempDir out("crewgun-font");
  const test_support::Exit e = test_support::check_generator("make_font.py", out.path());
  EXPECT_EQ(e.code, 0) << e.out << e.err;
}

TEST_F(Layout, AtlasPacksGlyphsOnceWithoutOverlapAndStartsANewPageWhenFull) {
  TextAtlas atlas(fonts);
  const AtlasGlyph& a = atlas.glyph(font, U'你', 32);
  EXPECT_EQ(a.page, 0);
  EXPECT_GT(a.size.x, 10);
  EXPECT_GT(a.top, 0);
  EXPECT_EQ(&atlas.glyph(font, U'你', 32), &a) << "cached";
  EXPECT_EQ(atlas.glyph(font, U' ', 32).page, -1) << "whitespace has nothing to draw";
  const glm::vec2 w = TextAtlas::white_texel();
  EXPECT_EQ(atlas.page_pixels(0)[static_cast<int>(w.y) * TextAtlas::page_size + static_cast<int>(w.x)], 255);

  // Fill well past one page with large CJK glyphs (every ideograph the font has); no two
  // rectangles of a page overlap.
  struct Placed {
    int page;
    glm::ivec2 min, max;
  };
  std::vector<Placed> placed;
  for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) {
    if (!fonts.has_glyph(font, c)) continue;
    const AtlasGlyph& g = atlas.glyph(font, c, TextAtlas::max_bucket);
    if (g.page < 0) continue;
    ASSERT_LE(g.origin.x + g.size.x, TextAtlas::page_size);
    ASSERT_LE(g.origin.y + g.size.y, TextAtlas::page_size);
    placed.push_back({g.page, g.origin, g.origin + g.size});
  }
  EXPECT_GE(atlas.page_count(), 2);
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const Placed &p = placed[i], &q = placed[j];
      const bool overlap = p.page == q.page && p.min.x < q.max.x && q.min.x < p.max.x && p.min.y < q.max.y && q.min.y < p.max.y;
      ASSERT_FALSE(overlap) << i << " and " << j;
    }
  EXPECT_EQ(atlas.glyph(font, U'你', 32).origin, a.origin) << "earlier glyphs stay where they were";
}

TEST(TextAtlasBuckets, WholePixelsThenStepsOfFourAndPowersOfTwoInTheScene) {
  const struct {
    float px;
    int want;
  } cases[] = {{-3, 1}, {0, 1}, {0.4f, 1}, {11.6f, 12}, {24, 24}, {25, 24}, {27, 28}, {100, 100}, {500, TextAtlas::max_bucket}};
  // Rounds to the nearest bucket, which may be smaller than asked: 11.6 gives 12, while beyond 24
  // the steps are four wide, so 25 drops to 24 and 27 rises to 28. Zero and negative sizes still
  // give 1.
  for (const auto& c : cases) EXPECT_EQ(TextAtlas::bucket(c.px), c.want) << c.px;
  const struct {
    float px;
    int want;
  } world[] = {{0, 16}, {16, 16}, {16.5f, 32}, {40, 64}, {64, 64}, {100, 128}, {1000, TextAtlas::max_bucket}};
  // Rounds up to a power of two, starting from 16: 16.5 gives 32 and 40 gives 64. Below the cap, a
  // glyph is therefore rendered at no less than the requested size.
  for (const auto& c : world) EXPECT_EQ(TextAtlas::world_bucket(c.px), c.want) << c.px;
}

}  // namespace
}  // namespace eng
