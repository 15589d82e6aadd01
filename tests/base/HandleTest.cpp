#include "base/Handle.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Actor.h"
#include "tests/support/TestSupport.h"

using Base::CActor;
using Base::CHandle;

namespace
{
class CWalker : public CActor
{
    BASE_DECLARE_TYPE(CWalker, CActor)
public:
    int m_iSteps = 0;
};

class CFlyer : public CActor
{
    BASE_DECLARE_TYPE(CFlyer, CActor)
};

// A family of its own, to show ids never cross families.
class CToken : public Base::CHandled<CToken>
{
};

// One slot of storage that every new object takes: the next object of the
// class gets the address of the last one, as a pool allocator would give it.
template <class T> class CReusedSlot
{
public:
    template <class... A> T* Make(A&&... _Args)
    {
        return new (m_Storage) T(std::forward<A>(_Args)...);
    }
    static void Free(T* _pObject) { _pObject->~T(); }

private:
    alignas(T) unsigned char m_Storage[sizeof(T)];
};

TEST(HandleTest, AHandleResolvesWhileItsActorLivesAndNeverAfter)
{
    const size_t uLive = Base::HandleTable::GetLiveCount();
    auto pActor = std::make_unique<CWalker>();
    const CHandle<CWalker> Walker(pActor.get());
    const CHandle<CActor> Actor(pActor.get());
    EXPECT_EQ(Base::HandleTable::GetLiveCount(), uLive + 1);
    EXPECT_EQ(Walker.Get(), pActor.get());
    EXPECT_EQ(Actor.Get(), pActor.get());
    pActor.reset();
    EXPECT_EQ(Walker.Get(), nullptr);
    EXPECT_FALSE(Actor.IsAlive());
    EXPECT_EQ(Base::HandleTable::GetLiveCount(), uLive);
}

TEST(HandleTest, AStaleHandleIsRefusedWhenANewActorOfTheSameClassTakesTheAddress)
{
    CReusedSlot<CWalker> Slot;
    CWalker* pFirst = Slot.Make();
    pFirst->m_iSteps = 1;
    const CHandle<CWalker> First(pFirst);
    CReusedSlot<CWalker>::Free(pFirst);

    CWalker* pSecond = Slot.Make();
    pSecond->m_iSteps = 2;
    ASSERT_EQ(static_cast<void*>(pSecond), static_cast<void*>(pFirst));
    EXPECT_EQ(First.Get(), nullptr);
    // The id differs in its serial, whatever slot of the table it took.
    const CHandle<CWalker> Second(pSecond);
    EXPECT_NE(First, Second);
    EXPECT_EQ(Second.Get(), pSecond);
    CReusedSlot<CWalker>::Free(pSecond);
    EXPECT_EQ(Second.Get(), nullptr);
}

TEST(HandleTest, AnIdResolvesOnlyToItsClassAndItsFamily)
{
    CFlyer Flyer;
    CToken Token;
    // Of another class of the same family: null, and the handle is not
    // trusted with the object.
    EXPECT_EQ(CHandle<CWalker>::FromId(Flyer.GetHandleId()).Get(), nullptr);
    EXPECT_EQ(CHandle<CActor>::FromId(Flyer.GetHandleId()).Get(), &Flyer);
    // Of another family: null, though the slot is live.
    EXPECT_EQ(CHandle<CActor>::FromId(Token.GetHandleId()).Get(), nullptr);
    EXPECT_EQ(CHandle<CToken>::FromId(Token.GetHandleId()).Get(), &Token);
    // The null id and ids past the table.
    EXPECT_EQ(CHandle<CActor>().Get(), nullptr);
    EXPECT_EQ(CHandle<CActor>(nullptr).Get(), nullptr);
    EXPECT_EQ(CHandle<CActor>::FromId(Base::SHandleId{0xFFFFFFu, 1}).Get(), nullptr);
}

TEST(HandleTest, ACopiedObjectHasItsOwnId)
{
    CToken First;
    CToken Copy(First);
    EXPECT_NE(First.GetHandleId(), Copy.GetHandleId());
    Copy = First;
    EXPECT_EQ(CHandle<CToken>::FromId(Copy.GetHandleId()).Get(), &Copy);
    EXPECT_EQ(CHandle<CToken>::FromId(First.GetHandleId()).Get(), &First);
}

TEST(HandleTest, DestroyingTwiceThroughHandlesIsReportedAndFreesOnce)
{
    CActor Root;
    CActor* pChild = Root.AddChildActor(std::make_unique<CWalker>());
    CHandle<CActor> Holder(pChild);
    CHandle<CActor> OtherHolder = Holder;
    const auto Destroy = [&Root](CActor* _pActor) { Root.DestroyChildActor(_pActor); };

    TestSupport::CAssertionRecorder Assertions;
    EXPECT_TRUE(Base::DestroyThroughHandle(Holder, Destroy));
    EXPECT_EQ(Assertions.GetCount(), 0u);
    EXPECT_TRUE(Holder.IsNull());
    EXPECT_EQ(Root.GetNode()->GetChildCount(), 0u);
    // The second holder's object is gone: reported, nothing freed (the
    // sanitizers would catch a second delete).
    EXPECT_FALSE(Base::DestroyThroughHandle(OtherHolder, Destroy));
    EXPECT_EQ(Assertions.GetCount(), 1u);
    EXPECT_FALSE(Base::DestroyThroughHandle(OtherHolder, Destroy));
    EXPECT_EQ(Assertions.GetCount(), 2u);
}

TEST(HandleTest, ReleasingAnIdThatIsNotLiveIsReported)
{
    Base::SHandleId Id;
    {
        CToken Token;
        Id = Token.GetHandleId();
    }
    const size_t uLive = Base::HandleTable::GetLiveCount();
    TestSupport::CAssertionRecorder Assertions;
    Base::HandleTable::Release(Id);
    Base::HandleTable::Release(Base::SHandleId());
    EXPECT_EQ(Assertions.GetCount(), 2u);
    EXPECT_EQ(Base::HandleTable::GetLiveCount(), uLive);
}

// A slot freed and taken again many times keeps refusing every old id.
TEST(HandleTest, EveryOldIdOfAReusedSlotStaysStale)
{
    std::vector<Base::SHandleId> Old;
    for (int i = 0; i < 100; ++i)
    {
        CToken Token;
        for (const Base::SHandleId& Id : Old)
            ASSERT_EQ(CHandle<CToken>::FromId(Id).Get(), nullptr);
        Old.push_back(Token.GetHandleId());
    }
}
} // namespace
