// What the readers and writers of the key tables (FileFields.h) share beyond
// the game's data file helpers: a reader bound to one file's tree (or one
// block of it) that reads values by the files' conventions (tiles held as
// pixels) and refuses the file naming the key, and the savers' value forms.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/formats/AhsNode.h"
#include "td/data/DataReading.h"

namespace TD
{
class CFileReader
{
public:
    CFileReader(const Engine::IResource& _Resource, const Engine::CAhsNode& _Root)
        : m_Resource(_Resource), m_Root(_Root)
    {
    }

    const Engine::IResource& GetResource() const { return m_Resource; }
    const Engine::CAhsNode& GetRoot() const { return m_Root; }
    // The first node of that name below the root, depth first.
    const Engine::CAhsNode* Find(const char* _szKey) const { return m_Root.FindNode(_szKey); }
    // The same; a required key missing refuses the file.
    const Engine::CAhsNode* Find(const char* _szKey, bool _bRequired) const;

    // Each leaves *_pValue alone when the key is absent and refuses the file
    // when a required one is, or when the value is outside the key's span.
    void ReadFloat(const char* _szKey, float* _pValue, DataFile::SRange _Range,
                   bool _bRequired = false) const;
    // Tiles (or tiles per second), the span in tiles, held as pixels.
    void ReadTiles(const char* _szKey, float* _pValue, DataFile::SRange _Range,
                   bool _bRequired = false) const;
    void ReadUnsigned(const char* _szKey, uint32_t* _pValue, uint32_t _uMost,
                      bool _bRequired = false, uint32_t _uLeast = 0) const;
    void ReadSigned(const char* _szKey, int32_t* _pValue, int32_t _iLeast, int32_t _iMost,
                    bool _bRequired = false) const;
    void ReadBool(const char* _szKey, bool* _pValue) const;
    void ReadText(const char* _szKey, Base::CString* _pValue, bool _bRequired = false) const;

    // The file the node's value names, requested now and checked against T.
    template <class T>
    Engine::CTypedResourceHandle<T> LoadReference(const char* _szKey, const Engine::CAhsNode& _Node) const
    {
        return DataFile::Request<T>(m_Resource, _szKey, _Node.GetValueAsFileName());
    }
    // The key's file when the key is present, else an invalid handle.
    template <class T>
    Engine::CTypedResourceHandle<T> LoadReference(const char* _szKey) const
    {
        const Engine::CAhsNode* pNode = Find(_szKey);
        return pNode != nullptr ? LoadReference<T>(_szKey, *pNode) : Engine::CTypedResourceHandle<T>();
    }

    // For each entry of the list key, in document order: its name and the
    // file its value names, checked against T.
    template <class T, class Add>
    void ReadEntries(const char* _szKey, Add _Add) const
    {
        const Engine::CAhsNode* pList = Find(_szKey);
        if (pList == nullptr)
            return;
        for (const Engine::CAhsNode* pEntry = pList->GetFirstChild(); pEntry != nullptr;
             pEntry = pEntry->GetNextSibling())
            _Add(pEntry->GetName(), LoadReference<T>(_szKey, *pEntry));
    }

private:
    const Engine::IResource& m_Resource;
    const Engine::CAhsNode& m_Root;
};

// How savers write values and references.
namespace FileWriting
{
void AddFloat(Engine::CAhsNode& _Node, const char* _szKey, float _fValue);
// Pixels written back as tiles.
void AddTiles(Engine::CAhsNode& _Node, const char* _szKey, float _fPixels);
void AddUnsigned(Engine::CAhsNode& _Node, const char* _szKey, uint32_t _uValue);
void AddSigned(Engine::CAhsNode& _Node, const char* _szKey, int32_t _iValue);
void AddBool(Engine::CAhsNode& _Node, const char* _szKey, bool _bValue);
Engine::CAhsNode* AddText(Engine::CAhsNode& _Node, const char* _szKey, const Base::CString& _strValue);
// Only when the text is not empty.
void AddTextIfAny(Engine::CAhsNode& _Node, const char* _szKey, const Base::CString& _strValue);
// The full file name a resource was loaded from, else its name.
Base::CString FullFileName(const Engine::CResourceHandle& _Resource);
// The text under which the resource was requested.
Base::CString ResourceName(const Engine::CResourceHandle& _Resource);
// A saver that cannot write what the format requires refuses to save.
[[noreturn]] void RefuseSave(const Engine::IResource& _Resource, const char* _szKey, const char* _szWhy);
} // namespace FileWriting
} // namespace TD
