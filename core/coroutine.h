#pragma once

// The one place the coroutine library comes in: libc++ 14 (the browser build) still ships it
// under <experimental/coroutine>.
#if __has_include(<coroutine>) && (!defined(_LIBCPP_VERSION) || _LIBCPP_VERSION >= 15000)
#include <coroutine>
namespace core::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace core::co
#else
#include <experimental/coroutine>
namespace core::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace core::co
#endif
