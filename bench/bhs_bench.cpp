// The bhs tree and the loader base on the sizes the game meets: a master
// file of many entries, and one large resource read, checked and handed on.
// The loader reads a file's data into memory once; a load should cost little
// more than one CRC-32 pass over it.
#include <benchmark/benchmark.h>

#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/Application.h"
#include "engine/resources/formats/BhsDocument.h"
#include "engine/resources/formats/ResourceFileHeader.h"
#include "engine/resources/ResourceInfo.h"
#include "engine/resources/ResourceLoader.h"
#include "engine/resources/ResourceManager.h"

namespace
{
Base::CBuffer MasterTree(uint32_t _uEntries)
{
    Engine::CBhsDocument Document;
    Engine::CBhsChunk* pCRCs = Document.GetRoot()->AddChild(Engine::MakeChunkID("CRCS"));
    Engine::CBhsChunk* pNames = Document.GetRoot()->AddChild(Engine::MakeChunkID("NMES"));
    for (uint32_t i = 0; i < _uEntries; ++i)
    {
        pCRCs->GetWriter().Write(i * 2654435761u).Write(i);
        pNames->GetWriter().WriteString(Base::CString::Format("Data\\Some\\Folder\\File%u.ahsmaterial", i));
    }
    Base::CBuffer Bytes;
    Base::CStreamWriter Writer(&Bytes);
    Document.Write(Writer);
    return Bytes;
}

void BM_BhsRead(benchmark::State& _State)
{
    Base::CBuffer Bytes = MasterTree(static_cast<uint32_t>(_State.range(0)));
    for (auto _ : _State)
    {
        Engine::CBhsDocument Document;
        Base::CStreamReader Reader(&Bytes);
        Document.Read(Reader);
        benchmark::DoNotOptimize(Document.GetRoot()->GetFirstChild());
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Bytes.GetSize()));
}
BENCHMARK(BM_BhsRead)->Arg(10000);

void BM_BhsWrite(benchmark::State& _State)
{
    Base::CBuffer Tree = MasterTree(static_cast<uint32_t>(_State.range(0)));
    Engine::CBhsDocument Document;
    Base::CStreamReader Reader(&Tree);
    Document.Read(Reader);
    for (auto _ : _State)
    {
        Base::CBuffer Bytes;
        Base::CStreamWriter Writer(&Bytes);
        Document.Write(Writer);
        benchmark::DoNotOptimize(Bytes.GetData());
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Tree.GetSize()));
}
BENCHMARK(BM_BhsWrite)->Arg(10000);

class CNullLoader : public Engine::CResourceLoader
{
public:
    Engine::CResourceHandle CreateResource(const Base::CString&) override { return {}; }
    void Load(const Engine::CResourceHandle&, Base::CStreamReader& _Reader, uint32_t) override
    {
        benchmark::DoNotOptimize(_Reader.GetRemaining());
    }
};

void BM_LoadResourceChecked(benchmark::State& _State)
{
    Engine::CResourceInfo Info(Engine::ResourceEncoding::Binary, "bhs", "blob", 1, true, nullptr, nullptr);
    Base::CBuffer Data(static_cast<size_t>(_State.range(0)));
    for (size_t i = 0; i < Data.GetSize(); ++i)
        Data[i] = static_cast<uint8_t>(i * 31);
    Base::CBuffer File;
    {
        Engine::CResourceFileHeader Header(false);
        Header.SetFromInfo(Info);
        Header.SetDataLength(static_cast<uint32_t>(Data.GetSize()));
        Header.SetDataCRC(Base::CCRC32(Data));
        Base::CStreamWriter Writer(&File);
        Header.Write(Writer);
        Writer.WriteBuffer(Data);
    }
    CNullLoader Loader;
    // The master file's CRC is known before a load: computing it here would
    // charge the loader a second pass it never makes.
    const Base::CCRC32 MasterCRC(Data);
    for (auto _ : _State)
    {
        Base::CStreamReader Reader(&File);
        Loader.LoadResource({}, "Data/blob.bhsblob", Reader, &Info, Engine::ResourceCheck::UseMasterFile,
                            MasterCRC, 0);
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(File.GetSize()));
}
BENCHMARK(BM_LoadResourceChecked)->Arg(1 << 20);
} // namespace

BENCHMARK_MAIN();
