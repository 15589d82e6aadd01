// Every text the player reads and every file that differs by language, per
// language, under identifiers. An identifier has one index shared by all
// languages, taken from the order in which identifiers first arrive; the
// "ahslocalizedtexts" loader and the game's data loaders add the records of
// their "Language" blocks here.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "base/Array.h"
#include "base/FileName.h"
#include "base/String.h"
#include "engine/app/Language.h"
#include "engine/resources/Resource.h"

namespace Engine
{
class CAhsNode;

struct CLocalizedTextInfo
{
    Language::Type m_Language = Language::French;
    Base::CString m_strIdentifier;
    Base::CString m_strValue;

    bool operator==(const CLocalizedTextInfo&) const = default;
};

struct CLocalizedFileNameInfo
{
    Language::Type m_Language = Language::French;
    Base::CString m_strIdentifier;
    Base::CFileName m_FileName;

    bool operator==(const CLocalizedFileNameInfo&) const = default;
};

using CLocalizedTextArray = Base::CArray<CLocalizedTextInfo>;
using CLocalizedFileNameArray = Base::CArray<CLocalizedFileNameInfo>;

class CLocalizedTexts : public IResource
{
    BASE_DECLARE_TYPE(CLocalizedTexts, IResource)
public:
    // Adds or replaces the text of the record's language; returns its index.
    // A language that skipped identifiers is reported, and its list grows
    // up to the index with gaps that hold no text of their own.
    uint32_t AddLocalizedText(const CLocalizedTextInfo& _info);
    void AddLocalizedResource(const CLocalizedFileNameInfo& _info);
    // The records of one file, each as above, with the indexes of the texts
    // in order; the first records that skipped identifiers are reported one
    // by one, the rest in one count (a damaged file may skip at every record).
    std::vector<uint32_t> AddLocalizedTexts(const CLocalizedTextArray& _Texts);
    void AddLocalizedResources(const CLocalizedFileNameArray& _FileNames);

    // A language is supported once it has a text.
    bool IsLanguageSupported(Language::Type _Language) const;

    // An unknown identifier is reported and answered with the placeholder.
    const Base::CString& LocalizeText(Language::Type _Language, const Base::CString& _strIdentifier) const;
    // An unknown identifier, or one the language lacks, is fatal: a missing
    // file cannot be replaced by a placeholder.
    const Base::CFileName& LocalizeResource(Language::Type _Language, const Base::CString& _strIdentifier) const;
    // Whether LocalizeResource would find the file.
    bool HasResource(Language::Type _Language, const Base::CString& _strIdentifier) const;

    // The language's placeholder when the index is beyond its texts or a gap
    // in them.
    const Base::CString& GetText(Language::Type _Language, uint32_t _Index) const;
    const Base::CFileName& GetFileName(Language::Type _Language, uint32_t _Index) const;

    // Appends the record of the index in every supported language that has a
    // text there and returns 8; an index beyond every language's texts adds
    // nothing and returns the largest text count.
    uint32_t GetTextRecords(uint32_t _Index, CLocalizedTextArray* _pTextArray) const;

    uint32_t GetTextCount(Language::Type _Language) const;
    uint32_t GetFileNameCount(Language::Type _Language) const;

    // "Texte non traduit", "Untranslated text", "Texto no traducido"; the
    // English one for every other language.
    static const Base::CString& GetPlaceholder(Language::Type _Language);

private:
    // _pGapsTold, when given, counts the reports of skipped identifiers and
    // keeps those past the first ones untold.
    uint32_t AddText(const CLocalizedTextInfo& _info, uint32_t* _pGapsTold);
    void AddResource(const CLocalizedFileNameInfo& _info, uint32_t* _pGapsTold);

    // A text was given at the index, not only a gap padded.
    bool HasOwnText(Language::Type _Language, uint32_t _Index) const;

    Base::CArray<Base::CString> m_Texts[Language::Count];
    // Per text of m_Texts: given (true) or a gap (false).
    std::vector<bool> m_TextHeld[Language::Count];
    Base::CArray<Base::CFileName> m_FileNames[Language::Count];
    std::map<Base::CString, uint32_t> m_StringIdentifiers;
    std::map<Base::CString, uint32_t> m_FileNameIdentifiers;
    // The text identifiers in index order, so that finding the one of an
    // index (to report a gap, to save a record) does not walk all of them.
    std::vector<Base::CString> m_StringIdentifiersByIndex;
};

// Reads the "Language" blocks under the node (whatever their own name); a
// block of an unknown language is reported and skipped. Either output may be
// null, and its kind of record is then not collected.
void ReadLocalizedTexts(const CAhsNode& _Node, CLocalizedTextArray* _pTexts, CLocalizedFileNameArray* _pFileNames);
// One "Language" block per language, in order of first appearance (texts
// first, then file names), the records of each in list order.
void WriteLocalizedTexts(CAhsNode& _Node, const CLocalizedTextArray& _Texts,
                         const CLocalizedFileNameArray& _FileNames);
} // namespace Engine
