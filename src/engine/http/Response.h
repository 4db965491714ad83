#pragma once
// What came back from one transfer.

#include <cstdint>
#include <span>
#include <string>

namespace Engine::Http {

// How a transfer ended. Success means it completed with an HTTP answer of
// any status: a 400 or a 500 is a completed transfer with that status, and
// the caller reads its body. "The transfer did not succeed" is every other
// outcome.
enum class Outcome {
    InProgress,
    Success,
    // The server was not reached or the connection broke: no address, refused,
    // TLS or certificate failure, time-out, reset, cancelled.
    ConnectionError,
    // The server answered with something that is not valid HTTP.
    ProtocolError,
    // The answer could not be taken: bad content encoding, too long.
    DataProcessingError,
};

struct Response {
    Outcome outcome = Outcome::InProgress;
    // The HTTP status code; 0 when no answer arrived.
    long status = 0;
    // The answer's bytes, unchanged.
    std::string body;
    // Why the transfer did not succeed; empty on Success.
    std::string error;
    // libcurl's result code (CURLcode), 0 on Success; for log lines.
    int code = 0;

    bool Succeeded() const { return outcome == Outcome::Success; }
    bool IsHttpError() const { return status >= 400; }
    std::span<const uint8_t> Bytes() const { return {reinterpret_cast<const uint8_t*>(body.data()), body.size()}; }
    // `error`, or "HTTP error <status>" for a completed transfer with a
    // status of 400 or above, or empty.
    std::string ErrorText() const
    {
        if (!error.empty() || !IsHttpError())
            return error;
        return "HTTP error " + std::to_string(status);
    }
};

const char* OutcomeName(Outcome outcome);

} // namespace Engine::Http
