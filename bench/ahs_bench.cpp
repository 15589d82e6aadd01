// ahs text trees: parsing speed in MB/s over a generated 4 MB body (goal: at
// least 100 MB/s), writing speed, and FindNode lookups on a wide node.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/AhsDocument.h"

namespace
{
// A tree shaped like the game's data files: blocks of named entries with
// short values, a few levels deep.
void FillTree(Engine::CAhsNode* _pNode, std::mt19937& _Random, size_t& _Bytes, size_t _Target,
              int _Depth)
{
    static const char* const kValues[] = {"2.5", "true", "Data/Textures/Tower01.png",
                                          "0.25 0.75", "First entry", "1024", "", "-3.125e-002"};
    while (_Bytes < _Target)
    {
        std::string strName = "Entry" + std::to_string(_Random() % 1000);
        Engine::CAhsNode* pChild = _pNode->AddChild(strName);
        pChild->SetValue(kValues[_Random() % 8]);
        _Bytes += strName.size() + pChild->GetValue().size() + _Depth + 4;
        if (_Depth < 6 && _Random() % 6 == 0)
            FillTree(pChild, _Random, _Bytes, _Bytes + 2000, _Depth + 1);
        if (_Depth > 1 && _Random() % 12 == 0)
            return;
    }
}

const Base::CBuffer& GetBody()
{
    static Base::CBuffer s_Body = [] {
        Engine::CAhsDocument Document;
        std::mt19937 Random(7);
        size_t Bytes = 0;
        FillTree(Document.GetRoot(), Random, Bytes, 4u << 20, 1);
        Base::CBuffer Body;
        Base::CStreamWriter Writer(&Body);
        Document.Write(Writer);
        Writer.Flush();
        return Body;
    }();
    return s_Body;
}

void BM_AhsParse(benchmark::State& _State)
{
    Base::CBuffer Body = GetBody();
    for (auto _ : _State)
    {
        Engine::CAhsDocument Document;
        Base::CStreamReader Reader(&Body);
        benchmark::DoNotOptimize(Document.Parse(Reader));
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Body.GetSize()));
}
BENCHMARK(BM_AhsParse)->Unit(benchmark::kMillisecond);

void BM_AhsWrite(benchmark::State& _State)
{
    Base::CBuffer Body = GetBody();
    Engine::CAhsDocument Document;
    Base::CStreamReader Reader(&Body);
    Document.Parse(Reader);
    for (auto _ : _State)
    {
        Base::CBuffer Output;
        Base::CStreamWriter Writer(&Output);
        benchmark::DoNotOptimize(Document.Write(Writer));
        Writer.Flush();
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(Body.GetSize()));
}
BENCHMARK(BM_AhsWrite)->Unit(benchmark::kMillisecond);

// Lookups of the last of N children, the worst case of the depth-first search.
void BM_AhsFindNodeOnWideNode(benchmark::State& _State)
{
    Engine::CAhsDocument Document;
    const int Count = static_cast<int>(_State.range(0));
    for (int i = 0; i < Count; ++i)
        Document.GetRoot()->AddChild("Child" + std::to_string(i));
    const Base::CCRCString Last("Child" + std::to_string(Count - 1));
    for (auto _ : _State)
        benchmark::DoNotOptimize(Document.GetRoot()->FindNode(Last));
    _State.SetItemsProcessed(_State.iterations());
}
BENCHMARK(BM_AhsFindNodeOnWideNode)->Arg(16)->Arg(256)->Arg(4096);
} // namespace

BENCHMARK_MAIN();
