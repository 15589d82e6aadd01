// The font base that styles, texts and the GUI hold: the style values every
// font has, and the one way to put text on screen, DrawText. The bitmap font
// (ZRFont.h) is the engine's one kind of font.
#pragma once

#include <cstdint>

#include "base/maths/Color.h"
#include "base/maths/IntervalTable.h"
#include "engine/render/TextAlign.h"
#include "engine/resources/Resource.h"

namespace Maths
{
class CRectangle;
}

namespace Engine
{
class CRenderTarget;

// Colours of a text by character position, with a default for the rest.
using CTextColors = Base::CIntervalTable<CColor>;

class CFont : public IResource
{
    BASE_DECLARE_TYPE(CFont, IResource)
public:
    // The result tells whether the font accepted the values. Only the saver
    // reads them back: drawing never uses style or size.
    virtual bool SetProperties(bool _bItalic, bool _bBold, uint8_t _uSize) = 0;

    // Lays the text out inside _Rect (y downwards) and adds it to the target
    // as one draw. A size of 0 or less means the font's own line height.
    virtual void DrawText(const Maths::CRectangle& _Rect, const Base::CString& _strText,
                          GUI::TextAlign::Type _Align, float _fSize, const CTextColors& _Colors,
                          CRenderTarget* _pTarget) = 0;

    bool IsItalic() const { return m_bItalic; }
    bool IsBold() const { return m_bBold; }
    uint8_t GetSize() const { return m_uSize; }
    // The greatest character height in texels; negative until a character
    // arrives, and a font whose height is not positive draws nothing.
    float GetLineHeight() const { return m_fLineHeight; }

protected:
    bool m_bItalic = false;
    bool m_bBold = false;
    uint8_t m_uSize = 10;
    float m_fLineHeight = -1.0f;
};
} // namespace Engine
