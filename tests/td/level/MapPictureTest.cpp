#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "td/actors/creeps/Creep.h"
#include "td/level/Map.h"
#include "tests/engine/animation/SoftwareFrame.h"
#include "tests/support/SkinQuads.h"
#include "tests/td/actors/ActorFixture.h"

using Engine::CTypedResourceHandle;

namespace
{
constexpr float Tile = 16.0f;

// A 4 x 3 field of 16-pixel tiles on a grey checker, a fence strip along its
// bottom, and three aliens of one colour each, 20 x 12 pixels with their
// pivot at the middle of their feet.
class MapPictureTest : public ActorTest::ActorFixture
{
protected:
    MapPictureTest()
    {
        m_App.SetRenderer(&m_Frame.GetRenderer());
        auto Data = MakeMapData("Data/Picture.ahsmap", 3, 4, Tile);
        Data->SetBackground(MakeMaterial("Checker", {200, 200, 200, 255, 140, 140, 140, 255, 140, 140, 140, 255, 200,
                                                     200, 200, 255}));
        Data->SetBackgroundSize(CFloat2(4 * Tile, 3 * Tile));
        Data->m_FenceMaterial = MakeMaterial("Fence", {90, 60, 30, 255, 90, 60, 30, 255, 90, 60, 30, 255, 90, 60,
                                                       30, 255});
        Data->m_FenceRect = Maths::CRectangle(CFloat2(0, 42), CFloat2(64, 48));
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        m_White = MakeMaterial("White", std::vector<uint8_t>(16, 255));
        m_Idle = MakeAnimation("Data/Idle.ahsanimation", 1.0f);
    }
    ~MapPictureTest() override
    {
        // Records hold material references: the actors and targets go first.
        m_pMap.reset();
        m_Frame.GetRenderer().Release();
    }

    CTypedResourceHandle<Engine::CMaterial> MakeMaterial(const char* _szName, const std::vector<uint8_t>& _Rgba)
    {
        auto Material = TestSupport::MakePictureMaterial(Resources(), _szName, _Rgba);
        EXPECT_TRUE(Material.IsValidHandle()) << _szName;
        return Material;
    }

    // An alien template whose skin is one quad of the colour (0xAARRGGBB).
    CTypedResourceHandle<TD::CCreepTemplate> MakeAlien(const std::string& _strName, uint32_t _uColor)
    {
        auto Skin = MakeSkin(("Data/" + _strName + ".ahsskin").c_str(), CFloat2(10.0f, 12.0f));
        Engine::CJoint* pBody = Skin->GetSkeleton()->GetRoot()->FindJointByPath(Base::CHierarchicalName("Body"));
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        TestSupport::AddSkinQuad(Vertices, Indices, pBody, 20.0f, 12.0f, _uColor);
        Skin->SetVertices(Vertices, true, true, false);
        Skin->SetIndices(Indices);
        Skin->SetMaterial(m_White);
        auto Template = MakeTemplate<TD::CCreepTemplate>("Data/" + _strName + ".ahstemplate", "Grunt");
        Template->SetSkin(Skin);
        Template->AddAnimation("Idle", m_Idle);
        return Template;
    }

    AnimationTest::CSoftwareFrame m_Frame;
    CTypedResourceHandle<Engine::CMaterial> m_White;
    CTypedResourceHandle<Engine::CAnimation> m_Idle;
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
    m_App.m_AnimationPlayer.Update(0.0f);

    m_Frame.Begin();
    Engine::CRenderTarget* pTarget = m_Frame.Target();
    m_pMap->Render(pTarget);
    const std::vector<uint8_t> Rgba = m_Frame.End();
    RenderTest::ExpectMatchesGolden(Rgba, AnimationTest::CSoftwareFrame::Width, AnimationTest::CSoftwareFrame::Height,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/level/fixtures/MapDrawOrder.png");
}
} // namespace
