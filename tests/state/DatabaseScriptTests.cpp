/*
 * Drives the DatabaseScript helpers and then mostly looks at the engine store directly, so that
 * storing as text, removing an older type and deleting are judged by what is really kept.
 * FreshPrefs gives each test an empty store.
 */
#include "state/DatabaseScript.h"

#include "PrefsFixture.h"

namespace {

using Engine::PlayerPrefs;

using DatabaseScriptTest = FreshPrefs;

TEST_F(DatabaseScriptTest, SetDataStoresTextAndRemovingTheOldEntryDropsAnotherType)
{
    PlayerPrefs::SetInt("k", 1);
    DatabaseScript::SetDataWithoutKey("k", "true", true);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "true");
    // The -1 default comes back only if the integer 1 is gone, so the key no longer answers as a
    // number.
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);

    DatabaseScript::SetDataWithoutKey("n", 42, false);
    DatabaseScript::SetDataWithoutKey("f", 0.1f, false);
    DatabaseScript::SetDataWithoutKey("d", 1234.5, false);
    EXPECT_EQ(PlayerPrefs::GetString("n"), "42");
    EXPECT_EQ(PlayerPrefs::GetString("f"), "0.1");
    EXPECT_EQ(PlayerPrefs::GetString("d"), "1234.5");
}

TEST_F(DatabaseScriptTest, GetDataReturnsTheDefaultForEmptyOrAbsentText)
{
    DatabaseScript::SetDataWithoutKey("empty", "", true);
    DatabaseScript::SetDataWithoutKey("full", "v", true);
    EXPECT_EQ(DatabaseScript::GetDataWithoutKey("empty", "x"), "x");
    EXPECT_EQ(DatabaseScript::GetDataWithoutKey("absent", "x"), "x");
    EXPECT_EQ(DatabaseScript::GetDataWithoutKey("full", "x"), "v");
}

TEST_F(DatabaseScriptTest, DeleteDataRemovesOnlyKeysHoldingText)
{
    // An empty text and a number both count as holding no text, so those two keys must survive the
    // deletion; the absent key must pass quietly.
    DatabaseScript::SetDataWithoutKey("empty", "", true);
    DatabaseScript::SetDataWithoutKey("full", "v", true);
    PlayerPrefs::SetInt("number", 3);
    for (const char* key : {"empty", "full", "number", "absent"})
        DatabaseScript::DeleteDataWithoutKey(key);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_FALSE(PlayerPrefs::HasKey("full"));
    EXPECT_TRUE(PlayerPrefs::HasKey("number"));
}

TEST_F(DatabaseScriptTest, ClearAllDataOnlyWhenSure)
{
    DatabaseScript::SetDataWithoutKey("k", "v", true);
    DatabaseScript::ClearAllData(false);
    EXPECT_TRUE(PlayerPrefs::HasKey("k"));
    DatabaseScript::ClearAllData(true);
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

} // namespace
