/*
 * Sends each line through one spdlog logger to its sinks. The callback sink stays in the logger's
 * list for the log's whole life and passes the bare text to the registered functions; the stderr
 * console sink is put in or taken out on request. Levels are mapped to spdlog on the way in and
 * back again for the callbacks.
 */
#include "engine/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <mutex>
#include <vector>

namespace eng {
namespace {

LogLevel from_spdlog(spdlog::level::level_enum l) {
  switch (l) {
    case spdlog::level::trace:
    case spdlog::level::debug: return LogLevel::debug;
    case spdlog::level::info: return LogLevel::info;
    case spdlog::level::warn: return LogLevel::warn;
    default: return LogLevel::error;
  }
}

spdlog::level::level_enum to_spdlog(LogLevel l) {
  switch (l) {
    case LogLevel::debug: return spdlog::level::debug;
    case LogLevel::info: return spdlog::level::info;
    case LogLevel::warn: return spdlog::level::warn;
    case LogLevel::error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// Forwards the raw message text to the callbacks registered on the Log.
class CallbackSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  struct Entry {
    Log::SinkId id;
    Log::Sink fn;
  };
  std::vector<Entry> entries;

 protected:
  // The base sink holds its mutex during this call and std::mutex is not recursive, so a callback
  // must not write to the same log. The text is a view, valid only until the callback returns.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::string_view text(msg.payload.data(), msg.payload.size());
    for (auto& e : entries) e.fn(from_spdlog(msg.level), text);
  }
  void flush_() override {}
};

}  // namespace

struct Log::Impl {
  std::shared_ptr<CallbackSink> callbacks = std::make_shared<CallbackSink>();
  std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
      std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  std::unique_ptr<spdlog::logger> logger;
  SinkId next_id = 1;
};

Log::Log(bool console) : impl_(std::make_unique<Impl>()) {
  impl_->console->set_pattern("%v");
  impl_->logger = std::make_unique<spdlog::logger>("crewgun", impl_->callbacks);
  // A new spdlog logger starts at info, which would drop debug lines before they reach a sink.
  impl_->logger->set_level(spdlog::level::debug);
  set_console(console);
}

Log::~Log() = default;

void Log::write(LogLevel level, std::string_view text) {
  impl_->logger->log(to_spdlog(level), spdlog::string_view_t(text.data(), text.size()));
}

Log::SinkId Log::add_sink(Sink sink) {
  SinkId id = impl_->next_id++;
  impl_->callbacks->entries.push_back({id, std::move(sink)});
  return id;
}

void Log::remove_sink(SinkId id) {
  auto& v = impl_->callbacks->entries;
  std::erase_if(v, [id](const CallbackSink::Entry& e) { return e.id == id; });
}

void Log::set_console(bool on) {
  auto& sinks = impl_->logger->sinks();
  // Removed first even when switching on, so repeated calls never list the console twice and
  // double its output.
  std::erase(sinks, std::shared_ptr<spdlog::sinks::sink>(impl_->console));
  if (on) sinks.insert(sinks.begin(), impl_->console);
}

}  // namespace eng
