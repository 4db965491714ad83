/*
 * Rethrows the exception being handled to learn its type, then logs it. With none in flight, the
 * bare `throw` would end the program.
 */
#include "engine/base/Guarded.h"

#include <exception>
#include <string>

#include "engine/base/Log.h"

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
