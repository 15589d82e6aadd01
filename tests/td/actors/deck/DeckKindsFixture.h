// What the tests of the deck-object kinds stand on: the tower fixture's
// running game and 6 x 8 map, with the parameters the kinds read set to
// short test values, a shock-wave template of the tests' own under the
// game's shock-wave path, and deck templates whose animations all last a
// chosen time.
#pragma once

#include <string>

#include "td/actors/deck/DeckObject.h"
#include "td/data/map/TileFlag.h"
#include "tests/td/actors/towers/TowerFixture.h"

namespace DeckTest
{
using TowerTest::TileCenter;
using TowerTest::TileSize;

constexpr const char* WaveTemplateName = "Data/Templates/TestWave.ahsactortemplate";
constexpr uint32_t ShockWavePath = 12;

enum Param : uint32_t
{
    MineActivation = 26,
    MineDamage = 27,
    AcidRadius = 41,
    AcidLife = 42,
    DecoyDropLimit = 43,
    HelicowpterActivation = 54,
    BarrelZapTime = 58,
    WaveSpeed = 59,
    WaveDamage = 60,
};

// Every animation a kind plays, each of the same length.
constexpr const char* KindAnimations[] = {
    "Setup",     "Idle",     "Explosion", "Destruction", "Zapped",   "Drilling",        "Activating",
    "Activated", "Rising",   "Deploy",    "Water",       "Grabbed",  "Carried",         "Dropped",
    "Destroyed", "Abduction", "Destroy",  "DestroyedByBoss", "IdleUsedLevel1", "DroppedUsedLevel1",
    "CarriedUsedLevel1", "GrabbedUsedLevel1", "DestroyedUsedLevel2", "DroppedUsedLevel2", "IdleUsedLevel2",
    "BeingVacuumed"};

class DeckKindsFixture : public TowerTest::TowerFixture
{
protected:
    void SetUp() override
    {
        TowerTest::TowerFixture::SetUp();
        Game::CGameParamsManager* pParams = m_Harness.Game().GetGameParamsManager();
        while (pParams->GetData()->GetCount() <= WaveDamage)
            pParams->AddParam("TestPadding", 0.0f);
        SetGameParam(MineActivation, 0.5f);
        SetGameParam(MineDamage, 15.0f);
        SetGameParam(AcidRadius, 1.0f);
        SetGameParam(AcidLife, 2.0f);
        SetGameParam(DecoyDropLimit, 3.0f);
        SetGameParam(HelicowpterActivation, 0.5f);
        SetGameParam(BarrelZapTime, 1.0f);
        SetGameParam(WaveSpeed, 3.0f);
        SetGameParam(WaveDamage, 5.0f);
        Game::CGameResourcePathManager* pPaths = m_Harness.Game().GetGameResourcePathManager();
        while (pPaths->GetData()->GetCount() <= ShockWavePath)
            pPaths->AddPath("TestPadding", Base::CFileName("Data/Unused.ahsactortemplate"));
        pPaths->GetData()->SetPath(ShockWavePath, Base::CFileName(WaveTemplateName));
        const bool bDeferred = Resources().IsDeferredLoading();
        const Engine::ResourceCheck::Type Check = Resources().GetCheckLevel();
        Resources().SetDeferredLoading(false);
        Resources().SetCheckLevel(Engine::ResourceCheck::None);
        m_WaveTemplate = LoadText<TD::CTDActorTemplate>(WaveTemplateName, "actortemplate", "ClassName ShockWave");
        Resources().SetDeferredLoading(bDeferred);
        Resources().SetCheckLevel(Check);
        ASSERT_TRUE(m_WaveTemplate.IsValidHandle());
    }

    // A deck template of the factory key with every kind animation lasting
    // _fLength (0: none at all).
    Engine::CTypedResourceHandle<TD::CDeckObjectTemplate> KindTemplate(const char* _szKey, float _fLength = 0.25f)
    {
        const std::string strName = std::string(_szKey) + std::to_string(static_cast<int>(_fLength * 1000)) +
                                    ".ahsobjecttemplate";
        auto Template = Resources().GetNamedResource<TD::CDeckObjectTemplate>("Data/Templates/" + strName);
        if (Template->IsLoaded())
            return Template;
        Template->SetClassName(_szKey);
        if (_fLength > 0.0f)
            for (const char* szAnimation : KindAnimations)
                Template->AddAnimation(szAnimation, MakeAnimation(strName + szAnimation, _fLength));
        Template->SetLoaded();
        return Template;
    }
    template <class T>
    T* PlaceKind(const char* _szKey, const CFloat2& _Position, float _fLength = 0.25f)
    {
        return Place<T>(KindTemplate(_szKey, _fLength), _Position);
    }
    void FlagPath(uint8_t _uRow, uint8_t _uColumn)
    {
        m_pMap->GetTile(_uRow, _uColumn)->AddFlag(TD::CTileFlag::Path());
    }
    // Map updates at the fixed step until the predicate holds; false when
    // _fSeconds passed first.
    template <class TPredicate>
    bool RunUntil(TPredicate _Predicate, float _fSeconds = 10.0f)
    {
        for (float fTime = 0.0f; fTime < _fSeconds; fTime += TowerTest::Step)
        {
            if (_Predicate())
                return true;
            Update();
        }
        return _Predicate();
    }
    template <class T>
    bool IsOnMap(const T* _pObject) const
    {
        std::vector<TD::CDeckObject*> Objects = m_pMap->All<TD::CDeckObject>().ToVector();
        for (TD::CDeckObject* pObject : Objects)
            if (pObject == _pObject)
                return true;
        return false;
    }

    Engine::CTypedResourceHandle<TD::CTDActorTemplate> m_WaveTemplate;
};
} // namespace DeckTest
