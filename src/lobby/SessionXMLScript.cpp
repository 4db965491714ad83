/*
 * Keeps the remembered sign-ins in step between the session file and LoginScript's two lists and
 * map. Start reads the file into them; CreateXMLFile_data checks the form, makes the verifier,
 * creates the file if needed and hands over to SaveDataToXML, which appends through EnterDataToXml
 * and writes. ReplaceVerifier rewrites one stored entry in the file alone. Saving always ends in
 * WriteText, which replaces the file as a whole.
 */
#include "lobby/SessionXMLScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/base/DataFolders.h"
#include "engine/base/Log.h"
#include "lobby/LoginScript.h"
#include "lobby/PasswordVerifier.h"
#include "lobby/SessionFile.h"

using LobbyScripts::LoginScript;

namespace {

void Say(const std::string& text) { Engine::Log::Line("SessionXMLScript: " + text); }

bool LoadText(pugi::xml_document& document, std::string_view text)
{
    // An empty packaged file or file reads as an empty document.
    return SessionFile::Load(document, text);
}

bool LoadFile(pugi::xml_document& document, const std::filesystem::path& path)
{
    // False covers a file that cannot be opened as well as text that does not parse; callers treat
    // both alike.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(document, text.str());
}

bool WriteText(const std::filesystem::path& path, std::string_view text)
{
    std::error_code error;
    // The error is not examined here: if the folder is still missing, opening the temporary file
    // fails and is reported below.
    std::filesystem::create_directories(path.parent_path(), error);
    auto temporary = path;
    // Appends to the name, giving "SessionDataFile.xml.tmp" in the same folder, so the rename
    // stays within one file system.
    temporary += ".tmp";
    {
        // The inner block closes the stream before the rename. Flushing first makes a failed write
        // show in the stream's state while the old file is still untouched.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            Say("cannot write " + temporary.string());
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        Say("cannot replace " + path.string() + ": " + error.message());
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path SessionXMLScript::FilePath()
{
    return Engine::DataFolders::persistentDataPath() / std::string(FileName);
}

void SessionXMLScript::Start()
{
    xmlDoc.reset();
    LoadInto();
}

void SessionXMLScript::LoadInto()
{
    LoginScript* login = LoginScript::Instance.Get();
    if (login == nullptr) {
        Say("LoginScript.Instance is absent; nothing loaded");
        return;
    }
    // Cleared before the file is looked for, so a missing or unreadable file leaves no remembered
    // accounts in the map.
    login->_completedata.clear();
    std::error_code error;
    if (!std::filesystem::exists(FilePath(), error))
        return;
    if (!LoadFile(SessionDataXml, FilePath())) {
        Say("the file is not well-formed XML; no remembered sign-ins");
        return;
    }
    size_t skipped = 0;
    for (auto& entry : SessionFile::Entries(SessionDataXml, &skipped)) {
        login->_emailId.push_back(std::move(entry.account));
        login->_pwd.push_back(std::move(entry.verifier));
    }
    for (size_t i = 0; i < skipped; ++i)
        Say("an entry without a comma was skipped");
    // Pairs the lists by index. emplace does not overwrite, so "ann,v1" followed by "ann,v2"
    // leaves v1 in the map.
    for (size_t i = 0; i < login->_emailId.size() && i < login->_pwd.size(); ++i) {
        // A repeated account keeps its first entry.
        if (!login->_completedata.emplace(login->_emailId[i], login->_pwd[i]).second)
            Say("a repeated entry was skipped");
    }
}

bool SessionXMLScript::CreateXMLFile_data()
{
    LoginScript* login = LoginScript::Instance.Get();
    if (login == nullptr || _emailId == nullptr || _pwd == nullptr) {
        Say("the account form or LoginScript is missing");
        return false;
    }
    const std::string account = _emailId->text();
    // Such an account would be split in the wrong place on reading: "a,b" with verifier "v" is
    // stored as "a,b,v" and comes back as account "a" with verifier "b".
    if (account.find(',') != std::string::npos) {
        Say("an account with a comma cannot be remembered");
        return false;
    }
    if (login->_completedata.contains(account)) {
        Say("the account is remembered already");
        return false;
    }
    std::string verifier = LobbyScripts::PasswordVerifier::Create(_pwd->text());
    // An empty verifier means none could be made, so nothing has been written at this point.
    if (verifier.empty())
        return false;
    std::error_code error;
    if (!std::filesystem::exists(FilePath(), error) && !WriteText(FilePath(), xmlAsset))
        return false;
    // This load only proves that the file parses before anything is added; the document that gets
    // changed and saved is xmlDoc.
    if (!LoadFile(SessionDataXml, FilePath())) {
        Say("the file is not well-formed XML; the account was not added");
        return false;
    }
    auto length = std::filesystem::file_size(FilePath(), error);
    // SaveDataToXML chooses its starting document by this value, so it must be measured before
    // that call, and after the file has been created.
    xmlFileLength = error ? 0.0f : static_cast<float>(length);
    return SaveDataToXML(account, verifier);
}

bool SessionXMLScript::SaveDataToXML(const std::string& account, const std::string& verifier)
{
    // A length of zero starts from the empty root; otherwise the existing entries are loaded so
    // that saving keeps them.
    bool loaded = xmlFileLength != 0.0f ? LoadFile(xmlDoc, FilePath()) : LoadText(xmlDoc, EmptyDocument);
    if (!loaded) {
        Say("the file is not well-formed XML; the account was not added");
        return false;
    }
    elmRootChat = xmlDoc.document_element();
    // A null node has an empty name, so a document without a root is refused here too.
    if (std::string_view(elmRootChat.name()) != "SessionData") {
        Say("the file has no SessionData root; the account was not added");
        return false;
    }
    if (!EnterDataToXml(elmRootChat, account + "," + verifier))
        return false;
    return WriteDocument(xmlDoc);
}

bool SessionXMLScript::EnterDataToXml(pugi::xml_node rm, const std::string& msg)
{
    LoginScript* login = LoginScript::Instance.Get();
    auto pieces = SessionFile::SplitAtCommas(msg);
    if (login == nullptr || pieces.size() < 2) {
        Say("an entry needs an account, a comma and a verifier");
        return false;
    }
    // The insertion is also the duplicate test. It comes first so that a refused account changes
    // neither the lists nor the document.
    if (!login->_completedata.emplace(pieces[0], pieces[1]).second) {
        Say("the account is remembered already");
        return false;
    }
    login->_emailId.push_back(pieces[0]);
    login->_pwd.push_back(pieces[1]);
    rm.append_child("SessionInfo").text().set(msg.c_str());
    return true;
}

bool SessionXMLScript::ReplaceVerifier(const std::string& account, const std::string& verifier)
{
    // A local document, so the members keep what they last loaded.
    pugi::xml_document document;
    if (!LoadFile(document, FilePath())) {
        Say("the file cannot be read; the entry stays as it was");
        return false;
    }
    for (pugi::xml_node node : document.first_child().children()) {
        auto pieces = SessionFile::SplitAtCommas(node.text().get());
        if (pieces.size() >= 2 && pieces[0] == account) {
            // Sets the whole text rather than the second piece: an old "ann,pa,ss" splits into
            // three pieces, and nothing of it may remain. Only the first matching entry is
            // changed.
            node.text().set((account + "," + verifier).c_str());
            return WriteDocument(document);
        }
    }
    return false;
}

bool SessionXMLScript::WriteDocument(const pugi::xml_document& document)
{
    std::ostringstream text;
    // Serialized fully in memory first, so WriteText receives the complete text in one piece.
    document.save(text, "  ");
    return WriteText(FilePath(), text.str());
}
