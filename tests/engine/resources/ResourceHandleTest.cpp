/*
 * Checks that resource handles share ownership through a count kept in the resource: copies add to
 * it, moves carry it over, and the last release destroys the resource and removes its name from
 * the manager. Small resource classes count their destructions and can run a callback while dying,
 * so tests see when an object goes and not just that it went. The fixture zeroes that counter,
 * records assertion reports, and ends each test by requiring an empty manager, so a reference left
 * behind fails the test.
 */
#include "engine/resources/ResourceHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/resources/ResourceManager.h"
#include "tests/support/TestSupport.h"

namespace
{
// Raised once per destroyed CTestResource, derived classes included. SetUp zeroes it so that tests
// can compare absolute counts.
int s_Destroyed = 0;

class CTestResource : public Engine::IResource
{
    BASE_DECLARE_TYPE(CTestResource, Engine::IResource)
public:
    ~CTestResource() override
    {
        ++s_Destroyed;
        // Runs in the destructor body, before the members are destroyed, so m_Held still has its
        // reference while the callback looks around.
        if (m_OnDestroy)
            m_OnDestroy();
    }
    std::function<void()> m_OnDestroy;
    Engine::CResourceHandle m_Held;
};

// Holds a handle on another resource of its own class, as a chain of
// templates or steps does.
class CLink : public CTestResource
{
    BASE_DECLARE_TYPE(CLink, CTestResource)
public:
    Engine::CTypedResourceHandle<CLink> m_Next;
};

class CTexture : public CTestResource
{
    BASE_DECLARE_TYPE(CTexture, CTestResource)
};

// A sibling of CTexture: neither class derives from the other, which is what the wrong-class test
// needs.
class CMaterial : public CTestResource
{
    BASE_DECLARE_TYPE(CMaterial, CTestResource)
};

class CActorTemplate : public CTestResource
{
    BASE_DECLARE_TYPE(CActorTemplate, CTestResource)
};

// Derives from CActorTemplate so that tests can convert towards the base, which is allowed, and
// towards the derived class, which is refused.
class CTowerTemplate : public CActorTemplate
{
    BASE_DECLARE_TYPE(CTowerTemplate, CActorTemplate)
};

// Made through its static Create, as resource classes that pick their own
// concrete class are.
class CMadeByFactory : public CTestResource
{
    BASE_DECLARE_TYPE(CMadeByFactory, CTestResource)
public:
    // Only this function sets the flag, so a true m_bFromFactory proves that the manager used
    // Create and not a plain construction.
    static CMadeByFactory* Create()
    {
        auto* pResource = new CMadeByFactory;
        pResource->m_bFromFactory = true;
        return pResource;
    }
    bool m_bFromFactory = false;
};

class CTestManager : public Engine::CResourceManager
{
public:
    // Gives a resource a name that another resource is known under, as an
    // import does: the name now designates the new resource.
    void TakeOverName(const Engine::CResourceHandle& _Handle, const Base::CString& _strName)
    {
        Engine::IResource* pResource = _Handle.GetResource();
        // The entry is looked up by the current name, so this has to happen before that name is
        // erased and replaced.
        Engine::CResourceIterator oIter = FindEntry(pResource->GetName());
        // Map keys are upper-cased names. Erasing after SetName would compute the new key and
        // leave the old one in the map.
        m_ResourceMap.erase(pResource->GetName().ToUpper());
        pResource->SetName(_strName);
        // Overwrites the entry if the name is taken. The resource that had it stays alive and
        // keeps its own name string, but the map no longer leads to it.
        m_ResourceMap[_strName.ToUpper()] = oIter;
    }
};

class ResourceHandleTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Destroyed = 0; }
    // The handles local to the test body are gone by now, so a count above zero means that a
    // reference was not given back.
    void TearDown() override { EXPECT_EQ(m_Manager.GetResourceCount(), 0u); }

    Engine::CResourceManager& Manager() { return m_Manager; }
    template <class T>
    Engine::CTypedResourceHandle<T> Get(const char* _szName)
    {
        return Manager().template GetNamedResource<T>(_szName);
    }
    // The lookup does not create a missing resource, and its temporary handle is gone when the
    // function returns, so asking leaves the counts as they were.
    bool IsKnown(const char* _szName) { return Manager().GetLoadedResource(_szName).IsValidHandle(); }

    // No application: handles reach the manager on their own.
    CTestManager m_Manager;
    // Collects failed assertions, so a test can go on after one and then check how many were
    // raised and with what text.
    TestSupport::CAssertionRecorder m_Reports;
};

