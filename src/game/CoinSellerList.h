#pragma once
// The coin seller list of the game screen: one request to the coin-seller
// directory, one row per seller copied from the row template into the list
// container. The request runs as a routine of the screen that asks for it,
// so it ends with that screen (and with its pause). While it runs, and when
// it brings no seller, a status line in the panel says so. Main thread only.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/http/Request.h"
#include "engine/http/Response.h"

namespace Zorel::UI {

class CoinSellerList {
public:
    // The directory's list request: PUT of the form page=1, form content type.
    static Engine::Http::Request ListRequest();

    // Routine, started on the screen that owns the three lists: sends the
    // request and replaces the rows with one per seller of the answer.
    static Engine::Routine buyCoinAPi(Engine::GameObject* content, Engine::GameObject* target_panel,
                                      std::vector<Engine::GameObject*>* content_clones);

    // Takes the directory's answer: logs it, reads it and adds the rows.
    // A transfer that failed logs its error and adds nothing.
    static void AddRows(const Engine::Http::Response& response, Engine::GameObject* content,
                        Engine::GameObject* target_panel, std::vector<Engine::GameObject*>& content_clones);

    // Destroys every row and empties the list.
    static void DestroyList(std::vector<Engine::GameObject*>& content_clones);

    static constexpr std::string_view path = "/api/v1/coin-seller-list";

    // The list's status line, when the scene gives one: the object named
    // statusName beside the list container. Empty `text` hides it.
    static void ShowStatus(Engine::GameObject* target_panel, std::string_view text);
    static constexpr std::string_view statusName = "CoinSellerStatus";
    static constexpr std::string_view lookingText = "Looking for coin sellers...";
    static constexpr std::string_view noSellersText = "No coin sellers are available right now.";
    static constexpr std::string_view unreachableText = "The coin sellers could not be reached.\nTry again later.";
};

} // namespace Zorel::UI
