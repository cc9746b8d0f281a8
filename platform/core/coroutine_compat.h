// <coroutine> for every build: the WebAssembly build's C++ library (emscripten 3.1.6) has it
// only as <experimental/coroutine>, whose names are brought into std here.
#pragma once
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
