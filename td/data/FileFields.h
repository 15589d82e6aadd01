// One table of keys per file serves its loader and its saver (the template
// families, the level and the map): a row names its key, where the value
// lives, the span a number may hold and whether the file must have it, and
// pairs the reading and the writing of that key. The rows stand in reading
// order, which is also the order in which the files they name are requested;
// a table whose saver writes its keys in another order gives every row its
// place among the written keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "base/Assert.h"
#include "base/String.h"
#include "engine/resources/ResourceHandle.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"
#include "engine/resources/formats/AhsNode.h"
#include "td/data/DataReading.h"
#include "td/data/FileKeys.h"
#include "td/data/map/TileFlag.h"

namespace TD
{
template <class T>
struct CFileField
{
    using Read = void (*)(const CFileReader&, const CFileField&, T&);
    using Write = void (*)(Engine::CAhsNode&, const CFileField&, const T&);
    using NameOf = Base::CString (*)(const Engine::CResourceHandle&);

    const char* m_szKey;
    Read m_pRead;
    Write m_pWrite;
    // Numbers: the span the key may hold.
    DataFile::SRange m_Range{};
    // Refused when the file lacks it; a required text is always written.
    bool m_bRequired = false;
    // Files: the name the saver writes for the resource...
    NameOf m_pNameOf = nullptr;
    // ...what a saver refusing a record without it says (null: written
    // only when there is one)...
    const char* m_szNeeded = nullptr;
    // ...and the assertion a request that gave nothing reports (null: none).
    const char* m_szCheck = nullptr;
    // Lists of named files, file names and references: written also when
    // empty.
    bool m_bAlwaysWritten = false;
    // References: the file types the key accepts, by type name (none: any
    // file of the value's class).
    std::span<const char* const> m_TypeNames{};
    // The row's place among the keys the saver writes; kInReadingOrder in
    // every row of a table written as it is read.
    uint8_t m_uWriteOrder = kInReadingOrder;

    static constexpr uint8_t kInReadingOrder = 0xFF;

