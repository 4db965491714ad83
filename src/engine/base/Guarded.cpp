#include "engine/base/Guarded.h"

#include "engine/base/Log.h"

#include <exception>
#include <string>

namespace Engine {

void LogExceptionInFlight(std::string_view where)
{
    const std::string prefix = "Exception in " + std::string(where) + ": ";
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Line(prefix + e.what());
    } catch (...) {
        Log::Line(prefix + "unknown exception");
    }
}

} // namespace Engine
