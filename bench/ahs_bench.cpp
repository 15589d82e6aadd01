// ahs text trees: parsing speed in MB/s (goal: at least 100 MB/s) over the
// shipped font file's body repeated to 256 KB and 4 MB, over a large
// generated tree of the same shape and over a generated body of mixed
// entries; writing speed, and FindNode lookups on a wide node. Each parse
// builds and frees its whole tree, as a loader does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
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

void Parse(benchmark::State& _State, Base::CBuffer& _Body)
{
    if (_Body.GetSize() == 0)
    {
        _State.SkipWithError("no body");
        return;
    }
    for (auto _ : _State)
    {
        Engine::CAhsDocument Document;
        Base::CStreamReader Reader(&_Body);
        benchmark::DoNotOptimize(Document.Parse(Reader));
    }
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(_Body.GetSize()));
}

// The shipped font file's ahs body (after its resource header), repeated up
// to the size asked for: every copy's ROOT merges into the one root.
Base::CBuffer RepeatedFontBody(size_t _Size)
{
    std::ifstream File(OSTRAVEL_DATA_DIR "/Fonts/Sans.ahsfont", std::ios::binary);
    const std::string strFile((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    const size_t Start = strFile.find("ROOT");
    if (Start == std::string::npos)
        return Base::CBuffer();
    const std::string strBody = strFile.substr(Start);
    std::string strText;
    while (strText.size() < _Size)
        strText += strBody;
    return Base::CBuffer(strText.data(), strText.size());
}

void BM_AhsParseFontFile(benchmark::State& _State)
{
    Base::CBuffer Body = RepeatedFontBody(size_t(_State.range(0)) << 10);
    Parse(_State, Body);
}
BENCHMARK(BM_AhsParseFontFile)->Arg(256)->Arg(4096)->ArgName("KB")->Unit(benchmark::kMillisecond);

// One font-shaped tree of 4 MB: a block of characters, each with two
// rectangle corners.
void BM_AhsParseLargeFontTree(benchmark::State& _State)
{
    static Base::CBuffer s_Body = [] {
        std::string strText = "ROOT \r\n{\r\n\tMaterial Data/Fonts/Sans.ahsmaterial\r\n\tSize 18\r\n\tChars \r\n\t{\r\n";
        std::mt19937 Random(11);
        for (int i = 0; strText.size() < (4u << 20); ++i)
        {
            const unsigned x = Random() % 1000, y = Random() % 1000;
            char szEntry[160];
            std::snprintf(szEntry, sizeof(szEntry),
                          "\t\tChar %d\r\n\t\t{\r\n\t\t\tRectMin %u %u\r\n\t\t\tRectMax %u %u\r\n\t\t}\r\n", i, x, y,
                          unsigned(x + Random() % 30), y + 22);
            strText += szEntry;
        }
        strText += "\t}\r\n}\r\n";
        return Base::CBuffer(strText.data(), strText.size());
    }();
    Parse(_State, s_Body);
}
BENCHMARK(BM_AhsParseLargeFontTree)->Unit(benchmark::kMillisecond);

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
