// Log: the engine's text log, on spdlog, with pluggable sinks.
// Every line goes to every sink in the order written; a sink added by a test or by the headless
// trace sees each line exactly as the game wrote it (no prefix, no timestamp). The console sink
// is on by default and can be switched off.
// Traps: sinks run on the writing thread; the engine writes from the main thread only, except the
// scene loader's worker, whose lines are handed to the main thread first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace spdlog { class logger; }

namespace eng {

enum class LogLevel { debug, info, warn, error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view text)>;
  using SinkId = int;

  explicit Log(bool console = true);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void write(LogLevel level, std::string_view text);
  void info(std::string_view text) { write(LogLevel::info, text); }
  void warn(std::string_view text) { write(LogLevel::warn, text); }
  void error(std::string_view text) { write(LogLevel::error, text); }

  SinkId add_sink(Sink sink);
  void remove_sink(SinkId id);
  void set_console(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
