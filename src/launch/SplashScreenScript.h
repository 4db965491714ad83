#pragma once
// The launch screen: reads the host application's launch extras, stores the
// player, game and socket address, asks the balance service for the player
// and opens the game screen, or closes the application when the player is
// refused. It is also the restart point of the whole client: every return
// to build position 0 runs this sequence again from the top.

#include "engine/core/Component.h"

#include <boost/describe.hpp>

#include <string>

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

    // The launch base URL ("url" extra), for this screen only; never stored.
    std::string url;
    std::string gameId;
    std::string socketUrl;

    void Awake() override;
    void Start() override;

    // Reaches the hosting activity and stores the launch extras.
    void getIntentData();
    // Reads the four extras and stores three of them; false when the intent
    // had no extras bundle (nothing is read or stored then).
    bool CreatePushClass();
    // Waits for a stored user id, then starts GetDataApi.
    Engine::Routine Wait();
    // Posts the balance request and acts on the answer.
    Engine::Routine GetDataApi(std::string URL, std::string userid);

private:
    bool GetExtras();
    std::string GetProperty(std::string_view name);
};

} // namespace SocketIO
