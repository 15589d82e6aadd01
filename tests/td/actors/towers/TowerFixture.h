// What the tests of towers, projectiles, the ice and deck objects stand on:
// the real game, started headless for its parameter tables and actor
// manager, with the parameters these actors read set to test values; a map
// of square 77-pixel tiles made in code and updated by the test; templates
// with animations of chosen lengths and square collision shapes; and the
// ice's template loaded under the game's frost path.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Buffer.h"
#include "base/CRC32.h"
#include "base/EventSubscriber.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "base/maths/Spline.h"
#include "engine/animation/Animation.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/ResourceTypeRegistry.h"
#include "engine/resources/data/2DCollisionData.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "game/params/GameParamsManager.h"
#include "td/actors/TDActorManager.h"
#include "td/actors/creeps/Creep.h"
#include "td/actors/towers/Tower.h"
#include "td/actors/towers/TowerStates.h"
#include "td/data/map/MapData.h"
#include "td/data/map/TileFlag.h"
#include "td/data/templates/FamilyTemplates.h"
#include "td/field/Map.h"
#include "tests/support/GameHarness.h"
#include "tests/td/actors/PlaceOnMap.h"
#include "tests/td/field/MapGrid.h"

namespace TowerTest
{
constexpr float TileSize = 77.0f;
constexpr float Step = 1.0f / 60.0f;
constexpr const char* FrostTemplateName = "Data/Templates/TestFrost.ahsactortemplate";
constexpr const char* GearTemplateName = "Data/Templates/TestGear.ahsgeartemplate";
// Ids of the game's resource paths.
constexpr uint32_t DismantledGearPath = 7;
constexpr uint32_t FrostPath = 9;

// The game parameters the towers and the bomb read, with test values.
enum Param : uint32_t
{
    ZapToOverclock = 9,
    ZapToThaw = 10,
    DisassemblyTime = 11,
    FrostToGrow = 12,
    FrostToFreeze = 13,
    BombTicking = 23,
    BombRadius = 24,
    BombDamage = 25,
};

inline CFloat2 TileCenter(uint8_t _uRow, uint8_t _uColumn)
{
    return CFloat2((_uColumn + 0.5f) * TileSize, (_uRow + 0.5f) * TileSize);
}

template <class T>
std::vector<T*> ChildrenOf(const TD::CMap& _Map)
{
    std::vector<T*> Found;
    for (auto* pNode = _Map.GetNode()->GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
        if (T* pChild = Base::DynamicCast<T>(pNode->m_Data))
            Found.push_back(pChild);
    return Found;
}

// The wave's way across a field of 77-pixel tiles: in along row 1 from the
// left edge to the grab point at (1, 5) beside the cow's pasture (0, 5), out
// with the cow down column 5 to the exit row and back to the left edge.
inline void AddWaveRoute(TD::CMapData& _Data, uint8_t _uExitRow)
{
    _Data.GetTile(1, 5)->AddFlag(TD::CTileFlag::GrabPoint());
    _Data.GetTile(0, 5)->AddFlag(TD::CTileFlag::Pasture());
    Maths::CLinearSpline Entrance;
    Entrance.AddWaypoint(CFloat2(0.0f, 1.5f * TileSize));
    Entrance.AddWaypoint(TileCenter(1, 5));
    TD::CMapEntrance Main;
    Main.Set(1, 0, 8);
    _Data.SetMainEntrance(Main, Entrance);
    Maths::CLinearSpline Waypoints;
    Waypoints.AddWaypoint(TileCenter(1, 5));
    Waypoints.AddWaypoint(TileCenter(_uExitRow, 5));
    Waypoints.AddWaypoint(CFloat2(0.0f, (_uExitRow + 0.5f) * TileSize));
    _Data.SetWaypoints(Waypoints);
}

class TowerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Harness.StartAndRun());
        Game::CGameParamsManager* pParams = m_Harness.Game().GetGameParamsManager();
        ASSERT_NE(pParams, nullptr);
        while (pParams->GetData()->GetCount() <= BombDamage)
            pParams->AddParam("TestPadding", 0.0f);
        SetGameParam(ZapToOverclock, 2.0f);
        SetGameParam(ZapToThaw, 3.0f);
        SetGameParam(DisassemblyTime, 4.0f);
        SetGameParam(FrostToGrow, 12.0f);
        SetGameParam(FrostToFreeze, 13.0f);
        SetGameParam(BombTicking, 1.0f);
        SetGameParam(BombRadius, 1.0f);
        SetGameParam(BombDamage, 10.0f);
        Game::CGameResourcePathManager* pPaths = m_Harness.Game().GetGameResourcePathManager();
        ASSERT_NE(pPaths, nullptr);
        // The bundled entries are replaced by the test's templates; entries
        // the bundled file lacks are padded (those between are never loaded).
        while (pPaths->GetData()->GetCount() <= FrostPath)
            pPaths->AddPath("TestPadding", Base::CFileName("Data/Unused.ahsactortemplate"));
        pPaths->GetData()->SetPath(DismantledGearPath, Base::CFileName(GearTemplateName));
        pPaths->GetData()->SetPath(FrostPath, Base::CFileName(FrostTemplateName));
        // At once (a queued load would read the text after it is gone), and
        // unknown to the bundled master file.
        const bool bDeferred = Resources().IsDeferredLoading();
        const Engine::ResourceCheck::Type Check = Resources().GetCheckLevel();
        Resources().SetDeferredLoading(false);
        Resources().SetCheckLevel(Engine::ResourceCheck::None);
        m_GearTemplate =
            LoadText<TD::CGearTemplate>(GearTemplateName, "geartemplate",
                                        "ClassName Gear\n\tGearValue 3\n\tLifeTime 10\n\tGrabRange 1");
        m_FrostTemplate = LoadText<TD::CTDActorTemplate>(FrostTemplateName, "actortemplate", "ClassName Frost");
        Resources().SetDeferredLoading(bDeferred);
        Resources().SetCheckLevel(Check);
        ASSERT_TRUE(m_GearTemplate.IsValidHandle());
        ASSERT_TRUE(m_FrostTemplate.IsValidHandle());
        MakeMap(6, 8);
    }
    void TearDown() override
    {
        // Actors give their templates back while the game is still there.
        m_pMap.reset();
    }

    void SetGameParam(uint32_t _uId, float _fValue)
    {
        m_Harness.Game().GetGameParamsManager()->SetParam(_uId, _fValue);
    }
    Engine::CResourceManager& Resources() { return Engine::GetResourceManager(); }
    TD::CTDActorManager& Manager() { return *m_Harness.Game().GetActorManager(); }

    TD::CMap& MakeMap(uint8_t _uRows, uint8_t _uColumns)
    {
        auto Data = Resources().GetNamedResource<TD::CMapData>("Data/Test.ahsmap");
        MapTest::AddGrid(*Data, _uRows, _uColumns, TileSize);
        Data->SetLoaded();
        m_pMap = std::make_unique<TD::CMap>(Data, nullptr);
        m_pMap->Activate();
        return *m_pMap;
    }

    Engine::CTypedResourceHandle<Engine::CAnimation> MakeAnimation(const std::string& _strName, float _fLength)
    {
        auto Animation = Resources().GetNamedResource<Engine::CAnimation>("Data/Anims/" + _strName + ".ahsanim");
        Animation->SetLength(_fLength);
        Animation->SetLoaded();
        return Animation;
    }
    // A square of _fHalf pixels each side of the actor's position.
    Engine::CTypedResourceHandle<Engine::C2DCollisionData> MakeSquare(const std::string& _strName, float _fHalf)
    {
        auto Data = Resources().GetNamedResource<Engine::C2DCollisionData>("Data/Shapes/" + _strName);
        Data->AddRect(Maths::CRectangle(CFloat2(-_fHalf, -_fHalf), CFloat2(_fHalf, _fHalf)));
        Data->SetLoaded();
        return Data;
    }
    template <class T>
    Engine::CTypedResourceHandle<T> MakeTemplate(const std::string& _strName, const char* _szClassName,
                                                 std::initializer_list<std::pair<const char*, float>> _Animations)
    {
        auto Template = Resources().GetNamedResource<T>("Data/Templates/" + _strName);
        Template->SetClassName(_szClassName);
        for (const auto& Animation : _Animations)
            Template->AddAnimation(Animation.first, MakeAnimation(_strName + Animation.first, Animation.second));
        Template->SetLoaded();
        return Template;
    }

    // A cannon whose animations last as given (none when absent).
    Engine::CTypedResourceHandle<TD::CTowerTemplate> MakeTowerTemplate(
        const TD::CTowerParams& _Params, std::initializer_list<std::pair<const char*, float>> _Animations,
        const std::string& _strName = "Tower.ahstowertemplate")
    {
        auto Template = MakeTemplate<TD::CTowerTemplate>(_strName, "CannonTower", _Animations);
        Template->SetParams(_Params);
        Template->SetCollisionData(MakeSquare("Tower.ahs2dcollision", 30.0f));
        return Template;
    }
    Engine::CTypedResourceHandle<TD::CCreepTemplate> MakeCreepTemplate(float _fHitPoints, float _fHalf = 20.0f)
    {
        const std::string strName = "Creep" + std::to_string(static_cast<int>(_fHalf)) + ".ahsalientemplate";
        auto Template = MakeTemplate<TD::CCreepTemplate>(strName, "Grunt", {});
        TD::CCreepTemplate::CValues Values = Template->GetValues();
        Values.m_fHitPoints = _fHitPoints;
        Template->SetValues(Values);
        Template->SetCollisionData(MakeSquare(strName + ".ahs2dcollision", _fHalf));
        return Template;
    }

    // Created through the game's manager, activated, put on the map at the
    // position, started and made a child of the map.
    template <class T>
    T* Place(const Engine::CResourceHandle& _Template, const CFloat2& _Position, bool _bStart = true)
    {
        return TestSupport::PlaceOnMap<T>(Manager(), *m_pMap, _Template, _Position, _bStart);
    }
    TD::CCreep* PlaceCreep(const CFloat2& _Position, float _fHitPoints = 100.0f, float _fThreat = 1.0f)
    {
        TD::CCreep* pCreep = Place<TD::CCreep>(MakeCreepTemplate(_fHitPoints), _Position);
        if (pCreep != nullptr)
            pCreep->SetThreat(_fThreat);
        return pCreep;
    }

    void Update(float _fDeltaTime = Step) { m_pMap->Update(_fDeltaTime); }
    void UpdateFor(float _fSeconds)
    {
        for (float fTime = 0.0f; fTime < _fSeconds - 1e-4f; fTime += Step)
            Update();
    }

    // The map's children of the class, in order.
    template <class T>
    std::vector<T*> ChildrenOf() const
    {
        return TowerTest::ChildrenOf<T>(*m_pMap);
    }

    template <class TState>
    static bool IsIn(const TD::CTDActor* _pActor)
    {
        return _pActor->GetCurrentState() != nullptr &&
               _pActor->GetCurrentState()->GetType() == TState::GetStaticType();
    }

    TestSupport::CGameHarness m_Harness;
    std::unique_ptr<TD::CMap> m_pMap;
    Engine::CTypedResourceHandle<TD::CTDActorTemplate> m_FrostTemplate;
    Engine::CTypedResourceHandle<TD::CGearTemplate> m_GearTemplate;

