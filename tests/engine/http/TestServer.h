#pragma once
// The loopback HTTP server moved to the shared test support.
#include "support/TestServer.h"
