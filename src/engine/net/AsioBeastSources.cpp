// The one translation unit that compiles Asio, Asio's TLS layer and Beast.
// The build defines BOOST_ASIO_SEPARATE_COMPILATION and
// BOOST_BEAST_SEPARATE_COMPILATION for every target, so everything that
// links engine_net (the WebSocket client, the backend, tests) gets these
// definitions from here instead of compiling them in each file.
#include "engine/net/AsioDiagnostics.h"

#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
#include <boost/beast/src.hpp>
