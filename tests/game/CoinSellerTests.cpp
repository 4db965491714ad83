/*
 * Drives the coin seller list along two routes. Most tests hand a ready-made HTTP answer straight
 * to CoinSellerList::AddRows, while two of them call BuyCoin() against a local TLS server and run
 * frames until the reply shows up in the log. Both routes fill table->content_clones, which the
 * tests then count, read and press buttons on. HostSettings and the extra CA file belong to the
 * whole process, so a test that changes one puts it back once it is done with it.
 */
#include "game/CoinSeller.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "BoardsTestKit.h"
#include "engine/core/ui/RichText.h"
#include "engine/host/HostCall.h"
#include "engine/http/Http.h"
#include "engine/http/Response.h"
#include "game/AndroidExit.h"
#include "game/CoinSellerList.h"
#include "state/HostSettings.h"
#include "support/FrameLoop.h"
#include "support/TestServer.h"

namespace {

using Zorel::UI::CoinSellerList;

// The transport outcome and the HTTP status are both good here, so whatever a test sees go wrong
// comes from the body alone.
Engine::Http::Response Answer(std::string body)
{
    Engine::Http::Response response;
    response.outcome = Engine::Http::Outcome::Success;
    response.status = 200;
    response.body = std::move(body);
    return response;
}

// The entries differ on purpose: the first carries unknown extra fields and an empty picture, the
// second a null picture and the third no picture at all. Each must still give a row.
constexpr const char* kThreeSellers = R"({"status":200,"message":null,"result":{"data":[
    {"_id":"1","userId":{"name":"Ann","mobile":"+911234567890","profile_pic":""},"isActive":true,"extra":1},
    {"_id":"2","userId":{"name":"Bo","mobile":"0987","profile_pic":null}},
    {"_id":"3","userId":{"name":"Cy","mobile":"555"}}]}})";

// Adds to the world an open seller panel and an exit popup, which is where a contact button leads
// while a bet is unsent.
class CoinSellerTest : public BoardsTest::World {
protected:
    void SetUp() override
    {
        World::SetUp();
        BuildBoards();
        // Shown() asks for activeInHierarchy, so anything under an inactive panel would count as
        // hidden.
        Object("CoinSellerPanel")->SetActive(true);
        exitObject = Engine::GameObject::Create("Exit", root);
        exitPopup = Engine::GameObject::Create("exitPopup", root);
        // Starts hidden, so a test that finds it active knows the button press opened it.
        exitPopup->SetActive(false);
        exitObject->AddComponent<Zorel::UI::AndroidExit>([&](Zorel::UI::AndroidExit& e) { e.exitPopup = exitPopup; });
    }
    void AddSellers(const char* body)
    {
        // Uses the table's own list, the same one BuyCoin() fills, so both routes can be checked
        // in the same place.
        CoinSellerList::AddRows(Answer(body), table->content, table->target_panel, table->content_clones);
    }
    // The named object must exist, as it is used without a null check; only a missing RichText
    // gives the placeholder.
    std::string RichTextOf(const std::string& name) const
    {
        auto* label = Object(name)->GetComponent<Engine::UI::RichText>();
        return label != nullptr ? label->text : "<no text>";
    }

    Engine::GameObject* exitObject = nullptr;
    Engine::GameObject* exitPopup = nullptr;
};

TEST_F(CoinSellerTest, ListRequestIsAFormPutToTheDirectory)
{
    HostSettings::Current().sellerHost = "sellers.example:8443";
    const auto request = CoinSellerList::ListRequest();
    // Reset as soon as the request is built and before the checks, so a failed expectation leaves
    // no changed host behind for later tests.
    HostSettings::Current() = HostSettings{};
    EXPECT_EQ(request.method, Engine::Http::Method::Put);
    EXPECT_EQ(request.url, "https://sellers.example:8443/api/v1/coin-seller-list");
    EXPECT_EQ(request.body, "page=1");
    const std::pair<std::string, std::string> header{"Content-Type", "application/x-www-form-urlencoded"};
    // The header is searched for as a name and value pair, so its position and any other headers
    // do not matter.
    EXPECT_NE(std::find(request.headers.begin(), request.headers.end(), header), request.headers.end());
}

