// Loading the configuration records of one channel: every AdData record (plain or of a channel
// class) in the resource folder "Ad/Init/" + the channel's name, with each channel record's
// creation step run as it is loaded.
// Order: the resource loader returns each record type in file-name order; the records of the
// channel's own class come first, then plain AdData records, then those of other channel classes
// (a misfiled record keeps its class's channel). Name the files so that order is the intended one.
// Identity numbers (for records whose param is 0) count up from 1 and skip every param authored
// in the folder, so a record's own number never collides with an authored one.
// Bad files (bad JSON, unknown field or enumerator, wrong value type) are logged by the resource
// loader and skipped; a missing folder gives no records.
#pragma once

#include "ads/ad_data.h"
#include "ads/qor_type.h"

#include <string>
#include <vector>

namespace eng {
class Content;
}

namespace crewgun {

/// "Ad/Init/FENDRA".
std::string AdRecordFolder(QorType::Channel channel);

std::vector<AdData> LoadAdRecords(eng::Content& content, QorType::Channel channel);

}  // namespace crewgun
