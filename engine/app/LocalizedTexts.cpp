#include "engine/app/LocalizedTexts.h"

#include <algorithm>
#include <vector>

#include "base/Assert.h"
#include "engine/resources/formats/AhsNode.h"

namespace Engine
{
namespace
{
// Answered for a record that names no language: every lookup with it finds
// the placeholder.
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// Blocks of unknown languages told one by one in a read; those after them
// are told in one count. Every report is a line written to the log at once,
// and such a block takes a few bytes.
constexpr uint32_t kToldUnknownBlocks = 16;
// The same for records that skipped identifiers in one file.
constexpr uint32_t kToldGaps = 16;

// Whether the next report of a skipped identifier is told: always outside a
// file's records, else for the first ones of the file.
bool TellGap(uint32_t* _pGapsTold)
{
    return _pGapsTold == nullptr || ++*_pGapsTold <= kToldGaps;
}

void TellUntoldGaps(uint32_t _uGapsTold)
{
    if (_uGapsTold <= kToldGaps)
        return;
    const Base::CString strMessage =
        "and " + Base::ConvertToString(_uGapsTold - kToldGaps) + " more records that skipped identifiers";
    Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
}

bool IsValidLanguage(Language::Type _Language)
{
    return _Language >= 0 && _Language < Language::Count;
}

// The identifier that holds the index, from the list kept in index order.
const Base::CString* FindIdentifierOf(const std::vector<Base::CString>& _IdentifiersByIndex, uint32_t _Index)
{
    return _Index < _IdentifiersByIndex.size() ? &_IdentifiersByIndex[_Index] : nullptr;
}

// The index of the identifier, with the value stored there. A new one takes
// the next index no identifier holds: the language's own count would be the
// index of an identifier that a longer language already brought, and both
// would then share one text. A list that is shorter than the index has
// skipped identifiers: that is reported, and the list is padded so the value
// still lands at the index every other language uses. A new identifier is
// appended to the list in index order, when one is kept.
// When _pHeld is given, it tells for each entry of the list whether it was
// given or only pads a gap.
template <class T, class ReportGap>
uint32_t AddEntry(std::map<Base::CString, uint32_t>& _Identifiers, std::vector<Base::CString>* _pIdentifiersByIndex,
                  Base::CArray<T>& _List, std::vector<bool>* _pHeld, const Base::CString& _strIdentifier,
                  const T& _Value, ReportGap _ReportGap)
{
    auto oIter = _Identifiers.find(_strIdentifier);
    // Indexes are handed out in order from 0, so the count of identifiers
    // is the first free one.
    const uint32_t Index =
        oIter != _Identifiers.end() ? oIter->second : static_cast<uint32_t>(_Identifiers.size());
    if (Index > _List.GetSize())
        _ReportGap(Index);
    if (oIter == _Identifiers.end())
    {
        _Identifiers.emplace(_strIdentifier, Index);
        if (_pIdentifiersByIndex != nullptr)
            _pIdentifiersByIndex->push_back(_strIdentifier);
    }
    while (_List.GetSize() < Index)
        _List.Add(T());
    if (Index == _List.GetSize())
        _List.Add(_Value);
    else
        _List[Index] = _Value;
    if (_pHeld != nullptr)
    {
        _pHeld->resize(_List.GetSize(), false);
        (*_pHeld)[Index] = true;
    }
    return Index;
}
} // namespace

uint32_t CLocalizedTexts::AddLocalizedText(const CLocalizedTextInfo& _info)
{
    return AddText(_info, nullptr);
}

void CLocalizedTexts::AddLocalizedResource(const CLocalizedFileNameInfo& _info)
{
    AddResource(_info, nullptr);
}

std::vector<uint32_t> CLocalizedTexts::AddLocalizedTexts(const CLocalizedTextArray& _Texts)
{
    std::vector<uint32_t> Indexes;
    Indexes.reserve(_Texts.GetSize());
    uint32_t uGapsTold = 0;
    for (const CLocalizedTextInfo& Info : _Texts)
        Indexes.push_back(AddText(Info, &uGapsTold));
    TellUntoldGaps(uGapsTold);
    return Indexes;
}

void CLocalizedTexts::AddLocalizedResources(const CLocalizedFileNameArray& _FileNames)
{
    uint32_t uGapsTold = 0;
    for (const CLocalizedFileNameInfo& Info : _FileNames)
        AddResource(Info, &uGapsTold);
    TellUntoldGaps(uGapsTold);
}

uint32_t CLocalizedTexts::AddText(const CLocalizedTextInfo& _info, uint32_t* _pGapsTold)
{
    if (!IsValidLanguage(_info.m_Language))
    {
        Base::AssertMsg(false, "_info.m_Language < Language::Count",
                        ("No language for the text " + _info.m_strIdentifier).c_str(), "", 0);
        return kNoIndex;
    }
    Base::CArray<Base::CString>& Texts = m_Texts[_info.m_Language];
    return AddEntry(m_StringIdentifiers, &m_StringIdentifiersByIndex, Texts, &m_TextHeld[_info.m_Language],
                    _info.m_strIdentifier,
                    _info.m_strValue, [&](uint32_t) {
                        if (!TellGap(_pGapsTold))
                            return;
                        const Base::CString* pMissing =
                            FindIdentifierOf(m_StringIdentifiersByIndex, static_cast<uint32_t>(Texts.GetSize()));
                        const Base::CString strMessage =
                            "Identifier " + (pMissing != nullptr ? *pMissing : Base::CString()) +
                            " seems to be missing in " + Language::ToString(_info.m_Language);
                        Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
                    });
}

void CLocalizedTexts::AddResource(const CLocalizedFileNameInfo& _info, uint32_t* _pGapsTold)
{
    if (!IsValidLanguage(_info.m_Language))
    {
        Base::AssertMsg(false, "_info.m_Language < Language::Count",
                        ("No language for the resource " + _info.m_strIdentifier).c_str(), "", 0);
        return;
    }
    AddEntry(m_FileNameIdentifiers, nullptr, m_FileNames[_info.m_Language], nullptr, _info.m_strIdentifier,
             _info.m_FileName,
             [&](uint32_t) {
                 if (!TellGap(_pGapsTold))
                     return;
                 const Base::CString strMessage =
                     _info.m_FileName.GetFullFileName() + " found for another resource in another language";
                 Base::AssertMsg(false,
                                 "oIter == m_FileNameIdentifiers.End() || oIter->second.Get() <= "
                                 "m_FileNames[_info.m_Language].GetSize()",
                                 strMessage.c_str(), "", 0);
             });
}

bool CLocalizedTexts::IsLanguageSupported(Language::Type _Language) const
{
    return IsValidLanguage(_Language) && !m_Texts[_Language].IsEmpty();
}

const Base::CString& CLocalizedTexts::LocalizeText(Language::Type _Language,
                                                   const Base::CString& _strIdentifier) const
{
    auto oIter = m_StringIdentifiers.find(_strIdentifier);
    if (oIter == m_StringIdentifiers.end())
    {
        const Base::CString strMessage = "String identifier '" + _strIdentifier + "' not found";
        Base::AssertMsg(false, "oIter != m_StringIdentifiers.End()", strMessage.c_str(), "", 0);
        return GetPlaceholder(_Language);
    }
    return GetText(_Language, oIter->second);
}

const Base::CFileName& CLocalizedTexts::LocalizeResource(Language::Type _Language,
                                                         const Base::CString& _strIdentifier) const
{
    auto oIter = m_FileNameIdentifiers.find(_strIdentifier);
    if (oIter == m_FileNameIdentifiers.end())
    {
        const Base::CString strMessage = "String identifier '" + _strIdentifier + "' not found";
        Base::FatalError("oIter != m_FileNameIdentifiers.End()", strMessage.c_str());
    }
    return GetFileName(_Language, oIter->second);
}

bool CLocalizedTexts::HasResource(Language::Type _Language, const Base::CString& _strIdentifier) const
{
    auto oIter = m_FileNameIdentifiers.find(_strIdentifier);
    // A gap a language left before a later identifier holds no file.
    return IsValidLanguage(_Language) && oIter != m_FileNameIdentifiers.end() &&
           oIter->second < m_FileNames[_Language].GetSize() && m_FileNames[_Language][oIter->second].IsValid();
}

const Base::CString& CLocalizedTexts::GetText(Language::Type _Language, uint32_t _Index) const
{
    if (!HasOwnText(_Language, _Index))
        return GetPlaceholder(_Language);
    return m_Texts[_Language][_Index];
}

const Base::CFileName& CLocalizedTexts::GetFileName(Language::Type _Language, uint32_t _Index) const
{
    // The language's name is fatal itself for a value outside the table.
    const Base::CString strMessage = Base::CString("Localized Resource not found in ") + Language::ToString(_Language);
    if (_Index >= m_FileNames[_Language].GetSize())
        Base::FatalError("_Index < m_FileNames[_Language].GetSize()", strMessage.c_str());
    return m_FileNames[_Language][_Index];
}

uint32_t CLocalizedTexts::GetTextRecords(uint32_t _Index, CLocalizedTextArray* _pTextArray) const
{
    BASE_ASSERT(_pTextArray);
    if (_pTextArray == nullptr)
        return 0;
    // Every language counts, not only the first: a table without French
    // would otherwise give no record at all.
    uint32_t Count = 0;
    for (int32_t i = 0; i < Language::Count; ++i)
        Count = std::max(Count, static_cast<uint32_t>(m_Texts[i].GetSize()));
    if (_Index >= Count)
        return Count;

    const Base::CString* pIdentifier = FindIdentifierOf(m_StringIdentifiersByIndex, _Index);
    Base::Assert(pIdentifier != nullptr, "oIter != m_StringIdentifiers.End()", "", 0);
    for (int32_t i = 0; i < Language::Count; ++i)
    {
        const auto Lang = static_cast<Language::Type>(i);
        // A language that stops short has no text of its own here; the
        // placeholder would be saved as if it were one.
        if (!IsLanguageSupported(Lang) || !HasOwnText(Lang, _Index))
            continue;
        _pTextArray->Add(
            CLocalizedTextInfo{Lang, pIdentifier != nullptr ? *pIdentifier : Base::CString(), m_Texts[i][_Index]});
    }
    return Language::Count;
}

bool CLocalizedTexts::HasOwnText(Language::Type _Language, uint32_t _Index) const
{
    return IsValidLanguage(_Language) && _Index < m_TextHeld[_Language].size() && m_TextHeld[_Language][_Index];
}

uint32_t CLocalizedTexts::GetTextCount(Language::Type _Language) const
{
    return IsValidLanguage(_Language) ? static_cast<uint32_t>(m_Texts[_Language].GetSize()) : 0;
}

uint32_t CLocalizedTexts::GetFileNameCount(Language::Type _Language) const
{
    return IsValidLanguage(_Language) ? static_cast<uint32_t>(m_FileNames[_Language].GetSize()) : 0;
}

const Base::CString& CLocalizedTexts::GetPlaceholder(Language::Type _Language)
{
    static const Base::CString s_French("Texte non traduit");
    static const Base::CString s_English("Untranslated text");
    static const Base::CString s_Spanish("Texto no traducido");
    switch (_Language)
    {
    case Language::French:
        return s_French;
    case Language::Spanish:
        return s_Spanish;
    default:
        return s_English;
    }
}

void ReadLocalizedTexts(const CAhsNode& _Node, CLocalizedTextArray* _pTexts, CLocalizedFileNameArray* _pFileNames)
{
    static const Base::CCRCString s_Identifier("Identifier");
    static const Base::CCRCString s_Value("Value");
    uint32_t uUnknownBlocks = 0;
    for (const CAhsNode* pBlock = _Node.GetFirstChild(); pBlock != nullptr; pBlock = pBlock->GetNextSibling())
    {
        const Language::Type Lang = Language::FromStringUnreported(pBlock->GetValue());
        if (Lang == Language::None)
        {
            if (++uUnknownBlocks <= kToldUnknownBlocks)
                Language::ReportUnknown(pBlock->GetValue());
            continue;
        }
        for (const CAhsNode* pEntry = pBlock->GetFirstChild(); pEntry != nullptr; pEntry = pEntry->GetNextSibling())
        {
            const CAhsNode* pIdentifier = pEntry->FindChild(s_Identifier);
            const CAhsNode* pValue = pEntry->FindChild(s_Value);
            const Base::CString& strIdentifier = pIdentifier != nullptr ? pIdentifier->GetValue() : Base::CString::GetEmpty();
            const Base::CString& strValue = pValue != nullptr ? pValue->GetValue() : Base::CString::GetEmpty();
            if (pEntry->GetName() == "LocalizedText")
            {
                if (_pTexts != nullptr)
                    _pTexts->Add(CLocalizedTextInfo{Lang, strIdentifier, strValue});
            }
            else if (pEntry->GetName() == "LocalizedResource")
            {
                if (_pFileNames != nullptr)
                    _pFileNames->Add(CLocalizedFileNameInfo{Lang, strIdentifier, Base::CFileName(strValue)});
            }
        }
    }
    if (uUnknownBlocks > kToldUnknownBlocks)
    {
        const Base::CString strMessage = "and " + Base::ConvertToString(uUnknownBlocks - kToldUnknownBlocks) +
                                         " more blocks of unknown languages";
        Base::AssertMsg(false, "0", strMessage.c_str(), "", 0);
    }
}

void WriteLocalizedTexts(CAhsNode& _Node, const CLocalizedTextArray& _Texts, const CLocalizedFileNameArray& _FileNames)
{
    std::vector<Language::Type> Languages;
    auto Collect = [&](Language::Type _Language) {
        if (std::find(Languages.begin(), Languages.end(), _Language) == Languages.end())
            Languages.push_back(_Language);
    };
    for (const CLocalizedTextInfo& Info : _Texts)
        Collect(Info.m_Language);
    for (const CLocalizedFileNameInfo& Info : _FileNames)
        Collect(Info.m_Language);

    for (Language::Type Lang : Languages)
    {
        CAhsNode* pBlock = _Node.AddChild("Language");
        pBlock->SetValue(Language::ToString(Lang));
        for (const CLocalizedTextInfo& Info : _Texts)
        {
            if (Info.m_Language != Lang)
                continue;
            CAhsNode* pEntry = pBlock->AddChild("LocalizedText");
            pEntry->AddChild("Identifier")->SetValue(Info.m_strIdentifier);
            pEntry->AddChild("Value")->SetValue(Info.m_strValue);
        }
        for (const CLocalizedFileNameInfo& Info : _FileNames)
        {
            if (Info.m_Language != Lang)
                continue;
            CAhsNode* pEntry = pBlock->AddChild("LocalizedResource");
            pEntry->AddChild("Identifier")->SetValue(Info.m_strIdentifier);
            pEntry->AddChild("Value")->SetValue(Info.m_FileName.GetFullFileName());
        }
    }
}
} // namespace Engine
