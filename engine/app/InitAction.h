// One step of the start-up queue: a state with an id, a priority and the ids
// it must follow. The application orders the queue as actions are added; each
// action pops itself from the initializer once its work is done, so at most
// one finishes per frame and one that waits simply returns. Finishing hands
// the step's release steps to the application's release chain, so teardown
// mirrors what start-up actually did.
#pragma once

#include <cstdint>
#include <vector>

#include "base/State.h"
#include "base/String.h"
#include "base/TypeInfo.h"

namespace Engine
{
class CReleaseChain;

// Every action logs under the application's "System" logger system.
class CInitActionParams : public Base::CStateParams
{
    BASE_DECLARE_TYPE(CInitActionParams, Base::CStateParams)
public:
    explicit CInitActionParams(uint32_t _LogSystem) : m_LogSystem(_LogSystem) {}

    uint32_t m_LogSystem;
};

// T is the type of the member the action fills (an owning pointer). Each T has a type of
// its own, so an action can tell that it was handed the block it expects.
template <class T>
class CTypedInitActionParams : public CInitActionParams
{
    BASE_DECLARE_TYPE(CTypedInitActionParams, CInitActionParams)
public:
    CTypedInitActionParams(uint32_t _LogSystem, T* _pTarget)
        : CInitActionParams(_LogSystem), m_pTarget(_pTarget)
    {
    }

    T* m_pTarget;
};

class CInitAction : public Base::CState
{
    BASE_DECLARE_TYPE(CInitAction, Base::CState)
public:
    CInitAction() = default;
    // A block still held (an action that never ran) goes with the action.
    ~CInitAction() override;

    // Takes ownership of a heap block; null is kept as null. A block that is
    // not an init-action block is fatal and stays the caller's.
    bool Init(const Base::CStateParams* _pParams) override;
    bool SetParams(const Base::CStateParams* _pParams) { return Init(_pParams); }
    // The machine calls this just before it deletes a popped action.
    void Release() override;
    void ClearParams();

    virtual int32_t GetPriority() const = 0;
    virtual const std::vector<int32_t>& GetDependencies() const = 0;
    virtual int32_t GetID() const = 0;

    const CInitActionParams* GetParams() const { return m_pParams; }

protected:
    // What undoes this step's work, added to the chain when the step
    // finishes. Steps act on the member the block points at, not on the
    // object made, so what a later hand put there is released in its place.
    virtual void AddReleaseSteps(CReleaseChain& /*_Chain*/) {}

    // The member a typed block points at. A missing block or one of another
    // type is fatal.
    template <class T>
    T* GetTarget() const
    {
        if (m_pParams == nullptr)
            Base::ReportBadCast();
        return Base::DynamicCast<CTypedInitActionParams<T>>(m_pParams, true)->m_pTarget;
    }

    uint32_t GetLogSystem() const { return m_pParams != nullptr ? m_pParams->m_LogSystem : 0; }
    void Log(const Base::CString& _strText, int32_t _iLevel = 0) const;
    // Hands the release steps to the application, when there is one, and
    // leaves the initializer's stack; the action is deleted after the update.
    void Finish();

private:
    const CInitActionParams* m_pParams = nullptr;
};
} // namespace Engine
