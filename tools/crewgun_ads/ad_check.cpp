/*
 * Loads a channel's record files one at a time, then judges the records that loaded together and
 * turns what it finds into a list of findings. While files load, a temporary log sink gathers the
 * loader's error lines, which become findings about the file at hand. The surviving records then
 * fill a map from key to first carrier, which answers three questions: duplicate keys, requested
 * keys that are missing, and refresh stops that name nothing. Button keys come from a separate
 * walk over the scene and resource JSON, done beforehand and passed in by the caller.
 */
#include "tools/crewgun_ads/ad_check.h"

#include "ads/ad_records.h"
#include "ads/channel_data.h"
#include "ads/qor_ad_manager.h"
#include "ads/qor_editor_tools.h"
#include "engine/content/content.h"
#include "engine/content/json_limits.h"
#include "engine/core/log.h"
#include "tools/crewgun_ads/game_ad_keys.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace crewgun::ads_tool {
namespace {

using Level = Finding::Level;

/// One record file of the folder, loaded by its own class.
struct FileRecord {
  std::string file;
  AdData data;
};

/// Loads the record at `path` (below resources/, no ".json") as the class named `type`; nullopt
/// when the loader refuses it (it logs why) or when `type` is no ad record class.
std::optional<AdData> load_as(eng::Content& content, const std::string& type, const std::string& path) {
  // At most one of the names below matches, so one load is tried at most. The copy keeps only the
  // AdData part of a derived record, which is what the checks read.
  std::optional<AdData> out;
  auto as = [&]<class R>(std::string_view name) {
    if (type != name) return;
    if (auto r = content.load_record<R>(path)) out = static_cast<AdData&>(*r);
  };
  as.operator()<AdData>("AdData");
  as.operator()<FENDRAData>("FENDRAData");
  as.operator()<LUSKARData>("LUSKARData");
  as.operator()<TARVINData>("TARVINData");
  as.operator()<MOBRELData>("MOBRELData");
  as.operator()<QUENDAData>("QUENDAData");
  as.operator()<P_SORVIData>("P_SORVIData");
  as.operator()<P_GANTEData>("P_GANTEData");
  return out;
}

// Accepts names built from the channel table, while load_as() has a fixed list. A channel added to
// the table alone passes here, loads as nothing and is reported as refused, so the two must grow
// together.
bool is_ad_record_type(std::string_view type) {
  if (type == "AdData") return true;
  for (const auto& [name, c] : QorType::ChannelNames())
    if (c != QorType::Channel::NONE && type == name + "Data") return true;
  return false;
}

/// A loader error line about `file` as a finding: "PATH: field "NAME": why" gives the field.
Finding loader_finding(const std::string& line, const std::string& file) {
  Finding f{Level::error, file, "", line};
  const std::string marker = ": field \"";
  if (auto at = line.find(marker); at != std::string::npos) {
    const auto name_end = line.find('"', at + marker.size());
    if (name_end != std::string::npos) {
      f.field = line.substr(at + marker.size(), name_end - at - marker.size());
      // Skips the closing quote, the colon and the space after the field name: in 'a.json: field
      // "interval": not a number' the field is interval and the message is 'not a number'.
      f.message = line.size() > name_end + 3 ? line.substr(name_end + 3) : "refused";
      return f;
    }
  }
  // Without a field the leading file name is cut off, since finding_line() prints the file itself;
  // a line that starts otherwise is kept entire.
  if (line.rfind(file + ": ", 0) == 0) f.message = line.substr(file.size() + 2);
  return f;
}

// Goes down the JSON tree, building a slash path from the names on the way: a btn inside Canvas
// becomes Canvas/btn. An object without a name passes on its parent's path, and array elements
// share the path of the array.
void walk_buttons(const eng::Json& j, const std::string& file, const std::string& path, std::vector<ButtonKey>& out) {
  if (j.is_array()) {
    for (const auto& e : j) walk_buttons(e, file, path, out);
    return;
  }
  if (!j.is_object()) return;
  std::string here = path;
  if (auto n = j.find("name"); n != j.end() && n->is_string())
    here = path.empty() ? n->get<std::string>() : path + "/" + n->get<std::string>();
  auto take = [&](const eng::Json& fields, const char* how) {
    if (!fields.is_object()) return;
    for (const char* field : {"key", "callBack"})
      if (auto k = fields.find(field); k != fields.end() && k->is_string() && !k->get<std::string>().empty())
        out.push_back({k->get<std::string>(), file + ": " + (here.empty() ? "(root)" : here) + ": " + how + field});
  };
  // Components come in two shapes: an array of typed entries on an object, or an object keyed by
  // type where an instance is overridden. Reading just one of them would miss keys.
  if (auto comps = j.find("components"); comps != j.end()) {
    if (comps->is_array()) {
      for (const auto& c : *comps)
        if (c.is_object() && c.value("type", "") == "QorBtn" && c.contains("fields")) take(c["fields"], "QorBtn.");
    } else if (comps->is_object() && comps->contains("QorBtn")) {  // an override of an instance
      take((*comps)["QorBtn"], "override QorBtn.");
    }
  }
  for (const char* nested : {"children", "objects", "overrides"})
    if (auto c = j.find(nested); c != j.end()) walk_buttons(*c, file, here, out);
}

// Appends the .json files below a folder, going into subfolders; a folder that cannot be listed
// adds nothing and raises no error.
void list_json(const eng::ContentSource& source, const std::string& dir, std::vector<std::string>& out) {
  eng::ContentError e;
  auto entries = source.list(dir, e);
  if (!entries) return;
  for (const eng::ContentEntry& entry : *entries) {
    const std::string p = dir + "/" + entry.name;
    if (entry.kind == eng::ContentKind::folder) list_json(source, p, out);
    else if (entry.name.ends_with(".json")) out.push_back(p);
  }
}

// Gives nullopt both for a file that cannot be read and for one that does not parse. button_keys()
// passes over such a file silently, while check_channel() asks the loader for the reason.
std::optional<eng::Json> read_json(const eng::ContentSource& source, const std::string& file) {
  eng::ContentError e;
  auto bytes = source.read(file, e);
  if (!bytes) return std::nullopt;
  auto j = eng::parse_json(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!j) return std::nullopt;
  return std::move(*j);
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

int ChannelCheck::errors() const {
  return int(std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.level == Level::error; }));
}
// Counts whatever is not an error, so a third level would be counted as a warning.
int ChannelCheck::warnings() const { return int(findings.size()) - errors(); }

