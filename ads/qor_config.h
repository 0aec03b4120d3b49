// QorConfig: the ad layer's version text.
#pragma once

namespace crewgun::QorConfig {

class QorConfig {
 public:
  static constexpr const char* Version = "Version-3.1.2";
};

}  // namespace crewgun::QorConfig
