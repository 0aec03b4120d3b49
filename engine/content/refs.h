// TemplateRef and AssetRef: references from content to other content files, by path below
// content/resources/ (templates, without ".json") or below content/ (assets: sprites, sounds,
// fonts, materials). They hold only the path; the resource loader resolves them.
#pragma once

#include <string>

namespace eng {

struct TemplateRef {
  std::string path;  ///< "level creator", "_levels/level_4"; empty = none
  explicit operator bool() const { return !path.empty(); }
  friend bool operator==(const TemplateRef&, const TemplateRef&) = default;
};

struct AssetRef {
  std::string path;  ///< "sprites/coin.png"; empty = none
  explicit operator bool() const { return !path.empty(); }
  friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

}  // namespace eng
