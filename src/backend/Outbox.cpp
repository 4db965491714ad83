/*
 * Turns each mail into a JSON line in the outbox file and reports the outcome of the append to the
 * log and to the caller.
 */
#include "backend/Outbox.h"

#include <cstdio>

#include <boost/json/object.hpp>

#include "backend/SecureFile.h"
#include "engine/base/Log.h"
#include "engine/json/Json.h"

namespace Backend {

bool Outbox::Send(const std::string& to, const std::string& subject, const std::string& otp, const std::string& text)
{
    boost::json::object message;
    message["to"] = to;
    message["subject"] = subject;
    message["otp"] = otp;
    message["text"] = text;
    std::string error;
    bool sent = false;
    {
        // Guards the append alone, so concurrent sends take turns on the file; logging and
        // terminal output run after the lock is released.
        std::lock_guard lock(mutex);
        sent = SecureFile::AppendLine(file, Engine::Json::Serialize(message), &error);
    }
    Engine::Log::Line(sent ? "outbox: mail to " + to + ": " + subject : "outbox: " + error);
    if (showCodes && !otp.empty())
        std::fprintf(stderr, "zorel: development mail to %s (%s): code %s (all mail: %s)\n", to.c_str(),
                     subject.c_str(), otp.c_str(), file.c_str());
    return sent;
}

} // namespace Backend
