// AudioClip: a sound file below content/ ("resources/sounds/coin.wav"), referenced from content
// as {"asset": "resources/sounds/coin.wav"} (the same form and the same existence check as every
// asset reference). The clip holds only the path; the Audio service reads the WAV header the
// first time the clip plays and keeps what it found, with the file's bytes for the device.
// Supported files: RIFF/WAVE, PCM (format 1), 1 or 2 channels, 8 or 16 bits, any rate.
// Traps: a clip that exists but is not such a file loads fine as content; it is reported (once)
// when it first plays, and then plays nothing.
#pragma once

#include "engine/content/content_source.h"
#include "engine/content/field_codec.h"
#include "engine/core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace eng {

struct AudioClip {
  std::string path{};  ///< below content/: "resources/sounds/coin.wav"; empty = none

  explicit operator bool() const { return !path.empty(); }
  /// The file name without folder and extension: "coin".
  std::string_view name() const;
  friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

/// What a clip's header says, and the file it was read from.
struct ClipInfo {
  std::string path{};          ///< below content/: "resources/sounds/coin.wav"
  std::string name{};          ///< file stem, "coin"
  int sample_rate = 0;         ///< samples per second per channel
  int channels = 0;            ///< 1 mono, 2 stereo
  int bits = 0;                ///< per sample: 8 or 16
  std::uint32_t frames = 0;    ///< samples per channel
  double seconds = 0.0;        ///< length, frames / sample_rate
  /// The whole file, for a backend that decodes it (the device's); shared by every play.
  std::shared_ptr<const ContentBytes> bytes{};
};

/// Parses the header of a PCM WAV file (the chunk headers only): the format and length, without
/// path, name or bytes. An error says what is wrong with a short or unsupported file.
Result<ClipInfo> read_wav_header(std::span<const std::uint8_t> file);

/// Reads the clip at `path` from `source` and parses its header; an error for a missing,
/// unreadable, short or unsupported file.
Result<ClipInfo> read_clip(const ContentSource& source, std::string_view path);

template <>
struct Codec<AudioClip> {
  static Result<> read(AudioClip& v, const Json& j, ReadContext& ctx) {
    AssetRef a;
    if (auto e = Codec<AssetRef>::read(a, j, ctx); !e) return e;
    v.path = std::move(a.path);
    return {};
  }
  static Json write(const AudioClip& v, WriteContext& ctx) { return Codec<AssetRef>::write(AssetRef{v.path}, ctx); }
};

}  // namespace eng
