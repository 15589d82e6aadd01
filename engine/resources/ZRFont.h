// The bitmap font: for each character it can draw, the rectangle of that
// character in the texture of the font's material. Filled by the font loader
// (or in code), one character per code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "engine/resources/Font.h"
#include "engine/resources/ResourceHandle.h"

namespace Engine
{
class CMaterial;

// Texel coordinates in the material's texture, y downwards.
struct CFontChar
{
    uint32_t m_uRectMinX = 0;
    uint32_t m_uRectMinY = 0;
    uint32_t m_uRectMaxX = 0;
    uint32_t m_uRectMaxY = 0;
    uint8_t m_uChar = 0;

    bool operator==(const CFontChar&) const = default;
};

class CZRFont : public CFont
{
    BASE_DECLARE_TYPE(CZRFont, CFont)
public:
    static CZRFont* Create() { return new CZRFont(); }

    bool SetProperties(bool _bItalic, bool _bBold, uint8_t _uSize) override;

    void SetMaterial(const CTypedResourceHandle<CMaterial>& _Material) { m_Material = _Material; }
    const CTypedResourceHandle<CMaterial>& GetMaterial() const { return m_Material; }

    // Replaces a character of the same code, and raises the line height to
    // the character's height when that is greater.
    void AddChar(const CFontChar& _Char);
    bool HasChar(uint8_t _uChar) const { return m_Chars.count(static_cast<int8_t>(_uChar)) != 0; }
    size_t GetCharCount() const { return m_Chars.size(); }
    // In map order: codes are keyed as signed bytes, so 128 to 255 come first.
    const CFontChar& GetChar(size_t _index) const;

private:
    std::map<int8_t, CFontChar> m_Chars;
    CTypedResourceHandle<CMaterial> m_Material;
};
} // namespace Engine
