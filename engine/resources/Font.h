// The font base that styles, texts and the GUI hold: the style values every
// font has, and the operation that sets them. The bitmap font (ZRFont.h) is
// the engine's one kind of font.
#pragma once

#include <cstdint>

#include "engine/resources/Resource.h"

namespace Engine
{
class CFont : public IResource
{
    BASE_DECLARE_TYPE(CFont, IResource)
public:
    // The result tells whether the font accepted the values.
    virtual bool SetProperties(bool _bItalic, bool _bBold, uint8_t _uSize) = 0;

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