TEST_F(ResourceHandleTest, DefaultHandleIsInvalidAndReleasesNothing)
{
    Engine::CResourceHandle Handle;
    EXPECT_FALSE(Handle.IsValidHandle());
    Handle.Release();
    // Checked before GetResource, because that call on an invalid handle does raise a report while
    // Release does not.
    EXPECT_EQ(m_Reports.GetCount(), 0u);

    EXPECT_EQ(Handle.GetResource(), nullptr);
    EXPECT_TRUE(m_Reports.Contains("m_bValidHandle"));

    Engine::CTypedResourceHandle<CTexture> Typed;
    EXPECT_FALSE(Typed.IsValidHandle());
    EXPECT_EQ(Typed.Get(), nullptr);
    EXPECT_EQ(s_Destroyed, 0);
}

TEST_F(ResourceHandleTest, NamedResourceIsCreatedOnceAndFoundInAnyCase)
{
    auto First = Get<CTexture>("Data/Sky.png");
    ASSERT_TRUE(First.IsValidHandle());
    EXPECT_EQ(First->GetName(), "Data/Sky.png");
    EXPECT_FALSE(First->IsLoadRequested());
    EXPECT_FALSE(First->IsLoaded());
    EXPECT_EQ(First->GetRefCount(), 1u);

    // Names are matched without regard to case, so this finds the first resource and adds a
    // reference. The stored name keeps the spelling of the first request.
    auto Second = Get<CTexture>("DATA/sky.PNG");
    EXPECT_EQ(Second.Get(), First.Get());
    EXPECT_EQ(First->GetRefCount(), 2u);
    EXPECT_EQ(First->GetName(), "Data/Sky.png");
    EXPECT_EQ(Manager().GetResourceCount(), 1u);

    // Looking up an unknown name gives an invalid handle and adds no entry, unlike
    // GetNamedResource.
    EXPECT_FALSE(Manager().GetLoadedResource("Data/Other.png").IsValidHandle());
    EXPECT_EQ(Manager().GetResourceCount(), 1u);

    auto Made = Get<CMadeByFactory>("made");
    EXPECT_TRUE(Made->m_bFromFactory);
}