std::vector<ButtonKey> button_keys(const eng::Content& content) {
  std::vector<std::string> files;
  list_json(content.source(), "scenes", files);
  list_json(content.source(), "resources", files);
  std::vector<ButtonKey> out;
  for (const std::string& f : files)
    if (auto j = read_json(content.source(), f)) walk_buttons(*j, f, "", out);
  return out;
}

std::string finding_line(const Finding& f) {
  std::string line = f.level == Level::error ? "error: " : "warning: ";
  line += f.file;
  if (!f.field.empty()) line += ": " + f.field;
  return line + ": " + f.message;
}

// Works in three passes whose order matters: loading fills the records, the key pass fills the
// carriers from them, and the gate pass looks up removeKey in the finished carriers.
ChannelCheck check_channel(eng::Content& content, eng::Log& log, QorType::Channel channel,
                           const std::vector<ButtonKey>& buttons) {
  ChannelCheck out;
  out.channel = channel;
  const std::string folder = AdRecordFolder(channel);  // below resources/
  out.folder = "resources/" + folder;
  auto add = [&](Level level, std::string file, std::string field, std::string message) {
    out.findings.push_back({level, std::move(file), std::move(field), std::move(message)});
  };

  // Every file, loaded on its own so that each finding names it.
  std::vector<std::string> loader_lines;
  // The sink writes into a local vector by reference, so it must be removed before this function
  // returns; the loop below leaves a file only by continue and so always reaches the removal.
  const eng::Log::SinkId sink = log.add_sink([&](eng::LogLevel level, std::string_view text) {
    if (level == eng::LogLevel::error) loader_lines.emplace_back(text);
  });
  std::vector<FileRecord> records;
  eng::ContentError e;
  const auto entries = content.source().list(out.folder, e);
  // A folder that cannot be listed is treated as empty, which gives no records and no findings.
  for (const eng::ContentEntry& entry : entries ? *entries : std::vector<eng::ContentEntry>{}) {
    if (entry.kind != eng::ContentKind::file || !entry.name.ends_with(".json")) continue;
    const std::string file = out.folder + "/" + entry.name;
    // The loader takes a path without the resources/ prefix and without the five characters of
    // ".json", while findings keep the full file name.
    const std::string path = folder + "/" + entry.name.substr(0, entry.name.size() - 5);
    loader_lines.clear();
    std::optional<eng::Json> doc = read_json(content.source(), file);
    // A missing type, or one that is not a string, becomes an empty name and is reported below as
    // no record type.
    const std::string type = doc && doc->is_object() && (*doc)["type"].is_string() ? (*doc)["type"].get<std::string>() : "";
    if (doc && !is_ad_record_type(type)) {
      add(Level::error, file, "type",
          (type.empty() ? std::string("no record type") : in_quotes(type) + " is no ad record type") +
              " (AdData, FENDRAData, ...): the loader skips the file");
      continue;
    }
    std::optional<AdData> r = doc ? load_as(content, type, path) : std::nullopt;
    // With no readable document there is no type to choose a class by, so the plain AdData load is
    // made just for the error lines it sends to the sink.
    if (!doc) (void)content.load_record<AdData>(path);  // the loader's own account of the fault
    if (!r) {
      // The same line can be logged more than once for a file; the set reports it once. When the
      // loader logged nothing, a general finding stands in, so a refused file is never passed
      // over.
      std::set<std::string> seen;
      for (const std::string& line : loader_lines)
        if (seen.insert(line).second) out.findings.push_back(loader_finding(line, file));
      if (loader_lines.empty()) add(Level::error, file, "", "refused by the loader");
      continue;
    }
    // Just a warning: the record is still kept and its keys count for this folder. Plain AdData is
    // accepted in any channel's folder.
    if (type != "AdData" && type != QorType::ChannelName(channel) + "Data")
      add(Level::warning, file, "type", in_quotes(type) + " in the folder of " + QorType::ChannelName(channel) +
                                            ": the record keeps that class's channel");
    records.push_back({file, std::move(*r)});
  }
  log.remove_sink(sink);
  out.records = int(records.size());

  // Keys: where each is carried first (the first record in the manager's order answers).
  struct Carrier {
    std::string file, field;
  };
  std::map<std::string, Carrier> carriers;
  // Within a record closeKey is entered before showKey, so a record with the same text in both is
  // reported against itself, on showKey.
  for (const FileRecord& fr : records)
    for (const auto& [key, field] : {std::pair{fr.data.closeKey, "closeKey"}, std::pair{fr.data.showKey, "showKey"}}) {
      if (key.empty()) continue;
      // try_emplace leaves an existing entry alone, so the first carrier stays and later ones are
      // compared with it: of three records sharing a key, the second and third each get an error
      // naming the first.
      auto [it, fresh] = carriers.try_emplace(key, Carrier{fr.file, field});
      if (!fresh)
        add(Level::error, fr.file, field,
            "key " + in_quotes(key) + " is also on " + it->second.file + " (" + it->second.field +
                "), which answers its requests; this one is never reached");
    }
  // A folder without loaded records is skipped too; otherwise it would give an error for each key
  // the game or a button requests.
  if (channel != QorType::Channel::NONE && !records.empty()) {
    for (const GameAdKey& k : kGameAdKeys)
      if (!carriers.contains(std::string(k.key)))
        add(Level::error, out.folder, "showKey",
            "no record carries the key " + in_quotes(k.key) + ", which the game requests (" + std::string(k.where) +
                "): \"error!!!!! the key is null\" at run time");
    // Key and place together identify a request, so one key on two differently named buttons gives
    // two errors, while a repeat at the same place gives one.
    std::set<std::string> reported;
    for (const ButtonKey& b : buttons)
      if (!carriers.contains(b.key) && reported.insert(b.key + b.where).second)
        add(Level::error, out.folder, "showKey",
            "no record carries the key " + in_quotes(b.key) + ", which a button requests (" + b.where + ")");
  }

  // Gates that can never show or contradict themselves.
  for (const FileRecord& fr : records) {
    const AdData& a = fr.data;
    // Index 1 of adType is read as the kind for showing and index 0 as the kind for closing; the
    // pause rule looks at the first, the closeKey rule at the second.
    const auto show_kind = QorEditorTools::GetTyep(a.adType, 1);
    if (!a.isInterval && a.interval != 0)
      add(Level::warning, fr.file, "interval",
          std::to_string(a.interval) + " requests to skip, but isInterval is off: nothing is counted");
    if (a.isInterval && a.interval < 0)
      add(Level::warning, fr.file, "interval", "a negative skip count skips nothing");
    if (a.isCD && a.CDTime <= 0)
      add(Level::warning, fr.file, "CDTime", "the cool-down rule is on with a cool-down of " + std::to_string(a.CDTime) + " s: it never holds a request back");
    if (a.isPause && !QorAdManager::IsInterstitialKind(show_kind))
      add(Level::warning, fr.file, "isPause",
          "a pause on " + std::string(QorType::ShowAdTypeName(show_kind)) + " does nothing (interstitial kinds only)");
    if (!a.closeKey.empty() && !QorAdManager::MakesCall(QorEditorTools::GetTyep(a.adType, 0), true))
      add(Level::warning, fr.file, "closeKey",
          "the close key " + in_quotes(a.closeKey) + " of a " +
              std::string(QorType::ShowAdTypeName(QorEditorTools::GetTyep(a.adType, 0))) + " makes no call");
    // A refresh requests showKey again, so a record without one is left out of this check.
    if (a.isRefresh && a.refreshTime <= 0 && !a.showKey.empty())
      add(Level::warning, fr.file, "refreshTime",
          "a refresh period of " + std::to_string(a.refreshTime) + " s re-requests " + in_quotes(a.showKey) + " every frame");
    if (a.isDealyTime && a.delayTime < 0)
      add(Level::warning, fr.file, "delayTime", "a negative delay waits nothing");
    if (a.isBannerRefreshForScene && !a.showKey.empty() && !content.scene_exists(a.sceneName))
      add(Level::warning, fr.file, "sceneName",
          "the scene banner names the scene " + in_quotes(a.sceneName) + ", which the project does not have: it never shows");
    // Empty keys never enter the carriers, so a refresh stop switched on with an empty removeKey
    // is warned about as well.
    if (a.isRemoveKey && !carriers.contains(a.removeKey))
      add(Level::warning, fr.file, "removeKey", "stops the refresh of " + in_quotes(a.removeKey) + ", which no record carries");
  }
  return out;
}

}  // namespace crewgun::ads_tool
