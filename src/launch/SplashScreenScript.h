#pragma once
// The launch screen: reads the host application's launch extras, stores the
// player, game and socket address, asks the balance service for the player
// and opens the game screen, or closes the application when the player is
// refused. It is also the restart point of the whole client: every return
// to build position 0 runs this sequence again from the top.

#include <string>

#include <boost/describe.hpp>

#include "engine/core/Component.h"
#include "engine/core/ui/Forward.h"

namespace SocketIO {

class SplashScreenScript : public Engine::Component {
public:
    // The balance answer (E21) as the launch screen reads it: the balance
    // stays text, exactly as the service sent it.
    struct Result {
        std::string currentBalance;
        bool isCoinSeller = false;
        std::string name;
        std::string gameId;
        std::string storeId;
        BOOST_DESCRIBE_CLASS(Result, (), (currentBalance, isCoinSeller, name, gameId, storeId), (), ())
    };
    struct BalanceREsponse {
        int status = 0;
        std::string message;
        Result result;
        BOOST_DESCRIBE_CLASS(BalanceREsponse, (), (status, message, result), (), ())
    };

    // Seconds between two balance requests while the service cannot be
    // reached or answers what cannot be read: the screen never freezes, and
    // the service is not flooded while it comes back.
    static constexpr int kRetrySeconds = 5;
    // Real seconds a refusal stays on screen before the application closes,
    // so that a short toast (2 s) can be read.
    static constexpr double kRefusalSeconds = 3.0;

    // The launch base URL ("url" extra), for this screen only; never stored.
    std::string url;
    std::string gameId;
    std::string socketUrl;
    // Set by the scene: the line that tells the player what the screen is
    // waiting for (nullptr = nothing shown).
    Engine::UI::Text* loadingTxt = nullptr;

    void Awake() override;
    void Start() override;

    // Reaches the hosting activity and stores the launch extras.
    void getIntentData();
    // Reads the four extras and stores three of them; false when the intent
    // had no extras bundle (nothing is read or stored then).
    bool CreatePushClass();
    // Waits for a stored user id, then starts GetDataApi.
    Engine::Routine Wait();
    // Posts the balance request and acts on the answer. A failed transfer
    // or an answer that does not read is said on screen and tried again
    // every kRetrySeconds, the attempt shown, until an answer reads.
    Engine::Routine GetDataApi(std::string URL, std::string userid);

private:
    bool GetExtras();
    // False, with a log line and the reason on screen, when the stored game
    // address asks for an Engine.IO revision other than 3.
    bool GameServerUsable() const;
    std::string GetProperty(std::string_view name);
    // Acts on a readable answer.
    void OnAnswer(const BalanceREsponse& answer, const std::string& body);
    void StoreAnswer(const BalanceREsponse& answer, const std::string& body);
    // Shows the refusal, waits kRefusalSeconds, then closes the application.
    Engine::Routine Refused(std::string message);
    // Counts down to the next attempt on screen.
    Engine::Routine WaitToRetry(std::string reason, int nextAttempt);
    void Show(const std::string& text) const;
};

} // namespace SocketIO
