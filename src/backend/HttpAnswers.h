#pragma once
// The answers the HTTP services give: JSON bodies in the account server's
// envelope ({status, message, ...}) or the web services' envelope
// ({"response":{status, message, data}}), pages and pictures. Pure.

#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "backend/HttpMessage.h"

namespace Backend {

class HttpAnswers {
public:
    // Any JSON value as the body.
    static HttpResponse Json(int httpStatus, const boost::json::value& body);
    // {"status":status,"message":message} plus `extra`'s members.
    static HttpResponse Account(int status, std::string_view message, boost::json::object extra = {},
                                int httpStatus = 200);
    // {"response":{"status":ok,"message":message,"data":data}}.
    static HttpResponse Envelope(bool ok, std::string_view message, boost::json::value data = boost::json::object(),
                                 int httpStatus = 200);
    // A page that runs no script and may not be framed.
    static HttpResponse Html(int httpStatus, std::string page);
    // A picture's bytes as image/png.
    static HttpResponse Png(std::string bytes);
    // 404 / 405 with a JSON message, for paths and methods no service has.
    static HttpResponse NotFound();
    static HttpResponse MethodNotAllowed(std::string_view allowed);
};

} // namespace Backend
