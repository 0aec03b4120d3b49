#include "engine/audio/audio_clip.h"

#include <array>
#include <fstream>

namespace eng {

std::string_view AudioClip::name() const {
  std::string_view p = path;
  if (auto slash = p.find_last_of('/'); slash != std::string_view::npos) p.remove_prefix(slash + 1);
  if (auto dot = p.find_last_of('.'); dot != std::string_view::npos && dot > 0) p = p.substr(0, dot);
  return p;
}

namespace {

std::uint32_t le32(const unsigned char* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}
std::uint16_t le16(const unsigned char* b) { return std::uint16_t(b[0] | b[1] << 8); }

}  // namespace

std::optional<ClipInfo> read_wav_header(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return std::nullopt;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read the file size";
    return std::nullopt;
  }
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
      std::string_view(reinterpret_cast<const char*>(riff.data()), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(riff.data() + 8), 4) != "WAVE") {
    error = "not a WAV file (no RIFF/WAVE header)";
    return std::nullopt;
  }
  ClipInfo info;
  info.file = file;
  info.name = file.stem().string();
  bool have_fmt = false;
  std::uint16_t block_align = 0;
  std::uint64_t pos = 12;
  // Walk the chunks by their declared sizes, never past the end of the file.
  while (pos + 8 <= size) {
    std::array<unsigned char, 8> head{};
    in.seekg(std::streamoff(pos));
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) break;
    const std::string_view id(reinterpret_cast<const char*>(head.data()), 4);
    const std::uint64_t len = le32(head.data() + 4);
    const std::uint64_t body = pos + 8;
    if (body + len > size && id != "data") {
      error = "chunk \"" + std::string(id) + "\" runs past the end of the file";
      return std::nullopt;
    }
    if (id == "fmt ") {
      std::array<unsigned char, 16> fmt{};
      if (len < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) {
        error = "short fmt chunk";
        return std::nullopt;
      }
      const std::uint16_t format = le16(fmt.data());
      info.channels = le16(fmt.data() + 2);
      const std::uint32_t rate = le32(fmt.data() + 4);
      block_align = le16(fmt.data() + 12);
      info.bits = le16(fmt.data() + 14);
      if (format != 1) {
        error = "unsupported encoding " + std::to_string(format) + " (only PCM)";
        return std::nullopt;
      }
      if (info.channels < 1 || info.channels > 2) {
        error = "unsupported channel count " + std::to_string(info.channels);
        return std::nullopt;
      }
      if (info.bits != 8 && info.bits != 16) {
        error = "unsupported sample size " + std::to_string(info.bits) + " bits";
        return std::nullopt;
      }
      if (rate == 0 || rate > 384000) {
        error = "bad sample rate " + std::to_string(rate);
        return std::nullopt;
      }
      info.sample_rate = int(rate);
      if (block_align != info.channels * info.bits / 8) {
        error = "bad block size " + std::to_string(block_align);
        return std::nullopt;
      }
      have_fmt = true;
    } else if (id == "data") {
      if (!have_fmt) {
        error = "data before the fmt chunk";
        return std::nullopt;
      }
      if (body + len > size) {
        error = "data chunk declares " + std::to_string(len) + " bytes, the file holds " +
                std::to_string(size - body);
        return std::nullopt;
      }
      info.frames = std::uint32_t(len / block_align);
      info.seconds = double(info.frames) / info.sample_rate;
      return info;
    }
    pos = body + len + (len & 1);  // chunks are padded to even sizes
  }
  error = have_fmt ? "no data chunk" : "no fmt chunk";
  return std::nullopt;
}

}  // namespace eng
