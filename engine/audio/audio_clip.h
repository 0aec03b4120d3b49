// AudioClip: a sound file below content/ ("resources/sounds/coin.wav"), referenced from content
// as {"asset": "resources/sounds/coin.wav"} (the same form and the same existence check as every
// asset reference). The clip holds only the path; the Audio service reads the WAV header the
// first time the clip plays and keeps what it found.
// Supported files: RIFF/WAVE, PCM (format 1), 1 or 2 channels, 8 or 16 bits, any rate.
// Traps: a clip that exists but is not such a file loads fine as content; it is reported (once)
// when it first plays, and then plays nothing.
#pragma once

#include "engine/content/field_codec.h"

#include <cstdint>
#include <filesystem>
#include <optional>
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

/// What a clip's header says.
struct ClipInfo {
  std::filesystem::path file{};
  std::string name{};          ///< file stem, "coin"
  int sample_rate = 0;         ///< samples per second per channel
  int channels = 0;            ///< 1 mono, 2 stereo
  int bits = 0;                ///< per sample: 8 or 16
  std::uint32_t frames = 0;    ///< samples per channel
  double seconds = 0.0;        ///< length, frames / sample_rate
};

/// Parses the header of a PCM WAV file (reads the chunk headers only). nullopt, with `error`
/// saying what is wrong, for a missing, short or unsupported file.
std::optional<ClipInfo> read_wav_header(const std::filesystem::path& file, std::string& error);

template <>
struct Codec<AudioClip> {
  static std::string read(AudioClip& v, const Json& j, ReadContext& ctx) {
    AssetRef a;
    if (auto e = Codec<AssetRef>::read(a, j, ctx); !e.empty()) return e;
    v.path = std::move(a.path);
    return {};
  }
  static Json write(const AudioClip& v, WriteContext& ctx) { return Codec<AssetRef>::write(AssetRef{v.path}, ctx); }
};

}  // namespace eng
