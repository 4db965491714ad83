#pragma once
// The session data file's text, read: the <SessionInfo> entries under the
// root <SessionData>, each "account,verifier". Kept apart from the
// component that owns the file so that the reading, which takes whatever
// is on the disk, is pure and fuzzed. Any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace SessionFile {

// One remembered sign-in as the file holds it.
struct Entry {
    std::string account;
    std::string verifier;
};

// Parses the file's text into `document`; text that is empty or blank reads
// as an empty document. False for text that is not well-formed XML.
bool Load(pugi::xml_document& document, std::string_view text);
// The pieces of "account,verifier" (split at every comma); fewer than two
// means the entry cannot be used.
std::vector<std::string> SplitAtCommas(std::string_view text);
// The entries of a loaded document, in file order; an entry without a
// comma is skipped and counted in `skipped`.
std::vector<Entry> Entries(const pugi::xml_document& document, size_t* skipped = nullptr);
// Load and Entries in one: no value for text that is not well-formed XML.
std::optional<std::vector<Entry>> Read(std::string_view text, size_t* skipped = nullptr);

} // namespace SessionFile
