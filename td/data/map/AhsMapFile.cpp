#include "td/data/map/AhsMapFile.h"

#include <map>

#include "base/Assert.h"
#include "base/Exception.h"
#include "engine/resources/ResourceLoading.h"
#include "engine/resources/formats/AhsDocument.h"
#include "td/data/DataReading.h"
#include "td/data/map/MapData.h"

namespace TD
{
namespace
{
using namespace DataFile;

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
} // namespace

Engine::CResourceHandle CAhsMapLoader::CreateResource(const Base::CString& _strName)
{
    return Engine::CreateNamedResource<CMapData>(_strName);
}

void CAhsMapLoader::Load(const Engine::CResourceHandle& _Resource, Base::CStreamReader& _Reader, uint32_t _uLength)
{
    Engine::CTypedResourceHandle<CMapData> Data(_Resource);
    if (Data.Get() == nullptr)
        return;
    CMapData& Map = *Data;
    Engine::CAhsDocument Document;
    Engine::ParseBody(Document, _Reader, _uLength);
    const Engine::CAhsNode& Root = *Document.GetRoot();

    Map.SetBackgroundSize(
        ReadVector(Map, "BackgroundSize", Require(Map, Root, "BackgroundSize").GetValue(), kSizes));
    Map.SetPosition(
        ReadVector(Map, "Position", Require(Map, Root, "Position").GetValue(), kCoordinates));

    const Base::CString& strLogicSize = Require(Map, Root, "LogicSize").GetValue();
    const size_t Blank = strLogicSize.find(' ');
    if (Blank == Base::CString::npos)
        Refuse(Map, "LogicSize", "needs a column count and a row count, not \"" + strLogicSize + "\"");
    const size_t End = strLogicSize.find(' ', Blank + 1);
    const uint8_t uColumns = ReadGridCount(Map, strLogicSize.GetSubString(0, Blank));
    const uint8_t uRows = ReadGridCount(
        Map, strLogicSize.GetSubString(Blank + 1, End == Base::CString::npos ? Base::CString::npos : End - Blank - 1));
    if (Map.GetRowCount() != 1 || Map.GetColumnCount() != 1)
        Refuse(Map, "LogicSize", "cannot change the grid of a map already loaded");
    Map.SetDimensions(uRows, uColumns);

    Map.SetSize(ReadVector(Map, "Size", Require(Map, Root, "Size").GetValue(), kGridSizes));
    Map.SetBackground(Request<Engine::CMaterial>(Map, "Background",
                                                 Require(Map, Root, "Background").GetValueAsFileName()));

    if (const Engine::CAhsNode* pFence = Root.FindNode("Fence"))
    {
        Map.m_FenceRect.m_Min =
            ReadVector(Map, "Position", Require(Map, *pFence, "Position").GetValue(), kCoordinates);
        Map.m_FenceRect.m_Max =
            Map.m_FenceRect.m_Min +
            ReadVector(Map, "Size", Require(Map, *pFence, "Size").GetValue(), kSizes);
        Map.m_FenceMaterial =
            Request<Engine::CMaterial>(Map, "Material", Require(Map, *pFence, "Material").GetValueAsFileName());
    }

    const Engine::CAhsNode& Splines = Require(Map, Root, "Splines");
    const Maths::CLinearSpline MainPath =
        ReadPath(Map, "FromMainEntrance", RequireChild(Map, Splines, "FromMainEntrance"));
    Map.SetWaypoints(ReadPath(Map, "ToMainEntrance", RequireChild(Map, Splines, "ToMainEntrance")));
    std::map<uint32_t, Maths::CLinearSpline> SecondaryPaths;
    const Engine::CAhsNode& Secondaries = RequireChild(Map, Splines, "FromSecondaryEntrances");
    for (const Engine::CAhsNode* pPath = Secondaries.GetFirstChild(); pPath != nullptr;
         pPath = pPath->GetNextSibling())
        SecondaryPaths[ReadUnsigned(Map, "FromSecondaryEntrances", pPath->GetValue(),
                                    kMostTileIndex)] =
            ReadPath(Map, "Waypoints", Require(Map, *pPath, "Waypoints"));

    const Engine::CAhsNode& Tiles = Require(Map, Root, "Tiles");
    const size_t CellCount = static_cast<size_t>(uRows) * uColumns;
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
            Map.SetMainEntrance(Entrance, MainPath);
            continue;
        }
        auto oPath = SecondaryPaths.find(Entrance.GetID());
        // An entrance without a path would send its creeps nowhere.
        if (oPath == SecondaryPaths.end())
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
    Engine::CAhsNode& Root = *Document.GetRoot();
    Root.AddChild("BackgroundSize")->SetValue(WriteVector(Map.GetBackgroundRect().GetSize()));
    Root.AddChild("Position")->SetValue(WriteVector(Map.GetPosition()));
    Root.AddChild("LogicSize")
        ->SetValue(Base::ConvertToString(uint32_t(Map.GetColumnCount())) + " " +
                   Base::ConvertToString(uint32_t(Map.GetRowCount())));
    Root.AddChild("Size")->SetValue(WriteVector(Map.GetSize()));
    Root.AddChild("Background")->SetValue(Map.GetBackgroundName());
    if (Map.m_FenceMaterial.Get() != nullptr)
    {
        Engine::CAhsNode* pFence = Root.AddChild("Fence");
        pFence->AddChild("Position")->SetValue(WriteVector(Map.m_FenceRect.m_Min));
        pFence->AddChild("Size")->SetValue(WriteVector(Map.m_FenceRect.GetSize()));
        pFence->AddChild("Material")->SetValue(Map.m_FenceMaterial->GetName());
    }
    Engine::CAhsNode* pTiles = Root.AddChild("Tiles");
    uint32_t uIndex = 0;
    for (uint8_t uRow = 0; uRow < Map.GetRowCount(); ++uRow)
    {
        for (uint8_t uColumn = 0; uColumn < Map.GetColumnCount(); ++uColumn, ++uIndex)
        {
            Engine::CAhsNode* pTile = pTiles->AddChild("Tiles" + Base::ConvertToString(uIndex));
            const uint32_t uFlags = Map.GetTile(uRow, uColumn)->GetFlags();
            if (uFlags != 0)
                pTile->AddChild("TileFlag")->SetValue(TileFlagsToString(uFlags));
        }
    }
    Engine::CAhsNode* pSplines = Root.AddChild("Splines");
    pSplines->AddChild("FromMainEntrance")->SetValue(WritePointList(*Map.GetMainEntranceSpline()));
    pSplines->AddChild("ToMainEntrance")->SetValue(WritePointList(Map.GetWaypoints()));
    Engine::CAhsNode* pSecondaries = pSplines->AddChild("FromSecondaryEntrances");
    for (uint32_t i = 0; i < Map.GetSecondaryEntranceCount(); ++i)
    {
        Engine::CAhsNode* pPath = pSecondaries->AddChild("FromSecondaryEntrance");
        pPath->SetValue(Base::ConvertToString(Map.GetSecondaryEntrance(i).GetID()));
        const Maths::CLinearSpline* pSpline = Map.GetSecondaryEntranceSpline(i);
        pPath->AddChild("Waypoints")->SetValue(pSpline != nullptr ? WritePointList(*pSpline) : Base::CString());
    }
    WriteDocument(_Resource, Document, _Writer);
}
} // namespace TD
