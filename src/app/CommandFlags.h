#pragma once
// The flags that more than one `zorel` subcommand takes (the client's, the
// backend's round options) and the client's start, shared by main and the
// play command. Parsed here and nowhere else.

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "backend/Backend.h"
#include "frontend/headless/ClientOptions.h"

namespace App {

// The launch extras as flags; applied to the client's options after parsing.
struct ExtraFlags {
    std::optional<std::string> userId, url, gameId, socketUrl;
    bool noExtras = false;
};

// The client's flags on `cmd`, into `options`, `extras` and `forceHeadless`,
// which must outlive the parse.
void AddClientFlags(CLI::App& cmd, Frontend::ClientOptions& options, ExtraFlags& extras, bool& forceHeadless);
// The extras bundle the flags describe (none with --no-extras).
void ApplyExtras(const ExtraFlags& flags, Frontend::ClientOptions& options);
// The backend's round flags; the port flags only `withPorts`.
void AddBackendFlags(CLI::App& cmd, Backend::BackendOptions& options, bool withPorts);
// Runs the client in a window when a display is there (and not
// `forceHeadless`), headless otherwise. The process exit status.
int RunClient(Frontend::ClientOptions options, bool forceHeadless);

} // namespace App
