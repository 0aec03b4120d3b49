/*
 * Carries the engine's Java calls to the page's crewgunWire object and brings the page's messages
 * back. A caller resolves the player class, then its activity, then calls a method on that token;
 * arguments cross as JSON text and the answer returns as a malloc'd string that is freed here.
 * Messages enter through crewgun_java_message, which finds the bridge through current() and hands
 * them to its inbox.
 */
#include "engine/java/page_java.h"

#include "engine/core/log.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <utility>

namespace eng {
namespace {

// 1 and a malloc'd answer (or null) when the wire has the method and it returned; 0 when it is
// missing or threw.
EM_JS(int, js_wire_call, (const char* method, const char* args, int want_text, char** text), {
  var wire = (typeof crewgunWire !== 'undefined') ? crewgunWire : null;
  var name = UTF8ToString(method);
  if (!wire || typeof wire.has !== 'function' || !wire.has(name)) return 0;
  try {
    var result = wire.call(name, JSON.parse(UTF8ToString(args)));
    if (want_text) {
      var s = (result === null || result === undefined) ? '' : String(result);
      var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
      stringToUTF8(s, p, n);
      // HEAPU32 is indexed in 4-byte words, so the byte address in text is shifted right by 2:
      // address 4096 is element 1024.
      HEAPU32[text >> 2] = p;
    }
    return 1;
  } catch (e) {
    console.error('crewgun wire: ' + name + ' threw: ' + (e && e.stack || e));
    return 0;
  }
});

class PageJava;
PageJava*& current() {
  static PageJava* p = nullptr;  // the page's one bridge, for its messages
  return p;
}

class PageJava final : public JavaBackend {
 public:
  explicit PageJava(Log& log) : log_(log) { current() = this; }
  ~PageJava() override {
    // A newer bridge may already have taken the slot; clearing it then would cut that one off from
    // the page's messages.
    if (current() == this) current() = nullptr;
  }

  bool present() const override { return true; }

  Token find_class(std::string_view name) override {
    if (name == java_player_class) return player_class;
    return 0;
  }
  Token static_object(Token cls, std::string_view field) override {
    return cls == player_class && field == java_current_activity ? activity : 0;
  }
  bool call(Token target, bool is_static, std::string_view method, JavaArgs args, std::string* text) override {
    if (is_static || target != activity) return false;
    nlohmann::json list = nlohmann::json::array();
    for (const JavaArg& a : args) std::visit([&](const auto& v) { list.push_back(v); }, a);
    char* answer = nullptr;
    // The replace handler keeps dump from throwing on invalid UTF-8 in an argument. The temporary
    // strings live until this full expression ends, so both pointers stay valid throughout the
    // call.
    const int ok = js_wire_call(std::string(method).c_str(), list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(),
                                text ? 1 : 0, &answer);
    if (answer) {
      if (text) *text = answer;
      std::free(answer);
    }
    if (!ok) log_.warn("java: the page's wire has no method " + std::string(method) + ", or it threw (the console says)");
    return ok != 0;
  }
  void release(Token) override {}
  void set_inbox(Inbox inbox) override { inbox_ = std::move(inbox); }

  void receive(std::string object, std::string handler, MessageArg arg) {
    if (inbox_) inbox_(std::move(object), std::move(handler), std::move(arg));
  }

 private:
  // Fixed numbers that own nothing, which is why release is empty; 0 stays free to mean not found.
  static constexpr Token player_class = 1, activity = 2;
  Log& log_;
  Inbox inbox_;
};

}  // namespace

std::unique_ptr<JavaBackend> page_java_backend(Log& log) { return std::make_unique<PageJava>(log); }

}  // namespace eng

/// The page's ad side answers here (Module.crewgunSend): `has_arg` 0 sends no argument.
extern "C" EMSCRIPTEN_KEEPALIVE void crewgun_java_message(const char* object, const char* handler, const char* arg,
                                                         int has_arg) {
  // With no bridge alive, the message is dropped.
  if (auto* p = eng::current())
    p->receive(object ? object : "", handler ? handler : "",
               has_arg ? eng::MessageArg(std::string(arg ? arg : "")) : eng::MessageArg());
}
