/*
 * Keeps an effect in the map's draw list while it plays, and loads the effect file that an
 * animation message names. OnStarted adds the effect to the list; OnStopped takes it out and
 * forgets the map. The render key orders it by layer first, then by its y position. On the message
 * side PreProcess must run before Process, which only asserts that the resource is there.
 */
#include "td/actors/effects/TyxVfx.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "base/FileName.h"
#include "engine/resources/ResourceManager.h"
#include "td/actors/TDActor.h"
#include "td/field/Map.h"

namespace TD
{
CTyxVfx::CTyxVfx(CMap* _pMap, const Engine::CTypedResourceHandle<Engine::CVfxData>& _Data, int32_t _iLayer)
    : Engine::CVfx(_Data), m_pMap(_pMap), m_iLayer(_iLayer)
{
}

CTyxVfx::~CTyxVfx()
{
    // Null once OnStopped has run, so this only detaches an effect deleted before it stopped.
    if (m_pMap != nullptr)
        m_pMap->DetachEffect(this);
}

void CTyxVfx::SetRenderKey(int32_t _iKey)
{
    m_iFixedRenderKey = _iKey;
    m_bFixedRenderKey = true;
}

uint32_t CTyxVfx::GetRenderKey() const
{
    if (m_bFixedRenderKey)
        return static_cast<uint32_t>(m_iFixedRenderKey);
    // The layer sits above the 11 bits of the y term, so it outweighs any such term below 2048.
    // Layer 1 at y 99.5 gives 2048 | 100 = 2148, and the key (2148 << 18) | 0x28000 = 0x21928000.
    const uint32_t uDepth = (static_cast<uint32_t>(m_iLayer) << 11) | static_cast<uint32_t>(CTDActor::TruncateClamped(static_cast<double>(GetPosition().y) + 1.0));
    return (uDepth << 18) | 0x28000u;
}

void CTyxVfx::OnStarted()
{
    Engine::CVfx::OnStarted();
    if (m_pMap != nullptr)
        m_pMap->AddRenderable(this);
}

void CTyxVfx::OnStopped()
{
    Engine::CVfx::OnStopped();
    // The effect manager deletes it from here on.
    if (m_pMap != nullptr)
        m_pMap->DetachEffect(this);
    m_pMap = nullptr;
}

const Base::CString& CPlayTyxVfxHandler::GetName() const
{
    static const Base::CString s_strName("PlayTyxVfx");
    return s_strName;
}

void CPlayTyxVfxHandler::Process(const Engine::CAnimationMessage& _Message)
{
    Base::AssertMsg(_Message.m_ResourceUsed.IsValidHandle(), "_message.m_ResourceUsed.IsValidHandle()",
                    "PreProcess has not been called", "", 0);
}

void CPlayTyxVfxHandler::PreProcess(Engine::CAnimationMessage* _pMessage)
{
    BASE_ASSERT(_pMessage);
    if (_pMessage == nullptr)
        return;
    // The message comes from a file: a bad one refuses the animation.
    const size_t uCount = _pMessage->m_ParamArray.GetSize();
    if (uCount != 1 && uCount != 2)
        throw Base::CException("_pMessage->m_ParamArray.GetSize() == 1 || _pMessage->m_ParamArray.GetSize() == 2",
                               "Import message params should be PlayTyxVfx <VFX Relative Path><Optional Layer>");
    const Base::CString& strPath = _pMessage->m_ParamArray[0];
    const Base::CString strNotFound = "Resource '" + strPath + "' referenced in animation message not found";
    try
    {
        _pMessage->m_ResourceUsed = Engine::GetResourceManager().LoadResource(Base::CFileName(strPath));
    }
    catch (const Base::CException&)
    {
        // A file that is not there or cannot be read: the animation is
        // refused under the message's own words.
        _pMessage->m_ResourceUsed.Release();
    }
    // A file that loads but holds no effect data is released too, which leaves it in the same
    // state as a failed load: the one throw below serves both.
    if (_pMessage->m_ResourceUsed.IsValidHandle() &&
        !_pMessage->m_ResourceUsed.GetResource()->IsTypeOf(Engine::CVfxData::GetStaticType()))
        _pMessage->m_ResourceUsed.Release();
    if (!_pMessage->m_ResourceUsed.IsValidHandle())
        throw Base::CException("_pMessage->m_ResourceUsed.IsValidHandle()", strNotFound);
}
} // namespace TD
