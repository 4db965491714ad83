/*
 * Binds command-line flags to plain option structs and starts the client from them. The two Add
 * functions only register references to the caller's fields; the values arrive when the caller
 * parses. After the parse, ApplyExtras turns the optional launch flags into the client's extras
 * bundle, and RunClient then picks the window or the headless front end. The order is therefore
 * register, parse, ApplyExtras, RunClient.
 */
#include "app/CommandFlags.h"

#include "frontend/headless/ClientSession.h"
#include "state/HostSettings.h"
#ifdef ZOREL_WINDOW
#include "frontend/window/WindowFrontEnd.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <map>

namespace App {

namespace {

#ifdef ZOREL_WINDOW
// Looks only at the environment and opens no display. A variable set to the empty string counts as
// absent, and one of the two is enough: DISPLAY="" with WAYLAND_DISPLAY="wayland-0" gives true.
bool HasDisplay()
{
    auto* display = std::getenv("DISPLAY");
    auto* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}
#endif

CLI::Validator HostValidator()
{
    // CLI11 takes an empty string from a validator as success and any other text as the error
    // message.
    return CLI::Validator(
        [](std::string& value) -> std::string {
            return HostSettings::IsValidHost(value) ? std::string() : "expected HOST or HOST:PORT, got '" + value + "'";
        },
        "HOST[:PORT]");
}

} // namespace

// A flag that is not given leaves its target as it was, so the defaults are those of the option
// structs.
void AddClientFlags(CLI::App& cmd, Frontend::ClientOptions& options, ExtraFlags& extras, bool& forceHeadless)
{
    // These four targets are optionals, so that ApplyExtras and PlayCommand::Run can tell a flag
    // that was given from one that was not.
    cmd.add_option("--userId", extras.userId, "launch extra \"userId\": the player's user id");
    cmd.add_option("--url", extras.url, "launch extra \"url\": base URL of the balance service (no trailing slash)");
    cmd.add_option("--GameId", extras.gameId,
                   "launch extra \"GameId\": \"4\" opens the first game screen, any other the second");
    cmd.add_option("--socketUrl", extras.socketUrl,
                   "launch extra \"socketUrl\": the game server's WebSocket URL, used unchanged");
    cmd.add_flag("--no-extras", extras.noExtras, "launch with no extras bundle at all");
    cmd.add_option("--data-dir", options.dataDir,
                   "folder of the preference store and files (default: XDG data folder)");
    cmd.add_flag("--headless", forceHeadless, "run without a window");
    cmd.add_flag("--control", options.control, "read JSON commands on stdin, write JSON lines on stdout");
    cmd.add_option("--fps", options.fps, "frames per second of the headless front end")->check(CLI::Range(1.0, 1000.0));
    cmd.add_option("--scene", options.scene, "start in this scene (e.g. MainScene) instead of the launch screen");

    // With the embedded backend, PlayCommand::PointAt later overwrites the account, balance, web
    // and seller hosts, but keeps a CA file given here.
    auto& hosts = options.hosts;
    cmd.add_option("--account-host", hosts.accountHost, "account server (http, port 5000)")->check(HostValidator());
    cmd.add_option("--balance-host", hosts.balanceHost,
                   "balance refresh server (http, port 4000; default: account host)")
        ->check(HostValidator());
    cmd.add_option("--web-host", hosts.webHost, "web services and payment page (https, port 443)")
        ->check(HostValidator());
    cmd.add_option("--seller-host", hosts.sellerHost, "coin-seller directory (https, port 443)")
        ->check(HostValidator());
    cmd.add_option("--ca-file", hosts.caFile, "extra trusted CA certificate for https and wss")
        ->check(CLI::ExistingFile);
    cmd.add_option("--guest-email", hosts.guestEmail, "the address stored by the guest sign-in");
    cmd.add_option("--support-number", hosts.supportNumber, "phone number of the support contact");
    cmd.add_option("--download-link", hosts.downloadLink, "link shared by the referral invitation");
    cmd.add_option("--keepalive-url", hosts.keepaliveUrl, "WebSocket kept open by the lobby (empty: none)");
}

void ApplyExtras(const ExtraFlags& flags, Frontend::ClientOptions& options)
{
    // --no-extras wins over the single extras flags. No bundle is not the same as an empty one:
    // PointAt fills in its defaults only when a bundle exists.
    if (flags.noExtras) {
        options.extras.reset();
        return;
    }
    // A flag that is not given adds no key, which leaves room for PointAt's try_emplace. With
    // --userId 7 alone the bundle is {userId: 7}, and play then adds url, GameId and socketUrl.
    std::map<std::string, std::string> bundle;
    if (flags.userId)
        bundle["userId"] = *flags.userId;
    if (flags.url)
        bundle["url"] = *flags.url;
    if (flags.gameId)
        bundle["GameId"] = *flags.gameId;
    if (flags.socketUrl)
        bundle["socketUrl"] = *flags.socketUrl;
    options.extras = std::move(bundle);
}

// The play command passes withPorts as false because it sets all four ports to 0 itself before it
// starts the backend.
void AddBackendFlags(CLI::App& cmd, Backend::BackendOptions& options, bool withPorts)
{
    if (withPorts) {
        cmd.add_option("--game-port", options.gamePort, "game socket port (0 = any free port)")
            ->check(CLI::Range(0, 65535));
        cmd.add_option("--balance-port", options.balancePort, "balance service port")->check(CLI::Range(0, 65535));
        cmd.add_option("--account-port", options.accountPort, "account server port")->check(CLI::Range(0, 65535));
        cmd.add_option("--web-port", options.webPort, "web services port (https)")->check(CLI::Range(0, 65535));
    }
    cmd.add_option("--seed", options.seed, "seed of the draws, for reproducible rounds");
    // Betting lasts at least one second, while the draw and the pause may be 0.
    cmd.add_option("--betting-seconds", options.bettingSeconds, "length of the betting period")
        ->check(CLI::Range(1, 3600));
    cmd.add_option("--draw-seconds", options.drawSeconds, "time from time-up to the result")
        ->check(CLI::Range(0, 3600));
    cmd.add_option("--pause-seconds", options.pauseSeconds, "time from the result to the next round")
        ->check(CLI::Range(0, 3600));
    cmd.add_option("--demo-player", options.demoPlayer, "create this player with a starting balance when absent");
    // The transformer replaces the word with its enum value before it is stored. Letter case is
    // ignored, so SEED and seed are the same, and an unknown word fails the parse.
    const std::map<std::string, Backend::DrawTamper> tampers = {{"seed", Backend::DrawTamper::Seed},
                                                                {"result", Backend::DrawTamper::Result}};
    cmd.add_option("--test-tamper-draw", options.tamperDraw,
                   "tests only: reveal a seed that does not match the commitment (seed) or another outcome (result)")
        ->transform(CLI::CheckedTransformer(tampers, CLI::ignore_case))
        ->option_text("seed|result");
}

// Takes the options by value, so filling in the data folder and the headless flag does not touch
// the caller's copy.
int RunClient(Frontend::ClientOptions options, bool forceHeadless)
{
    if (options.dataDir.empty())
        options.dataDir = Frontend::DefaultDataDir();
#ifdef ZOREL_WINDOW
    if (!forceHeadless) {
        if (HasDisplay()) {
            options.headless = false;
            return Frontend::RunWindow(options);
        }
        // Goes to stderr because stdout carries the JSON lines when --control is given.
        std::fprintf(stderr, "zorel: no display found; running headless\n");
    }
#else
    if (!forceHeadless)
        std::fprintf(stderr, "zorel: built without the window front end; running headless\n");
#endif
    // Reached when headless was asked for, when no display was found, or when the window front end
    // is not built in.
    options.headless = true;
    return Frontend::RunHeadless(options);
}

} // namespace App
