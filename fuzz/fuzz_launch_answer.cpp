// libFuzzer target: the balance service's answer (E21) as the launch screen
// and the game screen's balance refresh read it. The body is read into the
// launch record, the balance's spelling is taken from the text as sent, and
// every form of the figure goes through the balance check before anything
// would be shown or stored.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/json/Json.h"
#include "launch/SplashScreenScript.h"
#include "state/BalanceFigure.h"

namespace {

// The figure where the game's refresh finds it: result.currentBalance.
const boost::json::value* Figure(const boost::json::value& body)
{
    const auto* top = body.if_object();
    const auto* result = top != nullptr ? top->if_contains("result") : nullptr;
    const auto* inner = result != nullptr ? result->if_object() : nullptr;
    return inner != nullptr ? inner->if_contains("currentBalance") : nullptr;
}

// Whatever the answer, an accepted figure is one a player may be shown.
void Expect(std::optional<float> figure)
{
    if (figure && (!std::isfinite(*figure) || *figure < 0.0f))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Engine::Log::SetSink(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto answer =
        Engine::Json::Read<SocketIO::SplashScreenScript::BalanceREsponse>(text, Engine::Json::ReadMode::Plain);
    // The launch keeps a number's spelling as sent.
    auto spelled = Engine::Json::NumberText(text, {"result", "currentBalance"});
    if (answer && spelled)
        answer->result.currentBalance = *spelled;
    if (answer)
        Expect(BalanceFigure::Checked(answer->result.currentBalance, "launch"));
    if (auto body = Engine::Json::Parse(text)) {
        if (const auto* figure = Figure(*body)) {
            Expect(BalanceFigure::CheckedJson(*figure, "balance refresh"));
            if (figure->is_number())
                Expect(BalanceFigure::Checked(figure->to_number<double>(), "balance refresh"));
        }
    }
    return 0;
}
