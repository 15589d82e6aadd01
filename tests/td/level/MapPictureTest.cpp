#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "td/actors/creeps/Creep.h"
#include "td/field/Map.h"
#include "tests/td/level/MapPictureFixture.h"

namespace
{
class MapPictureTest : public MapPicture::MapPictureFixture
{
};

TEST_F(MapPictureTest, ActorsAreDrawnInKeyOrderOverTheBackgroundAndUnderTheFence)
{
    // Registered deepest first, so only the sort puts them in order: green
    // (y 20) under red (y 28) under blue (y 44, its feet behind the fence).
    const struct
    {
        const char* m_szName;
        uint32_t m_uColor;
        CFloat2 m_Position;
    } aAliens[] = {
        {"Blue", 0xFF2040E0u, CFloat2(40.0f, 44.0f)},
        {"Red", 0xFFE02020u, CFloat2(22.0f, 28.0f)},
        {"Green", 0xFF20C040u, CFloat2(30.0f, 20.0f)},
    };
    for (const auto& Alien : aAliens)
    {
        TD::CCreep* pCreep = Place<TD::CCreep>(MakeAlien(Alien.m_szName, Alien.m_uColor), Alien.m_Position);
        ASSERT_NE(pCreep, nullptr);
        EXPECT_FLOAT_EQ(pCreep->SetAnimation("Idle"), 1.0f);
    }
    ExpectMapMatches("level/fixtures/MapDrawOrder.png");
}
} // namespace
