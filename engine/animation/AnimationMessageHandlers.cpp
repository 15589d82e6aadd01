/*
 * Prepares and carries out the messages an animation raises. Preparing checks the parameters,
 * fills in the optional ones and, for sounds, imports and animation changes, loads the named file
 * into the message itself. Carrying out relies on that handle, so PreProcess has to run before
 * Process on the same message. Bad data throws an exception that refuses the animation, whereas an
 * unprepared message is a fatal error.
 */
#include "engine/animation/AnimationMessageHandlers.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/FileName.h"
#include "base/Logger.h"
#include "engine/app/Application.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/CompositeControllerData.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundPlayer.h"

namespace Engine
{
namespace
{
// Parameter 0 names a file below the data folder, loaded through the
// manager, which refuses names that would leave it. A file that cannot be
// had, or that holds another kind of resource, refuses the animation.
void ResolveResource(CAnimationMessage* _pMessage, Base::CTypeID _Expected)
{
    // Reads the first parameter unchecked, so each caller makes sure beforehand that there is one.
    const Base::CString& strPath = _pMessage->m_ParamArray[0];
    _pMessage->m_ResourceUsed = GetResourceManager().LoadResource(Base::CFileName(strPath));
    if (!_pMessage->m_ResourceUsed.IsValidHandle())
        throw Base::CException("_pMessage->m_ResourceUsed.IsValidHandle()",
                               "Resource '" + strPath + "' referenced in animation message not found");
    if (!_pMessage->m_ResourceUsed.GetResource()->IsTypeOf(_Expected))
    {
        // Let go before throwing: a handle of the wrong type is still a valid one, and
        // RequireResolved would accept it.
        _pMessage->m_ResourceUsed.Release();
        throw Base::CException("_pMessage->m_ResourceUsed.IsValidHandle()",
                               "Resource '" + strPath + "' referenced in animation message is of the wrong type");
    }
}

// Carrying out a message that was never prepared is a fault of the program,
// not of the data.
void RequireResolved(const CAnimationMessage& _Message)
{
    if (!_Message.m_ResourceUsed.IsValidHandle())
        Base::FatalError("_message.m_ResourceUsed.IsValidHandle()", "PreProcess has not been called");
}

// The caller evaluates the condition and passes its text along, so the exception can show both the
// failed test and the expected parameters.
void RequireParameters(bool _bEnough, const char* _szExpression, const char* _szUsage)
{
    if (!_bEnough)
        throw Base::CException(_szExpression, _szUsage);
}
} // namespace

const Base::CString& CPlaySoundHandler::GetName() const
{
    // A local static, so the returned reference stays valid after the call.
    static const Base::CString s_strName("PlaySound");
    return s_strName;
}

void CPlaySoundHandler::PreProcess(CAnimationMessage* _pMessage)
{
    RequireParameters(_pMessage->m_ParamArray.GetSize() == 1,
                      "_pMessage->m_ParamArray.GetSize() == 1",
                      "PlaySound message param should be <Relative Sound Path>");
    ResolveResource(_pMessage, CSound::GetStaticType());
}

void CPlaySoundHandler::Process(const CAnimationMessage& _Message)
{
    RequireResolved(_Message);
    CApplication* pApplication = GetApplication();
    CSoundPlayer* pSoundPlayer = pApplication != nullptr ? pApplication->GetSoundPlayer() : nullptr;
    if (pSoundPlayer == nullptr)
    {
        // The flag belongs to the handler, so the warning is logged once and not for every sound
        // message played.
        if (!m_bSilenceReported)
        {
            m_bSilenceReported = true;
            Base::CLogger::GetInstance().Log("PlaySound animation messages are ignored: there is no sound player",
                                             Base::LogLevel::Warning,
                                             pApplication != nullptr ? pApplication->GetLogSystem() : 0);
        }
        return;
    }
    // The conversion to a sound handle rests on the type check made by PreProcess.
    pSoundPlayer->PlaySound(CTypedResourceHandle<CSound>(_Message.m_ResourceUsed), false, 0.0f);
}

const Base::CString& CImportHandler::GetName() const
{
    static const Base::CString s_strName("Import");
    return s_strName;
}

void CImportHandler::PreProcess(CAnimationMessage* _pMessage)
{
    RequireParameters(_pMessage->m_ParamArray.GetSize() >= 2, "_pMessage->m_ParamArray.GetSize() >= 2",
                      "Import message params should be <Data to import> <Leaf name to plug on><Unique Name for "
                      "the imported Skin>");
    // The third parameter is optional; an empty one is added so that a prepared message has at
    // least three.
    if (_pMessage->m_ParamArray.GetSize() == 2)
        _pMessage->m_ParamArray.Add(Base::CString());
    ResolveResource(_pMessage, CCompositeControllerData::GetStaticType());
}

void CImportHandler::Process(const CAnimationMessage& _Message)
{
    RequireResolved(_Message);
}

const Base::CString& CSetAnimationHandler::GetName() const
{
    static const Base::CString s_strName("SetAnimation");
    return s_strName;
}

void CSetAnimationHandler::PreProcess(CAnimationMessage* _pMessage)
{
    Base::CArray<Base::CString>& Params = _pMessage->m_ParamArray;
    RequireParameters(Params.GetSize() >= 1, "_pMessage->m_ParamArray.GetSize() >= 1",
                      "SetAnimation message param should be <Relative Animation Path><true/false for loop><true/false "
                      "for destruction at the end><Name of the importedSkin>");
    // The three tests run in this order because each addition makes the next one true. A lone path
    // grows to path, "false", "true" and an empty name, while a message with two parameters enters
    // at the second test and keeps its own loop value. A prepared message therefore has at least
    // four parameters.
    if (Params.GetSize() == 1)
        Params.Add(Base::CString("false"));
    if (Params.GetSize() == 2)
        Params.Add(Base::CString("true"));
    if (Params.GetSize() == 3)
        Params.Add(Base::CString());
    ResolveResource(_pMessage, CAnimation::GetStaticType());
}

void CSetAnimationHandler::Process(const CAnimationMessage& _Message)
{
    RequireResolved(_Message);
}

const Base::CString& CDoEventHandler::GetName() const
{
    static const Base::CString s_strName("DoEvent");
    return s_strName;
}

void CDoEventHandler::PreProcess(CAnimationMessage* _pMessage)
{
    // This message has no required parameters and loads nothing, so there is only the pointer to
    // check.
    BASE_ASSERT(_pMessage);
}

const Base::CString& CDestroyHandler::GetName() const
{
    static const Base::CString s_strName("Destroy");
    return s_strName;
}

void CDestroyHandler::PreProcess(CAnimationMessage* _pMessage)
{
    BASE_ASSERT(_pMessage);
}

// Creates new handlers on every call, so each player has its own sound handler and with it its own
// once-only warning.
void AddEngineMessageHandlers(CAnimationPlayer& _Player)
{
    _Player.AddMessageHandler(new CPlaySoundHandler());
    _Player.AddMessageHandler(new CImportHandler());
    _Player.AddMessageHandler(new CSetAnimationHandler());
    _Player.AddMessageHandler(new CDoEventHandler());
    _Player.AddMessageHandler(new CDestroyHandler());
}
} // namespace Engine