TEST_F(CoinSellerTest, OneRowPerSellerInReplyOrder)
{
    AddSellers(kThreeSellers);
    ASSERT_EQ(table->content_clones.size(), 3u);
    const char* names[] = {"Ann", "Bo", "Cy"};
    const char* numbers[] = {"+911234567890", "0987", "555"};
    for (size_t i = 0; i < 3; ++i) {
        // Rows are named by their index in the reply: for i = 1 the loop reads
        // "content_clones/1/Name" and expects "Bo".
        const std::string row = "content_clones/" + std::to_string(i);
        EXPECT_TRUE(Shown(row));
        EXPECT_EQ(RichTextOf(row + "/Name"), names[i]);
        EXPECT_EQ(RichTextOf(row + "/MobileNo"), numbers[i]);
    }
    EXPECT_TRUE(log.Contains("Coin Buy {"));
    EXPECT_TRUE(log.Contains("HomeScript+911234567890"));
    EXPECT_TRUE(log.Contains("Coin selller script 0987  Length 4"));
}

// Opened twice (or with a second request overlapping the first), the list
// shows the directory's latest answer once: every seller one row.
TEST_F(CoinSellerTest, OpeningTheListAgainListsEachSellerOnce)
{
    // The process id keeps test processes that run at the same time out of each other's
    // certificate files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zorel-sellers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto certificates = HttpTest::TestCertificates::Make(folder.string(), "IP:127.0.0.1");
    ASSERT_TRUE(Engine::Http::SetExtraCaFile(certificates.caFile));
    HttpTest::TestServer directory(
        [](const HttpTest::Received&) {
            HttpTest::Reply reply;
            reply.body = kThreeSellers;
            return reply;
        },
        &certificates);
    const HostSettings saved = HostSettings::Current();
    HostSettings::Current().sellerHost = "127.0.0.1:" + std::to_string(directory.Port());

    for (size_t opening = 1; opening <= 2; ++opening) {
        table->BuyCoin();
        // Each answer with sellers logs "Coin Buy {" once, so the count tells how many replies
        // have been handled since the test began.
        ASSERT_TRUE(TestSupport::RunFramesUntil(*runtime, [&] { return log.Count("Coin Buy {") == opening; }));
        runtime->RunFrames(1);
        EXPECT_EQ(table->content_clones.size(), 3u) << opening;
    }
    // No frame runs between the two calls, so the second request starts before the first answer is
    // handled. Both are waited for: the count goes from 2 to 4.
    table->BuyCoin();
    table->BuyCoin();
    ASSERT_TRUE(TestSupport::RunFramesUntil(*runtime, [&] { return log.Count("Coin Buy {") == 4; }));
    runtime->RunFrames(1);
    EXPECT_EQ(table->content_clones.size(), 3u);
    size_t rows = 0;
    // Counts the objects in the scene and not the list, since a row dropped from content_clones
    // but left on the panel would escape the size check above.
    for (Engine::GameObject* child : Engine::AllObjects())
        rows += child->parent() == table->target_panel && child->activeInHierarchy() ? 1u : 0u;
    EXPECT_EQ(rows, 3u);

    HostSettings::Current() = saved;
    Engine::Http::SetExtraCaFile("");
    std::filesystem::remove_all(folder);
}

TEST_F(CoinSellerTest, TheStatusLineSaysWhileLookingAndWhenNoSellerCame)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zorel-seller-status-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto certificates = HttpTest::TestCertificates::Make(folder.string(), "IP:127.0.0.1");
    ASSERT_TRUE(Engine::Http::SetExtraCaFile(certificates.caFile));
    std::string body = R"({"status":200,"result":{"data":[]}})";
    HttpTest::TestServer directory(
        [&](const HttpTest::Received&) {
            HttpTest::Reply reply;
            reply.body = body;
            return reply;
        },
        &certificates);
    const HostSettings saved = HostSettings::Current();
    HostSettings::Current().sellerHost = "127.0.0.1:" + std::to_string(directory.Port());
    // Folds visibility and text into one value, so a hidden line compares equal whatever text it
    // still holds.
    auto status = [&] { return Shown("CoinSellerStatus") ? TextOf("CoinSellerStatus") : std::string("<hidden>"); };
    // Returns the status as it stood right after BuyCoin(), before a frame could bring the answer;
    // status() afterwards gives the outcome. The argument is the running total of answers, not the
    // number for this call.
    auto open = [&](size_t answers) {
        table->BuyCoin();
        const std::string looking = status();
        EXPECT_TRUE(TestSupport::RunFramesUntil(*runtime, [&] { return log.Count("Coin Buy {") == answers; }));
        runtime->RunFrames(1);
        return looking;
    };

    EXPECT_EQ(status(), "<hidden>");
    EXPECT_EQ(open(1), CoinSellerList::lookingText);
    EXPECT_EQ(status(), CoinSellerList::noSellersText);
    body = kThreeSellers;
    open(2);
    EXPECT_EQ(status(), "<hidden>");
    EXPECT_EQ(table->content_clones.size(), 3u);
    // Rows already shown stay while the list is asked for again.
    EXPECT_EQ(open(3), "<hidden>");

    // The list is emptied first because the status line stays hidden while rows are shown, as the
    // step above checks.
    table->DestroyList();
    HostSettings::Current().sellerHost = "127.0.0.1:1";
    table->BuyCoin();
    // Waits for the text itself, as a request that cannot connect brings no answer to count in the
    // log.
    EXPECT_TRUE(TestSupport::RunFramesUntil(*runtime, [&] { return status() == CoinSellerList::unreachableText; }));

    HostSettings::Current() = saved;
    Engine::Http::SetExtraCaFile("");
    std::filesystem::remove_all(folder);
}

