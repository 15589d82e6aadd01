#include "engine/animation/AnimationPlayer.h"

#include "base/Assert.h"

namespace Engine
{
CAnimationPlayer::~CAnimationPlayer()
{
    for (size_t i = 0; i < m_Handlers.GetSize(); ++i)
        delete m_Handlers[i];
}

void CAnimationPlayer::AddMessageHandler(CAnimationMessageHandler* _pHandler)
{
    BASE_ASSERT(_pHandler != nullptr);
    if (_pHandler != nullptr)
        m_Handlers.Add(_pHandler);
}

int32_t CAnimationPlayer::GetMessageTypeID(const Base::CString& _strName) const
{
    for (size_t i = 0; i < m_Handlers.GetSize(); ++i)
        if (m_Handlers[i]->GetName() == _strName)
            return m_Handlers[i]->GetTypeID();
    const Base::CString strMessage = "'" + _strName + "' is an unknown messageType";
    Base::FatalError("0", strMessage.c_str());
}

const Base::CString& CAnimationPlayer::GetMessageTypeName(int32_t _TypeID) const
{
    for (size_t i = 0; i < m_Handlers.GetSize(); ++i)
        if (m_Handlers[i]->GetTypeID() == _TypeID)
            return m_Handlers[i]->GetName();
    const Base::CString strMessage = "Type " + Base::ConvertToString(_TypeID) + " is an unknown message Type ID";
    Base::FatalError("0", strMessage.c_str());
}
} // namespace Engine
