/*
 * Checks that JSON which is nested too deep, malformed or huge is refused with a short error,
 * first at the parser and the value printer, then through the script and content readers. Inputs
 * are generated, and the resulting messages are mostly matched by substring, so the wording around
 * the expected part may change. The reader tests also bound the length of the whole message,
 * because one could name the right fault and still quote 100000 bytes of input.
 */
#include "engine/content/json_limits.h"

#include "engine/content/content.h"
#include "engine/core/text_clip.h"
#include "engine/host/script.h"
#include "support/content_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

// Wraps inner in depth pairs of brackets: nested(2) gives [[1]]. The depth must not be negative,
// since it is converted to an unsigned length.
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Relies on the JSON library's default strict dump, which refuses to write a string with broken
// UTF-8, so no decoder is needed here.
bool valid_utf8(const std::string& s) {
  try {
    (void)Json(s).dump();  // throws type_error 316 on invalid UTF-8
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- reading

TEST(JsonRead, RefusesNestingBeyondTheLimitAndBadTextWithAClearError) {
  struct Case {
    std::string text;
    const char* error;  ///< nullptr: parses
  };
  const Case cases[] = {
      {nested(json_max_depth), nullptr},
      {nested(json_max_depth + 1), "nested deeper than 300 levels (line 1, column 301)"},
      {"{\"a\":\n  {\"b\": " + nested(json_max_depth - 1) + "}}", "nested deeper than 300 levels (line 2, column 307)"},
      {nested(100000), "nested deeper than 300 levels"},
      {std::string(100000, '{'), "nested deeper than 300 levels"},
      // Brackets inside texts, escaped quotes included, are not nesting.
      {"[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]", nullptr},
      {"{\"steps\": [", "not valid JSON"},
      {"[1e400]", "not valid JSON"},  // too large for a double
      {"", "not valid JSON"},
      {"[1] 2", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const auto j = parse_json(c.text);
    const std::string& error = j.error();
    if (!c.error) {
      EXPECT_TRUE(j) << error;
      EXPECT_EQ(error, "");
    } else {
      EXPECT_FALSE(j);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

TEST(JsonRead, ErrorOnAHugeTextQuotesABoundedPart) {
  // The parser names the token it stopped in: here, all of an unterminated long text.
  const auto j = parse_json("{\"key\": \"" + std::string(100000, 'k'));
  const std::string& error = j.error();
  EXPECT_FALSE(j);
  EXPECT_NE(error.find("not valid JSON"), std::string::npos);
  EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
}

// ---------------------------------------------------------------- describing

TEST(JsonDescribe, ShowsSmallValuesWholeAndCutsLongOrDeepOnes) {
  const std::string long_text(1000, 'x');
  struct Case {
    Json value;
    std::string shown;
  };
  // By default a description stops at 60 bytes, dots included: a quote, 56 letters and three dots,
  // or a bracket, 28 times "7," and three dots. Five levels of containers are opened, and the
  // contents of the fifth become dots unless it is empty, which is why {} is shown whole in the
  // fourth case and {...} appears in the fifth.
  const Case cases[] = {
      {Json::parse(R"({"ref": "a/b", "n": [1, 2.5, true, null]})"), R"({"ref":"a/b","n":[1,2.5,true,null]})"},
      {Json("line\nbreak \"quoted\""), R"("line\nbreak \"quoted\"")"},
      {Json::array(), "[]"},
      {Json::parse(R"([[[[1]], {"a": {"b": {}}}]])"), R"([[[[1]],{"a":{"b":{}}}]])"},
      {Json::parse(R"([[[[[1]]], {"a": {"b": {"c": 1}}}]])"), R"([[[[[...]]],{"a":{"b":{...}}}]])"},
      {Json::parse(nested(50)), "[[[[[...]]]]]"},
      {Json(long_text), "\"" + std::string(56, 'x') + "..."},
      {Json{{long_text, 1}}, "{\"" + std::string(55, 'x') + "..."},
      {Json(std::vector<int>(100000, 7)), "[" + repeat("7,", 28) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(describe_json(c.value), c.shown);
  }
  // Limits passed by the caller replace the defaults: one quote, six letters and three dots make
  // the 10 bytes.
  EXPECT_EQ(describe_json(Json(long_text), 10, 2), "\"xxxxxx...");
}

TEST(JsonDescribe, CutsNeverSplitACharacter) {
  std::string chinese;
  for (int i = 0; i < 100; ++i) chinese += "广告";
  // Each character takes three bytes in UTF-8, so sixteen limits in a row make the cut fall at
  // every position inside one.
  for (std::size_t limit = 4; limit < 20; ++limit) {
    SCOPED_TRACE(limit);
    const std::string d = describe_json(Json(chinese), limit);
    EXPECT_LE(d.size(), limit);
    EXPECT_TRUE(valid_utf8(d)) << d;
    const std::string c = clip_text(chinese, limit);
    EXPECT_LE(c.size(), limit);
    EXPECT_TRUE(valid_utf8(c)) << c;
  }
  EXPECT_EQ(clip_text("short"), "short");
  // Bytes that are not UTF-8 are shown replaced, not passed on.
  EXPECT_TRUE(valid_utf8(describe_json(Json(std::string(200, '\xff')))));
}

// ---------------------------------------------------------------- where outside JSON comes in

TEST(JsonLimitsAtTheReaders, ScriptWithADeepOrHugeValueGetsAShortError) {
  struct Case {
    std::string text;
    std::vector<std::string> named;
  };
  const std::string big(100000, 'K');
  // The second value adds 297 levels to the three around it, exactly the 300 the parser takes, so
  // the step reader is the one that has to refuse and shorten it. The later cases put the huge
  // text in a value, in a key of the step and in a key of its "set" object.
  const Case cases[] = {
      // A deep value in a "key" step used to be printed whole, recursively, and overflow the stack.
      {R"({"steps": [{"at": 0, "key": )" + nested(100000) + "}]}", {"nested deeper than 300 levels"}},
      {R"({"steps": [{"at": 0, "key": )" + nested(json_max_depth - 3) + "}]}", {"step 1:", "unknown key [[[[[...]]]]]"}},
      {R"({"steps": [{"at": 0, "key": ")" + big + "\"}]}", {"step 1:", "unknown key \"KKKK"}},
      {R"({"steps": [{"at": 0, ")" + big + "\": 1}]}", {"step 1:", "unknown key \"KKKK"}},
      {R"({"steps": [{"at": 0, "set": {"object": "A", "component": "C", "field": "f", "value": 1, ")" + big +
           "\": 2}}]}",
       {"step 1:", "\"set\": unknown key \"KKKK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.back());
    const auto result = parse_script(c.text);
    const std::string& error = result.error();
    EXPECT_FALSE(result);
    for (auto& n : c.named) EXPECT_NE(error.find(n), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
  }
}

// Has a text, a list and a reference, so that oversized input meets different kinds of field in
// the files below.
struct Tagged : Component {
  std::string label;
  std::vector<int> counts;
  ObjectRef target;
};

struct Wave {  // a record type
  int count = 0;
};

TEST(JsonLimitsAtTheReaders, ContentWithADeepOrHugeValueGetsAShortErrorNamingTheFile) {
  Log log{false};
  std::vector<std::string> errors;
  // Only errors are kept: instantiate and load_all give no message in their result, so their
  // reason is taken from the log.
  log.add_sink([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::error) errors.emplace_back(text);
  });
  Registry reg{log};
  reg.component<Tagged>("Tagged").field("label", &Tagged::label).field("counts", &Tagged::counts)
      .field("target", &Tagged::target);
  reg.record<Wave>("Wave").field("count", &Wave::count);
  test_support::ContentDir dir;
  const std::string big(100000, 'v');
  auto with_fields = [](const std::string& fields) {
    return R"({"name": "Root", "components": [{"type": "Tagged", "fields": )" + fields + "}]}";
  };
  // The value in deep_field.json reaches 297 levels, five around it and 292 of its own, so it
  // parses and is refused later as item 0 of the list. The other deep files exceed the limit and
  // fail in the parser.
  dir.write({
      {"scenes/deep.json", R"({"objects": [{"name": "Root", "components": [{"type": "Tagged", "fields": {"label": )" +
                               nested(100000) + "}}]}]}"},
      {"scenes/huge.json", R"({"objects": [)" + with_fields(R"({"label": [")" + big + "\"]}") + "]}"},
      {"resources/deep_field.json", with_fields(R"({"counts": [)" + nested(json_max_depth - 8) + "]}")},
      {"resources/huge_key.json", with_fields("{\"" + big + "\": 1}")},
      {"resources/huge_object_key.json", R"({"name": "Root", ")" + big + R"(": 1})"},
      {"resources/huge_ref.json", with_fields(R"({"target": {"ref": ")" + big + R"("}})")},
      {"resources/Levels/a.json", "{\"type\": \"Wave\", \"fields\": " + nested(100000) + "}"},
  });
  Content content(dir.content(), reg, log);
  World world{log};
  auto logged = [&] {
    std::string all;
    for (auto& e : errors) all += e + "\n";
    return all;
  };
  auto scene = [&](const char* name) {
    std::string all;
    for (auto& l : content.check_scene(name)) all += l + "\n";
    return all;
  };
  struct Case {
    std::function<std::string()> load;  ///< what the load said went wrong
    std::vector<std::string> named;
  };
  // A load that unexpectedly succeeds gives an empty text, which then fails the search for the
  // expected names.
  const Case cases[] = {
      {[&] { return scene("deep"); }, {"scenes/deep.json", "nested deeper than 300 levels"}},
      {[&] { return scene("huge"); }, {"scenes/huge.json", "field \"label\"", "expected a text, got [\"vvvv"}},
      {[&] { return content.instantiate("deep_field", world) ? "" : logged(); },
       {"resources/deep_field.json", "field \"counts\"", "item 0", "[[[[[...]]]]]"}},
      {[&] { return content.instantiate("huge_key", world) ? "" : logged(); },
       {"resources/huge_key.json", "field \"vvvv", "unknown field"}},
      {[&] { return content.instantiate("huge_object_key", world) ? "" : logged(); },
       {"resources/huge_object_key.json", "unknown key \"vvvv"}},
      {[&] { return content.instantiate("huge_ref", world) ? "" : logged(); },
       {"resources/huge_ref.json", "field \"target\"", "dangling reference: no object \"vvvv"}},
      {[&] { return content.load_all<Wave>("Levels").empty() ? logged() : ""; },
       {"resources/Levels/a.json", "nested deeper than 300 levels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.front());
    // logged() joins every error collected so far, so those of the previous case must go first.
    errors.clear();
    // Scenes are read on the loader's worker thread, whose stack is smaller than the main one.
    std::string said;
    std::thread worker([&] { said = c.load(); });
    // The worker writes said and errors through references, so this thread may read them only
    // after the join.
    worker.join();
    for (auto& n : c.named) EXPECT_NE(said.find(n), std::string::npos) << said.substr(0, 400);
    EXPECT_LT(said.size(), 1000u) << said.substr(0, 400);
  }
}

}  // namespace
}  // namespace eng
