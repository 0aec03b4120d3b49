#include "ads/ad_records.h"

#include "ads/channel_data.h"
#include "engine/content/content.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <unordered_set>

namespace crewgun {
namespace {

using ChannelClasses = std::tuple<FENDRAData, LUSKARData, TARVINData, MOBRELData, QUENDAData, P_SORVIData, P_GANTEData>;

/// Loaded records with the creation step still to run (plain AdData records have none).
struct Loaded {
  AdData data;
  void (*create)(AdData&, int) = nullptr;
};

template <class R>
void load_class(eng::Content& content, const std::string& folder, std::vector<Loaded>& out) {
  for (R& r : content.load_all<R>(folder)) out.push_back({static_cast<AdData&>(r), &R::OnCreate});
}

}  // namespace

std::string AdRecordFolder(QorType::Channel channel) { return "Ad/Init/" + QorType::ChannelName(channel); }

std::vector<AdData> LoadAdRecords(eng::Content& content, QorType::Channel channel) {
  const std::string folder = AdRecordFolder(channel);
  std::vector<Loaded> loaded;
  // The channel's own class first, then plain records, then misfiled ones of other channels.
  std::apply([&](auto... cls) { ((decltype(cls)::kChannel == channel ? load_class<decltype(cls)>(content, folder, loaded) : void()), ...); },
             ChannelClasses{});
  for (AdData& r : content.load_all<AdData>(folder)) loaded.push_back({std::move(r), nullptr});
  std::apply([&](auto... cls) { ((decltype(cls)::kChannel != channel ? load_class<decltype(cls)>(content, folder, loaded) : void()), ...); },
             ChannelClasses{});

  // Identity numbers skip every authored placement number, so no two ads share one by accident.
  std::unordered_set<int> authored;
  for (const Loaded& l : loaded)
    if (l.data.param != 0) authored.insert(l.data.param);
  int next_identity = 0;
  auto identity = [&] {
    do {
      if (next_identity == std::numeric_limits<int>::max()) return 0;  // cannot happen with real folders
      ++next_identity;
    } while (authored.contains(next_identity));
    return next_identity;
  };

  std::vector<AdData> out;
  out.reserve(loaded.size());
  for (Loaded& l : loaded) {
    if (l.create) l.create(l.data, l.data.param == 0 ? identity() : 0);
    out.push_back(std::move(l.data));
  }
  return out;
}

}  // namespace crewgun
