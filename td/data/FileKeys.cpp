/*
 * Turns keys of a parsed file into typed values and typed values back into keys. A read looks the
 * key up in the reader's tree, hands its text to the DataFile parser with the resource and key,
 * and stores the result through the caller's pointer. A write adds one child to the node it is
 * given and sets its value. The two directions mirror each other, so a unit conversion changed in
 * one must change in the other.
 */
#include "td/data/FileKeys.h"

#include "base/Assert.h"
#include "base/Exception.h"
#include "td/data/templates/FamilyTemplates.h"

namespace TD
{
// Require gives a reference, so a required lookup that returns at all returns a node; only an
// optional one can yield null, which the read methods take as "keep the caller's default".
const Engine::CAhsNode* CFileReader::Find(const char* _szKey, bool _bRequired) const
{
    return _bRequired ? &DataFile::Require(m_Resource, m_Root, _szKey) : Find(_szKey);
}

void CFileReader::ReadFloat(const char* _szKey, float* _pValue, DataFile::SRange _Range,
                                bool _bRequired) const
{
    if (const Engine::CAhsNode* pNode = Find(_szKey, _bRequired))
        *_pValue = DataFile::ReadFloat(m_Resource, _szKey, pNode->GetValue(), _Range);
}

// The span is checked before scaling, so it is in tiles: with a span of 0 to 10, a value of 2
// passes and is stored as 2 * kPixelsPerTile.
void CFileReader::ReadTiles(const char* _szKey, float* _pValue, DataFile::SRange _Range,
                                bool _bRequired) const
{
    if (const Engine::CAhsNode* pNode = Find(_szKey, _bRequired))
        *_pValue =
            DataFile::ReadFloat(m_Resource, _szKey, pNode->GetValue(), _Range) * kPixelsPerTile;
}

void CFileReader::ReadUnsigned(const char* _szKey, uint32_t* _pValue, uint32_t _uMost,
                                   bool _bRequired, uint32_t _uLeast) const
{
    // The upper bound goes first here, while ReadSigned passes the lower one first; swapped bounds
    // would still compile.
    if (const Engine::CAhsNode* pNode = Find(_szKey, _bRequired))
        *_pValue = DataFile::ReadUnsigned(m_Resource, _szKey, pNode->GetValue(), _uMost, _uLeast);
}

void CFileReader::ReadSigned(const char* _szKey, int32_t* _pValue, int32_t _iLeast,
                                 int32_t _iMost, bool _bRequired) const
{
    if (const Engine::CAhsNode* pNode = Find(_szKey, _bRequired))
        *_pValue = DataFile::ReadSigned(m_Resource, _szKey, pNode->GetValue(), _iLeast, _iMost);
}

void CFileReader::ReadBool(const char* _szKey, bool* _pValue) const
{
    if (const Engine::CAhsNode* pNode = Find(_szKey))
        *_pValue = DataFile::ReadBool(pNode->GetValue());
}

void CFileReader::ReadText(const char* _szKey, Base::CString* _pValue, bool _bRequired) const
{
    if (const Engine::CAhsNode* pNode = Find(_szKey, _bRequired))
        *_pValue = pNode->GetValue();
}

namespace FileWriting
{
void AddFloat(Engine::CAhsNode& _Node, const char* _szKey, float _fValue)
{
    _Node.AddChild(_szKey)->SetValue(_fValue);
}

void AddTiles(Engine::CAhsNode& _Node, const char* _szKey, float _fPixels)
{
    AddFloat(_Node, _szKey, _fPixels / kPixelsPerTile);
}

void AddUnsigned(Engine::CAhsNode& _Node, const char* _szKey, uint32_t _uValue)
{
    _Node.AddChild(_szKey)->SetValue(_uValue);
}

void AddSigned(Engine::CAhsNode& _Node, const char* _szKey, int32_t _iValue)
{
    _Node.AddChild(_szKey)->SetValue(Base::ConvertToString(_iValue));
}

void AddBool(Engine::CAhsNode& _Node, const char* _szKey, bool _bValue)
{
    _Node.AddChild(_szKey)->SetValue(_bValue);
}

// An empty text still creates the key. The new child is returned so that a caller can go on
// working with it.
Engine::CAhsNode* AddText(Engine::CAhsNode& _Node, const char* _szKey, const Base::CString& _strValue)
{
    Engine::CAhsNode* pChild = _Node.AddChild(_szKey);
    pChild->SetValue(_strValue);
    return pChild;
}

void AddTextIfAny(Engine::CAhsNode& _Node, const char* _szKey, const Base::CString& _strValue)
{
    if (!_strValue.empty())
        AddText(_Node, _szKey, _strValue);
}

Base::CString FullFileName(const Engine::CResourceHandle& _Resource)
{
    const Engine::IResource* pResource = _Resource.GetResource();
    if (pResource == nullptr)
        return Base::CString();
    // A resource without a valid file name falls back to its own name; a handle without a resource
    // has already given an empty text.
    return pResource->GetFileName().IsValid() ? pResource->GetFileName().GetFullFileName() : pResource->GetName();
}

Base::CString ResourceName(const Engine::CResourceHandle& _Resource)
{
    const Engine::IResource* pResource = _Resource.GetResource();
    return pResource != nullptr ? pResource->GetName() : Base::CString();
}

void RefuseSave(const Engine::IResource& _Resource, const char* _szKey, const char* _szWhy)
{
    const Base::CString strMessage = DataFile::NameOf(_Resource) + ": cannot save \"" + _szKey + "\": " + _szWhy;
    Base::AssertMsg(false, "false", strMessage.c_str(), "", 0);
    // Throwing keeps the [[noreturn]] promise even if the assertion returns. Keys added to the
    // node before this one stay there.
    throw Base::CException(_szKey, strMessage);
}
} // namespace FileWriting
} // namespace TD
