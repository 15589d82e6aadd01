#include "td/data/map/AhsMapFile.h"

#include <map>
#include <utility>

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"
#include "td/data/DataReading.h"
#include "td/data/FileFields.h"
#include "td/data/FileKeys.h"
#include "td/data/map/MapData.h"

namespace TD
{
namespace
{
using namespace DataFile;
using namespace FileFields;

// A walked path needs a start and an end.
Maths::CLinearSpline ReadPath(const Engine::IResource& _Map, const char* _szKey, const Engine::CAhsNode& _Node)
{
    Maths::CLinearSpline Path;
    ReadPointList(_Map, _szKey, _Node.GetValue(), kCoordinates, Path);
    if (Path.GetWaypointCount() < 2)
        Refuse(_Map, _szKey, "needs a path of at least two points");
    return Path;
}

uint8_t ReadGridCount(const Engine::IResource& _Map, const Base::CString& _strPiece)
{
    // Larger values would wrap to another grid (or to none at all).
    return static_cast<uint8_t>(ReadUnsigned(_Map, "LogicSize", _strPiece, 255, 1));
}

// A grid needs room for its tiles: a tile's size divides by it.
constexpr SRange kGridSizes{1.0, kSizes.m_dMost};

// What the map's rows read into and write from: the map and, while it is
// read, the entrances' paths, which wait for the tiles that say where the
// entrances are.
struct SMapFile
{
    CMapData& m_Map;
    Maths::CLinearSpline m_MainPath;
    std::map<uint32_t, Maths::CLinearSpline> m_SecondaryPaths;
};

// A value of the map, reached through its file.
template <class A>
struct OfMap
{
    using Class = SMapFile;
    using Value = typename A::Value;
    static Value Get(const SMapFile& _File) { return A::Get(_File.m_Map); }
    static void Set(SMapFile& _File, const Value& _Value) { A::Set(_File.m_Map, _Value); }
};

// The background rectangle starts at the origin.
struct BackgroundSize
{
    using Class = CMapData;
    using Value = CFloat2;
    static Value Get(const CMapData& _Map) { return _Map.GetBackgroundRect().GetSize(); }
    static void Set(CMapData& _Map, const Value& _Size) { _Map.SetBackgroundSize(_Size); }
};

struct FenceCorner
{
    using Class = CMapData;
    using Value = CFloat2;
    static Value Get(const CMapData& _Map) { return _Map.m_FenceRect.m_Min; }
    static void Set(CMapData& _Map, const Value& _Corner) { _Map.m_FenceRect.m_Min = _Corner; }
};

// From the corner read before it.
struct FenceSize
{
    using Class = CMapData;
    using Value = CFloat2;
    static Value Get(const CMapData& _Map) { return _Map.m_FenceRect.GetSize(); }
    static void Set(CMapData& _Map, const Value& _Size) { _Map.m_FenceRect.m_Max = _Map.m_FenceRect.m_Min + _Size; }
};

constexpr CFileField<CMapData> kFenceFields[] = {
    Vector<FenceCorner>("Position", kCoordinates, true),
    Vector<FenceSize>("Size", kSizes, true),
    Reference<At<&CMapData::m_FenceMaterial>>("Material", FileWriting::ResourceName).Required(),
};

// All of it or nothing: written only with its material.
void ReadFence(const CFileReader& _Reader, const CFileField<SMapFile>& _Field, SMapFile& _File)
{
    ReadBlock<CMapData>(_Reader, _Field.m_szKey, kFenceFields, _File.m_Map);
}

void WriteFence(Engine::CAhsNode& _Node, const CFileField<SMapFile>& _Field, const SMapFile& _File)
{
    if (_File.m_Map.m_FenceMaterial.Get() != nullptr)
        WriteBlock<CMapData>(_Node, _Field.m_szKey, kFenceFields, _File.m_Map);
}

// Columns, then rows; a map is given its grid once.
void ReadLogicSize(const CFileReader& _Reader, const CFileField<SMapFile>& _Field, SMapFile& _File)
{
    CMapData& Map = _File.m_Map;
    const Base::CString& strLogicSize = _Reader.Find(_Field.m_szKey, true)->GetValue();
    const size_t Blank = strLogicSize.find(' ');
    if (Blank == Base::CString::npos)
        Refuse(Map, _Field.m_szKey, "needs a column count and a row count, not \"" + strLogicSize + "\"");
    const size_t End = strLogicSize.find(' ', Blank + 1);
    const uint8_t uColumns = ReadGridCount(Map, strLogicSize.GetSubString(0, Blank));
    const uint8_t uRows = ReadGridCount(
        Map, strLogicSize.GetSubString(Blank + 1, End == Base::CString::npos ? Base::CString::npos : End - Blank - 1));
    if (Map.GetRowCount() != 1 || Map.GetColumnCount() != 1)
        Refuse(Map, _Field.m_szKey, "cannot change the grid of a map already loaded");
    Map.SetDimensions(uRows, uColumns);
}

void WriteLogicSize(Engine::CAhsNode& _Node, const CFileField<SMapFile>& _Field, const SMapFile& _File)
{
    FileWriting::AddText(_Node, _Field.m_szKey,
                             Base::ConvertToString(uint32_t(_File.m_Map.GetColumnCount())) + " " +
                                 Base::ConvertToString(uint32_t(_File.m_Map.GetRowCount())));
}

// The three paths are direct children of the block. Secondary paths are
// kept by entrance; a later one of the same entrance replaces the earlier.
void ReadSplines(const CFileReader& _Reader, const CFileField<SMapFile>& _Field, SMapFile& _File)
{
    CMapData& Map = _File.m_Map;
    const Engine::CAhsNode& Splines = *_Reader.Find(_Field.m_szKey, true);
    _File.m_MainPath = ReadPath(Map, "FromMainEntrance", RequireChild(Map, Splines, "FromMainEntrance"));
    Map.SetWaypoints(ReadPath(Map, "ToMainEntrance", RequireChild(Map, Splines, "ToMainEntrance")));
    const Engine::CAhsNode& Secondaries = RequireChild(Map, Splines, "FromSecondaryEntrances");
    for (const Engine::CAhsNode* pPath = Secondaries.GetFirstChild(); pPath != nullptr;
         pPath = pPath->GetNextSibling())
    {
        // The path is read before the entrance it belongs to.
        Maths::CLinearSpline Path = ReadPath(Map, "Waypoints", Require(Map, *pPath, "Waypoints"));
        _File.m_SecondaryPaths[ReadUnsigned(Map, "FromSecondaryEntrances", pPath->GetValue(), kMostTileIndex)] =
            std::move(Path);
    }
}

void WriteSplines(Engine::CAhsNode& _Node, const CFileField<SMapFile>& _Field, const SMapFile& _File)
{
    const CMapData& Map = _File.m_Map;
    Engine::CAhsNode* pSplines = _Node.AddChild(_Field.m_szKey);
    FileWriting::AddText(*pSplines, "FromMainEntrance", WritePointList(*Map.GetMainEntranceSpline()));
    FileWriting::AddText(*pSplines, "ToMainEntrance", WritePointList(Map.GetWaypoints()));
    Engine::CAhsNode* pSecondaries = pSplines->AddChild("FromSecondaryEntrances");
    for (uint32_t i = 0; i < Map.GetSecondaryEntranceCount(); ++i)
    {
        Engine::CAhsNode* pPath = FileWriting::AddText(*pSecondaries, "FromSecondaryEntrance",
                                                           Base::ConvertToString(Map.GetSecondaryEntrance(i).GetID()));
        const Maths::CLinearSpline* pSpline = Map.GetSecondaryEntranceSpline(i);
        FileWriting::AddText(*pPath, "Waypoints", pSpline != nullptr ? WritePointList(*pSpline) : Base::CString());
    }
}

// Row after row; tile and flag line names are not read. An entrance tile
// takes the path read for it.
void ReadTiles(const CFileReader& _Reader, const CFileField<SMapFile>& _Field, SMapFile& _File)
{
    CMapData& Map = _File.m_Map;
    const Engine::CAhsNode& Tiles = *_Reader.Find(_Field.m_szKey, true);
    const uint8_t uColumns = Map.GetColumnCount();
    const size_t CellCount = static_cast<size_t>(Map.GetRowCount()) * uColumns;
    size_t Index = 0;
    bool bMainEntrance = false;
    for (const Engine::CAhsNode* pTile = Tiles.GetFirstChild(); pTile != nullptr; pTile = pTile->GetNextSibling())
    {
        if (Index == CellCount)
            Refuse(Map, "Tiles", "holds more tiles than the grid's " + Base::ConvertToString(uint32_t(CellCount)));
        const uint8_t uRow = static_cast<uint8_t>(Index / uColumns);
        const uint8_t uColumn = static_cast<uint8_t>(Index % uColumns);
        ++Index;
        CTile* pNew = Map.CreateTile(uRow, uColumn);
        if (pNew == nullptr)
            Refuse(Map, "Tiles", "cannot create its tiles");
        for (const Engine::CAhsNode* pFlag = pTile->GetFirstChild(); pFlag != nullptr; pFlag = pFlag->GetNextSibling())
            pNew->AddFlag(TileFlagsFromString(pFlag->GetValue()));

        if (!pNew->HasFlag(CTileFlag::MainEntrance()) && !pNew->HasFlag(CTileFlag::SecondaryEntrance()))
            continue;
        CMapEntrance Entrance;
        Entrance.m_pTile = pNew;
        Entrance.m_Position = Map.GetTileCenter(uRow, uColumn);
        Entrance.Set(uRow, uColumn, uColumns);
        if (pNew->HasFlag(CTileFlag::MainEntrance()))
        {
            if (bMainEntrance)
                Refuse(Map, "Tiles", "has a second main entrance");
            bMainEntrance = true;
            Map.SetMainEntrance(Entrance, _File.m_MainPath);
            continue;
        }
        auto oPath = _File.m_SecondaryPaths.find(Entrance.GetID());
        // An entrance without a path would send its creeps nowhere.
        if (oPath == _File.m_SecondaryPaths.end())
            Refuse(Map, "FromSecondaryEntrances",
                   "has no path for the entrance " + Base::ConvertToString(Entrance.GetID()));
        Map.AddSecondaryEntrance(Entrance, oPath->second);
    }
    if (Index != CellCount)
        Refuse(Map, "Tiles",
               "holds " + Base::ConvertToString(uint32_t(Index)) + " tiles for a grid of " +
                   Base::ConvertToString(uint32_t(CellCount)));
    if (!bMainEntrance)
        Refuse(Map, "Tiles", "has no main entrance");
}

// Named by their index; a tile's flags on one line.
void WriteTiles(Engine::CAhsNode& _Node, const CFileField<SMapFile>& _Field, const SMapFile& _File)
{
    const CMapData& Map = _File.m_Map;
    Engine::CAhsNode* pTiles = _Node.AddChild(_Field.m_szKey);
    uint32_t uIndex = 0;
    for (uint8_t uRow = 0; uRow < Map.GetRowCount(); ++uRow)
    {
        for (uint8_t uColumn = 0; uColumn < Map.GetColumnCount(); ++uColumn, ++uIndex)
        {
            Engine::CAhsNode* pTile = pTiles->AddChild("Tiles" + Base::ConvertToString(uIndex));
            const uint32_t uFlags = Map.GetTile(uRow, uColumn)->GetFlags();
            if (uFlags != 0)
                FileWriting::AddText(*pTile, "TileFlag", TileFlagsToString(uFlags));
        }
    }
}

// In reading order: "Position" and "Size" before the fence, whose keys bear
// the same names, and the paths before the tiles that take them. Each row
// has its place among the written keys.
constexpr CFileField<SMapFile> kMapFields[] = {
    Vector<OfMap<BackgroundSize>>("BackgroundSize", kSizes, true).WrittenAt(0),
    Vector<OfMap<Via<&CMapData::GetPosition, &CMapData::SetPosition>>>("Position", kCoordinates, true).WrittenAt(1),
    Own<SMapFile>("LogicSize", ReadLogicSize, WriteLogicSize).WrittenAt(2),
    Vector<OfMap<Via<&CMapData::GetSize, &CMapData::SetSize>>>("Size", kGridSizes, true).WrittenAt(3),
    // Written empty when the map has none.
    Reference<OfMap<Via<&CMapData::GetBackground, &CMapData::SetBackground>>>("Background",
                                                                               FileWriting::ResourceName)
        .Required()
        .AlwaysWritten()
        .WrittenAt(4),
    Own<SMapFile>("Fence", ReadFence, WriteFence).WrittenAt(5),
    Own<SMapFile>("Splines", ReadSplines, WriteSplines).WrittenAt(7),
    Own<SMapFile>("Tiles", ReadTiles, WriteTiles).WrittenAt(6),
};
static_assert(HasWriteOrder(kMapFields));
} // namespace

Engine::CResourceHandle CAhsMapLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CMapData>(_strName);
}

void CAhsMapLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    LoadAs<CMapData>(_Resource, _Reader, _uLength, [](const CFileReader& _File, CMapData& _Map) {
        SMapFile File{_Map, {}, {}};
        ReadFields<SMapFile>(_File, kMapFields, File);
    });
}

void CAhsMapSaver::Save(const Engine::CResourceHandle& _Resource, Base::CStreamWriter& _Writer)
{
    BASE_ASSERT(_Resource.IsValidHandle());
    Engine::CTypedResourceHandle<CMapData> Data(_Resource);
    if (Data.Get() == nullptr)
        Refuse(_Resource, "the handle holds no resource of the saver's type");
    const CMapData& Map = *Data;
    // What the loader refuses is not written either.
    if (!Map.IsComplete() || !Map.GetMainEntrance().IsValid() || Map.GetMainEntranceSpline() == nullptr)
        throw Base::CException("Map.IsComplete() && Map.GetMainEntrance().IsValid()",
                               "Cannot save the incomplete map " + DataFile::NameOf(Map));

    Engine::CAhsDocument Document;
    WriteFields<SMapFile>(*Document.GetRoot(), kMapFields, SMapFile{*Data, {}, {}});
    WriteDocument(_Resource, Document, _Writer);
}
} // namespace TD
