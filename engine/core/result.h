// Result<T>: what a function that can fail returns: its value, or an Error whose message says
// what went wrong in words the caller can show or log as they stand. Result<> (void) is success
// or an Error. The type is [[nodiscard]], so dropping one is a compile-time warning: each caller
// handles the error or says, with a (void) cast and a reason, why it need not.
//   Result<Json> parse(...) { if (bad) return Error{"line 3: unexpected ','"}; return json; }
//   auto doc = parse(text); if (!doc) { log(doc.error()); return; } use(*doc);
// Traps: value() / * / -> on an error is a programming fault (std::bad_variant_access).
// docs/errors.md says which failures return a Result and which are logged.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace eng {

/// Why something failed, in the words shown to the caller ("level_4.json: line 3: ...").
struct Error {
  std::string message;
};

template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  /// What went wrong; empty when ok().
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(v_).message;
  }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  /// What went wrong; empty when ok().
  const std::string& error() const {
    static const std::string none;
    return error_ ? error_->message : none;
  }

 private:
  std::optional<Error> error_;
};

}  // namespace eng
