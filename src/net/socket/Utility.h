#pragma once
// The game's record readers. Main thread or any thread (the readers are
// pure; the log is thread-safe).

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "engine/json/Json.h"

namespace Zorel::Utility {

class Utility {
public:
    // The settings reader: null values are skipped and keys the record does
    // not declare are ignored.
    static constexpr Engine::Json::ReadMode Desersettings = Engine::Json::ReadMode::Settings;

    // Reads `json` as a T with Desersettings. On any failure logs one line
    // and returns no record.
    template <class T>
    static std::optional<T> GetObjectOfType(const boost::json::value& json);
    template <class T>
    static std::optional<T> GetObjectOfType(std::string_view jsonText);

    // Reads an acknowledgement's argument array as a T: the array's text
    // without its first and last character, which leaves the text of its
    // single element. An acknowledgement with no or two arguments does not
    // read (the text left is empty or not one value). No record, and no log
    // line, on failure; `error` says why.
    template <class T>
    static std::optional<T> ReadAcknowledgement(std::string_view argumentsText,
                                                Engine::Json::ReadMode mode = Engine::Json::ReadMode::Plain,
                                                std::string* error = nullptr);
    template <class T>
    static std::optional<T> ReadAcknowledgement(const boost::json::value& arguments,
                                                Engine::Json::ReadMode mode = Engine::Json::ReadMode::Plain,
                                                std::string* error = nullptr);

private:
    static void LogFailure(const std::string& error);
    // The element text of an argument array; no text when it is too short.
    static std::optional<std::string_view> InnerText(std::string_view argumentsText, std::string* error);
};

template <class T>
std::optional<T> Utility::GetObjectOfType(const boost::json::value& json)
{
    std::string error;
    auto record = Engine::Json::Read<T>(json, Desersettings, &error);
    if (!record)
        LogFailure(error);
    return record;
}

template <class T>
std::optional<T> Utility::GetObjectOfType(std::string_view jsonText)
{
    std::string error;
    auto record = Engine::Json::Read<T>(jsonText, Desersettings, &error);
    if (!record)
        LogFailure(error);
    return record;
}

template <class T>
std::optional<T> Utility::ReadAcknowledgement(std::string_view argumentsText, Engine::Json::ReadMode mode,
                                              std::string* error)
{
    auto inner = InnerText(argumentsText, error);
    if (!inner)
        return std::nullopt;
    return Engine::Json::Read<T>(*inner, mode, error);
}

template <class T>
std::optional<T> Utility::ReadAcknowledgement(const boost::json::value& arguments, Engine::Json::ReadMode mode,
                                              std::string* error)
{
    const std::string text = Engine::Json::Serialize(arguments);
    return ReadAcknowledgement<T>(std::string_view(text), mode, error);
}

} // namespace Zorel::Utility
