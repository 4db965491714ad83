/*
 * Turns the session file's text into entries without touching the disk: Read parses with Load,
 * then Entries cuts each node's text with SplitAtCommas.
 */
#include "lobby/SessionFile.h"

#include <utility>

namespace SessionFile {

namespace {

constexpr std::string_view kEmptyDocument = "<SessionData></SessionData>";

} // namespace

bool Load(pugi::xml_document& document, std::string_view text)
{
    // pugixml reports a text without any element as an error, so blank text is swapped for an
    // empty root.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        text = kEmptyDocument;
    return static_cast<bool>(document.load_buffer(text.data(), text.size()));
}

std::vector<std::string> SplitAtCommas(std::string_view text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // On the last piece comma is npos, and substr cuts the oversized length to what remains.
        // "a,b" gives two pieces, "a," gives "a" and "", and "" gives one empty piece.
        pieces.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return pieces;
        start = comma + 1;
    }
}

std::vector<Entry> Entries(const pugi::xml_document& document, size_t* skipped)
{
    std::vector<Entry> entries;
    for (pugi::xml_node node : document.first_child().children()) {
        auto pieces = SplitAtCommas(node.text().get());
        if (pieces.size() < 2) {
            // Only added to, never reset: the caller sets the starting count.
            if (skipped != nullptr)
                ++*skipped;
            continue;
        }
        entries.push_back({std::move(pieces[0]), std::move(pieces[1])});
    }
    return entries;
}

std::optional<std::vector<Entry>> Read(std::string_view text, size_t* skipped)
{
    pugi::xml_document document;
    if (!Load(document, text))
        return std::nullopt;
    return Entries(document, skipped);
}

} // namespace SessionFile
