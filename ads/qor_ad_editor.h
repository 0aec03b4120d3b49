// QorAdEditor: the SDK settings record of the build — its channel, the banner management switch
// and period, the log switch. A resource ("Ad/QorAdEditor") that the manager's template names;
// the manager copies it once at creation. A new record is all false / 0.
#pragma once

#include "ads/qor_type.h"
#include "engine/content/field_codec.h"

#include <string>

namespace crewgun {

struct QorAdEditor {
  QorType::Channel channel = QorType::Channel::NONE;  ///< the build's channel
  bool isTest = false;              ///< copied into the manager; not read
  bool isRefresh = false;           ///< banner switch, banner re-request and scene banners on
  float setBannerIntervalTime = 0;  ///< banner re-request period, seconds of real time
  bool testAds = false;             ///< copied into the manager; not read
  bool isLog = false;               ///< the manager writes its "qor:::" lines only when set
};

/// Where the manager's template finds its settings record: {"record": "Ad/QorAdEditor"}, a path
/// below content/resources/ without ".json". Checked to name an existing file when read.
struct QorAdEditorRef {
  std::string path;
  explicit operator bool() const { return !path.empty(); }
};

}  // namespace crewgun

namespace eng {
template <>
struct Codec<crewgun::QorAdEditorRef> {
  static Result<> read(crewgun::QorAdEditorRef& v, const Json& j, ReadContext& ctx) {
    return read_path_ref(v, j, "record", ctx.template_exists);
  }
  static Json write(const crewgun::QorAdEditorRef& v, WriteContext&) {
    return v ? Json{{"record", v.path}} : Json(nullptr);
  }
};
}  // namespace eng
