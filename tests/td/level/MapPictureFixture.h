// A small field drawn by the software device for golden pictures of the
// map and its actors: 16-pixel tiles over a checker with a fence strip, and
// actor templates whose skin is one quad of a colour.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/render/Material.h"
#include "engine/resources/data/SkinData.h"
#include "td/field/Map.h"
#include "tests/engine/animation/SoftwareFrame.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/SkinQuads.h"
#include "tests/td/actors/ActorFixture.h"

namespace MapPicture
{
using Engine::CTypedResourceHandle;

constexpr float Tile = 16.0f;

// A 4 x 3 field of 16-pixel tiles on a grey checker, a fence strip along its
// bottom, and three aliens of one colour each, 20 x 12 pixels with their
// pivot at the middle of their feet.
class MapPictureFixture : public ActorTest::ActorFixture
{
protected:
    MapPictureFixture()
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
    ~MapPictureFixture() override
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
        return MakeQuadActor<TD::CCreepTemplate>(_strName, "Grunt", _uColor, CFloat2(20.0f, 12.0f),
                                                 CFloat2(10.0f, 12.0f));
    }
    // A template of class T whose skin is one quad of the size and colour
    // (0xAARRGGBB), its pivot at _Pivot from the top left corner, playing
    // "Idle".
    template <class T>
    CTypedResourceHandle<T> MakeQuadActor(const std::string& _strName, const char* _szClassName, uint32_t _uColor,
                                          const CFloat2& _Size, const CFloat2& _Pivot)
    {
        auto Skin = MakeSkin(("Data/" + _strName + ".ahsskin").c_str(), _Pivot);
        Engine::CJoint* pBody = Skin->GetSkeleton()->GetRoot()->FindJointByPath(Base::CHierarchicalName("Body"));
        Base::CArray<Engine::CSkinVertex> Vertices;
        Base::CArray<uint16_t> Indices;
        TestSupport::AddSkinQuad(Vertices, Indices, pBody, _Size.x, _Size.y, _uColor);
        Skin->SetVertices(Vertices, true, true, false);
        Skin->SetIndices(Indices);
        Skin->SetMaterial(m_White);
        auto Template = MakeTemplate<T>("Data/" + _strName + ".ahstemplate", _szClassName);
        Template->SetSkin(Skin);
        Template->AddAnimation("Idle", m_Idle);
        return Template;
    }

    // The map drawn on a new frame, against the golden picture of that name
    // beside the test sources.
    void ExpectMapMatches(const std::string& _strGolden)
    {
        m_App.m_AnimationPlayer.Update(0.0f);
        m_Frame.Begin();
        Engine::CRenderTarget* pTarget = m_Frame.Target();
        m_pMap->Render(pTarget);
        const std::vector<uint8_t> Rgba = m_Frame.End();
        RenderTest::ExpectMatchesGolden(Rgba, AnimationTest::CSoftwareFrame::Width,
                                        AnimationTest::CSoftwareFrame::Height,
                                        std::string(OSTRAVEL_TEST_FIXTURES) + "/" + _strGolden);
    }

    AnimationTest::CSoftwareFrame m_Frame;
    CTypedResourceHandle<Engine::CMaterial> m_White;
    CTypedResourceHandle<Engine::CAnimation> m_Idle;
};
} // namespace MapPicture