protected:
    // A template of a few lines without a skin, loaded as a file would be, so
    // that the game's loads of its path find it; tests add the rest.
    template <class T>
    Engine::CTypedResourceHandle<T> LoadText(const char* _szName, const char* _szType, const char* _szLine)
    {
        const std::string strBody = std::string("ROOT\n{\n\t") + _szLine + "\n}\n";
        Engine::CResourceInfo Info(Engine::ResourceEncoding::Ascii, "ahs", _szType, 1, true, nullptr, nullptr);
        Base::CBuffer File;
        {
            Base::CStreamWriter Writer(&File);
            Engine::CResourceFileHeader Header(false);
            Header.SetFromInfo(Info);
            Header.SetDataLength(static_cast<uint32_t>(strBody.size()));
            Header.SetDataCRC(Base::CCRC32(strBody.data(), strBody.size()));
            Header.Write(Writer);
            Writer.WriteBytes(strBody.data(), static_cast<uint32_t>(strBody.size()));
        }
        Base::CStreamReader Reader(&File);
        // Under the name a load of the file would give it.
        const Base::CFileName FileName(_szName);
        return Engine::CTypedResourceHandle<T>(Resources().LoadResourceFromStream(
            FileName.GetFullFileName(), FileName, Reader, Base::CCRCString(std::string("ahs") + _szType),
            static_cast<uint32_t>(File.GetSize())));
    }
};
// A death's handler that sends another creep away, as a script may, and
// counts the deaths it heard.
class CDespawnOther : public Base::CEventSubscriber<void(TD::CCreep*)>
{
public:
    void Call(TD::CCreep* /*_pCreep*/) override
    {
        ++m_iDeaths;
        if (m_pOther != nullptr && !m_pOther->IsOutOfPlay())
            m_pOther->Despawn();
    }
    TD::CCreep* m_pOther = nullptr;
    int m_iDeaths = 0;
};
} // namespace TowerTest
