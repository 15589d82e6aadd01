// Makes the map's actors from their templates: the template's "ClassName"
// picks one factory, keyed by the CRC of the name. The game registers the
// factories of its actor kinds at start-up (each family adds its own as it
// exists) and destroys them at release. A class name without a factory is
// fatal, as is destroying an actor through the factory of another class.
#pragma once

#include <map>
#include <memory>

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
    virtual CTDActor* Create(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) = 0;
    // Null is ignored; an actor of another class is fatal.
    virtual void Destroy(CTDActor* _pActor) = 0;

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

    CTDActor* Create(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template) override
    {
        if (!_Template.IsValidHandle())
            return nullptr;
        const Engine::CTypedResourceHandle<TTemplate> Typed = _Template.template Cast<TTemplate>();
        // Made on an invalid handle, the actor would run without its data.
        if (!Typed.IsValidHandle())
            return nullptr;
        return new TActor(Engine::CTypedResourceHandle<TPassed>(Typed));
    }
    void Destroy(CTDActor* _pActor) override
    {
        if (_pActor == nullptr)
            return;
        if (!_pActor->IsTypeOf(TActor::GetStaticType()))
            Base::FatalError("!_bAssertIfNULL || (_bAssertIfNULL && p)", "Bad cast, object type is not this one");
        delete _pActor;
    }
};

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
    template <class TActor, class TTemplate = CTDActorTemplate, class TPassed = TTemplate>
    void RegisterFactoryOf(const char* _szKey)
    {
        RegisterFactory(_szKey, std::make_unique<CTDActorFactoryOf<TActor, TTemplate, TPassed>>(_szKey));
    }
    // Null when no factory has the name.
    CTDActorFactory* FindFactory(const Base::CCRCString& _ClassName) const;
    size_t GetFactoryCount() const { return m_Factories.size(); }

    // By the template's class name; a name without a factory is fatal
    // ("No Factory found for actor " and the name). Null for an invalid
    // template, and for one of another family than its class's.
    CTDActor* CreateActor(const Engine::CTypedResourceHandle<CTDActorTemplate>& _Template);
    // Through the factory of the actor's template's class name.
    void DestroyActor(CTDActor* _pActor);

    // The created actor must be a T (fatal otherwise); null passes. A handle
    // of a resource that is no actor template is reported by the cast and
    // gives null.
    template <class T>
    T* CreateActor(const Engine::CResourceHandle& _Template)
    {
        const Engine::CTypedResourceHandle<CTDActorTemplate> Typed(_Template);
        CTDActor* pActor = CreateActor(Typed);
        if (pActor == nullptr)
            return nullptr;
        if (!pActor->IsTypeOf(T::GetStaticType()))
            Base::FatalError("!_bAssertIfNULL || (_bAssertIfNULL && p)", "Bad cast, object type is not this one");
        return static_cast<T*>(pActor);
    }

    // How actors are put on a field: made from the template, activated,
    // given the map and the position, started unless the caller picks the
    // first state itself, then made the parent's child. Null when none was
    // made, or when the parent refused it.
    template <class T = CTDActor>
    T* SpawnActor(const Engine::CResourceHandle& _Template, CMap* _pMap, const CFloat2& _Position,
                  Base::CActor& _Parent, bool _bStart = true)
    {
        T* pActor = CreateActor<T>(_Template);
        if (pActor == nullptr)
            return nullptr;
        pActor->Activate();
        pActor->SetMap(_pMap);
        pActor->SetPosition(_Position);
        if (_bStart)
            pActor->Start();
        return _Parent.AddChildActor(std::unique_ptr<T>(pActor));
    }

private:
    CTDActorFactory* RequireFactory(const Base::CString& _strClassName) const;

    std::map<Base::CCRCString, std::unique_ptr<CTDActorFactory>> m_Factories;
    CTDActorManager* m_pPrevious;
};
} // namespace TD
