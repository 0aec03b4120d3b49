// Tags: an object's tag as a small id, and the table of their names. Code compares ids; content
// files and the scene dump write names, which content/project.json's "tags" gives by id
// ({"2": "Player", ...}) as "layers" does for layers. Renaming a tag there (and in the content
// that uses it) changes no code.
// Traps: ids are what code relies on, so a tag keeps its id when renamed; tag 0 is "no tag" and
// is written "" (an object without a "tag" key), never named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Tag {
  std::uint16_t id = 0;
  friend constexpr bool operator==(Tag, Tag) = default;
};

struct Tags {
  static constexpr int count = 256;   ///< ids 0-255
  static constexpr Tag untagged{0};
  static constexpr Tag main_camera{1};  ///< the camera Camera::main finds

  /// names[i] names tag i; "" where unnamed (always for tag 0).
  std::vector<std::string> names{"", "MainCamera"};

  /// The tag named `name`: "" is untagged; an unknown name is nullopt.
  std::optional<Tag> find(std::string_view name) const {
    if (name.empty()) return untagged;
    for (std::size_t i = 1; i < names.size(); ++i)
      if (names[i] == name) return Tag{std::uint16_t(i)};
    return std::nullopt;
  }
  /// The name of `tag`: "" for untagged and for an id the table does not name.
  std::string_view name(Tag tag) const { return tag.id < names.size() ? std::string_view(names[tag.id]) : ""; }
  /// Names tag `id` (1-255), growing the table as needed.
  void set_name(int id, std::string name) {
    if (id <= 0 || id >= count) return;
    if (names.size() <= std::size_t(id)) names.resize(std::size_t(id) + 1);
    names[std::size_t(id)] = std::move(name);
  }
  /// The named tags, quoted and in id order, for messages: "\"MainCamera\", \"Player\"".
  std::string listed() const {
    std::string all;
    for (const auto& n : names)
      if (!n.empty()) all += (all.empty() ? "\"" : ", \"") + n + "\"";
    return all;
  }
};

}  // namespace eng
