// Pictures: PNG assets (any format stb_image reads) decoded for the UI, cached per file.
// A picture's size comes from the file's header at first use; its pixels are decoded on the
// first call of pixels(), once. A missing or bad file gives a picture that is !ok(), with one
// clear log line per file; it never throws or crashes.
// Depends on: the ContentSource the asset paths (below content/) are read from, normally the
// Content's.
// Traps: main thread only. Pictures live as long as the cache (the Gui service); references
// to them stay valid until then.
#pragma once

#include <glm/vec2.hpp>

#include "engine/content/content_source.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Content;
class Log;

class Picture {
 public:
  const std::string& path() const { return path_; }
  /// The file was found and its header read (and, once decoded, its pixels too).
  bool ok() const { return ok_; }
  /// Pixels; (0, 0) when !ok().
  glm::ivec2 size() const { return size_; }
  /// RGBA, 8 bits a channel, rows from the top; decoded on the first call. Empty when !ok().
  std::span<const std::uint8_t> pixels() const;

 private:
  friend class Pictures;
  std::string path_;
  mutable ContentBytes file_;  // the encoded file, until its pixels are decoded
  Log* log_ = nullptr;
  mutable bool ok_ = false;  // cleared when the pixels turn out bad
  mutable glm::ivec2 size_{0};
  mutable bool decoded_ = false;
  mutable std::vector<std::uint8_t> pixels_;
};

class Pictures {
 public:
  /// Pictures read from `source` (none: every picture is missing).
  Pictures(std::shared_ptr<const ContentSource> source, Log& log);
  /// Pictures read from the content's source.
  Pictures(const Content& content, Log& log);

  /// The picture at an asset path ("sprites/coin.png"); never null; read at the first request.
  const Picture& get(std::string_view asset_path);
  std::size_t count() const { return pictures_.size(); }

 private:
  std::shared_ptr<const ContentSource> source_;
  Log& log_;
  std::map<std::string, std::unique_ptr<Picture>, std::less<>> pictures_;
};

}  // namespace eng