TEST_F(ResourceHandleTest, CountsFollowCopiesAndTheLastReleaseFrees)
{
    auto Handle = Get<CTexture>("tex");
    CTexture* pTexture = Handle.Get();
    {
        Engine::CResourceHandle Copy(Handle);
        Engine::CTypedResourceHandle<CTexture> TypedCopy(Handle);
        Engine::CResourceHandle Assigned;
        Assigned = Copy;
        // Handle, Copy, TypedCopy and Assigned make four.
        EXPECT_EQ(pTexture->GetRefCount(), 4u);
        Copy.Release();
        // The second release acts on an invalid handle and must not take another reference: the
        // count goes from 4 to 3, not to 2.
        Copy.Release();
        EXPECT_FALSE(Copy.IsValidHandle());
        EXPECT_EQ(pTexture->GetRefCount(), 3u);
    }
    // Leaving the block destroyed TypedCopy and Assigned, which brings 3 down to 1.
    EXPECT_EQ(pTexture->GetRefCount(), 1u);

    // Self-assignment through both forms keeps the count and the resource.
    Handle = Handle;
    // The cast selects the assignment from an untyped handle. With a count of 1, dropping the old
    // reference before taking the new one would free the resource.
    Handle = static_cast<const Engine::CResourceHandle&>(Handle);
    EXPECT_EQ(Handle.Get(), pTexture);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    EXPECT_EQ(s_Destroyed, 0);

    Handle.Release();
    EXPECT_EQ(s_Destroyed, 1);
    EXPECT_FALSE(IsKnown("tex"));
    EXPECT_EQ(Handle.Get(), nullptr);

    // A later request of the name makes a new resource.
    auto Again = Get<CTexture>("TEX");
    EXPECT_EQ(Again->GetRefCount(), 1u);
    // The spelling of the new request shows that this is a fresh entry and not the old "tex".
    EXPECT_EQ(Again->GetName(), "TEX");
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(ResourceHandleTest, AssignmentTakesTheNewReferenceBeforeFreeingTheOld)
{
    Engine::CResourceHandle A = Get<CTexture>("x");
    Engine::CResourceHandle B = Get<CTexture>("y");
    auto* pX = static_cast<CTestResource*>(A.GetResource());
    Engine::IResource* pY = B.GetResource();
    uint32_t CountOfYWhenXDies = 0;
    // Samples y's count from inside x's destructor, the one moment that shows the order of the two
    // steps in the assignment.
    pX->m_OnDestroy = [&] { CountOfYWhenXDies = pY->GetRefCount(); };

    A = B;
    // B and the already updated A make two. Had x been released first, the count would still be 1
    // here.
    EXPECT_EQ(CountOfYWhenXDies, 2u);
    EXPECT_EQ(s_Destroyed, 1);
    EXPECT_FALSE(IsKnown("x"));
    EXPECT_TRUE(A.IsValidHandle());

    // Assigning an invalid handle drops the reference.
    A = Engine::CResourceHandle();
    EXPECT_FALSE(A.IsValidHandle());
    EXPECT_EQ(pY->GetRefCount(), 1u);
}

TEST_F(ResourceHandleTest, MovesCarryTheReferenceAndLeaveTheSourceInvalid)
{
    auto Typed = Get<CTexture>("m");
    CTexture* pTexture = Typed.Get();

    Engine::CTypedResourceHandle<CTexture> Moved(std::move(Typed));
    EXPECT_EQ(Moved.Get(), pTexture);
    // Reading a moved-from handle is deliberate here: being invalid is part of what a move
    // promises.
    EXPECT_FALSE(Typed.IsValidHandle());
    EXPECT_EQ(Typed.Get(), nullptr);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);

    // Into the untyped base, and back by assignment.
    Engine::CResourceHandle Untyped(std::move(Moved));
    // The move went through the untyped base, yet the typed handle must also stop returning its
    // pointer.
    EXPECT_EQ(Moved.Get(), nullptr);
    EXPECT_EQ(Untyped.GetResource(), pTexture);
    Typed = Engine::CTypedResourceHandle<CTexture>(std::move(Untyped));
    EXPECT_FALSE(Untyped.IsValidHandle());
    EXPECT_EQ(Typed.Get(), pTexture);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);

    // Self-move keeps the reference.
    Engine::CTypedResourceHandle<CTexture>& Self = Typed;
    Typed = std::move(Self);
    EXPECT_EQ(Typed.Get(), pTexture);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);

    // Move assignment drops what the target held; the moved resource lives on.
    auto Other = Get<CTexture>("n");
    Other = std::move(Typed);
    // Only the resource named "n" has died; the one moved in follows at the release below, making
    // two.
    EXPECT_EQ(s_Destroyed, 1);
    EXPECT_FALSE(IsKnown("n"));
    EXPECT_EQ(Other.Get(), pTexture);
    EXPECT_EQ(pTexture->GetRefCount(), 1u);
    Other.Release();
    EXPECT_EQ(s_Destroyed, 2);
    EXPECT_EQ(m_Reports.GetCount(), 0u);
}

TEST_F(ResourceHandleTest, ComparisonAfterRelease)
{
    Engine::CResourceHandle A = Get<CTexture>("a");
    Engine::CResourceHandle SameAsA = A;
    Engine::CResourceHandle B = Get<CTexture>("b");
    EXPECT_FALSE(A != SameAsA);
    EXPECT_TRUE(A != B);

    SameAsA.Release();
    EXPECT_FALSE(SameAsA.IsValidHandle());
    EXPECT_TRUE(A != SameAsA);
    EXPECT_TRUE(SameAsA != A);
    // Two invalid handles compare equal, even though one of them once referred to a resource.
    EXPECT_FALSE(SameAsA != Engine::CResourceHandle());

    // Handles key ordered containers: copies of one handle are one key.
    std::set<Engine::CResourceHandle> Keys{A, B, Engine::CResourceHandle(A)};
    // Three handles go in, but the copy of A is equivalent to A, so two keys remain.
    EXPECT_EQ(Keys.size(), 2u);
}

TEST_F(ResourceHandleTest, FreeingAResourceReleasesTheHandlesItHolds)
{
    auto Holder = Get<CTestResource>("holder");
    // The temporary handle ends with this statement, which leaves m_Held as the only reference to
    // "held". Freeing the holder therefore frees both resources.
    Holder->m_Held = Get<CTexture>("held");
    EXPECT_TRUE(IsKnown("held"));
    Holder.Release();
    EXPECT_EQ(s_Destroyed, 2);
    EXPECT_FALSE(IsKnown("held"));
}

