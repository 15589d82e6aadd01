// Makes the map's actors from their templates: the template's "ClassName"
// picks one factory, keyed by the CRC of the name. The game registers the
// factories of its actor kinds at start-up (each family adds its own as it
// exists) and destroys them at release. A template whose class name has no
// factory, or that makes an actor of another kind than its caller's, is
// data that gives no actor: reported once naming its file. Destroying an
// actor through the factory of another class is fatal (the manager made it).
// What it makes belongs to the caller until an actor of the tree adopts it;
// every actor is put on a field the one way PlaceActor shows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "base/Assert.h"
#include "base/CRC32.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/resources/ResourceHandle.h"
#include "td/actors/TDActor.h"
#include "td/data/templates/ActorTemplate.h"

namespace TD
{
class CTDActorFactory : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTDActorFactory, Base::IUncopyable)
public:
    explicit CTDActorFactory(const Base::CCRCString& _Name) : m_Name(_Name) {}
    ~CTDActorFactory() override = default;

    // Inactive, without map or state; null when the template is not of the
    // family's template class (reported by the handle's cast).
    virtual std::unique_ptr<CTDActor> Create(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) = 0;
    // Whether the template is of the family's template class, as Create
    // needs it.
    virtual bool Takes(const CTDActorTemplate& _Template) const = 0;
    // Deletes the actor; null is ignored, an actor of another class than the
    // factory's is fatal.
    virtual void Destroy(std::unique_ptr<CTDActor> _pActor) = 0;

    const Base::CCRCString& GetName() const { return m_Name; }

private:
    Base::CCRCString m_Name;
};

// The factory of one actor class: TTemplate is the family's template class
// the handle is cast to, TPassed what the constructor takes (deck objects
// are cast to their own template and take the deck element's).
template <class TActor, class TTemplate = CTDActorTemplate, class TPassed = TTemplate>
class CTDActorFactoryOf : public CTDActorFactory
{
public:
    using CTDActorFactory::CTDActorFactory;

    std::unique_ptr<CTDActor> Create(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) override
    {
        if (!_Template.IsValidHandle())
            return nullptr;
        const Engine::CTypedResourceHandle<TTemplate> Typed = _Template.template Cast<TTemplate>();
        // Made on an invalid handle, the actor would run without its data.
        if (!Typed.IsValidHandle())
            return nullptr;
        return std::make_unique<TActor>(Engine::CTypedResourceHandle<TPassed>(Typed));
    }
    bool Takes(const CTDActorTemplate& _Template) const override
    {
        return _Template.IsTypeOf(TTemplate::GetStaticType());
    }
    void Destroy(std::unique_ptr<CTDActor> _pActor) override
    {
        if (_pActor != nullptr && !_pActor->IsTypeOf(TActor::GetStaticType()))
            Base::FatalError("!_bAssertIfNULL || (_bAssertIfNULL && p)", "Bad cast, object type is not this one");
    }
};

// Where a new actor goes and how it begins. The position is the actor's
// before the map sees it, so the map's created events see it standing
// there; none leaves the actor where the map puts it (a creep on its
// entrance's path).
template <class T>
struct SActorSpawn
{
    // What SpawnActor makes; PlaceActor takes an actor already made.
    Engine::CResourceHandle m_Template{};
    std::optional<CFloat2> m_Position{};
    CMap* m_pMap = nullptr;
    // The owner. Without one no actor is made (nothing would own it).
    Base::CActor* m_pParent = nullptr;
    // Before the map sees the actor: what its registration depends on (a
    // creep's entrance, a shock wave's tiles...).
    std::function<void(T&)> m_Prepare{};
    // The first state; empty: the family's own (Start). A spawn whose caller
    // picks the state later passes one that does nothing.
    std::function<void(T&)> m_FirstState{};
    // False for an actor that only shows itself (a preview): it stays
    // inactive and enters no state.
    bool m_bActive = true;
};

// The one order in which an actor enters a field: activated, prepared,
// placed, given the map, placed again (the map may have moved it: the
// position asked for wins), put in its first state. The spawn's parent is
// not asked: the caller keeps the actor (an owner that holds it outside
// the tree, as the level holds Barney). A handler of the map's created
// events may despawn the newcomer: its set-up stops there, so nothing
// starts an actor that has already left.
template <class T>
std::unique_ptr<T> SetUpActor(std::unique_ptr<T> _pActor, const SActorSpawn<T>& _Spawn)
{
    if (_pActor == nullptr)
        return nullptr;
    T& Actor = *_pActor;
    const auto Left = [&Actor] { return Actor.IsPendingDestruction(); };
    if (_Spawn.m_bActive)
        Actor.Activate();
    if (_Spawn.m_Prepare)
        _Spawn.m_Prepare(Actor);
    if (Left())
        return _pActor;
    if (_Spawn.m_Position)
        Actor.SetPosition(*_Spawn.m_Position);
    if (Left())
        return _pActor;
    Actor.SetMap(_Spawn.m_pMap);
    if (Left())
        return _pActor;
    if (_Spawn.m_Position)
        Actor.SetPosition(*_Spawn.m_Position);
    if (Left())
        return _pActor;
    if (_Spawn.m_FirstState)
        _Spawn.m_FirstState(Actor);
    else if (_Spawn.m_bActive)
        Actor.Start();
    return _pActor;
}

