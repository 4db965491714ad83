#pragma once
// The backend's "mail": no mail server exists here, so every message is a
// JSON line {"to","subject","otp","text"} appended to <data>/outbox.jsonl
// (mode 0600; it holds one-time passwords) and a log line that names the
// recipient and subject only. Thread-safe.

#include <atomic>
#include <mutex>
#include <string>

namespace Backend {

class Outbox {
public:
    explicit Outbox(std::string path) : file(std::move(path)) {}

    // Appends the message and flushes it to disk; false when it cannot.
    bool Send(const std::string& to, const std::string& subject, const std::string& otp, const std::string& text);
    const std::string& File() const { return file; }
    // The backend a player runs on their own machine (`zorel play`) has no
    // one to read its outbox: each code is also printed on standard error.
    // Set before serving; never for a shared backend.
    void ShowCodesOnTerminal(bool show) { showCodes = show; }
    bool ShowsCodesOnTerminal() const { return showCodes; }

private:
    std::mutex mutex;
    std::string file;
    std::atomic<bool> showCodes = false;
};

} // namespace Backend
