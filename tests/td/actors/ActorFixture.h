// What the tests of the map and its actors stand on: an application with a
// resource manager, the animation player and the effect manager; a map of
// square 77-pixel tiles made in code; actor templates, skins with a pivot,
// animations and collision shapes made in code; the actor manager with the
// game's factories; and a plain actor class for the base's own behaviour.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/data/SkinData.h"
#include "td/actors/TDActor.h"
#include "td/actors/TDActorManager.h"
#include "td/data/map/MapData.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"
#include "tests/engine/animation/AnimationFixture.h"
#include "tests/engine/animation/PlayersFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/td/actors/PlaceOnMap.h"
#include "tests/td/field/MapGrid.h"

namespace ActorTest
{
constexpr float TileSize = 77.0f;

// The base class with the hooks counted and the protected parts reachable.
class CPlainActor : public TD::CTDActor
{
    BASE_DECLARE_TYPE(CPlainActor, TD::CTDActor)
public:
    using TD::CTDActor::CTDActor;

    void Accept(TD::IActorTool* /*_pTool*/) override {}
    void Start() override { ++m_iStarts; }
    using TD::CTDActor::OnAnimationMessage;

    int m_iStarts = 0;
    int m_iMapSets = 0;
    int m_iMoves = 0;
    int m_iVacuumed = 0;
    CFloat2 m_LastOld;
    CFloat2 m_LastNew;

protected:
    void OnMapSet() override { ++m_iMapSets; }
    void OnMoved(const CFloat2& _Old, const CFloat2& _New) override
    {
        ++m_iMoves;
        m_LastOld = _Old;
        m_LastNew = _New;
    }
    void OnVacuumed() override { ++m_iVacuumed; }
};

class ActorFixture : public ::testing::Test
{
protected:
    ActorFixture() { m_Manager.RegisterFactories(); }
    ~ActorFixture() override
    {
        // Actors give their templates back before the resources go.
        m_pMap.reset();
        m_App.ReleasePlayers();
    }

    Engine::CResourceManager& Resources() { return m_App.m_Manager; }

    // _uRows x _uColumns square tiles from the origin, loaded.
    Engine::CTypedResourceHandle<TD::CMapData> MakeMapData(const char* _szName, uint8_t _uRows, uint8_t _uColumns,
                                                           float _fTileSize = TileSize)
    {
        auto Data = Resources().GetNamedResource<TD::CMapData>(_szName);
        MapTest::AddGrid(*Data, _uRows, _uColumns, _fTileSize);
        Data->SetLoaded();
        return Data;
    }
    TD::CMap& MakeMap(uint8_t _uRows = 6, uint8_t _uColumns = 8)
    {
        m_pMap = std::make_unique<TD::CMap>(MakeMapData("Data/Test.ahsmap", _uRows, _uColumns), nullptr);
        m_pMap->Activate();
        return *m_pMap;
    }

    // A skin whose "Pivot" joint sits at _Pivot below a "Body" joint.
    Engine::CTypedResourceHandle<Engine::CSkinData> MakeSkin(const char* _szName, const CFloat2& _Pivot)
    {
        auto Skin = Resources().GetNamedResource<Engine::CSkinData>(_szName);
        AnimationTest::BuildSkeleton(*Skin->GetSkeleton(),
                                     {{"Body", AnimationTest::Translation(0, 0)},
                                      {"Body/Pivot", AnimationTest::Translation(_Pivot.x, _Pivot.y)}});
        Skin->SetLoaded();
        return Skin;
    }
    Engine::CTypedResourceHandle<Engine::CAnimation> MakeAnimation(const char* _szName, float _fLength)
    {
        auto Animation = Resources().GetNamedResource<Engine::CAnimation>(_szName);
        Animation->SetLength(_fLength);
        Animation->SetLoaded();
        return Animation;
    }
    Engine::CTypedResourceHandle<Engine::C2DCollisionData> MakeCollision(const char* _szName,
                                                                        std::vector<Maths::CRectangle> _Rects)
    {
        auto Data = Resources().GetNamedResource<Engine::C2DCollisionData>(_szName);
        for (const Maths::CRectangle& Rect : _Rects)
            Data->AddRect(Rect);
        Data->SetLoaded();
        return Data;
    }
    // A template of class T named _szName whose "ClassName" is _szClassName.
    template <class T>
    Engine::CTypedResourceHandle<T> MakeTemplate(const std::string& _strName, const char* _szClassName)
    {
        auto Template = Resources().GetNamedResource<T>(_strName);
        Template->SetClassName(_szClassName);
        Template->SetLoaded();
        return Template;
    }

    // Made from a plain template; activated, given the map when there is one.
    std::unique_ptr<CPlainActor> MakePlainActor(const Engine::CTypedResourceHandle<TD::CTDActorTemplate>& _Template)
    {
        auto pActor = std::make_unique<CPlainActor>(_Template);
        pActor->Activate();
        return pActor;
    }
    // Created through the manager, activated, put on the map at the
    // position and made a child of the map.
    template <class T>
    T* Place(const Engine::CResourceHandle& _Template, const CFloat2& _Position)
    {
        return TestSupport::PlaceOnMap<T>(m_Manager, *m_pMap, _Template, _Position);
    }
    static CFloat2 TileCenter(uint8_t _uRow, uint8_t _uColumn)
    {
        return CFloat2((_uColumn + 0.5f) * TileSize, (_uRow + 0.5f) * TileSize);
    }

    // Declared first: reports made while the rest is torn down are caught too.
    TestSupport::CAssertionRecorder m_Reports;
    AnimationTest::CPlayersApplication m_App;
    TD::CTDActorManager m_Manager;
    std::unique_ptr<TD::CMap> m_pMap;
};
} // namespace ActorTest
