// The one file that sees stb_image (static, so no other module's copy can clash with it).
#include "engine/gui/picture.h"

#include "engine/content/content.h"
#include "engine/core/log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <climits>

namespace eng {
namespace {

// Also bounds the decoded size: 8192 x 8192 x 4 bytes is 256 MiB.
constexpr int max_side = 8192;  // pixels, beyond what phone GPUs take as one texture

const char* reason() {
  const char* r = stbi_failure_reason();
  return r ? r : "unreadable file";
}

}  // namespace

std::span<const std::uint8_t> Picture::pixels() const {
  if (!ok_) return {};
  if (decoded_) return pixels_;
  // Set before decoding, so the work is tried once; pixels_ is then filled a single time and spans
  // returned earlier keep pointing at it.
  decoded_ = true;
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count
  // and must not be used to size the buffer.
  stbi_uc* data = stbi_load_from_memory(file_.data(), int(file_.size()), &w, &h, &channels, 4);
  ContentBytes().swap(file_);  // the pixels replace it
  // size() has already reported the header's dimensions, so pixels of another size count as a
  // failure, and the picture then turns !ok() with size (0, 0).
  if (!data || w != size_.x || h != size_.y) {
    const std::string why = data ? "its size changed" : reason();
    if (log_) log_->error("picture \"" + path_ + "\": cannot decode its pixels (" + why + ")");
    stbi_image_free(data);
    ok_ = false;
    size_ = {0, 0};
    return {};
  }
  pixels_.assign(data, data + std::size_t(w) * std::size_t(h) * 4u);
  stbi_image_free(data);
  return pixels_;
}

Pictures::Pictures(std::shared_ptr<const ContentSource> source, Log& log) : source_(std::move(source)), log_(log) {}

Pictures::Pictures(const Content& content, Log& log) : Pictures(content.shared_source(), log) {}

const Picture& Pictures::get(std::string_view asset_path) {
  // Failed pictures are cached too, so a bad path is read and logged once, and a file added later
  // under that path is not noticed.
  if (auto it = pictures_.find(asset_path); it != pictures_.end()) return *it->second;
  auto pic = std::make_unique<Picture>();
  pic->path_ = std::string(asset_path);
  pic->log_ = &log_;
  const std::string shown = "picture \"" + pic->path_ + "\": ";
  // Starts as not_found so that having no source at all is reported as a missing file.
  ContentError e{ContentFault::not_found, pic->path_, {}};
  std::optional<ContentBytes> bytes = source_ ? source_->read(asset_path, e) : std::nullopt;
  int w = 0, h = 0, channels = 0;
  static_assert(ContentSource::max_file_bytes <= std::size_t(INT_MAX), "stb takes the length as an int");
  if (!bytes) {
    if (e.fault == ContentFault::not_found || e.fault == ContentFault::bad_path)
      log_.error(shown + "no such file below content/");
    else if (e.fault == ContentFault::too_large)
      log_.error(shown + "file too large (over " + std::to_string(ContentSource::max_file_bytes >> 20) + " MiB)");
    else
      log_.error(shown + "cannot be read: " + e.message());
  } else if (!stbi_info_from_memory(bytes->data(), int(bytes->size()), &w, &h, &channels) || w <= 0 || h <= 0) {
    log_.error(shown + "not a readable PNG (" + std::string(reason()) + ")");
  } else if (w > max_side || h > max_side) {
    log_.error(shown + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
               std::to_string(max_side) + " a side");
  } else {
    // Only the header has been parsed so far; the encoded bytes are kept for pixels() to decode.
    pic->file_ = std::move(*bytes);
    pic->size_ = {w, h};
    pic->ok_ = true;
  }
  // Taken before the pointer moves into the map; the Picture itself stays at its heap address, so
  // the reference remains valid.
  const Picture& ref = *pic;
  pictures_.emplace(pic->path_, std::move(pic));
  return ref;
}

}  // namespace eng
