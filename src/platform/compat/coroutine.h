// The C++20 coroutine names. Some standard libraries (the browser toolchain's) have the
// language feature but ship the library part only as <experimental/coroutine>; this puts
// those names where C++20 has them.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
