// Fuzzes the ad configuration record loader: the input, split at NUL bytes, is the text of up to
// four record files in a channel folder, beside a fixed valid record. It goes through the resource loader (JSON, record
// type, fields, enumerator names, the absent ad id), the channel class's creation step, and then
// through what the manager builds from the records (the Java initialisation pool, placement
// records, key lookups). Bad input must be logged and skipped, never throw or crash.
#include "ads/ad_data.h"
#include "ads/ad_records.h"
#include "ads/qor_ad_manager.h"
#include "ads/qor_editor_tools.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

struct Rig {
  eng::Log log{false};
  eng::Registry registry{log};
  fs::path root;
  static constexpr int kInputs = 4;
  fs::path inputs[kInputs];
  std::unique_ptr<eng::Content> content;

  Rig() {
    crewgun::reflect_ad_records(registry);
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("crewgun-ad-records-fuzz-" + std::to_string(::getpid()));
    const fs::path folder = root / "resources/Ad/Init/FENDRA";
    fs::create_directories(folder);
    std::ofstream(folder / "1_fixed.json")
        << R"({"type": "FENDRAData", "fields": {"adType": "initInterstitialAd", "showKey": "ins1", "adId": "a"}})";
    for (int i = 0; i < kInputs; ++i) inputs[i] = folder / ("2_input" + std::to_string(i) + ".json");
    content = std::make_unique<eng::Content>(root, registry, log);
  }
  ~Rig() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  for (int i = 0; i < Rig::kInputs; ++i) {
    if (from > text.size()) {
      std::error_code ec;
      fs::remove(rig.inputs[i], ec);
      continue;
    }
    std::size_t to = i + 1 < Rig::kInputs ? text.find('\0', from) : std::string_view::npos;
    if (to == std::string_view::npos) to = text.size();
    std::ofstream out(rig.inputs[i], std::ios::binary | std::ios::trunc);
    out.write(text.data() + from, std::streamsize(to - from));
    from = to + 1;
  }
  const auto records = crewgun::LoadAdRecords(*rig.content, crewgun::QorType::Channel::FENDRA);
  if (records.empty()) std::abort();  // the fixed record always loads

  // What start-up builds from them, without a game around it (no bridge: no Java calls).
  crewgun::QorAdManager manager;
  for (const crewgun::AdData& r : records) {
    manager.InitAd(r.adType, r.adId.value_or(""), r.openId, r.param, r.limit, r.style);
    if (!r.closeKey.empty()) manager.CreateQorShowAD(r, 0);
    if (!r.showKey.empty()) manager.CreateQorShowAD(r, 1);
    (void)crewgun::QorEditorTools::GetTyep(r.adType, 1);
  }
  for (const crewgun::AdData& r : records) {
    if (auto found = manager.SearchAdParam(r.showKey); !r.showKey.empty() && !found) std::abort();
  }
  return 0;
}
