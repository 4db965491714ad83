/*
 * Builds finished HttpResponse values without touching a socket or any shared state. The two
 * envelope builders fill a JSON object and pass it on to be serialized in one place, and the 404
 * and 405 answers go through the account envelope. Pages and pictures skip JSON and carry their
 * bytes as given.
 */
#include "backend/HttpAnswers.h"

#include "engine/json/Json.h"

namespace Backend {

HttpResponse HttpAnswers::Json(int httpStatus, const boost::json::value& body)
{
    return HttpResponse{httpStatus, "application/json", Engine::Json::Serialize(body), {}};
}

// `status` goes into the body and `httpStatus` onto the status line: Account(401, text) still
// answers HTTP 200.
HttpResponse HttpAnswers::Account(int status, std::string_view message, boost::json::object extra, int httpStatus)
{
    boost::json::object body;
    body["status"] = status;
    body["message"] = message;
    // Runs after the two fixed members are set, so an extra member named status or message
    // replaces them.
    for (auto& [key, value] : extra)
        body[key] = std::move(value);
    return Json(httpStatus, body);
}

HttpResponse HttpAnswers::Envelope(bool ok, std::string_view message, boost::json::value data, int httpStatus)
{
    boost::json::object inner;
    inner["status"] = ok;
    inner["message"] = message;
    inner["data"] = std::move(data);
    boost::json::object body;
    body["response"] = std::move(inner);
    return Json(httpStatus, body);
}

HttpResponse HttpAnswers::Html(int httpStatus, std::string page)
{
    HttpResponse response{httpStatus, "text/html; charset=utf-8", std::move(page), {}};
    // The page runs no script and embeds nothing from elsewhere.
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    // default-src does not govern who may frame the page; this header does.
    response.headers.emplace_back("X-Frame-Options", "DENY");
    return response;
}

HttpResponse HttpAnswers::Png(std::string bytes) { return HttpResponse{200, "image/png", std::move(bytes), {}}; }

HttpResponse HttpAnswers::NotFound() { return Account(404, "No such service", {}, 404); }

HttpResponse HttpAnswers::MethodNotAllowed(std::string_view allowed)
{
    HttpResponse response = Account(405, "Method not allowed", {}, 405);
    response.headers.emplace_back("Allow", std::string(allowed));
    return response;
}

} // namespace Backend
