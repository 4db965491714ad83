/*
 * Gathers a player's figures from several independent places, so tests can compare them: form
 * posts to the account server, HTTPS calls to the web services, the lobby's own screen and SQL
 * over the backend's database. JSON answers go through small lookups that pass null along, so a
 * missing member at any depth ends as an empty optional. Creating an account ties two sources
 * together, as the code mailed after sign-up is read from the outbox file and posted back.
 */
#include "e2e/JourneyKit.h"

#include <exception>
#include <fstream>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <boost/json.hpp>
#include <curl/curl.h>

#include "e2e/LoopbackHttp.h"

namespace E2e {

namespace {

// libcurl may call this several times for one body, so it appends. Returning anything but the full
// byte count would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* sink)
{
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

// Percent-encodes a form value byte by byte: '@' is 0x40 and becomes %40, '+' is 0x2B and becomes
// %2B, where a bare '+' would be read as a space.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would index outside the hex
        // table below.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_')
            out += static_cast<char>(c);
        else {
            static constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4u];
            out += hex[c & 15u];
        }
    }
    return out;
}

int64_t Sum(SQLite::Database& db, const char* sql)
{
    SQLite::Statement query(db, sql);
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

} // namespace

// Accepts null and answers null for a non-object, so calls can be nested without checks between
// them. The pointer leads into `value`, which must outlive it.
const boost::json::value* Member(const boost::json::value* value, const char* key)
{
    const auto* object = value ? value->if_object() : nullptr;
    return object ? object->if_contains(key) : nullptr;
}

std::optional<std::string> TextOf(const boost::json::value* value)
{
    if (value && value->is_string())
        return std::string(value->get_string());
    return std::nullopt;
}

// Boost.JSON stores a number as signed, unsigned or double depending on how it is written, so all
// three are accepted. A fraction is cut toward zero (99.9 gives 99), and a number sent as text
// gives nothing.
std::optional<int64_t> WholeOf(const boost::json::value* value)
{
    if (value && value->is_int64())
        return value->get_int64();
    if (value && value->is_uint64())
        return static_cast<int64_t>(value->get_uint64());
    if (value && value->is_double())
        return static_cast<int64_t>(value->get_double());
    return std::nullopt;
}

// Reads the whole file and lets later matches overwrite earlier ones, so the newest code wins when
// an address was mailed twice. Lines that do not parse are skipped, and a later message without
// the field leaves the earlier value in place.
std::string LastMailField(const std::string& outboxFile, const std::string& email, const char* field)
{
    std::ifstream outbox(outboxFile);
    std::string line, found;
    while (std::getline(outbox, line)) {
        boost::system::error_code ec;
        auto message = boost::json::parse(line, ec);
        if (ec || TextOf(Member(&message, "to")) != email)
            continue;
        if (auto text = TextOf(Member(&message, field)))
            found = *text;
    }
    return found;
}

std::optional<std::string> Https(const std::string& url, const std::string& caFile, const std::string* body,
                                 const char* contentType, const std::string& token)
{
    auto answer = HttpsCall(url, caFile, body, contentType, token);
    if (answer.status != 200)
        return std::nullopt;
    return std::move(answer.body);
}

HttpsAnswer HttpsCall(const std::string& url, const std::string& caFile, const std::string* body,
                      const char* contentType, const std::string& token)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return {};
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Keeps libcurl from using signals for its time-outs, which matters in a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_slist* headers = curl_slist_append(nullptr, (std::string("Content-Type: ") + contentType).c_str());
    if (!token.empty())
        headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    if (body) {
        // libcurl keeps this pointer and does not copy the text, so `body` must stay alive until
        // the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    long status = 0;
    const CURLcode result = curl_easy_perform(curl);
    // The list is freed only after the transfer, because libcurl uses it in place.
    curl_slist_free_all(headers);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // A transfer that broke off gives status 0 even if a status code had already arrived, so a
    // partial body never passes for an answer.
    if (result != CURLE_OK)
        return {};
    return {status, std::move(answer)};
}

