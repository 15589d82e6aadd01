// The tags of an SWF file that the importer keeps, and the plain tag that
// skips every other kind. A tag reads its body from a reader that holds that
// body alone, so a damaged tag can neither read into the next one nor leave
// the file out of step.
#pragma once

#include <cstdint>
#include <map>

#include "base/Buffer.h"
#include "base/String.h"
#include "engine/swf/SwfRecords.h"
#include "engine/swf/SwfShape.h"
#include "engine/swf/SwfTypes.h"

namespace Engine::Swf
{
namespace Tag
{
enum Value
{
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBitsLossless = 20,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineSprite = 39,
    FrameLabel = 43,
    PlaceObject3 = 70,
    SymbolClass = 76,
};
} // namespace Tag

// RECORDHEADER: the short form packs code and length in 16 bits; a length
// field of 63 means a 32-bit length follows.
class CTagHeader
{
public:
    void Read(CSwfStreamReader& _Reader);
    bool IsValid() const { return m_Code != -1 && m_Length != -1; }
    int GetCode() const { return m_Code; }
    uint32_t GetLength() const { return m_Length < 0 ? 0u : static_cast<uint32_t>(m_Length); }

    int m_Code = -1;
    // Wide enough for every 32-bit length a file can give.
    int64_t m_Length = -1;
};

class CTag
{
    BASE_DECLARE_ROOT_TYPE(CTag)
public:
    explicit CTag(const CTagHeader& _Header) : m_Header(_Header) {}
    CTag(const CTag&) = delete;
    CTag& operator=(const CTag&) = delete;
    virtual ~CTag() = default;
    // Reads the body; the plain tag skips it.
    virtual void Read(CSwfStreamReader& _Reader);
    // The bytes of the body that belong to the tag itself; what follows
    // them inside the length is read as further tags.
    virtual uint32_t GetOwnLength() const { return m_Header.GetLength(); }

    // Takes the body out of the file and lets Read work on it alone. False
    // when the body runs past the end of the file: the rest of the file is
    // then consumed and the tag is damaged. A body that Read overruns leaves
    // the tag damaged too, but the file reader still stands after the body.
    bool ReadBody(CSwfStreamReader& _FileReader);

    // The tag code (the project's type ids take GetType).
    int GetCode() const { return m_Header.GetCode(); }
    const CTagHeader& GetHeader() const { return m_Header; }
    // A damaged tag was reported when it was read; the parsers drop it.
    bool IsDamaged() const { return m_bDamaged; }
    void SetDamaged() { m_bDamaged = true; }

protected:
    CTagHeader m_Header;
    bool m_bDamaged = false;
};

class CCharacterTag : public CTag
{
    BASE_DECLARE_TYPE(CCharacterTag, CTag)
public:
    using CTag::CTag;
    void Read(CSwfStreamReader& _Reader) override;
    uint16_t GetCharacterID() const { return m_uCharacterId; }

    uint16_t m_uCharacterId = 0;
};

// DefineShape (version 1 only).
class CDefineShapeTag : public CCharacterTag
{
    BASE_DECLARE_TYPE(CDefineShapeTag, CCharacterTag)
public:
    explicit CDefineShapeTag(const CTagHeader& _Header) : CCharacterTag(_Header) {}
    void Read(CSwfStreamReader& _Reader) override;

    void SetCurrentFillStyle(const CFillStyle& _Style) { m_CurrentFillStyle = _Style; }
    // The fill the shape's style changes selected last.
    const CFillStyle& GetCurrentFillStyle() const { return m_CurrentFillStyle; }

    uint8_t m_uVersion = 1;
    CSwfRect m_ShapeBounds;
    CShapeWithStyle m_Shapes{1};
    CFillStyle m_CurrentFillStyle{1};
};

// Only the header of a sprite: its control tags follow as ordinary tags.
class CDefineSpriteTag : public CCharacterTag
{
    BASE_DECLARE_TYPE(CDefineSpriteTag, CCharacterTag)
public:
    using CCharacterTag::CCharacterTag;
    void Read(CSwfStreamReader& _Reader) override;
    // The length covers the control tags as well.
    uint32_t GetOwnLength() const override;

    uint16_t m_uFrameCount = 0;
};

class CDefineBitsLossLess2Tag : public CCharacterTag
{
    BASE_DECLARE_TYPE(CDefineBitsLossLess2Tag, CCharacterTag)
public:
    // The largest side kept: an image must fit on one texture page.
    static constexpr uint32_t MaxSide = 1024;
    // Reported for a bitmap of format 3, which keeps no pixels.
    static constexpr const char* ColorMappedMessage =
        "An SWF bitmap is colour-mapped (format 3): colour-mapped bitmaps are not read";

    using CCharacterTag::CCharacterTag;
    void Read(CSwfStreamReader& _Reader) override;

    bool IsColorMapped() const { return m_uBitmapFormat == 3; }
    uint16_t GetWidth() const { return m_uBitmapWidth; }
    uint16_t GetHeight() const { return m_uBitmapHeight; }
    // A, R, G, B per pixel with straight alpha; empty for a colour-mapped
    // bitmap and when the data did not inflate to exactly width x height
    // pixels.
    const Base::CBuffer& GetData() const { return m_Pixels; }

    uint8_t m_uBitmapFormat = 0;
    uint16_t m_uBitmapWidth = 0;
    uint16_t m_uBitmapHeight = 0;
    Base::CBuffer m_Pixels;
};

class CDefineBitsJPEG3 : public CCharacterTag
{
    BASE_DECLARE_TYPE(CDefineBitsJPEG3, CCharacterTag)
public:
    using CCharacterTag::CCharacterTag;
    void Read(CSwfStreamReader& _Reader) override;
};

class CPlaceObject2Tag : public CTag
{
    BASE_DECLARE_TYPE(CPlaceObject2Tag, CTag)
public:
    using CTag::CTag;
    void Read(CSwfStreamReader& _Reader) override;

    bool HasCharacter() const { return m_bHasCharacter; }
    uint16_t GetCharacterID() const { return m_uCharacterId; }
    bool HasName() const { return m_bHasName; }
    const Base::CString& GetName() const { return m_Name.m_strString; }

    uint16_t m_uDepth = 0;
    uint16_t m_uCharacterId = 0;
    CMatrix m_Matrix;
    CColorTransformA m_ColorTransform;
    uint16_t m_uRatio = 0;
    CSwfString m_Name;
    uint16_t m_uClipDepth = 0;
    bool m_bHasClipActions = false;
    bool m_bHasClipDepth = false;
    bool m_bHasRatio = false;
    bool m_bHasColorTransform = false;
    bool m_bHasMatrix = false;
    bool m_bHasCharacter = false;
    bool m_bHasName = false;
    bool m_bMove = false;
};

class CFrameLabelTag : public CTag
{
    BASE_DECLARE_TYPE(CFrameLabelTag, CTag)
public:
    using CTag::CTag;
    void Read(CSwfStreamReader& _Reader) override;
    const Base::CString& GetLabel() const { return m_Label.m_strString; }

    CSwfString m_Label;
};

class CSymbolClassTag : public CTag
{
    BASE_DECLARE_TYPE(CSymbolClassTag, CTag)
public:
    using CTag::CTag;
    void Read(CSwfStreamReader& _Reader) override;

    uint16_t m_uNumSymbols = 0;
    std::map<uint16_t, Base::CString> m_Symbols;
};
} // namespace Engine::Swf
