#pragma once
// The bar at the bottom of the game screen with the day's and the week's
// top winner: name, amount and picture, as the server pushes them. A board
// on which nobody has won anything yet says so instead of showing a name
// and a 0.

#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "engine/core/Component.h"
#include "engine/core/InstanceSlot.h"
#include "engine/core/ui/Forward.h"

class setTopWinnerBottom : public Engine::Component {
public:
    static inline Engine::InstanceSlot<setTopWinnerBottom> inst{"setTopWinnerBottom"};

    // Labels and picture slots of the bar; set by the scene.
    Engine::UI::Text* WinAmountWeekly = nullptr;
    Engine::UI::Text* WinAmountDaily = nullptr;
    Engine::UI::Text* userNameWeekly = nullptr;
    Engine::UI::Text* userNameDaily = nullptr;
    Engine::UI::Image* WeeklyDp = nullptr;
    Engine::UI::Image* DailyDp = nullptr;

    // Register and clear the class-wide instance.
    void Awake() override;
    void OnDestroy() override;

    // Shows the top-winner payload (read with the plain reader); an
    // unreadable payload changes nothing.
    void SetwinnerData(const boost::json::value& e);
    void SetwinnerData(std::string_view e);
    // Starts loading `pictureURL` into `imageView`; an empty address starts nothing.
    void SetImageFromURL(std::string pictureURL, Engine::UI::Image* imageView);

    // The shown name: `name`, or "Winner" when it is empty.
    static std::string ShownName(const std::string& name);

    // What a board with nobody on it yet shows in place of a name.
    static constexpr std::string_view noWinnerText = "No winner yet";
    // Names longer than this are cut, so that they stay on their line.
    static constexpr size_t nameLength = 14;

private:
    // One side of the bar: the winner, or, when nobody won anything yet,
    // the empty state with the scene's own picture.
    void ShowSide(const std::string& name, int amount, const std::string& picture, Engine::UI::Text* nameLabel,
                  Engine::UI::Text* amountLabel, Engine::UI::Image* pictureSlot, const std::string& emptyPicture);
    // The pictures the scene gave the two slots, for the empty state.
    std::string weeklyEmptyPicture;
    std::string dailyEmptyPicture;
    template <class Payload>
    void Show(const Payload& payload);
    Engine::Routine LoadPicture(std::string pictureURL, Engine::WeakRef<Engine::UI::Image> imageView);
};