// Stepping a handle along a chain: the handle assigned from may live inside
// the resource that the assignment frees.
TEST_F(ResourceHandleTest, AssignmentFromAHandleInsideTheFreedResource)
{
    for (const bool bMove : {false, true})
    {
        SCOPED_TRACE(bMove ? "move" : "copy");
        // Both passes run within one test, so SetUp does not reset the counter between them.
        s_Destroyed = 0;
        auto Current = Get<CLink>("first");
        Current->m_Next = Get<CLink>("second");
        // Taken beforehand, because m_Next is destroyed together with the first link.
        CLink* pSecond = Current->m_Next.Get();
        if (bMove)
            Current = std::move(Current->m_Next);
        else
            Current = Current->m_Next;
        EXPECT_EQ(s_Destroyed, 1);
        EXPECT_FALSE(IsKnown("first"));
        EXPECT_EQ(Current.Get(), pSecond);
        // When copying, the second link briefly has two references, Current and m_Next, and loses
        // one as the first link dies. When moving, the single reference just changes hands. Both
        // end at 1.
        EXPECT_EQ(pSecond->GetRefCount(), 1u);
    }
}

// A name pointed at another entry keeps that entry when the resource first
// known under it is freed.
TEST_F(ResourceHandleTest, ReleaseKeepsANameThatWasPointedElsewhere)
{
    auto Old = Get<CTexture>("shared");
    auto Imported = Get<CTexture>("imported");
    m_Manager.TakeOverName(Imported, "Shared");
    // Old is still named "shared", so removing the map entry by name alone would cut off the
    // imported resource that now owns that key.
    Old.Release();
    EXPECT_EQ(s_Destroyed, 1);
    auto Found = Manager().GetLoadedResource("SHARED");
    ASSERT_TRUE(Found.IsValidHandle());
    EXPECT_EQ(Found.GetResource(), Imported.Get());
    // Found holds a reference of its own, so both handles must go before the name can disappear.
    Found.Release();
    Imported.Release();
    EXPECT_FALSE(IsKnown("shared"));
}

TEST_F(ResourceHandleTest, TypedHandleAcceptsItsClassAndDerivedClasses)
{
    Engine::CResourceHandle Tower = Get<CTowerTemplate>("tower");
    Engine::CTypedResourceHandle<CActorTemplate> FromUntyped(Tower);
    Engine::CTypedResourceHandle<CTowerTemplate> TypedTower(Tower);
    Engine::CTypedResourceHandle<CActorTemplate> FromTyped(TypedTower);
    Engine::CTypedResourceHandle<CActorTemplate> Assigned;
    Assigned = Tower;
    auto Cast = Tower.Cast<CActorTemplate>();
    for (const auto* pHandle : {&FromUntyped, &FromTyped, &Assigned, &Cast})
    {
        EXPECT_TRUE(pHandle->IsValidHandle());
        EXPECT_EQ(pHandle->Get(), Tower.GetResource());
    }
    // Tower, TypedTower, FromUntyped, FromTyped, Assigned and Cast hold one reference each.
    EXPECT_EQ(Tower.GetResource()->GetRefCount(), 6u);
    EXPECT_EQ(m_Reports.GetCount(), 0u);

    EXPECT_TRUE(FromTyped.IsTypeOf(Engine::CResourceHandle::GetStaticType()));
    // Handles have types of their own, apart from those of the resources: each instantiation
    // differs, while all derive from the untyped handle.
    EXPECT_NE(FromTyped.GetType(), TypedTower.GetType());
}

