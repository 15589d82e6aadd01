// Lines of diagnostic text (frame counter, frame rate) kept for inspection.
// Hidden unless something shows it; while hidden the application does not
// refresh its lines, and drawing it puts nothing on screen either way.
#pragma once

#include <cstdint>

#include "base/Array.h"
#include "base/String.h"
#include "base/Uncopyable.h"
#include "engine/render/Renderable.h"
#include "engine/render/Font.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CDebugDisplay : public IRenderable, public Base::IUncopyable
{
    BASE_DECLARE_TYPE2(CDebugDisplay, IRenderable, Base::IUncopyable)
public:
    CDebugDisplay() = default;
    ~CDebugDisplay() override = default;

    virtual bool Init() { return true; }
    // Draws nothing, visible or not.
    void Render(CRenderTarget*& _pTarget) override;

    // Returns the index of the new line.
    uint32_t AddLine(const Base::CString& _strText);
    // Replaces the line at the index when it exists, otherwise appends; the
    // index of the line written is returned so a caller can keep refreshing
    // the same line.
    uint32_t SetLine(const Base::CString& _strText, uint32_t _uIndex);
    virtual void Clear() { m_Lines.Clear(); }

    uint32_t GetLineCount() const { return static_cast<uint32_t>(m_Lines.GetSize()); }
    const Base::CString& GetLine(uint32_t _uIndex) const { return m_Lines[_uIndex]; }

    void Show() { m_bVisible = true; }
    void Hide() { m_bVisible = false; }
    bool IsVisible() const { return m_bVisible; }

private:
    Base::CArray<Base::CString> m_Lines;
    // Never loaded: kept for the day the lines are drawn.
    CTypedResourceHandle<CFont> m_Font;
    bool m_bVisible = false;
};
} // namespace Engine
