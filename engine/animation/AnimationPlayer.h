// The animation player as the animation loader sees it: the registered
// message handlers, which turn message type names into ids and back and
// prepare each loaded message (loading the resource it names, for instance).
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/String.h"

namespace Engine
{
class CAnimationMessage;

class CAnimationMessageHandler
{
public:
    CAnimationMessageHandler(const Base::CString& _strName, int32_t _TypeID)
        : m_strName(_strName), m_TypeID(_TypeID)
    {
    }
    virtual ~CAnimationMessageHandler() = default;
    CAnimationMessageHandler(const CAnimationMessageHandler&) = delete;
    CAnimationMessageHandler& operator=(const CAnimationMessageHandler&) = delete;

    virtual const Base::CString& GetName() const { return m_strName; }
    int32_t GetTypeID() const { return m_TypeID; }
    // Called once for each loaded message of this handler's type.
    virtual void PreProcess(CAnimationMessage& /*_Message*/) {}

private:
    Base::CString m_strName;
    int32_t m_TypeID;
};

class CAnimationPlayer
{
public:
    CAnimationPlayer() = default;
    virtual ~CAnimationPlayer();
    CAnimationPlayer(const CAnimationPlayer&) = delete;
    CAnimationPlayer& operator=(const CAnimationPlayer&) = delete;

    // The player owns the handler.
    void AddMessageHandler(CAnimationMessageHandler* _pHandler);
    uint32_t GetMessageHandlerCount() const { return static_cast<uint32_t>(m_Handlers.GetSize()); }
    CAnimationMessageHandler* GetMessageHandler(uint32_t _uIndex) const { return m_Handlers[_uIndex]; }

    // Of the first handler with that name or id; an unknown one is fatal.
    int32_t GetMessageTypeID(const Base::CString& _strName) const;
    const Base::CString& GetMessageTypeName(int32_t _TypeID) const;

private:
    Base::CArray<CAnimationMessageHandler*> m_Handlers;
};
} // namespace Engine