    constexpr CFileField WrittenAt(uint8_t _uOrder) const
    {
        CFileField Field = *this;
        Field.m_uWriteOrder = _uOrder;
        return Field;
    }
    constexpr CFileField Required() const
    {
        CFileField Field = *this;
        Field.m_bRequired = true;
        return Field;
    }
    constexpr CFileField AlwaysWritten() const
    {
        CFileField Field = *this;
        Field.m_bAlwaysWritten = true;
        return Field;
    }
};

namespace FileFields
{
template <class>
struct SMemberOf;
template <class C, class V>
struct SMemberOf<V C::*>
{
    using Class = C;
    using Value = V;
};

template <class>
struct SGetterOf;
template <class C, class R>
struct SGetterOf<R (C::*)() const>
{
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};

template <class>
struct SHandleOf;
template <class R>
struct SHandleOf<Engine::CTypedResourceHandle<R>>
{
    using Resource = R;
};

// Where a value lives. A public member of the record the file fills:
template <auto Member>
struct At
{
    using Class = typename SMemberOf<decltype(Member)>::Class;
    using Value = typename SMemberOf<decltype(Member)>::Value;
    static const Value& Get(const Class& _Target) { return _Target.*Member; }
    static void Set(Class& _Target, const Value& _Value) { _Target.*Member = _Value; }
};

// A value behind a getter and a setter (for tile flags, an adder):
template <auto Getter, auto Setter>
struct Via
{
    using Class = typename SGetterOf<decltype(Getter)>::Class;
    using Value = typename SGetterOf<decltype(Getter)>::Value;
    static Value Get(const Class& _Target) { return (_Target.*Getter)(); }
    static void Set(Class& _Target, const Value& _Value) { (_Target.*Setter)(_Value); }
};

// A member of a part the record hands out whole:
template <auto Getter, auto Setter, auto Member>
struct InPart
{
    using Class = typename SGetterOf<decltype(Getter)>::Class;
    using Value = typename SMemberOf<decltype(Member)>::Value;
    static Value Get(const Class& _Target) { return (_Target.*Getter)().*Member; }
    static void Set(Class& _Target, const Value& _Value)
    {
        auto Part = (_Target.*Getter)();
        Part.*Member = _Value;
        (_Target.*Setter)(Part);
    }
};

// A map of named files, by name. Held as a public member:
template <auto Member>
struct MapAt
{
    using Class = typename SMemberOf<decltype(Member)>::Class;
    using Map = typename SMemberOf<decltype(Member)>::Value;
    static const Map& Get(const Class& _Target) { return _Target.*Member; }
    static void Add(Class& _Target, const Base::CString& _strName, const typename Map::mapped_type& _File)
    {
        (_Target.*Member)[_strName] = _File;
    }
};

// Behind a getter and an adder that replaces an entry of the same name:
template <auto Getter, auto Adder>
struct MapVia
{
    using Class = typename SGetterOf<decltype(Getter)>::Class;
    using Map = typename SGetterOf<decltype(Getter)>::Value;
    static const Map& Get(const Class& _Target) { return (_Target.*Getter)(); }
    static void Add(Class& _Target, const Base::CString& _strName, const typename Map::mapped_type& _File)
    {
        (_Target.*Adder)(_strName, _File);
    }
};

template <class A>
using FieldOf = CFileField<typename A::Class>;

template <class A>
void ReadFloat(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    float fValue = A::Get(_Target);
    _Reader.ReadFloat(_Field.m_szKey, &fValue, _Field.m_Range, _Field.m_bRequired);
    A::Set(_Target, fValue);
}

template <class A>
void WriteFloat(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    FileWriting::AddFloat(_Node, _Field.m_szKey, A::Get(_Target));
}

template <class A>
void ReadTiles(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    float fValue = A::Get(_Target);
    _Reader.ReadTiles(_Field.m_szKey, &fValue, _Field.m_Range, _Field.m_bRequired);
    A::Set(_Target, fValue);
}

template <class A>
void WriteTiles(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    FileWriting::AddTiles(_Node, _Field.m_szKey, A::Get(_Target));
}

template <class A>
void ReadUnsigned(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    uint32_t uValue = A::Get(_Target);
    _Reader.ReadUnsigned(_Field.m_szKey, &uValue, static_cast<uint32_t>(_Field.m_Range.m_dMost),
                         _Field.m_bRequired, static_cast<uint32_t>(_Field.m_Range.m_dLeast));
    A::Set(_Target, uValue);
}

template <class A>
void WriteUnsigned(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    FileWriting::AddUnsigned(_Node, _Field.m_szKey, A::Get(_Target));
}

template <class A>
void ReadSigned(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    int32_t iValue = A::Get(_Target);
    _Reader.ReadSigned(_Field.m_szKey, &iValue, static_cast<int32_t>(_Field.m_Range.m_dLeast),
                       static_cast<int32_t>(_Field.m_Range.m_dMost), _Field.m_bRequired);
    A::Set(_Target, iValue);
}

template <class A>
void WriteSigned(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    FileWriting::AddSigned(_Node, _Field.m_szKey, A::Get(_Target));
}

template <class A>
void ReadBool(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    bool bValue = A::Get(_Target);
    _Reader.ReadBool(_Field.m_szKey, &bValue);
    A::Set(_Target, bValue);
}

template <class A>
void WriteBool(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    FileWriting::AddBool(_Node, _Field.m_szKey, A::Get(_Target));
}

template <class A>
void ReadText(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    Base::CString strValue = A::Get(_Target);
    _Reader.ReadText(_Field.m_szKey, &strValue, _Field.m_bRequired);
    A::Set(_Target, strValue);
}

template <class A>
void WriteText(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    if (_Field.m_bRequired)
        FileWriting::AddText(_Node, _Field.m_szKey, A::Get(_Target));
    else
        FileWriting::AddTextIfAny(_Node, _Field.m_szKey, A::Get(_Target));
}

template <class A>
void ReadVector(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    if (const Engine::CAhsNode* pNode = _Reader.Find(_Field.m_szKey, _Field.m_bRequired))
        A::Set(_Target,
               DataFile::ReadVector(_Reader.GetResource(), _Field.m_szKey, pNode->GetValue(), _Field.m_Range));
}

template <class A>
void WriteVector(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    FileWriting::AddText(_Node, _Field.m_szKey, DataFile::WriteVector(A::Get(_Target)));
}

// A file name kept as a name: nothing is requested for it.
template <class A>
void ReadFileName(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    if (const Engine::CAhsNode* pNode = _Reader.Find(_Field.m_szKey))
        A::Set(_Target, pNode->GetValueAsFileName());
}

template <class A>
void WriteFileName(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    if (A::Get(_Target).IsValid())
        FileWriting::AddText(_Node, _Field.m_szKey, A::Get(_Target).GetFullFileName());
    else if (_Field.m_bAlwaysWritten)
        FileWriting::AddText(_Node, _Field.m_szKey, Base::CString());
}

// Tile flags are added to those the record has.
template <class A>
void ReadTileFlags(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    if (const Engine::CAhsNode* pNode = _Reader.Find(_Field.m_szKey))
        A::Set(_Target, TileFlagsFromString(pNode->GetValue()).GetValue());
}

template <class A>
void WriteTileFlags(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    FileWriting::AddText(_Node, _Field.m_szKey, TileFlagsToString(A::Get(_Target)));
}

template <class A>
void ReadReference(const CFileReader& _Reader, const FieldOf<A>& _Field, typename A::Class& _Target)
{
    const Engine::CAhsNode* pNode = _Reader.Find(_Field.m_szKey, _Field.m_bRequired);
    if (pNode == nullptr)
        return;
    using Resource = typename SHandleOf<typename A::Value>::Resource;
    const typename A::Value File =
        _Field.m_TypeNames.empty()
            ? _Reader.LoadReference<Resource>(_Field.m_szKey, *pNode)
            : typename A::Value(DataFile::RequestFile(_Reader.GetResource(), _Field.m_szKey,
                                                      pNode->GetValueAsFileName(), _Field.m_TypeNames));
    if (_Field.m_szCheck != nullptr && !File.IsValidHandle())
        Base::AssertMsg(false, _Field.m_szCheck,
                        (Base::CString(_Field.m_szCheck) + " in " + DataFile::NameOf(_Reader.GetResource())).c_str(),
                        "", 0);
    A::Set(_Target, File);
}

template <class A>
void WriteReference(Engine::CAhsNode& _Node, const FieldOf<A>& _Field, const typename A::Class& _Target)
{
    const typename A::Value& File = A::Get(_Target);
    if (File.IsValidHandle())
        FileWriting::AddText(_Node, _Field.m_szKey, _Field.m_pNameOf(File));
    else if (_Field.m_bAlwaysWritten)
        FileWriting::AddText(_Node, _Field.m_szKey, Base::CString());
    else if constexpr (std::is_base_of_v<Engine::IResource, typename A::Class>)
    {
        if (_Field.m_szNeeded != nullptr)
            FileWriting::RefuseSave(_Target, _Field.m_szKey, _Field.m_szNeeded);
    }
}

// Entries named freely, each naming a file; a later name replaces an
// earlier one.
template <class M>
void ReadNamedFiles(const CFileReader& _Reader, const CFileField<typename M::Class>& _Field,
                    typename M::Class& _Target)
{
    using Resource = typename SHandleOf<typename M::Map::mapped_type>::Resource;
    _Reader.ReadEntries<Resource>(_Field.m_szKey, [&](const Base::CString& _strName, const auto& _File) {
        M::Add(_Target, _strName, _File);
    });
}

// By name, in the map's order.
template <class M>
void WriteNamedFiles(Engine::CAhsNode& _Node, const CFileField<typename M::Class>& _Field,
                     const typename M::Class& _Target)
{
    const typename M::Map& Files = M::Get(_Target);
    if (Files.empty() && !_Field.m_bAlwaysWritten)
        return;
    Engine::CAhsNode* pList = _Node.AddChild(_Field.m_szKey);
    for (const auto& [strName, File] : Files)
        FileWriting::AddText(*pList, strName.c_str(), _Field.m_pNameOf(File));
}

// The rows of each kind of value. Numbers read within their span, the
// file refused without a required one; all are always written.
template <class A>
constexpr FieldOf<A> Float(const char* _szKey, DataFile::SRange _Range, bool _bRequired = false)
{
    return {_szKey, &ReadFloat<A>, &WriteFloat<A>, _Range, _bRequired};
}

// Tiles in the file, pixels in the record.
template <class A>
constexpr FieldOf<A> Tiles(const char* _szKey, DataFile::SRange _Range, bool _bRequired = false)
{
    return {_szKey, &ReadTiles<A>, &WriteTiles<A>, _Range, _bRequired};
}

template <class A>
constexpr FieldOf<A> Time(const char* _szKey, bool _bRequired = false)
{
    return Float<A>(_szKey, DataFile::kSeconds, _bRequired);
}

template <class A>
constexpr FieldOf<A> Unsigned(const char* _szKey, uint32_t _uMost, bool _bRequired = false, uint32_t _uLeast = 0)
{
    return {_szKey, &ReadUnsigned<A>, &WriteUnsigned<A>,
            {static_cast<double>(_uLeast), static_cast<double>(_uMost)}, _bRequired};
}

template <class A>
constexpr FieldOf<A> Signed(const char* _szKey, int32_t _iLeast, int32_t _iMost, bool _bRequired = false)
{
    return {_szKey, &ReadSigned<A>, &WriteSigned<A>, {static_cast<double>(_iLeast), static_cast<double>(_iMost)},
            _bRequired};
}

template <class A>
constexpr FieldOf<A> Bool(const char* _szKey)
{
    return {_szKey, &ReadBool<A>, &WriteBool<A>};
}

// A required text is always written, another only when not empty.
template <class A>
constexpr FieldOf<A> Text(const char* _szKey, bool _bRequired = false)
{
    return {_szKey, &ReadText<A>, &WriteText<A>, {}, _bRequired};
}

template <class A>
constexpr FieldOf<A> Vector(const char* _szKey, DataFile::SRange _Range, bool _bRequired = false)
{
    return {_szKey, &ReadVector<A>, &WriteVector<A>, _Range, _bRequired};
}

// An invalid name is left out, or written empty when _bAlwaysWritten.
template <class A>
constexpr FieldOf<A> FileName(const char* _szKey, bool _bAlwaysWritten = false)
{
    FieldOf<A> Field{_szKey, &ReadFileName<A>, &WriteFileName<A>};
    Field.m_bAlwaysWritten = _bAlwaysWritten;
    return Field;
}

template <class A>
constexpr FieldOf<A> TileFlags(const char* _szKey)
{
    return {_szKey, &ReadTileFlags<A>, &WriteTileFlags<A>};
}

// A file requested as it is read, and named by _pNameOf when written.
template <class A>
constexpr FieldOf<A> Reference(const char* _szKey, typename FieldOf<A>::NameOf _pNameOf,
                               const char* _szNeeded = nullptr, const char* _szCheck = nullptr)
{
    FieldOf<A> Field{_szKey, &ReadReference<A>, &WriteReference<A>};
    Field.m_pNameOf = _pNameOf;
    Field.m_szNeeded = _szNeeded;
    Field.m_szCheck = _szCheck;
    return Field;
}

template <class M>
constexpr CFileField<typename M::Class> NamedFiles(const char* _szKey,
                                                       typename CFileField<typename M::Class>::NameOf _pNameOf,
                                                       bool _bAlwaysWritten)
{
    CFileField<typename M::Class> Field{_szKey, &ReadNamedFiles<M>, &WriteNamedFiles<M>};
    Field.m_pNameOf = _pNameOf;
    Field.m_bAlwaysWritten = _bAlwaysWritten;
    return Field;
}

// A key of its own kind: its reading and its writing.
template <class T>
constexpr CFileField<T> Own(const char* _szKey, typename CFileField<T>::Read _pRead,
                                typename CFileField<T>::Write _pWrite)
{
    return {_szKey, _pRead, _pWrite};
}

// True when the table is written as it is read, or when its rows' places
// among the written keys take each place once.
template <class T>
constexpr bool HasWriteOrder(std::span<const CFileField<T>> _Fields)
{
    size_t uInReadingOrder = 0;
    for (const CFileField<T>& Field : _Fields)
        uInReadingOrder += Field.m_uWriteOrder == CFileField<T>::kInReadingOrder ? 1 : 0;
    if (uInReadingOrder == _Fields.size())
        return true;
    for (size_t uPlace = 0; uPlace < _Fields.size(); ++uPlace)
    {
        size_t uSeen = 0;
        for (const CFileField<T>& Field : _Fields)
            uSeen += Field.m_uWriteOrder == uPlace ? 1 : 0;
        if (uSeen != 1)
            return false;
    }
    return true;
}

template <class T, size_t N>
constexpr bool HasWriteOrder(const CFileField<T> (&_Fields)[N])
{
    return HasWriteOrder(std::span<const CFileField<T>>(_Fields));
}
} // namespace FileFields

// A table's keys: read in table order, written in the rows' own order.
template <class T>
void ReadFields(const CFileReader& _Reader, std::span<const CFileField<T>> _Fields, T& _Target)
{
    for (const CFileField<T>& Field : _Fields)
        Field.m_pRead(_Reader, Field, _Target);
}

template <class T>
void WriteFields(Engine::CAhsNode& _Node, std::span<const CFileField<T>> _Fields, const T& _Target)
{
    if (_Fields.empty() || _Fields[0].m_uWriteOrder == CFileField<T>::kInReadingOrder)
    {
        for (const CFileField<T>& Field : _Fields)
            Field.m_pWrite(_Node, Field, _Target);
        return;
    }
    for (size_t uPlace = 0; uPlace < _Fields.size(); ++uPlace)
        for (const CFileField<T>& Field : _Fields)
            if (Field.m_uWriteOrder == uPlace)
                Field.m_pWrite(_Node, Field, _Target);
}

// Parses the body and runs _Read on the resource as a T; a resource of
// another class was reported by the handle and is left alone.
template <class T, class Read>
void LoadAs(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength, Read _Read)
{
    Engine::CTypedResourceHandle<T> Resource(_Resource);
    if (Resource.Get() == nullptr)
        return;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    _Read(CFileReader(*Resource, *Document.GetRoot()), *Resource);
}

// A block of keys, found like any key; its own keys are found below it.
template <class T>
void ReadBlock(const CFileReader& _Reader, const char* _szKey, std::span<const CFileField<T>> _Fields,
               T& _Target)
{
    if (const Engine::CAhsNode* pBlock = _Reader.Find(_szKey))
        ReadFields(CFileReader(_Reader.GetResource(), *pBlock), _Fields, _Target);
}

template <class T>
void WriteBlock(Engine::CAhsNode& _Node, const char* _szKey, std::span<const CFileField<T>> _Fields,
                const T& _Source)
{
    WriteFields(*_Node.AddChild(_szKey), _Fields, _Source);
}
} // namespace TD
