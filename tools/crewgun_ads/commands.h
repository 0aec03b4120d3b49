// crewgun-ads: the tool of the people who configure the ads.
//   check [--channel NAME | --all]   the records of each channel through the real loader:
//                                    errors and warnings with file and field (ad_check.h)
//   simulate --channel NAME (--session FILE | --campaign N) [--csv]
//                                    a session through the real gates on virtual time: a
//                                    timeline, a table per key, the ads per minute (ad_session.h)
// run_ads_tool is the whole command line: it returns the exit status (0 done, 1 a finding of
// level error or a session that could not be played, 2 bad usage) and writes results to `out`,
// messages to `err`.
#pragma once

#include "tools/crewgun_ads/ad_session.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace crewgun::ads_tool {

int run_ads_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The report of a played session: timeline, table and rate; with `csv` the table alone.
void print_session(const SessionResult& r, bool csv, std::ostream& out);

}  // namespace crewgun::ads_tool
