/*
 * Passes string settings on to DBPlayerPrefs and treats empty text like a missing key: a read
 * gives the default and a delete does nothing.
 */
#include "state/DatabaseScript.h"

#include "state/DBPlayerPrefs.h"

using DravenuPlugin::DBPlayerPrefs;

void DatabaseScript::SetDataWithoutKey(std::string_view key, std::string_view value, bool removeOldEntry)
{
    if (removeOldEntry)
        DBPlayerPrefs::DeleteKey(key);
    DBPlayerPrefs::SetString(key, value);
}

std::string DatabaseScript::GetDataWithoutKey(std::string_view key, std::string_view defaultValue)
{
    auto text = DBPlayerPrefs::GetString(key);
    if (text.empty())
        return std::string(defaultValue);
    return text;
}

void DatabaseScript::DeleteDataWithoutKey(std::string_view key) noexcept
{
    // An exception leaving a noexcept function would end the process through std::terminate, so a
    // failing read or delete must be stopped here.
    try {
        if (!DBPlayerPrefs::GetString(key).empty())
            DBPlayerPrefs::DeleteKey(key);
    } catch (...) {
        // Deleting a setting is best effort by contract: nothing to report.
    }
}

void DatabaseScript::ClearAllData(bool isSure)
{
    if (isSure)
        DBPlayerPrefs::DeleteAll();
}
