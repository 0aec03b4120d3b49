/*
 * Turns the bytes of a WAV file into a ClipInfo. read_clip fetches the bytes from the content
 * source, read_wav_header walks the chunks for format and length, and read_clip then adds the
 * path, the name and the bytes themselves. Faults come back as error texts; nothing is logged
 * here.
 */
#include "engine/audio/audio_clip.h"

#include <array>

namespace eng {

std::string_view AudioClip::name() const {
  std::string_view p = path;
  if (auto slash = p.find_last_of('/'); slash != std::string_view::npos) p.remove_prefix(slash + 1);
  // The dot > 0 test keeps a name such as ".wav" whole, where cutting at the dot would leave
  // nothing.
  if (auto dot = p.find_last_of('.'); dot != std::string_view::npos && dot > 0) p = p.substr(0, dot);
  return p;
}

namespace {

// Built byte by byte, so the result depends neither on the host's byte order nor on alignment: 44
// AC 00 00 gives 44100.
std::uint32_t le32(const unsigned char* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}
std::uint16_t le16(const unsigned char* b) { return std::uint16_t(b[0] | b[1] << 8); }

}  // namespace

Result<ClipInfo> read_wav_header(std::span<const std::uint8_t> file) {
  // Held in 64 bits so that a declared length near 4 GiB added to a position cannot wrap around
  // and pass the bounds checks.
  const std::uint64_t size = file.size();
  auto text = [&](std::uint64_t at) { return std::string_view(reinterpret_cast<const char*>(file.data() + at), 4); };
  if (size < 12 || text(0) != "RIFF" || text(8) != "WAVE") return Error{"not a WAV file (no RIFF/WAVE header)"};
  ClipInfo info;
  bool have_fmt = false;
  std::uint16_t block_align = 0;
  std::uint64_t pos = 12;
  // Walk the chunks by their declared sizes, never past the end of the file.
  while (pos + 8 <= size) {
    const std::string_view id = text(pos);
    const std::uint64_t len = le32(file.data() + pos + 4);
    const std::uint64_t body = pos + 8;
    // An overlong data chunk is let through here to get its own message below, with both byte
    // counts.
    if (body + len > size && id != "data")
      return Error{"chunk \"" + std::string(id) + "\" runs past the end of the file"};
    if (id == "fmt ") {
      if (len < 16) return Error{"short fmt chunk"};
      const std::uint8_t* fmt = file.data() + body;
      const std::uint16_t format = le16(fmt);
      info.channels = le16(fmt + 2);
      const std::uint32_t rate = le32(fmt + 4);
      block_align = le16(fmt + 12);
      info.bits = le16(fmt + 14);
      if (format != 1) return Error{"unsupported encoding " + std::to_string(format) + " (only PCM)"};
      if (info.channels < 1 || info.channels > 2)
        return Error{"unsupported channel count " + std::to_string(info.channels)};
      if (info.bits != 8 && info.bits != 16)
        return Error{"unsupported sample size " + std::to_string(info.bits) + " bits"};
      if (rate == 0 || rate > 384000) return Error{"bad sample rate " + std::to_string(rate)};
      info.sample_rate = int(rate);
      // Channels and bits are already checked, so this also makes block_align non-zero for the
      // division below: 16-bit stereo needs 2 * 16 / 8 = 4.
      if (block_align != info.channels * info.bits / 8) return Error{"bad block size " + std::to_string(block_align)};
      have_fmt = true;
    } else if (id == "data") {
      if (!have_fmt) return Error{"data before the fmt chunk"};
      if (body + len > size) {
        return Error{"data chunk declares " + std::to_string(len) + " bytes, the file holds " +
                std::to_string(size - body)};
      }
      // With 4-byte blocks at 44100 Hz, 88200 bytes give 22050 frames and 0.5 seconds; a partial
      // block at the end is dropped.
      info.frames = std::uint32_t(len / block_align);
      info.seconds = double(info.frames) / info.sample_rate;
      return info;
    }
    pos = body + len + (len & 1);  // chunks are padded to even sizes
  }
  return Error{have_fmt ? "no data chunk" : "no fmt chunk"};
}

Result<ClipInfo> read_clip(const ContentSource& source, std::string_view path) {
  ContentError e;
  auto bytes = source.read(path, e);
  if (!bytes) {
    return Error{e.fault == ContentFault::not_found || e.fault == ContentFault::bad_path ? "no such file inside content/"
                                                                                   : e.message()};
  }
  auto info = read_wav_header(*bytes);
  if (!info) return info;
  info->path = std::string(path);
  info->name = std::string(AudioClip{info->path}.name());
  // Moved only after the header has been parsed from these bytes; info holds no view into them.
  info->bytes = std::make_shared<const ContentBytes>(std::move(*bytes));
  return info;
}

}  // namespace eng
