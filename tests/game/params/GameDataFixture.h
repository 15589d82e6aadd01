// A started resource manager over a temporary data folder with the game's
// own file types registered, as the start-up registers them: game data files
// are written as text bodies behind their type's header and loaded by name.
#pragma once

#include <span>
#include <string>

#include "engine/resources/ResourceTypeRegistry.h"
#include "game/modifiers/AhsModifierLoader.h"
#include "game/params/GameParamsLoaders.h"
#include "tests/engine/resources/ResourceDataFixtures.h"

namespace GameDataFixture
{
class CGameDataTest : public ResourceDataFixtures::CDataFolderTest
{
protected:
    void SetUp() override
    {
        ResourceDataFixtures::CDataFolderTest::SetUp();
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(Game::GetGameParamsLoaderTypes()));
        ASSERT_TRUE(Manager().GetLoaderManager()->Register(Game::GetModifierLoaderTypes()));
        ASSERT_TRUE(Manager().GetSaverManager()->Register(Game::GetModifierSaverTypes()));
    }
    void TearDown() override
    {
        EXPECT_TRUE(Manager().GetSaverManager()->Unregister(Game::GetModifierSaverTypes()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(Game::GetModifierLoaderTypes()));
        EXPECT_TRUE(Manager().GetLoaderManager()->Unregister(Game::GetGameParamsLoaderTypes()));
        ResourceDataFixtures::CDataFolderTest::TearDown();
    }

    // Writes the body under the name and loads it at once.
    template <class T>
    Engine::CTypedResourceHandle<T> LoadBody(const std::string& _strName, const std::string& _strBody)
    {
        WriteResource(_strName, _strBody);
        return Manager().LoadResource(Base::CFileName(_strName));
    }
};
} // namespace GameDataFixture
