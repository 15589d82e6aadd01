// What the tests of the map objects stand on: the actor fixture's map and
// actor manager, with the game's answers (parameters, the player, the
// player's hand, the mushrooms template) given by the test through the fake
// services; templates with animations of chosen lengths; a stand-in alien
// that counts how it was made; and frames stepped on the map.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/State.h"
#include "td/actors/objects/Crate.h"
#include "td/player/Player.h"
#include "tests/td/actors/ActorFixture.h"
#include "tests/td/field/FakeGameServices.h"

namespace ObjectTest
{
// Made by graves in place of a creep: a creep needs a path to stand on.
class CCountingAlien : public TD::CTDActor
{
    BASE_DECLARE_TYPE(CCountingAlien, TD::CTDActor)
public:
    explicit CCountingAlien(const Engine::CTypedResourceHandle<TD::CCreepTemplate>& _Template)
        : TD::CTDActor(_Template)
    {
        ++s_iCreated;
    }
    void Accept(TD::IActorTool* /*_pTool*/) override {}
    void Start() override { ++m_iStarts; }
    void Generate() override { ++m_iGenerates; }

    static inline int s_iCreated = 0;
    int m_iStarts = 0;
    int m_iGenerates = 0;
};

// The player's hand as far as crates use it.
class CFakeHand : public TD::ICrateHand
{
public:
    void DropCurrentTool() override { m_Calls.push_back("Drop"); }
    void ToggleBuildTower(const Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>& _Template) override
    {
        m_Calls.push_back("Toggle");
        m_Held = _Template;
    }
    bool HoldsElement(const Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate>& _Template) const override
    {
        return m_Held == _Template;
    }
    void RegisterCrateListener(TD::ICrateToolListener* _pListener) override { m_Listeners.push_back(_pListener); }
    void UnregisterCrateListener(TD::ICrateToolListener* _pListener) override
    {
        std::erase(m_Listeners, _pListener);
    }

    // The build tool put away, or its element placed, as the listeners
    // hear it.
    void RaiseDropped()
    {
        for (TD::ICrateToolListener* pListener : std::vector(m_Listeners))
            pListener->OnToolDropped();
    }
    void RaiseBuilt()
    {
        for (TD::ICrateToolListener* pListener : std::vector(m_Listeners))
            pListener->OnElementBuilt(nullptr);
    }

    std::vector<std::string> m_Calls;
    Engine::CTypedResourceHandle<TD::CTDActorFromDeckTemplate> m_Held;
    std::vector<TD::ICrateToolListener*> m_Listeners;
};

class ObjectFixture : public ActorTest::ActorFixture
{
protected:
    using SAnimation = std::pair<const char*, float>;

    ObjectFixture()
    {
        m_Services.m_pManager = &m_Manager;
        m_Services.m_pPlayer = &m_Player;
        m_Services.m_pHand = &m_Hand;
        m_Manager.RegisterFactoryOf<CCountingAlien, TD::CCreepTemplate>("TestAlien");
        CCountingAlien::s_iCreated = 0;
    }
    ~ObjectFixture() override
    {
        // The actors may still call on the services as they go.
        m_pMap.reset();
    }

    // A template of class T with a skin and the animations of those lengths.
    template <class T>
    Engine::CTypedResourceHandle<T> MakeObjectTemplate(const std::string& _strName, const char* _szClassName,
                                                       const std::vector<SAnimation>& _Animations)
    {
        auto Template = MakeTemplate<T>("Data/" + _strName + ".ahstemplate", _szClassName);
        Template->SetSkin(MakeSkin(("Data/" + _strName + ".ahsskin").c_str(), CFloat2(0.0f, 0.0f)));
        for (const SAnimation& Animation : _Animations)
        {
            const std::string strFile = "Data/" + _strName + "_" + Animation.first + ".ahsanim";
            Template->AddAnimation(Animation.first, MakeAnimation(strFile.c_str(), Animation.second));
        }
        return Template;
    }

    void Step(float _fDeltaTime, int _iFrames = 1)
    {
        for (int i = 0; i < _iFrames; ++i)
            m_pMap->Update(_fDeltaTime);
    }

    template <class TState>
    static bool IsIn(const Base::CStateMachine* _pMachine)
    {
        const Base::CState* pState = _pMachine->GetCurrentState();
        return pState != nullptr && pState->GetType() == TState::GetStaticType();
    }

    // Whether the map still lists the object (it is deleted at the map's
    // next update once destroyed).
    bool IsOnMap(const TD::CTDObject* _pObject) const
    {
        std::vector<TD::CTDObject*> Objects = m_pMap->All<TD::CTDObject>().ToVector();
        for (const TD::CTDObject* pObject : Objects)
            if (pObject == _pObject)
                return true;
        return false;
    }

    TD::CTYXPlayer m_Player;
    CFakeHand m_Hand;
    FieldTest::CFakeGameServices m_Services;
};
} // namespace ObjectTest