bool CreateAccount(const BackendEndpoints& backend, const std::string& outboxFile, const Account& account)
{
    auto signUp = PostForm(backend.account + "/auth/signUp",
                           "username=" + Escaped(account.name) + "&email=" + Escaped(account.email) +
                               "&password=" + Escaped(account.password) + "&phone=" + account.phone);
    if (!signUp)
        return false;
    const auto signUpAnswer = signUp->Json();
    // The account server reports its verdict in the JSON body, so getting an answer is not enough.
    if (WholeOf(Member(&signUpAnswer, "status")) != 200)
        return false;
    // Read once, with no wait: this relies on the mail being in the outbox by the time sign-up is
    // answered.
    const std::string otp = LastMailField(outboxFile, account.email, "otp");
    auto verified = PostForm(backend.account + "/auth/verifyemail", "email=" + Escaped(account.email) + "&otp=" + otp);
    if (!verified)
        return false;
    const auto answer = verified->Json();
    return WholeOf(Member(&answer, "status")) == 200;
}

std::optional<boost::json::value> SignedInUser(const BackendEndpoints& backend, const Account& account)
{
    auto answer = PostForm(backend.account + "/auth/login",
                           "email=" + Escaped(account.email) + "&password=" + Escaped(account.password));
    if (!answer)
        return std::nullopt;
    const auto json = answer->Json();
    const auto* user = Member(&json, "user");
    if (WholeOf(Member(&json, "status")) != 200 || !user)
        return std::nullopt;
    // Returned as a copy, since `user` points into the local `json`.
    return *user;
}

std::optional<WalletFigures> AccountFigures(const BackendEndpoints& backend, const Account& account)
{
    auto user = SignedInUser(backend, account);
    if (!user)
        return std::nullopt;
    auto balance = WholeOf(Member(&*user, "balance"));
    // The account server sends the balance as a number but the safe as text, hence the two
    // different lookups.
    auto safe = TextOf(Member(Member(&*user, "profile"), "safe_balance"));
    if (!balance || !safe)
        return std::nullopt;
    return WalletFigures{*balance, std::stoll(*safe)};
}

std::optional<WalletFigures> WebFigures(const BackendEndpoints& backend, const std::string& userId,
                                        const std::string& token)
{
    // A deposit of 0 moves no coins, yet its answer carries both figures.
    const std::string ask = R"({"user_id":")" + userId + R"(","action":"DEPOSITE","amount":"0"})";
    auto body = Https(backend.web + "/dralo_game/WebServices/safeLocker", backend.ca, &ask, "application/json", token);
    if (!body)
        return std::nullopt;
    boost::system::error_code ec;
    auto json = boost::json::parse(*body, ec);
    const auto* data = Member(Member(&json, "response"), "data");
    auto chips = WholeOf(Member(data, "chip_balance"));
    auto safe = WholeOf(Member(data, "safe_balance"));
    if (ec || !chips || !safe)
        return std::nullopt;
    return WalletFigures{*chips, *safe};
}

bool SignInThroughTheLobby(ControlledClient& client, const Account& account, double seconds)
{
    client.Type("LoginScript.EmailId", account.email);
    client.Type("LoginScript.Password", account.password);
    client.Press("LoginBtn_New");
    // All three conditions must hold in the same dump; the name also tells this account's home
    // from that of another player.
    return client
        .WaitForState(
            [&](const ClientState& s) {
                return !s.Active("LoginPanel") && s.Active("HomePanel") && s.Text("HomeScript.NameTxt") == account.name;
            },
            seconds)
        .has_value();
}

std::optional<Ledger> ReadLedger(const std::string& databaseFile)
{
    try {
        // Read-only, so looking cannot change the store or create a missing file; a missing one
        // throws and ends as nothing.
        SQLite::Database db(databaseFile, SQLite::OPEN_READONLY);
        Ledger ledger;
        // Each term cancels a move of coins, so the total holds still. From 10000, an open bet of
        // 100 leaves a balance of 9900 and adds back 100. If it then wins 250 the balance is 10150
        // and the bet counts 100 - 250 = -150, again 10000. Refunded withdrawals are left out
        // because those coins are back in the balance, and credited orders are subtracted as coins
        // from outside.
        ledger.coins =
            Sum(db, "SELECT COALESCE(SUM(balance + safe_balance), 0) FROM players") +
            Sum(db, "SELECT COALESCE(SUM(CASE state WHEN 0 THEN bat WHEN 1 THEN bat - win ELSE 0 END), 0) FROM bets") +
            Sum(db, "SELECT COALESCE(SUM(amount), 0) FROM withdrawals WHERE state <> 'refunded'") +
            Sum(db, "SELECT COALESCE(SUM(price), 0) FROM diamond_purchases") -
            Sum(db, "SELECT COALESCE(SUM(amount), 0) FROM orders WHERE state = 'credited'");
        ledger.players = Sum(db, "SELECT COUNT(*) FROM players");
        return ledger;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace E2e
