#pragma once
// Turns "this test needs that object" into a reference. A missing object
// fails the one test that needed it, by name, instead of dereferencing null
// and taking the whole suite down: GoogleTest reports an exception thrown in
// a test body as that test's failure and carries on with the next.

#include <memory>
#include <stdexcept>
#include <string>

namespace TestSupport {

struct MissingObject : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The object `found` points at; throws MissingObject naming `what` when null.
template <class T>
T& Need(T* found, const std::string& what)
{
    if (found == nullptr)
        throw MissingObject("missing: " + what);
    return *found;
}

// The same for a weak reference that must still be alive.
template <class T>
std::shared_ptr<T> Need(const std::weak_ptr<T>& watched, const std::string& what)
{
    std::shared_ptr<T> alive = watched.lock();
    if (alive == nullptr)
        throw MissingObject("expired: " + what);
    return alive;
}

} // namespace TestSupport
