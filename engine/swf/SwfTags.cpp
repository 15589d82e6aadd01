/*
 * Turns tag headers and bodies into tag objects. CTagHeader::Read gives code and length, and
 * CTag::ReadBody then copies the tag's own bytes out of the file and calls the virtual Read on
 * that copy. Each Read starts with the character id where the tag has one and takes its fields in
 * file order. Trouble is reported, and it either marks the tag damaged or, for a bitmap, leaves
 * the pixels empty.
 */
#include "engine/swf/SwfTags.h"

#include <algorithm>

#include "base/Assert.h"
#include "base/CompressionBuffer.h"
#include "engine/render/TextureData.h"
#include "engine/swf/SwfStreamReader.h"

namespace Engine::Swf
{
void CTagHeader::Read(CSwfStreamReader& _Reader)
{
    uint16_t uCodeAndLength = 0;
    _Reader >> uCodeAndLength;
    // The upper ten bits are the code, the lower six the length. A value of 138 is 2 * 64 + 10:
    // code 2, DefineShape, with a 10-byte body.
    m_Code = uCodeAndLength >> 6;
    m_Length = uCodeAndLength & 63u;
    // Since 63 is the marker, a body of exactly 63 bytes has to use the long form as well.
    if (m_Length == 63)
    {
        uint32_t uLong = 0;
        _Reader >> uLong;
        m_Length = uLong;
    }
}

void CTag::Read(CSwfStreamReader& _Reader)
{
    BASE_ASSERT(m_Header.IsValid());
    _Reader.Skip(m_Header.GetLength());
}

bool CTag::ReadBody(CSwfStreamReader& _FileReader)
{
    const uint32_t uLength = GetOwnLength();
    // The check uses the full length, although the tag may take less. A sprite of length 100 needs
    // 100 bytes left in the file but takes 4; the other 96 stay in the file reader and are read as
    // tags.
    if (!m_Header.IsValid() || m_Header.GetLength() > _FileReader.GetRemaining())
    {
        SwfReport("0", "An SWF tag runs past the end of the file");
        // With a wrong length there is no telling where the next header starts, so the rest is
        // given up.
        _FileReader.Skip(_FileReader.GetRemaining());
        m_bDamaged = true;
        return false;
    }
    Base::CBuffer Body;
    _FileReader.ReadBuffer(Body, uLength);
    // Reads Body in place, so Body has to be declared first and outlive it.
    CSwfStreamReader BodyReader(&Body);
    Read(BodyReader);
    if (BodyReader.HasReadPastEnd())
    {
        SwfReport("0", "An SWF tag reads past the end of its body");
        m_bDamaged = true;
    }
    return true;
}

void CCharacterTag::Read(CSwfStreamReader& _Reader)
{
    _Reader >> m_uCharacterId;
}

void CDefineShapeTag::Read(CSwfStreamReader& _Reader)
{
    CCharacterTag::Read(_Reader);
    // Has to come before the shape is streamed: its Read asserts the pointer, and its style
    // changes set the current fill through it.
    m_Shapes.m_pShapeTag = this;
    _Reader >> m_ShapeBounds >> m_Shapes;
}

uint32_t CDefineSpriteTag::GetOwnLength() const
{
    // Two bytes of character id and two of frame count. The minimum keeps a shorter length from
    // taking bytes of the next tag; reading the frame count then overruns the body and marks the
    // tag damaged.
    return std::min<uint32_t>(m_Header.GetLength(), 4);
}

void CDefineSpriteTag::Read(CSwfStreamReader& _Reader)
{
    CCharacterTag::Read(_Reader);
    _Reader >> m_uFrameCount;
}

void CDefineBitsLossLess2Tag::Read(CSwfStreamReader& _Reader)
{
    const uint32_t uStart = _Reader.GetPosition();
    CCharacterTag::Read(_Reader);
    _Reader >> m_uBitmapFormat >> m_uBitmapWidth >> m_uBitmapHeight;
    // A colour table and one index per pixel would never inflate to four
    // bytes a pixel; saying why beats a zlib error.
    if (IsColorMapped())
    {
        SwfReport("0", ColorMappedMessage);
        return;
    }
    // The fields above take 2 + 1 + 2 + 2 = 7 bytes, so a body of 107 bytes leaves 100 of
    // compressed data. The comparison below keeps the subtraction from wrapping when the length is
    // too short.
    const uint32_t uUsed = _Reader.GetPosition() - uStart;
    const uint32_t uLength = m_Header.GetLength();
    Base::CBuffer Compressed;
    if (uLength > uUsed)
        _Reader.ReadBuffer(Compressed, uLength - uUsed);
    // Checked before the sizes are multiplied and anything is inflated, which caps the pixel data
    // at 1024 * 1024 * 4 = 4194304 bytes.
    if (m_uBitmapWidth > MaxSide || m_uBitmapHeight > MaxSide)
    {
        SwfReport("0", "An SWF bitmap is larger than 1024 x 1024 pixels");
        return;
    }
    const uint32_t uSize = uint32_t{m_uBitmapWidth} * m_uBitmapHeight * 4u;
    if (uSize == 0 || Compressed.IsEmpty())
    {
        SwfReport("0", "An SWF bitmap has no pixels");
        return;
    }
    Base::CCompressionBuffer Inflater;
    Inflater.SetCompressedData(std::move(Compressed), uSize);
    if (!Inflater.Uncompress())
        return;
    if (Inflater.GetData().GetSize() != uSize)
    {
        SwfReport("0", "An SWF bitmap's data does not match its size");
        return;
    }
    // Assigned after every check has passed, so GetData gives either nothing or the whole image.
    m_Pixels = Inflater.GetData();
    Engine::UnpremultiplyAlpha(m_Pixels);
}

void CDefineBitsJPEG3::Read(CSwfStreamReader& _Reader)
{
    const uint32_t uStart = _Reader.GetPosition();
    CCharacterTag::Read(_Reader);
    const uint32_t uUsed = _Reader.GetPosition() - uStart;
    // Keeps the character id and steps over the image data. The id bytes are taken off the length
    // so that the skip ends where the body does.
    if (m_Header.GetLength() > uUsed)
        _Reader.Skip(m_Header.GetLength() - uUsed);
}

void CPlaceObject2Tag::Read(CSwfStreamReader& _Reader)
{
    // The eight flags fill one byte and decide which fields follow. Those fields come in an order
    // of their own, not that of the flags, and an absent one keeps its default, such as the
    // identity matrix.
    m_bHasClipActions = _Reader.ReadBits(1) != 0;
    m_bHasClipDepth = _Reader.ReadBits(1) != 0;
    m_bHasName = _Reader.ReadBits(1) != 0;
    m_bHasRatio = _Reader.ReadBits(1) != 0;
    m_bHasColorTransform = _Reader.ReadBits(1) != 0;
    m_bHasMatrix = _Reader.ReadBits(1) != 0;
    m_bHasCharacter = _Reader.ReadBits(1) != 0;
    m_bMove = _Reader.ReadBits(1) != 0;
    _Reader.ResetBits();
    _Reader >> m_uDepth;
    if (m_bHasCharacter)
        _Reader >> m_uCharacterId;
    if (m_bHasMatrix)
        _Reader >> m_Matrix;
    if (m_bHasColorTransform)
        _Reader >> m_ColorTransform;
    if (m_bHasRatio)
        _Reader >> m_uRatio;
    if (m_bHasName)
        _Reader >> m_Name;
    if (m_bHasClipDepth)
        _Reader >> m_uClipDepth;
    // Clip actions are not read; the body reader drops what is left of them.
    if (m_bHasClipActions)
        SwfReport("!m_bHasClipActions");
}

void CFrameLabelTag::Read(CSwfStreamReader& _Reader)
{
    // A named-anchor byte after the label stays unread; the body reader
    // drops it.
    _Reader >> m_Label;
}

void CSymbolClassTag::Read(CSwfStreamReader& _Reader)
{
    _Reader >> m_uNumSymbols;
    // The count comes from the file and may promise more than the body holds, so the loop also
    // ends once a read has overrun.
    for (uint32_t i = 0; i < m_uNumSymbols && !_Reader.HasReadPastEnd(); ++i)
    {
        uint16_t uId = 0;
        CSwfString Name;
        _Reader >> uId >> Name;
        // A repeated id replaces the earlier name. The entry that overran is still stored, but
        // ReadBody then marks the tag damaged.
        m_Symbols[uId] = Name.m_strString;
    }
}
} // namespace Engine::Swf
