/*
 * Tells the content registry how the ad records and the settings record are laid out, so that
 * resource files can be read into them by type name and field key. One template registers the
 * plain record and each channel class with the same fields, because the channel classes add none
 * of their own. The gate fields come from the table kAdGateFields and the rest are listed by hand.
 * A registered name such as "FENDRAData" or a key such as "showKey" is what content files spell,
 * so changing one here breaks the files that use it.
 */
#include "ads/ad_data.h"

#include "ads/channel_data.h"
#include "ads/qor_ad_editor.h"
#include "engine/content/registry.h"

#include <string>
#include <variant>

namespace crewgun {
namespace {

// `&AdData::param` names a member of AdData (or of its base); the registry wants a member of R.
template <class R, class M, class Base>
M R::*as(M Base::*member) {
  // Base may be AdData or AdGateFields, as both are bases of the channel classes. A type R that
  // does not derive from Base fails to compile here.
  return static_cast<M R::*>(member);
}

template <class R>
void reflect_ad_data(eng::Registry& registry, const char* name) {
  // The chain on this record is split around the table loop below, so the gate keys are registered
  // between "testAdId" and "height".
  auto fields = registry.record<R>(name);
  fields.field("channel", as<R>(&AdData::channel), QorType::ChannelNames())
      .field("adType", as<R>(&AdData::adType), QorType::InitAdTypeNames())
      .field("showKey", as<R>(&AdData::showKey))
      .field("closeKey", as<R>(&AdData::closeKey))
      .field("openId", as<R>(&AdData::openId))
      .field("param", as<R>(&AdData::param))
      .field("limit", as<R>(&AdData::limit))
      .field("style", as<R>(&AdData::style))
      .field("adId", as<R>(&AdData::adId))
      .field("testAdId", as<R>(&AdData::testAdId));
  // A row's member is a variant of bool, int and std::string member pointers. The visit
  // instantiates the call once per alternative, which gives the registry the concrete member type.
  for (const AdGateField& f : kAdGateFields)
    std::visit([&](auto member) { fields.field(std::string(f.key), as<R>(member)); }, f.member);
  fields.field("height", as<R>(&AdData::height))
      .field("width", as<R>(&AdData::width))
      .field("alignAdType", as<R>(&AdData::alignAdType), QorType::AlignAdTypeNames())
      .field("top", as<R>(&AdData::top))
      .field("left", as<R>(&AdData::left))
      .field("bottom", as<R>(&AdData::bottom))
      .field("right", as<R>(&AdData::right));
}

}  // namespace

// Each type is registered under its own name, since the loader asks for records by type.
void reflect_ad_records(eng::Registry& registry) {
  reflect_ad_data<AdData>(registry, "AdData");
  reflect_ad_data<FENDRAData>(registry, "FENDRAData");
  reflect_ad_data<LUSKARData>(registry, "LUSKARData");
  reflect_ad_data<TARVINData>(registry, "TARVINData");
  reflect_ad_data<MOBRELData>(registry, "MOBRELData");
  reflect_ad_data<QUENDAData>(registry, "QUENDAData");
  reflect_ad_data<P_SORVIData>(registry, "P_SORVIData");
  reflect_ad_data<P_GANTEData>(registry, "P_GANTEData");
  registry.record<QorAdEditor>("QorAdEditor")
      .field("channel", &QorAdEditor::channel, QorType::ChannelNames())
      .field("isTest", &QorAdEditor::isTest)
      .field("isRefresh", &QorAdEditor::isRefresh)
      .field("setBannerIntervalTime", &QorAdEditor::setBannerIntervalTime)
      .field("testAds", &QorAdEditor::testAds)
      .field("isLog", &QorAdEditor::isLog);
}

}  // namespace crewgun
