// The channel record classes: an AdData authored for one store channel. Each adds no field and
// has one creation step, run by the loader (ads/ad_records.h) as the record is loaded: it stamps
// the class's channel and, when `param` is 0 (not authored), gives the record its identity number.
// A plain AdData record has no creation step: its channel and param stay as authored.
#pragma once

#include "ads/ad_data.h"

#include <cstdlib>
#include <limits>

namespace crewgun {

template <QorType::Channel C>
struct ChannelAdData : AdData {
  static constexpr QorType::Channel kChannel = C;
  /// The creation step, on a record of this class: `identity` is a number distinct among the
  /// records loaded while the app runs.
  static void OnCreate(AdData& record, int identity) {
    record.channel = C;
    if (record.param == 0) record.param = identity == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(identity);
  }
};

struct FENDRAData : ChannelAdData<QorType::Channel::FENDRA> {};
struct LUSKARData : ChannelAdData<QorType::Channel::LUSKAR> {};
struct TARVINData : ChannelAdData<QorType::Channel::TARVIN> {};
struct MOBRELData : ChannelAdData<QorType::Channel::MOBREL> {};
struct QUENDAData : ChannelAdData<QorType::Channel::QUENDA> {};
struct P_SORVIData : ChannelAdData<QorType::Channel::P_SORVI> {};
struct P_GANTEData : ChannelAdData<QorType::Channel::P_GANTE> {};

}  // namespace crewgun
