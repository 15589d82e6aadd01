// The bitmap font: for each character it can draw, the rectangle of that
// character in the texture of the font's material. Filled by the font loader
// (or in code), one character per code; lays texts out into quads and draws
// each text as one triangle strip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/Array.h"
#include "base/maths/Rectangle.h"
#include "engine/render/Font.h"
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
    uint32_t GetWidth() const { return m_uRectMaxX - m_uRectMinX; }
    uint32_t GetHeight() const { return m_uRectMaxY - m_uRectMinY; }
    // An empty rectangle stands for a character the font cannot show.
    bool IsDrawable() const { return GetWidth() * GetHeight() != 0; }
};

// One laid-out quad: a glyph, or the space or line feed between two glyphs.
struct CTextQuad
{
    Maths::CRectangle m_Position;
    Maths::CRectangle m_UV;
    uint8_t m_uChar = 0;
    // Where the quad's colour is looked up.
    uint32_t m_uTextIndex = 0;
};
using CTextQuads = Base::CArray<CTextQuad>;

class CZRFont : public CFont
{
    BASE_DECLARE_TYPE(CZRFont, CFont)
public:
    static CZRFont* Create() { return new CZRFont(); }

    bool SetProperties(bool _bItalic, bool _bBold, uint8_t _uSize) override;

    void DrawText(const Maths::CRectangle& _Rect, const Base::CString& _strText,
                  GUI::TextAlign::Type _Align, float _fSize, const CTextColors& _Colors,
                  CRenderTarget* _pTarget) override;
    // As DrawText, showing only what lies inside _Clip; glyphs cut by its
    // edges keep the matching part of their texture.
    virtual void DrawTextClipped(const Maths::CRectangle& _Rect, const Maths::CRectangle& _Clip,
                                 const Base::CString& _strText, GUI::TextAlign::Type _Align,
                                 float _fSize, const CTextColors& _Colors, CRenderTarget* _pTarget);
    // One triangle strip of four vertices per quad, coloured by text index,
    // added to the target with the font's material.
    virtual void SubmitQuads(const CTextQuads& _Quads, const CTextColors& _Colors,
                             CRenderTarget* _pTarget);
    // Appends the text's quads: words wrapped at spaces, lines broken at line
    // feeds, everything scaled so one line is the text size high. The text
    // stops at the first glyph or line that does not fit.
    virtual void LayoutText(const Maths::CRectangle& _Rect, const Base::CString& _strText,
                            GUI::TextAlign::Type _Align, float _fSize, CTextQuads& _Quads);

    // Drops quads outside _Clip and cuts the rest to it, texture coordinates
    // in proportion. Quads without area are kept as they are.
    static void ClipQuads(const Maths::CRectangle& _Clip, CTextQuads& _Quads);

    void SetMaterial(const CTypedResourceHandle<CMaterial>& _Material) { m_Material = _Material; }
    const CTypedResourceHandle<CMaterial>& GetMaterial() const { return m_Material; }

    // Replaces a character of the same code, and raises the line height to
    // the character's height when that is greater.
    void AddChar(const CFontChar& _Char);
    // A space always; any other character when the font can draw it.
    bool HasChar(uint8_t _uChar) const;
    size_t GetCharCount() const { return m_Chars.size(); }
    // In map order: codes are keyed as signed bytes, so 128 to 255 come first.
    const CFontChar& GetChar(size_t _index) const;

private:
    struct CWord;

    // Spaces and characters with a drawable record.
    uint32_t CountDrawableChars(const Base::CString& _strText) const;
    // The characters from _Start up to the next space or line feed.
    void GatherWord(const Base::CString& _strText, size_t _Start, CWord& _Word) const;
    const CFontChar* FindDrawable(char _c) const;
    // Moves the quads of the line at _fLineY by the remaining width
    // according to the alignment.
    static void AlignLine(GUI::TextAlign::Type _Align, float _fLineY, float _fRemaining,
                          CTextQuads& _Quads);

    std::map<int8_t, CFontChar> m_Chars;
    CTypedResourceHandle<CMaterial> m_Material;
};
} // namespace Engine
