// The one translation unit that compiles Asio, Asio's TLS layer and Beast.
// The build defines BOOST_ASIO_SEPARATE_COMPILATION and
// BOOST_BEAST_SEPARATE_COMPILATION for every target, so everything that
// links engine_net (the WebSocket client, the backend, tests) gets these
// definitions from here instead of compiling them in each file.
// GCC's -Wnull-dereference misfires inside Asio's inlined scheduler code, and
// under the thread sanitizer GCC warns that Asio's fenced blocks use
// atomic_thread_fence; Asio's queues are guarded by mutexes either way.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wnull-dereference"
#if __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#endif

#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
