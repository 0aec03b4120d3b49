// System language on desktop: the device's language name ("English", "Chinese", ...) from the
// locale environment, read in POSIX order: LC_ALL, then LC_MESSAGES, then LANG. "zh_CN.UTF-8",
// "zh_TW" and "zh" are all "Chinese"; "C", "POSIX" or no locale at all is "English"; a language
// without a name here is "Unknown". On Android the Java side reports the language instead.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace eng {

inline std::string language_from_locale(std::string_view locale) {
  if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return "English";
  std::string code;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    code.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  }
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"ca", "Catalan"},
      {"cs", "Czech"},     {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},     {"en", "English"},
      {"es", "Spanish"},   {"et", "Estonian"},   {"eu", "Basque"},     {"fi", "Finnish"},   {"fo", "Faroese"},
      {"fr", "French"},    {"he", "Hebrew"},     {"hi", "Hindi"},      {"hu", "Hungarian"}, {"id", "Indonesian"},
      {"is", "Icelandic"}, {"it", "Italian"},    {"ja", "Japanese"},   {"ko", "Korean"},    {"lt", "Lithuanian"},
      {"lv", "Latvian"},   {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"}, {"no", "Norwegian"},
      {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},   {"sh", "SerboCroatian"},
      {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"},
      {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
      {"zh", "Chinese"},
  };
  for (const auto& [iso, name] : names)
    if (code == iso) return std::string(name);
  return "Unknown";
}

/// From this process's environment.
inline std::string system_language() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return language_from_locale(v);
  return "English";
}

}  // namespace eng