TEST_F(CoinSellerTest, FailedOrEmptyAnswersMakeNoRows)
{
    Engine::Http::Response failed;
    failed.outcome = Engine::Http::Outcome::ConnectionError;
    failed.error = "Could not connect";
    CoinSellerList::AddRows(failed, table->content, table->target_panel, table->content_clones);
    EXPECT_TRUE(log.Contains("Could not connect"));
    // An empty list, a missing result, a body that is not JSON and a null list all arrive as
    // successful replies, so it is the parsing that must cope with them.
    for (const char* body : {R"({"result":{"data":[]}})", "{}", "<html>", R"({"result":{"data":null}})"})
        AddSellers(body);
    EXPECT_TRUE(table->content_clones.empty());
}

TEST_F(CoinSellerTest, ContactGoesToTheHostOnlyWhenNoBetIsUnsent)
{
    AddSellers(kThreeSellers);
    runtime->RunFrames(1);
    struct Case {
        const char* button;
        bool betUnsent;
        const char* hostCall;
    };
    // A null hostCall means the press must not reach the host. The same two buttons are tried with
    // and without an unsent bet.
    const Case cases[] = {{"content_clones/0/MessageCoinSeller", false, "whatsApp"},
                          {"content_clones/0/callCoinSeller", false, "Call"},
                          {"content_clones/0/MessageCoinSeller", true, nullptr},
                          {"content_clones/0/callCoinSeller", true, nullptr}};
    for (const Case& c : cases) {
        // Calls and popup are cleared for each case; otherwise the popup opened by the third case
        // would still be up in the fourth.
        host->ClearCalls();
        exitPopup->SetActive(false);
        table->isBetPlaced = c.betUnsent;
        // The press is only queued here and takes effect in the frame that follows.
        ASSERT_TRUE(runtime->QueuePress(c.button)) << c.button;
        runtime->RunFrames(1);
        EXPECT_EQ(exitPopup->activeSelf(), c.betUnsent) << c.button;
        if (c.hostCall == nullptr) {
            EXPECT_TRUE(host->Calls().empty()) << c.button;
            continue;
        }
        ASSERT_EQ(host->Calls().size(), 1u) << c.button;
        // The number must reach the host as its only argument, with the plus sign kept.
        EXPECT_EQ(host->Calls()[0], (Engine::HostCall{c.hostCall, {"+911234567890"}}));
    }
}

TEST_F(CoinSellerTest, HostWithoutTheSellerClassLogsAndOpensNothing)
{
    AddSellers(kThreeSellers);
    runtime->RunFrames(1);
    host->SetCoinSellerClass(false);
    ASSERT_TRUE(runtime->QueuePress("content_clones/1/callCoinSeller"));
    runtime->RunFrames(1);
    EXPECT_TRUE(log.Contains("Plugin Error Null"));
    EXPECT_EQ(host->Count("Call"), 0u);
}

TEST_F(CoinSellerTest, DestroyListRemovesEveryRow)
{
    // Called on an empty list first, which must do no harm.
    CoinSellerList::DestroyList(table->content_clones);
    AddSellers(kThreeSellers);
    CoinSellerList::DestroyList(table->content_clones);
    EXPECT_TRUE(table->content_clones.empty());
    // The list is empty at once, but the row objects are looked up only after a frame has run.
    runtime->RunFrames(1);
    EXPECT_EQ(root->FindChild("content_clones/0"), nullptr);
}

} // namespace
