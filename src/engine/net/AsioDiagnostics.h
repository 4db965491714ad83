#pragma once
// Include before any Asio or Beast header. GCC's -Wnull-dereference misfires
// inside Asio's inlined scheduler code, and under the thread sanitizer GCC
// warns that Asio's fenced blocks use atomic_thread_fence; Asio's queues are
// guarded by mutexes either way. The two warnings stay off for the rest of
// the including file.

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#if __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#endif
