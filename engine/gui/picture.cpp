// The one file that sees stb_image (static, so no other module's copy can clash with it).
#include "engine/gui/picture.h"

#include "engine/content/content.h"
#include "engine/core/log.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace eng {
namespace {

// stb takes the length as an int; no sprite comes near these limits.
constexpr std::uintmax_t max_file_bytes = 64u << 20;
constexpr int max_side = 8192;  // pixels, beyond what phone GPUs take as one texture

// Whole file in memory: stb reads from memory, so paths need no narrow-char conversion.
bool read_file(const std::filesystem::path& file, std::vector<unsigned char>& out) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > max_file_bytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

const char* reason() {
  const char* r = stbi_failure_reason();
  return r ? r : "unreadable file";
}


}  // namespace

std::span<const std::uint8_t> Picture::pixels() const {
  if (!ok_) return {};
  if (decoded_) return pixels_;
  decoded_ = true;
  std::vector<unsigned char> bytes;
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = nullptr;
  const bool read = read_file(file_, bytes);
  if (read) data = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!data || w != size_.x || h != size_.y) {
    const std::string why = !read ? "the file went away" : data ? "its size changed" : reason();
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

Pictures::Pictures(Resolver resolve, Log& log) : resolve_(std::move(resolve)), log_(log) {}

Pictures::Pictures(const Content& content, Log& log)
    : Pictures([&content](std::string_view p) { return content.asset_file(p); }, log) {}

const Picture& Pictures::get(std::string_view asset_path) {
  if (auto it = pictures_.find(asset_path); it != pictures_.end()) return *it->second;
  auto pic = std::make_unique<Picture>();
  pic->path_ = std::string(asset_path);
  pic->log_ = &log_;
  const std::string shown = "picture \"" + pic->path_ + "\": ";
  std::optional<std::filesystem::path> file = resolve_ ? resolve_(asset_path) : std::nullopt;
  std::vector<unsigned char> bytes;
  int w = 0, h = 0, channels = 0;
  if (!file) {
    log_.error(shown + "no such file below content/");
  } else if (std::error_code ec; std::filesystem::file_size(*file, ec) > max_file_bytes && !ec) {
    log_.error(shown + "file too large (over " + std::to_string(max_file_bytes >> 20) + " MiB)");
  } else if (!read_file(*file, bytes)) {
    log_.error(shown + "cannot read " + file->string());
  } else if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels) || w <= 0 || h <= 0) {
    log_.error(shown + "not a readable PNG (" + std::string(reason()) + ")");
  } else if (w > max_side || h > max_side) {
    log_.error(shown + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
               std::to_string(max_side) + " a side");
  } else {
    pic->file_ = *file;
    pic->size_ = {w, h};
    pic->ok_ = true;
  }
  const Picture& ref = *pic;
  pictures_.emplace(pic->path_, std::move(pic));
  return ref;
}

}  // namespace eng
