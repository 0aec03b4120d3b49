// The record checker of crewgun-ads: every configuration record of a channel's folder read
// through the real loader, file by file, and judged against the keys the game requests and the
// gates' own rules.
//   errors    a file the loader refuses (with the field it names), a file in the folder that is
//             no ad record, a key the game requests (its code, or a button in a scene or
//             template) that no record of a channel with records carries, one key on two records
//   warnings  gates that can never show or contradict themselves: a skip count without the
//             interval rule, a cool-down of 0 with the rule on, a pause on a kind that is not an
//             interstitial, a close key that makes no call, a refresh period of 0 (a request
//             every frame), a scene banner of a scene the project does not have, a refresh stop
//             naming a key no record carries
// Channel NONE grants every request without its records, so no key is missing there.
// Depends on: the game's registry and content loader (ads/ records), the ad manager's dispatch
// rule (QorAdManager::MakesCall), the game keys (game_ad_keys.h).
#pragma once

#include "ads/qor_type.h"

#include <string>
#include <vector>

namespace eng {
class Content;
class Log;
}  // namespace eng

namespace crewgun::ads_tool {

struct Finding {
  enum class Level { error, warning } level = Level::error;
  std::string file;   ///< below content/ ("resources/Ad/Init/FENDRA/01_ins1.json"), or a folder
  std::string field;  ///< the record's field, or empty
  std::string message;
};

/// A key a button in a scene or template requests (QorBtn `key` or `callBack`).
struct ButtonKey {
  std::string key;
  std::string where;  ///< "scenes/levels.json: Canvas/btn: QorBtn.key"
};

/// Every key authored on a QorBtn in content/scenes and content/resources.
std::vector<ButtonKey> button_keys(const eng::Content& content);

struct ChannelCheck {
  QorType::Channel channel = QorType::Channel::NONE;
  std::string folder;  ///< "resources/Ad/Init/FENDRA"
  int records = 0;     ///< records the loader read
  std::vector<Finding> findings;
  int errors() const;
  int warnings() const;
};

/// Checks the folder of `channel`; `log` is the content's log (its errors are the loader's).
ChannelCheck check_channel(eng::Content& content, eng::Log& log, QorType::Channel channel,
                           const std::vector<ButtonKey>& buttons);

/// "error: FILE: FIELD: message" (no FIELD part when empty).
std::string finding_line(const Finding& f);

}  // namespace crewgun::ads_tool
