// crewgun-level validate: each file against the content schema, then, for a scene, a template or
// a level, the build checks the game runs before it builds one (Content::check_scene_doc and
// check_template_doc: load errors, object and nesting limits, templates that instantiate
// themselves), with the templates it names taken from the content.
#include "tools/crewgun_level/commands.h"
#include "tools/crewgun_level/content_schema.h"
#include "tools/crewgun_level/schema_check.h"
#include "tools/crewgun_level/session.h"

#include <ostream>

namespace crewgun::level_tool {

namespace {

// The faults of one file; none when it is valid.
std::vector<std::string> file_faults(eng::Content& content, const eng::Json& schema, const std::string& file) {
  auto json = read_json_file(file);
  if (!json) return {file + ": " + json.error()};
  if (auto valid = check_schema(schema, *json); !valid) return {file + ": " + valid.error()};
  auto doc = std::make_shared<eng::Content::Document>();
  doc->file = file;
  doc->json = std::move(*json);
  const eng::Json& j = doc->json;
  if (j.contains("objects")) return content.check_scene_doc(doc);
  if (j.contains("name") || j.contains("template")) return content.check_template_doc(doc);
  return {};  // a record or the project file: the schema is the whole check
}

}  // namespace

int validate_files(const std::filesystem::path& content, const std::vector<std::string>& files, std::ostream& out,
                   std::ostream& err) {
  ToolSession session(content);
  if (!session.ok()) {
    err << "crewgun-level validate: " << session.error() << "\n";
    return 1;
  }
  const eng::Json schema = content_schema(session.content());
  std::size_t bad = 0;
  for (const std::string& file : files) {
    const auto faults = file_faults(session.content(), schema, file);
    for (const std::string& f : faults) err << f << "\n";
    if (!faults.empty()) ++bad;
  }
  out << files.size() - bad << " of " << files.size() << " file(s) valid\n";
  return bad ? 1 : 0;
}

}  // namespace crewgun::level_tool
