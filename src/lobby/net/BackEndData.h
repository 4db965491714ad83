#pragma once
// The generic web-services answer: `status`, `message` and a `data` record
// of the service's own shape. The picture upload reads its answer with
// BackEndData<emptyClass>.

#include <string>

#include <boost/describe/class.hpp>

namespace LobbyScripts {

// A `data` record without fields: any object (or none) reads into it.
struct emptyClass {
    BOOST_DESCRIBE_CLASS(emptyClass, (), (), (), ())
};

template <class T>
struct BackEndData {
    int status = 0;
    std::string message;
    T data{};
    BOOST_DESCRIBE_CLASS(BackEndData, (), (status, message, data), (), ())
};

} // namespace LobbyScripts
