#include "engine/render/ZRFont.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/Assert.h"
#include "engine/render/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace Engine
{
namespace
{
// 16-bit indices, four per quad.
constexpr size_t MaxQuadsPerText = 16384;
// A space is this share of a line wide.
constexpr float SpaceWidthRatio = 0.4f;
// Corners closer than this count as unchanged by a clip.
constexpr float ClipTolerance = 1e-6f;

bool IsBreak(char _c)
{
    return _c == ' ' || _c == '\n';
}

bool SameCorners(const Maths::CRectangle& _A, const Maths::CRectangle& _B)
{
    return std::fabs(_A.m_Min.x - _B.m_Min.x) < ClipTolerance &&
           std::fabs(_A.m_Min.y - _B.m_Min.y) < ClipTolerance &&
           std::fabs(_A.m_Max.x - _B.m_Max.x) < ClipTolerance &&
           std::fabs(_A.m_Max.y - _B.m_Max.y) < ClipTolerance;
}
} // namespace

struct CZRFont::CWord
{
    Base::CArray<const CFontChar*> m_Chars;
    // The text position of each gathered character.
    Base::CArray<uint32_t> m_Indices;
    uint32_t m_uTexelWidth = 0;
    // The index of the space or line feed that ends the word, or the text's length.
    size_t m_End = 0;
};

bool CZRFont::SetProperties(bool _bItalic, bool _bBold, uint8_t _uSize)
{
    m_bItalic = _bItalic;
    m_bBold = _bBold;
    m_uSize = _uSize;
    return true;
}

void CZRFont::AddChar(const CFontChar& _Char)
{
    m_Chars[static_cast<int8_t>(_Char.m_uChar)] = _Char;
    // An unsigned difference, as the texture's rows count.
    const float fHeight = static_cast<float>(_Char.GetHeight());
    if (fHeight > m_fLineHeight)
        m_fLineHeight = fHeight;
}

bool CZRFont::HasChar(uint8_t _uChar) const
{
    return _uChar == ' ' || FindDrawable(static_cast<char>(_uChar)) != nullptr;
}

const CFontChar& CZRFont::GetChar(size_t _index) const
{
    BASE_ASSERT(_index < m_Chars.size());
    if (_index >= m_Chars.size())
    {
        static const CFontChar s_None;
        return s_None;
    }
    return std::next(m_Chars.begin(), static_cast<std::ptrdiff_t>(_index))->second;
}

const CFontChar* CZRFont::FindDrawable(char _c) const
{
    const auto It = m_Chars.find(static_cast<int8_t>(_c));
    if (It == m_Chars.end() || !It->second.IsDrawable())
        return nullptr;
    return &It->second;
}

uint32_t CZRFont::CountDrawableChars(const Base::CString& _strText) const
{
    uint32_t uCount = 0;
    for (char c : _strText)
    {
        if (c == ' ' || FindDrawable(c) != nullptr)
            ++uCount;
    }
    return uCount;
}

void CZRFont::GatherWord(const Base::CString& _strText, size_t _Start, CWord& _Word) const
{
    _Word.m_Chars.Clear();
    _Word.m_Indices.Clear();
    _Word.m_uTexelWidth = 0;
    size_t i = _Start;
    for (; i < _strText.size() && !IsBreak(_strText[i]); ++i)
    {
        if (const CFontChar* pChar = FindDrawable(_strText[i]))
        {
            _Word.m_Chars.Add(pChar);
            _Word.m_Indices.Add(static_cast<uint32_t>(i));
            _Word.m_uTexelWidth += pChar->GetWidth();
        }
    }
    _Word.m_End = i;
}

void CZRFont::DrawText(const Maths::CRectangle& _Rect, const Base::CString& _strText,
                       GUI::TextAlign::Type _Align, float _fSize, const CTextColors& _Colors,
                       CRenderTarget* _pTarget)
{
    if (_strText.empty() || !(m_fLineHeight > 0.0f))
        return;
    CTextQuads Quads;
    LayoutText(_Rect, _strText, _Align, _fSize, Quads);
    SubmitQuads(Quads, _Colors, _pTarget);
}

void CZRFont::DrawTextClipped(const Maths::CRectangle& _Rect, const Maths::CRectangle& _Clip,
                              const Base::CString& _strText, GUI::TextAlign::Type _Align,
                              float _fSize, const CTextColors& _Colors, CRenderTarget* _pTarget)
{
    if (_strText.empty() || !(m_fLineHeight > 0.0f))
        return;
    CTextQuads Quads;
    LayoutText(_Rect, _strText, _Align, _fSize, Quads);
    ClipQuads(_Clip, Quads);
    SubmitQuads(Quads, _Colors, _pTarget);
}

void CZRFont::LayoutText(const Maths::CRectangle& _Rect, const Base::CString& _strText,
                         GUI::TextAlign::Type _Align, float _fSize, CTextQuads& _Quads)
{
    if (!(m_fLineHeight > 0.0f) || CountDrawableChars(_strText) == 0)
        return;

    // Without a sized texture (no material yet) the quads still take their
    // places, with texture coordinates at 0.
    float fInvW = 0.0f;
    float fInvH = 0.0f;
    if (const CMaterial* pMaterial = m_Material.Get())
    {
        if (const CTexture* pTexture = pMaterial->GetDiffuse().Get())
        {
            const CTextureDesc& Desc = pTexture->GetDesc();
            if (Desc.m_Width != 0 && Desc.m_Height != 0)
            {
                fInvW = 1.0f / static_cast<float>(Desc.m_Width);
                fInvH = 1.0f / static_cast<float>(Desc.m_Height);
            }
        }
    }

    float fTextSize = _fSize > 0.0f ? _fSize : m_fLineHeight;
    fTextSize = std::min(fTextSize, _Rect.m_Max.y - _Rect.m_Min.y);
    const float fScale = fTextSize / m_fLineHeight;
    const float fLineStep = m_fLineHeight * fScale;
    const float fSpaceWidth = SpaceWidthRatio * fLineStep;

    float x = _Rect.m_Min.x;
    float y = _Rect.m_Min.y;
    bool bTrailingSpace = false;
    bool bGoOn = true;
    size_t Index = 0;
    CWord Word;
    GatherWord(_strText, 0, Word);

    while (y < _Rect.m_Max.y && bGoOn && Index < _strText.size())
    {
        for (size_t k = 0; k < Word.m_Chars.GetSize(); ++k)
        {
            const CFontChar& Char = *Word.m_Chars[k];
            const float w = static_cast<float>(Char.GetWidth()) * fScale;
            const float h = static_cast<float>(Char.GetHeight()) * fScale;
            if (_Rect.m_Max.x < x + w)
            {
                bGoOn = false;
                break;
            }
            CTextQuad Quad;
            // Top-aligned: shorter glyphs hang from the line's top.
            Quad.m_Position = Maths::CRectangle(CFloat2(x, y), CFloat2(x + w, y + h));
            Quad.m_UV = Maths::CRectangle(CFloat2(static_cast<float>(Char.m_uRectMinX) * fInvW,
                                                  static_cast<float>(Char.m_uRectMinY) * fInvH),
                                          CFloat2(static_cast<float>(Char.m_uRectMaxX) * fInvW,
                                                  static_cast<float>(Char.m_uRectMaxY) * fInvH));
            Quad.m_uChar = Char.m_uChar;
            Quad.m_uTextIndex = Word.m_Indices[k];
            _Quads.Add(Quad);
            x += w;
        }
        if (!bGoOn)
            break;

        Index = Word.m_End;
        if (Index >= _strText.size())
            break;
        const char cBreak = _strText[Index];
        const size_t BreakIndex = Index;
        ++Index;
        GatherWord(_strText, Index, Word);

        const float bx = x;
        const float by = y;
        // A step too small to move the pen from where it stands gives no
        // further line: the lines would lie on each other.
        const bool bLineMoves = y + fLineStep > y;
        bool bWrap = false;
        if (cBreak == ' ')
        {
            // A space wraps only when a further line fits below this one.
            if (bLineMoves && _Rect.m_Max.y > y + 2.0f * fLineStep)
            {
                const float fNextWidth = static_cast<float>(Word.m_uTexelWidth) * fScale;
                bWrap = _Rect.m_Max.x <= x + fSpaceWidth ||
                        _Rect.m_Max.x <= x + fSpaceWidth + fNextWidth;
            }
            if (!bWrap)
            {
                bTrailingSpace = true;
                if (_Rect.m_Max.x >= x + fSpaceWidth)
                    x += fSpaceWidth;
                else
                    bGoOn = false;
            }
        }
        else if (bLineMoves && _Rect.m_Max.y >= y + 2.0f * fLineStep)
        {
            bWrap = true;
        }
        else
        {
            bTrailingSpace = true;
            bGoOn = false;
        }

        if (bWrap)
        {
            AlignLine(_Align, y, _Rect.m_Max.x - x, _Quads);
            x = _Rect.m_Min.x;
            y += fLineStep;
        }
        if (bGoOn)
        {
            // The break quad joins the end of what was laid out (moved by the
            // alignment, also when it is a single glyph) to where the pen now
            // stands, so the strip's joining triangles have no area.
            const size_t Count = _Quads.GetSize();
            const float fFrom = Count > 0 ? _Quads[Count - 1].m_Position.m_Max.x : bx;
            CTextQuad Quad;
            Quad.m_Position = Maths::CRectangle(CFloat2(fFrom, by), CFloat2(x, y));
            Quad.m_uChar = static_cast<uint8_t>(cBreak);
            Quad.m_uTextIndex = static_cast<uint32_t>(BreakIndex + 1);
            _Quads.Add(Quad);
        }
    }

    if (bTrailingSpace && !_Quads.IsEmpty() && _Quads[_Quads.GetSize() - 1].m_uChar == ' ')
    {
        const Maths::CRectangle& Last = _Quads[_Quads.GetSize() - 1].m_Position;
        x -= Last.m_Max.x - Last.m_Min.x;
        _Quads.RemoveAt(_Quads.GetSize() - 1);
    }
    AlignLine(_Align, y, _Rect.m_Max.x - x, _Quads);
}

void CZRFont::AlignLine(GUI::TextAlign::Type _Align, float _fLineY, float _fRemaining,
                        CTextQuads& _Quads)
{
    if (_Align != GUI::TextAlign::RightAligned && _Align != GUI::TextAlign::Centered &&
        _Align != GUI::TextAlign::Justified)
        return;
    // The line is the run of quads at the end of the array: the quads of the
    // earlier lines lie above it, so a text is aligned line by line in a time
    // that grows with its length.
    size_t First = _Quads.GetSize();
    while (First > 0 && _Quads[First - 1].m_Position.m_Min.y == _fLineY)
        --First;
    if (_Align == GUI::TextAlign::RightAligned || _Align == GUI::TextAlign::Centered)
    {
        const float fShift =
            _Align == GUI::TextAlign::RightAligned ? _fRemaining : _fRemaining * 0.5f;
        bool bFirst = true;
        for (size_t i = First; i < _Quads.GetSize(); ++i)
        {
            CTextQuad& Quad = _Quads[i];
            if (Quad.m_Position.m_Min.y != _fLineY)
                continue;
            Quad.m_Position.m_Min.x += fShift;
            Quad.m_Position.m_Max.x += fShift;
            // The previous line's break quad still reaches this line's start.
            if (bFirst && i > 0)
                _Quads[i - 1].m_Position.m_Max.x = Quad.m_Position.m_Min.x;
            bFirst = false;
        }
    }
    else if (_Align == GUI::TextAlign::Justified)
    {
        uint32_t uSpaces = 0;
        for (size_t i = First; i < _Quads.GetSize(); ++i)
        {
            if (_Quads[i].m_uChar == ' ')
                ++uSpaces;
        }
        if (uSpaces == 0)
            return;
        const float fGap = _fRemaining / static_cast<float>(uSpaces);
        uint32_t uPassed = 0;
        for (size_t i = First; i < _Quads.GetSize(); ++i)
        {
            CTextQuad& Quad = _Quads[i];
            Quad.m_Position.m_Min.x += static_cast<float>(uPassed) * fGap;
            if (Quad.m_uChar == ' ')
                ++uPassed;
            Quad.m_Position.m_Max.x += static_cast<float>(uPassed) * fGap;
        }
    }
}

void CZRFont::ClipQuads(const Maths::CRectangle& _Clip, CTextQuads& _Quads)
{
    // Every corner is clamped into the clip: a glyph's overlap is what is
    // left of it, and corners that shared a vertical line still share one,
    // so the strip's joins keep covering nothing (dropping a break quad, or
    // keeping a space outside, would join glyphs across the clip).
    auto ClampX = [&_Clip](float _f) { return std::clamp(_f, _Clip.m_Min.x, _Clip.m_Max.x); };
    auto ClampY = [&_Clip](float _f) { return std::clamp(_f, _Clip.m_Min.y, _Clip.m_Max.y); };
    CTextQuads Kept;
    for (size_t i = 0; i < _Quads.GetSize(); ++i)
    {
        CTextQuad Quad = _Quads[i];
        Maths::CRectangle Clamped(CFloat2(ClampX(Quad.m_Position.m_Min.x), ClampY(Quad.m_Position.m_Min.y)),
                                  CFloat2(ClampX(Quad.m_Position.m_Max.x), ClampY(Quad.m_Position.m_Max.y)));
        if (!SameCorners(Clamped, Quad.m_Position))
        {
            const CFloat2 Size = Quad.m_Position.GetSize();
            const CFloat2 UVSize = Quad.m_UV.GetSize();
            if (Size.x != 0.0f)
            {
                Quad.m_UV.m_Min.x += UVSize.x * (Clamped.m_Min.x - Quad.m_Position.m_Min.x) / Size.x;
                Quad.m_UV.m_Max.x -= UVSize.x * (Quad.m_Position.m_Max.x - Clamped.m_Max.x) / Size.x;
            }
            if (Size.y != 0.0f)
            {
                Quad.m_UV.m_Min.y += UVSize.y * (Clamped.m_Min.y - Quad.m_Position.m_Min.y) / Size.y;
                Quad.m_UV.m_Max.y -= UVSize.y * (Quad.m_Position.m_Max.y - Clamped.m_Max.y) / Size.y;
            }
            Quad.m_Position = Clamped;
        }
        const Maths::CRectangle& P = Quad.m_Position;
        // A quad squeezed to a vertical line joins its neighbours on that
        // line: without it they still meet there.
        if (P.m_Min.x == P.m_Max.x)
            continue;
        // Runs squeezed flat onto one row (a line above or below the clip)
        // make one flat quad.
        if (P.m_Min.y == P.m_Max.y && !Kept.IsEmpty())
        {
            CTextQuad& Last = Kept[Kept.GetSize() - 1];
            if (Last.m_Position.m_Min.y == P.m_Min.y && Last.m_Position.m_Max.y == P.m_Min.y &&
                Last.m_Position.m_Max.x == P.m_Min.x)
            {
                Last.m_Position.m_Max.x = P.m_Max.x;
                continue;
            }
        }
        Kept.Add(Quad);
    }
    _Quads = std::move(Kept);
}

void CZRFont::SubmitQuads(const CTextQuads& _Quads, const CTextColors& _Colors,
                          CRenderTarget* _pTarget)
{
    if (_Quads.IsEmpty() || _pTarget == nullptr)
        return;
    // Past this the indices would wrap; the target refuses such a text anyway.
    const uint32_t uQuads = static_cast<uint32_t>(std::min(_Quads.GetSize(), MaxQuadsPerText));
    CGeometry Geometry(_pTarget->GetRenderer(), 4 * uQuads, 4 * uQuads, true, true, false,
                       RenderMode::TriangleStrip);
    for (uint32_t k = 0; k < uQuads; ++k)
    {
        const CTextQuad& Quad = _Quads[k];
        const uint32_t uColor = PackColor(_Colors.GetValue(Quad.m_uTextIndex));
        const Maths::CRectangle& P = Quad.m_Position;
        const Maths::CRectangle& UV = Quad.m_UV;
        const uint32_t v = 4 * k;
        Geometry.GetPosition(v) = Maths::C3DVector(P.m_Min.x, P.m_Min.y, 0.0f);
        Geometry.GetUV(v) = UV.m_Min;
        Geometry.GetPosition(v + 1) = Maths::C3DVector(P.m_Min.x, P.m_Max.y, 0.0f);
        Geometry.GetUV(v + 1) = CFloat2(UV.m_Min.x, UV.m_Max.y);
        Geometry.GetPosition(v + 2) = Maths::C3DVector(P.m_Max.x, P.m_Min.y, 0.0f);
        Geometry.GetUV(v + 2) = CFloat2(UV.m_Max.x, UV.m_Min.y);
        Geometry.GetPosition(v + 3) = Maths::C3DVector(P.m_Max.x, P.m_Max.y, 0.0f);
        Geometry.GetUV(v + 3) = UV.m_Max;
        for (uint32_t c = 0; c < 4; ++c)
        {
            Geometry.GetColor(v + c) = uColor;
            Geometry.GetIndex(v + c) = static_cast<uint16_t>(v + c);
        }
    }
    _pTarget->AddGeometry(Geometry, m_Material);
}
} // namespace Engine
