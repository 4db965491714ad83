/*
 * Runs a real backend inside the test process and gives tests the addresses, balances and mails
 * they check. The constructor fixes the options once, and Restart starts a server from them, so
 * settings and data folder carry over from one server to the next. URLs are built from the ports
 * of the current server at each call, so ask for them again after Restart.
 */
#include "backend/support/RunningBackend.h"

#include <fstream>
#include <stdexcept>

#include "engine/json/Json.h"

namespace BackendTest {

RunningBackend::RunningBackend(double bettingSeconds, double drawSeconds, double pauseSeconds)
{
    options.gamePort = options.balancePort = options.accountPort = options.webPort = 0;
    options.dataDir = dir.File("data");
    options.seed = 11;
    options.bettingSeconds = bettingSeconds;
    options.drawSeconds = drawSeconds;
    options.pauseSeconds = pauseSeconds;
    options.demoPlayer = "demo";
    Restart();
}

void RunningBackend::Restart()
{
    // The old server must be gone before the new one opens the same data folder. If the start then
    // fails, `server` stays null and the other methods must not be used.
    server.reset();
    auto started = Backend::Backend::Start(options);
    if (!started)
        throw std::runtime_error("backend did not start: " + started.Error());
    server = std::move(started.Value());
}

std::string RunningBackend::Balance(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(server->Ports().balance) + path;
}

std::string RunningBackend::Account(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(server->Ports().account) + path;
}

std::string RunningBackend::Web(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(server->Ports().web) + path;
}

std::string RunningBackend::GameTarget(const std::string& userId) const
{
    const std::string url = server->SocketUrlFor(userId);
    const size_t path = url.find("/socket.io/");
    if (path == std::string::npos)
        throw std::runtime_error("the game URL has no socket path: " + url);
    return url.substr(path);
}

std::optional<int64_t> RunningBackend::BalanceOf(const std::string& userId) const
{
    auto answer = JsonOf(PostForm(Balance("/auth/login"), Form({{"userId", userId}})));
    // This is the `status` inside the JSON body, not the HTTP status. An answer that is not JSON
    // comes back as null and also gives none.
    if (!answer.is_object() || answer.at("status") != 200)
        return std::nullopt;
    return answer.at("result").at("currentBalance").as_int64();
}

// Reads the file anew at each call, so later mails show up. A missing file gives an empty list,
// and lines that do not parse to an object are skipped.
std::vector<boost::json::object> RunningBackend::Mails() const
{
    std::vector<boost::json::object> mails;
    std::ifstream in(options.dataDir + "/outbox.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        auto mail = Engine::Json::Parse(line);
        if (mail && mail->is_object())
            mails.push_back(mail->get_object());
    }
    return mails;
}

std::string RunningBackend::LastOtp(const std::string& email) const
{
    std::string otp;
    for (const auto& mail : Mails()) {
        // No break here: later mails overwrite earlier ones, which leaves the newest password.
        if (std::string_view(mail.at("to").as_string()) == email)
            otp = std::string(mail.at("otp").as_string());
    }
    return otp;
}

boost::json::value JsonOf(const HttpResult& result)
{
    auto parsed = Engine::Json::Parse(result.body);
    return parsed ? *parsed : boost::json::value();
}

} // namespace BackendTest
