/*
 * Answers a balance request in stages: route, form, field, then player. Each stage returns early,
 * so the lookup runs only for a well-formed request with a non-empty id.
 */
#include "backend/BalanceService.h"

#include "backend/FormData.h"
#include "backend/HttpAnswers.h"
#include "backend/RequestFields.h"

namespace Backend {

size_t BalanceService::BodyLimit(std::string_view, std::string_view) { return 4 * 1024; }

HttpResponse BalanceService::Handle(const HttpRequest& request)
{
    if (request.path != "/auth/login")
        return HttpAnswers::NotFound();
    if (request.method != "POST")
        return HttpAnswers::MethodNotAllowed("POST");
    std::string problem;
    auto form = FormData::Parse(request.contentType, request.body, &problem);
    // The first 400 is the status inside the answer and the last one is the HTTP status, so a
    // malformed request fails at both levels.
    if (!form)
        return HttpAnswers::Account(400, "The request is not a form: " + problem, {}, 400);
    RequestFields fields(*form);
    auto userId = fields.Text("userId", 64);
    // Has to come before userId is dereferenced, because a rejected field may leave it without a
    // value.
    if (!fields.Ok())
        return HttpAnswers::Account(400, fields.Problem(), {}, 400);
    // An empty id skips the lookup and gets the same refusal as an unknown player.
    auto player = userId->empty() ? std::nullopt : players.ByKey(*userId);
    // A refusal is an answer, not a failed request: the client shows its
    // message, so it travels with HTTP 200.
    if (!player)
        return HttpAnswers::Account(400, "This player is not registered");
    boost::json::object result;
    result["currentBalance"] = player->balance;
    result["isCoinSeller"] = player->isCoinSeller;
    result["name"] = player->name;
    result["gameId"] = player->gameId;
    result["storeId"] = player->storeId;
    boost::json::object extra;
    extra["result"] = std::move(result);
    return HttpAnswers::Account(200, "Balance found", std::move(extra));
}

} // namespace Backend
