#pragma once
// A one-line text entry field. Text is UTF-8; characterLimit counts code
// points and applies while typing.

#include <string>

#include "engine/core/Notification.h"
#include "engine/core/ui/Selectable.h"

namespace Engine::UI {

// PhoneNumber takes digits only (a mobile number as the servers store it).
enum class ContentType { Standard, Password, Pin, IntegerNumber, DecimalNumber, EmailAddress, PhoneNumber };

class InputField : public Cloneable<InputField, Selectable> {
public:
    std::string placeholder;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // 0 = no limit
    // Raised with the new text whenever the text changes.
    Action<std::string> onValueChanged;
    // Raised with the text when editing ends (EndEdit).
    Action<std::string> onEndEdit;

    const std::string& text() const { return value; }
    // Sets the text (cut to characterLimit); raises onValueChanged when it
    // changed, as setting the text from code does in the engine.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // The user typed `text`, replacing the field's content: characters the
    // content type does not accept are dropped (digits for Pin, PhoneNumber
    // and IntegerNumber, plus one leading '-' for numbers and one '.' for
    // DecimalNumber; line breaks, tabs and other control characters for
    // every type, the field being one line), the limit applies,
    // onValueChanged fires on a change. Ignored when not IsInteractable().
    void Type(const std::string& text);
    // The user finished editing: raises onEndEdit(text).
    void EndEdit();
    // The field's content as it is shown: the text, masked with '*' per
    // character for Password and Pin fields (so dumps never carry a
    // secret); empty when the field is empty, whatever its placeholder.
    std::string MaskedText() const;
    // What the field shows: MaskedText, or the placeholder when empty.
    std::string DisplayText() const;

private:
    std::string Limited(std::string text) const;
    std::string value;
};

} // namespace Engine::UI
