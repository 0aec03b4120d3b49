#include "engine/content/json_limits.h"

#include "engine/core/text_clip.h"

#include <algorithm>
#include <exception>

namespace eng {
namespace {

// Where the first opening bracket beyond `max_depth` is, or npos. Brackets inside strings do not
// count; a text that is not JSON at all is left for the parser to name.
std::size_t too_deep_at(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

std::string line_and_column(std::string_view text, std::size_t at) {
  const std::string_view before = text.substr(0, at);
  const auto line = std::count(before.begin(), before.end(), '\n') + 1;
  const std::size_t start = before.rfind('\n');
  const std::size_t column = at - (start == std::string_view::npos ? 0 : start + 1) + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

class Describer {
 public:
  Describer(std::size_t max_chars, int max_depth) : limit_(max_chars), max_depth_(std::clamp(max_depth, 0, 16)) {}

  std::string finish(const Json& j) {
    put(j, 0);
    if (out_.size() > limit_) {
      const std::size_t keep = limit_ > 3 ? limit_ - 3 : 0;
      out_.resize(utf8_prefix(out_, keep));
      out_ += "...";
    }
    return std::move(out_);
  }

 private:
  bool full() const { return out_.size() > limit_; }

  // Escapes only as much of the text as can still show. Each byte gives at least one character,
  // so a cut text always runs past the limit and loses its closing quote in the final cut.
  void text(const std::string& s) {
    const std::size_t room = out_.size() > limit_ ? 0 : limit_ + 1 - out_.size();
    std::size_t n = utf8_prefix(s, room + 4);
    if (n <= room && n < s.size()) n = std::min(s.size(), room + 4);  // not UTF-8: cut anyway
    const Json part = n == s.size() ? Json(s) : Json(s.substr(0, n));
    out_ += part.dump(-1, ' ', false, Json::error_handler_t::replace);
  }

  // Recursion is bounded by max_depth_, never by the input.
  void put(const Json& j, int depth) {
    if (j.is_string()) return text(j.get_ref<const std::string&>());
    if (!j.is_structured()) {
      out_ += j.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    }
    const bool array = j.is_array();
    if (j.empty()) {
      out_ += array ? "[]" : "{}";
      return;
    }
    if (depth >= max_depth_) {
      out_ += array ? "[...]" : "{...}";
      return;
    }
    out_ += array ? '[' : '{';
    bool first = true;
    for (auto it = j.begin(); it != j.end() && !full(); ++it) {
      if (!first) out_ += ',';
      first = false;
      if (!array) {
        text(it.key());
        if (full()) return;
        out_ += ':';
      }
      put(*it, depth + 1);
    }
    if (!full()) out_ += array ? ']' : '}';
  }

  std::string out_;
  std::size_t limit_;
  int max_depth_;
};

}  // namespace

Result<Json> parse_json(std::string_view text, int max_depth) {
  if (const std::size_t at = too_deep_at(text, max_depth); at != std::string_view::npos)
    return Error{"arrays and objects nested deeper than " + std::to_string(max_depth) + " levels (" +
                 line_and_column(text, at) + ")"};
  try {
    return Json::parse(text);
  } catch (const std::exception& e) {  // parse_error; out_of_range for a number like 1e400; bad_alloc
    // The parser quotes the token it stopped in, which may be the rest of a huge text.
    return Error{"not valid JSON (" + clip_text(e.what(), 240) + ")"};
  }
}

std::string describe_json(const Json& j, std::size_t max_chars, int max_depth) {
  return Describer(max_chars, max_depth).finish(j);
}

}  // namespace eng