// Set up as above, then adopted by the spawn's parent. Null (and the actor
// gone) when it has no parent, the parent refused it, or it left during
// its own set-up: it never joined the tree, so it is freed here, once
// nothing of it runs.
template <class T>
T* PlaceActor(std::unique_ptr<T> _pActor, const SActorSpawn<T>& _Spawn)
{
    if (_pActor == nullptr || _Spawn.m_pParent == nullptr)
        return nullptr;
    std::unique_ptr<T> pSetUp = SetUpActor(std::move(_pActor), _Spawn);
    if (pSetUp == nullptr || pSetUp->IsPendingDestruction())
        return nullptr;
    return _Spawn.m_pParent->AddChildActor(std::move(pSetUp));
}

class CTDActorManager : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CTDActorManager, Base::IUncopyable)
public:
    // The newest manager is the one actors spawn through (the game's).
    CTDActorManager();
    ~CTDActorManager() override;
    static CTDActorManager* GetInstance();

    // The factories of the actor kinds that exist; true.
    bool RegisterFactories();
    void DestroyFactories();

    // Under the CRC of the key; an existing entry is replaced.
    void RegisterFactory(const Base::CCRCString& _Key, std::unique_ptr<CTDActorFactory> _pFactory);
    template <class TFactory>
    void RegisterFactory(const char* _szKey)
    {
        RegisterFactory(_szKey, std::make_unique<TFactory>(_szKey));
    }
    template <class TActor, class TTemplate = CTDActorTemplate, class TPassed = TTemplate>
    void RegisterFactoryOf(const char* _szKey)
    {
        RegisterFactory<CTDActorFactoryOf<TActor, TTemplate, TPassed>>(_szKey);
    }
    // Null when no factory has the name.
    CTDActorFactory* FindFactory(const Base::CCRCString& _ClassName) const;
    size_t GetFactoryCount() const { return m_Factories.size(); }

    // By the template's class name. Null for an invalid template, for one of
    // another family than its class's, and for a class name without a
    // factory (reported once, naming the template's file).
    std::unique_ptr<CTDActor> CreateActor(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template);
    // Empty when the template's class name has a factory; else why it makes
    // no actor, naming its file: for a field that checks its own templates
    // before it is entered.
    Base::CString FindWhyNoActorComes(const CTDActorTemplate& _Template) const;
    // An actor its caller holds, given back: deleted through the factory of
    // its template's class name (fatal without one: the manager made none
    // such); null is ignored. An actor of the tree leaves through CTDActor::Despawn.
    void DestroyActor(std::unique_ptr<CTDActor> _pActor);

    // The created actor must be a T: one of another kind (its template's
    // class fits the template but not the use) is given back and null
    // returned, the template reported once. Null passes. A handle of a
    // resource that is no actor template is reported by the cast and gives
    // null.
    template <class T>
    std::unique_ptr<T> CreateActor(const Engine::CResourceHandle& _Template)
    {
        const Engine::CTypedResourceHandle<CTDActorTemplate> Typed(_Template);
        std::unique_ptr<CTDActor> pActor = CreateActor(Typed);
        if (pActor == nullptr)
            return nullptr;
        if (!pActor->IsTypeOf(T::GetStaticType()))
        {
            RefuseTemplate(*Typed, "its \"ClassName\" \"" + Typed->GetClassName() +
                                       "\" is a kind of actor that does not fit where the template is used");
            DestroyActor(std::move(pActor));
            return nullptr;
        }
        return std::unique_ptr<T>(static_cast<T*>(pActor.release()));
    }

    // Made from the spawn's template and placed by PlaceActor. Null when
    // none was made, when it has no owner or the owner refused it.
    template <class T = CTDActor>
    T* SpawnActor(const SActorSpawn<T>& _Spawn)
    {
        if (_Spawn.m_pParent == nullptr)
            return nullptr;
        return PlaceActor(CreateActor<T>(_Spawn.m_Template), _Spawn);
    }

private:
    CTDActorFactory* RequireFactory(const Base::CString& _strClassName) const;
    // Logged the first time the template's file gives no actor.
    void RefuseTemplate(const CTDActorTemplate& _Template, const Base::CString& _strWhy);

    std::map<Base::CCRCString, std::unique_ptr<CTDActorFactory>> m_Factories;
    std::set<Base::CString> m_RefusedTemplates;
    CTDActorManager* m_pPrevious;
};
} // namespace TD