// Every way of arriving at a typed handle on a resource of the wrong class
// reports it and leaves the handle invalid, without the reference.
TEST_F(ResourceHandleTest, WrongClassIsReportedAndLeavesTheHandleInvalid)
{
    // The expected strings are the source text of the assertion conditions in the handle code, so
    // rewording a condition there means changing it here too.
    const char* szUntyped = "!IsValidHandle() || (*m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())";
    Engine::CTypedResourceHandle<CTexture> Texture = Get<CTexture>("tex");
    Engine::CTypedResourceHandle<CActorTemplate> Template = Get<CActorTemplate>("template");
    // A reference and not a copy, so Texture's count stays at 1 while the untyped overloads are
    // still chosen.
    const Engine::CResourceHandle& Untyped = Texture;

    struct Case
    {
        const char* m_szName;
        std::function<Engine::CTypedResourceHandle<CMaterial>()> m_Make;
        const char* m_szExpression;
    };
    // Each row makes a material handle on the texture in a different way and names the condition
    // that should fail. The assignment row starts from a valid handle, so it also shows that the
    // old material is dropped. The last row finds the texture through "TEX" and fails on its
    // class.
    const Case Cases[] = {
        {"from untyped", [&] { return Engine::CTypedResourceHandle<CMaterial>(Untyped); },
         szUntyped},
        {"from typed", [&] { return Engine::CTypedResourceHandle<CMaterial>(Texture); },
         "(*_handle.m_oIter)->IsTypeOf(Base::CTypeInfo<T>::GetID())"},
        {"cast", [&] { return Untyped.Cast<CMaterial>(); },
         "(*m_oIter)->IsTypeOf(Base::CTypeInfo<NewType>::GetID())"},
        {"assigned over a valid handle",
         [&] {
             Engine::CTypedResourceHandle<CMaterial> Handle = Get<CMaterial>("material");
             Handle = Untyped;
             return Handle;
         },
         szUntyped},
        {"named lookup", [&] { return Get<CMaterial>("TEX"); }, szUntyped},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.m_szName);
        m_Reports.Clear();
        Engine::CTypedResourceHandle<CMaterial> Handle = c.m_Make();
        EXPECT_FALSE(Handle.IsValidHandle());
        EXPECT_EQ(Handle.Get(), nullptr);
        // Exactly one: returning the invalid handle out of the lambda must not raise a second
        // report.
        ASSERT_EQ(m_Reports.GetCount(), 1u);
        EXPECT_TRUE(m_Reports.Contains(c.m_szExpression));
        EXPECT_TRUE(m_Reports.Contains("Invalid handle cast"));
        // The refused conversion must not keep a reference; only Texture itself still counts.
        EXPECT_EQ(Texture->GetRefCount(), 1u);
    }
    // The material made by the assignment case was freed with its last handle.
    EXPECT_FALSE(IsKnown("material"));

    // A base-class handle does not turn into a derived one.
    m_Reports.Clear();
    Engine::CTypedResourceHandle<CTowerTemplate> Tower(Template);
    EXPECT_FALSE(Tower.IsValidHandle());
    EXPECT_TRUE(m_Reports.Contains("Invalid handle cast"));
}

TEST_F(ResourceHandleTest, ReleaseThroughTheUntypedBaseClearsTheTypedPointer)
{
    auto Keep = Get<CTexture>("tex");
    auto Typed = Keep;
    // The cast makes this the base class's Release. The typed handle must not go on returning a
    // pointer it no longer holds a reference for.
    static_cast<Engine::CResourceHandle&>(Typed).Release();
    EXPECT_EQ(Typed.Get(), nullptr);
    EXPECT_EQ(Keep->GetRefCount(), 1u);
}

// The flag is set before the subscribers run, and every SetLoaded raises.
TEST_F(ResourceHandleTest, SetLoadedRaisesTheLoadedEvent)
{
    struct CListener
    {
        void OnLoaded()
        {
            ++m_Calls;
            // Read during the callback, since a check made after SetLoaded returned could not tell
            // whether the flag or the event came first.
            m_bSawFlag = m_pResource->IsLoaded();
        }
        Engine::IResource* m_pResource = nullptr;
        int m_Calls = 0;
        bool m_bSawFlag = false;
    };
    auto Handle = Get<CTexture>("tex");
    // The resource's name and its file name are separate: a resource requested by name has no file
    // name until one is set.
    EXPECT_TRUE(Handle->GetFileName().GetFullFileName().empty());
    Handle->SetFileName(Base::CFileName("Data/Textures/Sky.png"));
    EXPECT_EQ(Handle->GetFileName().GetFullFileName(), Base::CFileName("Data/Textures/Sky.png").GetFullFileName());

    CListener Listener;
    Listener.m_pResource = Handle.Get();
    Base::CEventMemberSubscriber<CListener, void()> Subscriber;
    Subscriber.Set(&Listener, &CListener::OnLoaded);
    Handle->RegisterToEventLoaded(&Subscriber);
    Handle->SetLoaded();
    EXPECT_TRUE(Listener.m_bSawFlag);
    // The resource is already loaded, but the event is raised again, so the listener reaches two
    // calls.
    Handle->SetLoaded();
    EXPECT_EQ(Listener.m_Calls, 2);
    // Subscriber is declared after Handle and so is destroyed first; it must leave the event while
    // the resource is still alive.
    Handle->UnregisterFromEventLoaded(&Subscriber);
    Handle->SetLoaded();
    EXPECT_EQ(Listener.m_Calls, 2);
    EXPECT_TRUE(Handle->IsLoaded());
}
} // namespace
