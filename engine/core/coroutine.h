// The coroutine library names the engine uses, in one namespace (eng::co), from <coroutine>
// where the standard library has it and from <experimental/coroutine> where it does not yet
// (libc++ 13, as Emscripten 3.1.6 ships it: the compiler speaks C++20 coroutines there but
// finds their library types in std::experimental).
// Depends on: the standard library only.
// Traps: a promise type must name these (eng::co::coroutine_handle, ...), never std:: ones,
// or it builds on one library only.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::co
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
// Clang warns at every coroutine that it found the traits in std::experimental, which is all this
// library has; the warning is off for the rest of the translation unit (no pop: the coroutines
// that need it come after this include).
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::co
#else
#error "no coroutine library: neither <coroutine> nor <experimental/coroutine>"
#endif
