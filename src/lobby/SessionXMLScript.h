#pragma once
// The session data file: sign-ins remembered on this device, one
// <SessionInfo> per account under the root <SessionData>, each holding
// "account,verifier" (PasswordVerifier: never the password itself). On its
// first frame the component loads the file into the sign-in screen; the
// account form's button appends one account.
//
// Every write goes to a temporary file that is flushed and renamed over the
// old one, so a crash never leaves half a file. An account that is already
// remembered, or that holds a comma (it could not be read back), is refused
// before anything is appended or saved. Main thread only.

#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "engine/core/Component.h"
#include "engine/core/ui/InputField.h"

class SessionXMLScript : public Engine::Component {
public:
    static constexpr std::string_view FileName = "SessionDataFile.xml";
    // The text of an empty document.
    static constexpr std::string_view EmptyDocument = "<SessionData></SessionData>";

    // ---- State, as the file was last measured and read.
    float xmlFileLength = 0.0f;
    pugi::xml_document xmlDoc;
    pugi::xml_document SessionDataXml;
    pugi::xml_node elmRootChat;

    // ---- Set by the scene.
    // The packaged initial content, copied to the file before the first
    // account is added. Empty text reads as an empty document.
    std::string xmlAsset;
    Engine::UI::InputField* _emailId = nullptr;
    Engine::UI::InputField* _pwd = nullptr;

    // "<persistent data folder>/SessionDataFile.xml".
    static std::filesystem::path FilePath();

    // Loads the remembered sign-ins into the scene's LoginScript.
    void Start() override;

    // Adds the form's account with a verifier of the form's password.
    // False (and a log line) when it was refused or could not be saved.
    bool CreateXMLFile_data();
    // Opens the document, appends the account and saves.
    bool SaveDataToXML(const std::string& account, const std::string& verifier);
    // Appends <SessionInfo>msg</SessionInfo> to `rm` and the account to the
    // sign-in screen's lists; false for an account it already has.
    bool EnterDataToXml(pugi::xml_node rm, const std::string& msg);
    // Replaces the stored second field of `account` (an older entry that
    // held the password itself) with `verifier` and saves.
    bool ReplaceVerifier(const std::string& account, const std::string& verifier);

private:
    void LoadInto();
    bool WriteDocument(const pugi::xml_document& document);
};
