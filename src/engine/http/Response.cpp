/*
 * Maps each outcome to a string literal, so the pointer stays valid for ever; a value outside the
 * enum gives "Unknown".
 */
#include "engine/http/Response.h"

namespace Engine::Http {

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::InProgress: return "InProgress";
    case Outcome::Success: return "Success";
    case Outcome::ConnectionError: return "ConnectionError";
    case Outcome::ProtocolError: return "ProtocolError";
    case Outcome::DataProcessingError: return "DataProcessingError";
    }
    return "Unknown";
}

} // namespace Engine::Http
