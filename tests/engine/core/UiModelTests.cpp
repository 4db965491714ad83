// The UI model: text entry, rich text, and the recycling list view.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/core/ui/CanvasGroup.h"
#include "engine/core/ui/InputField.h"
#include "engine/core/ui/ListView.h"
#include "engine/core/ui/RichText.h"
#include "engine/core/ui/ScrollRect.h"
#include "engine/core/ui/Text.h"
#include "support/Need.h"

namespace CoreTests {
namespace {

using namespace Engine;
using UI::ContentType;

class UiModelTest : public RuntimeTest {};

// One row of the typing table: `typed` goes in through Type, `text` is what the field must keep
// and `shown` what it must display. A limit of 0 means no limit, as the eleven characters of
// "hello world" show.
struct TypeCase {
    ContentType type;
    int limit;
    const char* typed;
    const char* text;
    const char* shown;
};

TEST_F(UiModelTest, TypingKeepsWhatTheContentTypeAcceptsAndMasksSecrets)
{
    // Filtering comes before the limit: "-12a345" with a limit of 4 first loses the minus and the
    // letter, then keeps 1234. The mask counts code points, so the seven bytes of the password row
    // show as six stars. That literal is split after \xa9 because a hex escape would otherwise
    // take in the following "c".
    const TypeCase cases[] = {
        {ContentType::Standard, 0, "hello world", "hello world", "hello world"},
        {ContentType::Standard, 3, "h\xc3\xa9llo", "h\xc3\xa9l", "h\xc3\xa9l"}, // the limit counts code points
        {ContentType::Password, 0,
         "s\xc3\xa9"
         "cret",
         "s\xc3\xa9"
         "cret",
         "******"},
        {ContentType::Pin, 4, "-12a345", "1234", "****"},
        {ContentType::IntegerNumber, 0, "-3-00x", "-300", "-300"},
        {ContentType::DecimalNumber, 0, "1.2.5-", "1.25", "1.25"},
        {ContentType::EmailAddress, 0, "a@b.c", "a@b.c", "a@b.c"},
        {ContentType::Standard, 0, "", "", "Enter amount"},
        // A field is one line: a pasted break or tab becomes a space, other
        // control characters go.
        {ContentType::EmailAddress, 0, "ann@\nzorel.test\x07", "ann@ zorel.test", "ann@ zorel.test"},
        {ContentType::Standard, 0, "Ann\tLee\r", "Ann Lee ", "Ann Lee "},
        // A mobile number takes digits only, whatever is typed or pasted.
        {ContentType::PhoneNumber, 15, "+91 98765-43210abc", "919876543210", "919876543210"},
        {ContentType::PhoneNumber, 4, "12345", "1234", "1234"}, // the limit applies while typing
    };
    // Each row gets a new field and a new `changes` vector, so a notification counted here belongs
    // to that row alone.
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* field = GameObject::Create("field")->AddComponent<UI::InputField>([&](UI::InputField& f) {
            f.contentType = c.type;
            f.characterLimit = c.limit;
            f.placeholder = "Enter amount";
        });
        std::vector<std::string> changes;
        field->onValueChanged += [&](std::string text) { changes.push_back(std::move(text)); };
        field->Type(c.typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->DisplayText(), c.shown);
        // The empty row is where the two readers part: DisplayText falls back to "Enter amount"
        // while MaskedText stays empty.
        EXPECT_EQ(field->MaskedText(), std::string(c.text).empty() ? "" : c.shown)
            << "the content, never the placeholder";
        // Type applies its whole string as one edit: "-3-00x" loses two characters on the way to
        // "-300" and still reports one change.
        EXPECT_EQ(changes.size(), std::string(c.text).empty() ? 0u : 1u) << "a change notifies once, no change never";
    }
}

TEST_F(UiModelTest, AFieldThatIsNotInteractableIgnoresTypingButCodeMaySetIt)
{
    GameObject* panel = GameObject::Create("panel");
    auto* group = panel->AddComponent<UI::CanvasGroup>();
    // The field itself is never switched off here. It is a child of the panel, so it has to take
    // the state from the group on its parent.
    auto* field = GameObject::Create("EmailId", panel)->AddComponent<UI::InputField>();
    std::vector<std::string> changes;
    field->onValueChanged += [&](std::string text) { changes.push_back(std::move(text)); };
    std::vector<std::string> ended;
    field->onEndEdit += [&](std::string text) { ended.push_back(std::move(text)); };

    // While the group is off, Type is dropped without an event, SetText still notifies, and
    // SetTextWithoutNotify changes the text silently.
    group->interactable = false;
    field->Type("typed");
    field->SetText("from code");
    field->SetTextWithoutNotify("quiet");
    group->interactable = true;
    // The field holds "quiet" at this point. The change reported is "typed" and not "quiettyped",
    // so typing replaces the content instead of appending to it.
    field->Type("typed");
    field->EndEdit();
    EXPECT_EQ(changes, (std::vector<std::string>{"from code", "typed"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"typed"}));
}

TEST(RichText, StripTagsRemovesOnlyWellFormedTags)
{
    // A known tag goes even when it is left unclosed, as in "<i>it</i><b>bold". Other text stays
    // as written, including a closing tag that carries a value. In "<color=#f<b>x</b>" the broken
    // color tag stays, but the scan still finds the <b> pair inside it, which leaves "<color=#fx".
    const struct {
        const char* markup;
        const char* plain;
    } cases[] = {
        {"<b>5</b> coins", "5 coins"},       {"<color=#ffcc00>Win</color> <size=40>x2</size>", "Win x2"},
        {"<i>it</i><b>bold", "itbold"},      {"a <3 b", "a <3 b"},
        {"x < y > z", "x < y > z"},          {"<unknown>tag</unknown>", "<unknown>tag</unknown>"},
        {"<color=#f<b>x</b>", "<color=#fx"}, {"<b", "<b"},
        {"</color=red>", "</color=red>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI::RichText::StripTags(c.markup), c.plain) << c.markup;
}

// A row that remembers which data index it shows.
struct Row : Component, UI::ListViewRow {
    // Borrowed log of the indices passed to OnUpdateItem. Null means no logging; otherwise the
    // vector must outlive further updates of the row.
    std::vector<int>* seen = nullptr;
    int index = -1;
    void OnUpdateItem(int i) override
    {
        index = i;
        if (seen)
            seen->push_back(i);
    }
    // A member-wise copy, so a clone writes to the same `seen` vector as its source.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Row>(*this); }
};

// Builds a list of four slots, 50 units high each, with its scroll rect on the same object. The
// template has a Name child and a Row component, so tests can check that both children and
// components reach the rows.
class ListViewTest : public RuntimeTest {
protected:
    GameObject* rowTemplate = nullptr;
    UI::ListView* list = nullptr;
    UI::ScrollRect* scroll = nullptr;

    void SetUp() override
    {
        rowTemplate = GameObject::Create("template");
        GameObject::Create("Name", rowTemplate)->AddComponent<UI::Text>();
        rowTemplate->AddComponent<Row>();
        // The template is inactive, yet rows showing an item must come out active, so the list has
        // to switch them on.
        rowTemplate->SetActive(false);
        GameObject* listObject = GameObject::Create("dailyList");
        scroll = listObject->AddComponent<UI::ScrollRect>();
        list = listObject->AddComponent<UI::ListView>([&](UI::ListView& l) {
            l.rowTemplate = rowTemplate;
            l.scrollRect = scroll;
            l.visibleRowCount = 4;
            l.rowHeight = 50.0f;
        });
    }

    // Reads the data index held by each slot, in slot order; a slot without an item reads -1.
    std::vector<int> Bound() const
    {
        std::vector<int> out;
        for (size_t slot = 0; slot < list->rowCount(); ++slot)
            out.push_back(list->RowIndex(slot));
        return out;
    }
};

TEST_F(ListViewTest, AFewRowObjectsShowAnyNumberOfItemsAsTheScrollMoves)
{
    list->SetItemCount(100);
    EXPECT_EQ(list->rowCount(), 4u);
    EXPECT_EQ(Bound(), (std::vector<int>{0, 1, 2, 3}));
    GameObject* row = list->GetRow(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name(), "dailyList/2");
    EXPECT_TRUE(row->activeSelf());
    EXPECT_NE(GameObject::Find("dailyList/2/Name"), nullptr);
    // Slot 2 sits 2 * 50 = 100 units below the top, and down is negative y.
    EXPECT_EQ(row->transform().localPosition, (Vector3{0, -100, 0}));
    EXPECT_EQ(row->GetComponent<Row>()->index, 2);

    scroll->verticalNormalizedPosition = 0.0f; // the bottom: the last four
    runtime.RunFrames(1);
    EXPECT_EQ(Bound(), (std::vector<int>{96, 97, 98, 99}));
    EXPECT_EQ(list->rowCount(), 4u) << "rows are reused, not added";

    // Shrinking while scrolled to the bottom must not leave 96 to 99 bound: two slots go back to
    // items 0 and 1, and the spare ones are unbound.
    list->SetItemCount(2);
    EXPECT_EQ(Bound(), (std::vector<int>{0, 1, -1, -1}));
    EXPECT_FALSE(list->GetRow(3)->activeSelf());
    // A slot past the row count gives null or -1, so callers have to check the result of GetRow.
    EXPECT_EQ(list->GetRow(9), nullptr);
    EXPECT_EQ(list->RowIndex(9), -1);
}

TEST_F(ListViewTest, AHandlerThatShrinksTheListNeverSeesAStaleIndex)
{
    std::vector<int> seen;
    // Calls SetItemCount from inside a binding pass, so the outer pass has to notice that the
    // count changed under it.
    list->onBindRow += [&](GameObject*, int index) {
        if (index == 1)
            list->SetItemCount(1);
    };
    // This call brings the rows into being so that `seen` can be attached below; until then Row
    // logs nothing.
    list->SetItemCount(4);
    for (size_t slot = 0; slot < list->rowCount(); ++slot)
        TestSupport::Need(TestSupport::Need(list->GetRow(slot), "row").GetComponent<Row>(), "Row").seen = &seen;
    list->SetItemCount(4);
    // The outer pass binds 0, then the handler for 1 starts a nested pass that binds 0 again. Row
    // 1 never gets OnUpdateItem, because onBindRow runs first and the outer pass then gives up on
    // its old indices.
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));
    EXPECT_EQ(list->itemCount(), 1);
    EXPECT_EQ(Bound(), (std::vector<int>{0, -1, -1, -1}));
}

} // namespace
} // namespace CoreTests
