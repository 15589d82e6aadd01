/*
 * Draws one small map with a grave, mushrooms, an open portal, a gear and a shielded creep, and
 * compares the picture with a stored PNG. The fixture sets up a Direct3D 9 renderer of 160 by 128
 * pixels, hands it to the application and builds a map with a plain green background. The test
 * turns lists of coloured rectangles into skins, places the actors on the map and calls Draw. Draw
 * renders the map for one frame and reads the front image back. Flat colours keep the picture
 * independent of art files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/render/Material.h"
#include "engine/render/Viewport.h"
#include "platform/d3d9/Device.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/objects/Gear.h"
#include "td/actors/objects/Grave.h"
#include "td/actors/objects/Mushrooms.h"
#include "td/actors/objects/Portal.h"
#include "td/actors/objects/Shield.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/SkinQuads.h"
#include "tests/td/actors/objects/ObjectFixture.h"

using Engine::CTypedResourceHandle;

namespace
{
// Five columns and four rows of 32-pixel tiles, one frame pixel each.
constexpr uint32_t Width = 160;
constexpr uint32_t Height = 128;
constexpr float Tile = 32.0f;

struct SPiece
{
    // Relative to the actor's position, which is the bottom of the piece.
    Maths::CRectangle m_Rect;
    // Eight hex digits with the alpha byte first, as Direct3D 9 packs a vertex colour: 0xFFD02828
    // is opaque red.
    uint32_t m_uColor;
};

class ObjectPictureTest : public ObjectTest::ObjectFixture
{
protected:
    ObjectPictureTest()
        : m_Renderer(nullptr, Engine::CUInt2(Width, Height), Engine::CUInt2(Width, Height), false, Desktop())
    {
        // The application holds a plain pointer to a member of this fixture, so the destructor has
        // to take it back.
        m_App.SetRenderer(&m_Renderer);
        m_Renderer.Init();
        m_Renderer.Present(); // applies the reset the creation left pending
        m_White = SolidMaterial("White", {255, 255, 255, 255});

        auto Data = MakeMapData("Data/ObjectPicture.ahsmap", 4, 5, Tile);
        Data->SetBackground(SolidMaterial("Grass", {92, 150, 70, 255}));
        Data->SetBackgroundSize(CFloat2(Width, Height));
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
    }
    ~ObjectPictureTest() override
    {
        // Records hold material references: the targets go before the map.
        m_Renderer.Release();
        // The renderer is a member here and dies before the base fixture does; the application
        // must not keep pointing at it.
        m_App.SetRenderer(nullptr);
    }

    // Static, because the constructor calls it while m_Renderer is still being built. A fixed
    // desktop size keeps the test independent of the screen it runs on.
    static Engine::CD3D9Renderer::CDesktop Desktop()
    {
        Engine::CD3D9Renderer::CDesktop Result;
        Result.m_Size = Engine::CUInt2(1920, 1080);
        return Result;
    }

    // One colour, as a picture the materials show.
    CTypedResourceHandle<Engine::CMaterial> SolidMaterial(const char* _szName, const std::vector<uint8_t>& _Rgba)
    {
        std::vector<uint8_t> Pixels;
        // The same four bytes go in four times, so the picture is 16 bytes of one colour.
        for (int i = 0; i < 4; ++i)
            Pixels.insert(Pixels.end(), _Rgba.begin(), _Rgba.end());
        return TestSupport::MakePictureMaterial(Resources(), _szName, Pixels);
    }

    // A template of class T whose skin is flat coloured rectangles.
    template <class T>
    CTypedResourceHandle<T> PictureTemplate(const std::string& _strName, const char* _szClass,
                                            const std::vector<SPiece>& _Pieces)
    {
        auto Template = MakeTemplate<T>("Data/" + _strName + ".ahstemplate", _szClass);
        auto Skin = Resources().GetNamedResource<Engine::CSkinData>("Data/" + _strName + ".ahsskin");
        // One joint at the origin: the corners of the pieces are then offsets from the actor's
        // position. The skeleton has to exist before the vertices, since each one points at its
        // root joint.
        AnimationTest::BuildSkeleton(*Skin->GetSkeleton(), {{"Body", AnimationTest::Translation(0, 0)}});
        Engine::CJoint* pBody = Skin->GetSkeleton()->GetRoot();
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        for (const SPiece& Piece : _Pieces)
        {
            // Indices count through the whole skin, so each piece needs the number of its first
            // vertex, read before its corners are added. The second piece starts at 4 and gets 4,
            // 5, 6 and 5, 7, 6. Pieces are drawn in list order, so details come after the shape
            // they lie on.
            const auto uFirst = static_cast<uint16_t>(Vertices.GetSize());
            for (const CFloat2& Corner : {Piece.m_Rect.m_Min, CFloat2(Piece.m_Rect.m_Max.x, Piece.m_Rect.m_Min.y),
                                          CFloat2(Piece.m_Rect.m_Min.x, Piece.m_Rect.m_Max.y), Piece.m_Rect.m_Max})
            {
                Engine::CSkinVertex Vertex;
                Vertex.m_Position = CFloat3(Corner.x, Corner.y, 0.0f);
                Vertex.m_uColor = Piece.m_uColor;
                Vertex.m_pJoint = pBody;
                Vertices.Add(Vertex);
            }
            // The corners run top left, top right, bottom left, bottom right. Both triangles share
            // the edge between corners 1 and 2 and wind the same way round.
            for (uint16_t uIndex : {0, 1, 2, 1, 3, 2})
                Indices.Add(static_cast<uint16_t>(uFirst + uIndex));
        }
        Skin->SetVertices(Vertices, true, true, false);
        Skin->SetIndices(Indices);
        Skin->SetMaterial(m_White);
        Skin->SetLoaded();
        Template->SetSkin(Skin);
        // A skin draws nothing before an animation plays: one still pose
        // under every name the first states ask for.
        for (const char* szName : {"Idle", "IdleLevel4", "Spawn", "Open", "SpawnFromTower"})
            Template->AddAnimation(szName, MakeAnimation(("Data/" + _strName + szName + ".ahsanim").c_str(), 1.0f));
        return Template;
    }

    // Bottom centre of the tile: the pieces stand on it.
    static CFloat2 Foot(uint8_t _uRow, uint8_t _uColumn)
    {
        // Row 1, column 0 gives (16, 59.2). A piece of Rect(-8, -22, 8, 0) placed there covers x
        // from 8 to 24 and y from 37.2 to 59.2, inside the tile.
        return CFloat2((_uColumn + 0.5f) * Tile, (_uRow + 0.85f) * Tile);
    }
    static Maths::CRectangle Rect(float _x0, float _y0, float _x1, float _y1)
    {
        return Maths::CRectangle(CFloat2(_x0, _y0), CFloat2(_x1, _y1));
    }

    std::vector<uint8_t> Draw()
    {
        // The order matters: the projection must be set before the map renders into the target,
        // RenderTargets then draws it, and the front image holds the frame only after Present.
        m_Renderer.BeginFrame();
        Engine::CRenderTarget* pTarget = m_Renderer.GetDefaultTarget();
        // Maps pixels to clip space for row vectors, with the translation in the last row: x * 2 /
        // 160 - 1 and 1 - y * 2 / 128. Pixel (0, 0) becomes (-1, 1) and (160, 128) becomes (1,
        // -1), so y grows downwards.
        const float afValues[16] = {2.0f / Width, 0, 0, 0, 0, -2.0f / Height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        pTarget->SetProjectionTransformation(Maths::CTransformation(afValues));
        m_pMap->Render(pTarget);
        m_Renderer.RenderTargets();
        m_Renderer.Present();
        return RenderTest::ToRgba(m_Renderer.GetDevice()->GetFrontImage());
    }

    Engine::CD3D9Renderer m_Renderer;
    CTypedResourceHandle<Engine::CMaterial> m_White;
};

TEST_F(ObjectPictureTest, AGraveMushroomsAnOpenPortalACogAndAShieldedCreep)
{
    // Parameter 64 limits how long a portal stays open; at 0 it would close at its first update.
    m_Services.m_Params[64] = 100.0f;
    auto Grave = PictureTemplate<TD::CGraveTemplate>(
        "Grave", "Grave", {{Rect(-8, -22, 8, 0), 0xFF8A8A8Au}, {Rect(-2, -20, 2, -8), 0xFF404040u},
                           {Rect(-6, -17, 6, -14), 0xFF404040u}});
    // Far enough away that no alien joins the picture.
    Grave->m_fTimeBeforeFirstSquad = 1000.0f;
    auto Mushrooms = PictureTemplate<TD::CObstacleTemplate>(
        "Mushrooms", "Mushrooms", {{Rect(-2, -8, 2, 0), 0xFFF0E8D8u}, {Rect(-8, -14, 8, -8), 0xFFD02828u},
                                   {Rect(-5, -12, -2, -10), 0xFFFFFFFFu}});
    auto Portal = PictureTemplate<TD::CObstacleTemplate>(
        "Portal", "Portal", {{Rect(-12, -28, 12, 0), 0xFF5A2A8Au}, {Rect(-8, -24, 8, -2), 0xFFB070F0u}});
    auto Gear = PictureTemplate<TD::CGearTemplate>(
        "Gear", "Gear", {{Rect(-6, -12, 6, 0), 0xFFF0C020u}, {Rect(-2, -8, 2, -4), 0xFF806010u}});
    auto Creep = PictureTemplate<TD::CCreepTemplate>(
        "Grunt", "Grunt", {{Rect(-6, -18, 6, 0), 0xFF3050D0u}, {Rect(-4, -16, 4, -12), 0xFFFFFFFFu}});
    auto Shield = PictureTemplate<TD::CTDActorTemplate>(
        "Shield", "Shield", {{Rect(-11, -23, 11, -21), 0xFF60F0F0u}, {Rect(-11, -2, 11, 0), 0xFF60F0F0u},
                             {Rect(-11, -21, -9, -2), 0xFF60F0F0u}, {Rect(9, -21, 11, -2), 0xFF60F0F0u}});

    Place<TD::CGrave>(Grave, Foot(1, 0));
    Place<TD::CMushrooms>(Mushrooms, Foot(0, 3));
    Place<TD::CMushrooms>(Mushrooms, Foot(0, 4));
    auto* pPortal = Place<TD::CPortal>(Portal, Foot(2, 4));
    // Opens the portals already on the map, so it has to follow the placing.
    m_pMap->OpenAllPortals();
    EXPECT_TRUE(pPortal->IsOpen());
    Place<TD::CGear>(Gear, Foot(3, 1));

    std::unique_ptr<TD::CCreep> pCreepOwned = m_Manager.CreateActor<TD::CCreep>(Creep);
    // The map takes ownership below; this plain pointer stays usable because the map keeps the
    // actor alive.
    TD::CCreep* pCreep = pCreepOwned.get();
    pCreep->Activate();
    pCreep->SetMap(m_pMap.get());
    pCreep->SetPosition(Foot(2, 2));
    m_pMap->AddChildActor(std::move(pCreepOwned));
    // Without a playing animation the creep's skin would draw nothing.
    pCreep->SetAnimation("Idle");
    pCreep->SetShield(true);
    std::unique_ptr<TD::CShield> pShieldOwned = m_Manager.CreateActor<TD::CShield>(Shield);
    TD::CShield* pShield = pShieldOwned.get();
    pShield->Activate();
    pShield->SetMap(m_pMap.get());
    pShield->SetPosition(pCreep->GetPosition());
    // A higher key lies above a lower one. One more than the creep's puts the shield directly over
    // it, although both stand at the same point.
    pShield->FixRenderKey(pCreep->GetRenderKey() + 1);
    m_pMap->AddChildActor(std::move(pShieldOwned));
    pShield->Start();

    // The test itself steps no time, so the actors are drawn in their first poses.
    RenderTest::ExpectMatchesGolden(Draw(), Width, Height,
                                    std::string(OSTRAVEL_TEST_FIXTURES) + "/actors/objects/fixtures/MapObjects.png");
}
} // namespace
