// ahs text trees: parsing speed in MB/s (goal: at least 100 MB/s) over the
// shipped font file's body repeated to 256 KB and 4 MB, over a large
// generated tree of the same shape and over a generated body of mixed
// entries; writing speed, and FindNode lookups on a wide node. Each parse
// builds and frees its whole tree, as a loader does. A table of localized
// texts of N identifiers in two languages is built and saved as its ahs tree,
// to show that the work grows with N, not with its square.
// The two generated trees are also written as JSON and parsed by RapidJSON's
// DOM parser, the peer the parser should at least match; before timing, the
// peer's tree must hold as many named nodes as ours, and the program ends
// with the same-run ratio of both sides' times per tree.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "base/Assert.h"
#include "base/Buffer.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "engine/app/LocalizedTexts.h"
#include "engine/resources/formats/AhsDocument.h"

namespace
{
// A tree shaped like the game's data files: blocks of named entries with
// short values, a few levels deep.
void FillTree(Engine::CAhsNode* _pNode, std::mt19937& _Random, size_t& _Bytes, size_t _Target,
              int _Depth)
{
    static const char* const kValues[] = {"2.5",       "true",        "Data/Textures/Tower01.png",
                                          "0.25 0.75", "First entry", "1024",
                                          "",          "-3.125e-002"};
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
    static Base::CBuffer s_Body = []
    {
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
    const std::string strFile((std::istreambuf_iterator<char>(File)),
                              std::istreambuf_iterator<char>());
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
Base::CBuffer& GetLargeFontTree()
{
    static Base::CBuffer s_Body = []
    {
        std::string strText = "ROOT \r\n{\r\n\tMaterial Data/Fonts/Sans.ahsmaterial\r\n\tSize "
                              "18\r\n\tChars \r\n\t{\r\n";
        std::mt19937 Random(11);
        for (int i = 0; strText.size() < (4u << 20); ++i)
        {
            const unsigned x = Random() % 1000, y = Random() % 1000;
            char szEntry[160];
            std::snprintf(
                szEntry, sizeof(szEntry),
                "\t\tChar %d\r\n\t\t{\r\n\t\t\tRectMin %u %u\r\n\t\t\tRectMax %u %u\r\n\t\t}\r\n",
                i, x, y, unsigned(x + Random() % 30), y + 22);
            strText += szEntry;
        }
        strText += "\t}\r\n}\r\n";
        return Base::CBuffer(strText.data(), strText.size());
    }();
    return s_Body;
}

void BM_AhsParseLargeFontTree(benchmark::State& _State)
{
    Parse(_State, GetLargeFontTree());
}
BENCHMARK(BM_AhsParseLargeFontTree)->Unit(benchmark::kMillisecond);

void BM_AhsParse(benchmark::State& _State)
{
    Base::CBuffer Body = GetBody();
    Parse(_State, Body);
}
BENCHMARK(BM_AhsParse)->Unit(benchmark::kMillisecond);

// The peer's form of a tree: a node is a member named after it; a leaf's
// value is its text, a node with children is an object whose member with the
// empty name holds its text. RapidJSON keeps repeated member names, so the
// JSON tree has the ahs tree's nodes in their order. Written without blanks,
// the smallest text the peer could be given.
void AppendJsonString(std::string& _strOut, const Base::CString& _strText)
{
    _strOut += '"';
    for (const char c : _strText)
    {
        if (c == '"' || c == '\\')
            (_strOut += '\\') += c;
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char szEscape[8];
            std::snprintf(szEscape, sizeof(szEscape), "\\u%04x", unsigned(c));
            _strOut += szEscape;
        }
        else
            _strOut += c;
    }
    _strOut += '"';
}

void AppendJsonNode(std::string& _strOut, const Engine::CAhsNode* _pNode)
{
    AppendJsonString(_strOut, _pNode->GetName());
    _strOut += ':';
    if (_pNode->GetFirstChild() == nullptr)
    {
        AppendJsonString(_strOut, _pNode->GetValue());
        return;
    }
    _strOut += "{\"\":";
    AppendJsonString(_strOut, _pNode->GetValue());
    for (const Engine::CAhsNode* pChild = _pNode->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
    {
        _strOut += ',';
        AppendJsonNode(_strOut, pChild);
    }
    _strOut += '}';
}

size_t CountAhsNodes(const Base::CBuffer& _Body)
{
    Engine::CAhsDocument Document;
    Base::CBuffer Body = _Body;
    Base::CStreamReader Reader(&Body);
    Document.Parse(Reader);
    size_t Count = 0;
    Document.GetRoot()->VisitPreOrder([&](Engine::CAhsNode*) { return ++Count != 0; });
    return Count;
}

std::string ToJson(const Base::CBuffer& _Body)
{
    Engine::CAhsDocument Document;
    Base::CBuffer Body = _Body;
    Base::CStreamReader Reader(&Body);
    Document.Parse(Reader);
    std::string strJson = "{";
    AppendJsonNode(strJson, Document.GetRoot());
    return strJson += '}';
}

size_t CountJsonNodes(const rapidjson::Value& _Object)
{
    size_t Count = 0;
    for (auto It = _Object.MemberBegin(); It != _Object.MemberEnd(); ++It)
    {
        if (It->name.GetStringLength() == 0)
            continue;
        ++Count;
        if (It->value.IsObject())
            Count += CountJsonNodes(It->value);
    }
    return Count;
}

// The peer's text for a body, checked to hold as many nodes as ours; empty
// when it does not.
const std::string& JsonFor(const Base::CBuffer& _Body)
{
    static std::vector<std::pair<const Base::CBuffer*, std::string>> s_Texts;
    for (const auto& Entry : s_Texts)
        if (Entry.first == &_Body)
            return Entry.second;
    std::string strJson = ToJson(_Body);
    rapidjson::Document Json;
    Json.Parse(strJson.c_str(), strJson.size());
    if (Json.HasParseError() || !Json.IsObject() || CountJsonNodes(Json) != CountAhsNodes(_Body))
    {
        std::fprintf(stderr, "the JSON form of the tree does not hold the same nodes\n");
        strJson.clear();
    }
    s_Texts.emplace_back(&_Body, std::move(strJson));
    return s_Texts.back().second;
}

bool ParseJson(const std::string& _strJson)
{
    rapidjson::Document Json;
    Json.Parse(_strJson.c_str(), _strJson.size());
    return !Json.HasParseError();
}

void ParsePeer(benchmark::State& _State, const Base::CBuffer& _Body)
{
    const std::string& strJson = JsonFor(_Body);
    if (strJson.empty() || !ParseJson(strJson))
    {
        _State.SkipWithError("the peer does not read the same tree");
        return;
    }
    for (auto _ : _State)
        benchmark::DoNotOptimize(ParseJson(strJson));
    _State.SetBytesProcessed(int64_t(_State.iterations()) * int64_t(strJson.size()));
}

void BM_RapidJsonDomLargeFontTree(benchmark::State& _State)
{
    ParsePeer(_State, GetLargeFontTree());
}
BENCHMARK(BM_RapidJsonDomLargeFontTree)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDomParse(benchmark::State& _State)
{
    ParsePeer(_State, GetBody());
}
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);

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

// A table as the game's texts and a template's save use it: English holds
// every identifier, German every other one, so every German text past the
// first leaves a gap, which is reported (here only counted); then every
// record is collected by index and written.
int g_iLocalizedTextReports = 0;

void BM_LocalizedTextsBuildAndSave(benchmark::State& _State)
{
    const int Count = static_cast<int>(_State.range(0));
    const Base::AssertionSink pFormerSink =
        Base::SetAssertionSink([](const char*) { ++g_iLocalizedTextReports; });
    g_iLocalizedTextReports = 0;
    std::vector<Base::CString> Identifiers;
    for (int i = 0; i < Count; ++i)
        Identifiers.push_back("Text" + std::to_string(i));
    for (auto _ : _State)
    {
        Engine::CLocalizedTexts Texts;
        for (int i = 0; i < Count; ++i)
            Texts.AddLocalizedText({Engine::Language::English, Identifiers[size_t(i)], "en"});
        for (int i = 0; i < Count; i += 2)
            Texts.AddLocalizedText({Engine::Language::German, Identifiers[size_t(i)], "de"});
        Engine::CLocalizedTextArray Records;
        Records.Reserve(size_t(Count) * 2);
        uint32_t uIndex = 0;
        while (Texts.GetTextRecords(uIndex, &Records) == Engine::Language::Count)
            ++uIndex;
        Engine::CAhsDocument Document;
        Engine::WriteLocalizedTexts(*Document.GetRoot(), Records, Engine::CLocalizedFileNameArray());
        benchmark::DoNotOptimize(Document.GetRoot()->GetFirstChild());
    }
    Base::SetAssertionSink(pFormerSink);
    if (g_iLocalizedTextReports != int(_State.iterations()) * ((Count - 1) / 2))
        _State.SkipWithError("the gaps were not each reported once");
    _State.SetItemsProcessed(int64_t(_State.iterations()) * Count);
    _State.SetComplexityN(Count);
}
BENCHMARK(BM_LocalizedTextsBuildAndSave)
    ->RangeMultiplier(8)
    ->Range(1 << 9, 1 << 15)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Both parsers on the same tree in alternating rounds, so both see the same
// load; the median round of each, in the thread's processor time (both are
// single-threaded, and a loaded machine's waits are left out). False when a
// side fails.
double ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
}

bool CompareWithPeer(const char* _szName, Base::CBuffer& _Body)
{
    const std::string& strJson = JsonFor(_Body);
    if (strJson.empty())
        return false;
    std::vector<double> Ours;
    std::vector<double> Peer;
    bool bParsed = true;
    for (int Round = 0; Round < 15; ++Round)
    {
        double fStart = ThreadSeconds();
        {
            Engine::CAhsDocument Document;
            Base::CStreamReader Reader(&_Body);
            bParsed &= Document.Parse(Reader);
        }
        Ours.push_back(ThreadSeconds() - fStart);
        fStart = ThreadSeconds();
        bParsed &= ParseJson(strJson);
        Peer.push_back(ThreadSeconds() - fStart);
    }
    std::nth_element(Ours.begin(), Ours.begin() + 7, Ours.end());
    std::nth_element(Peer.begin(), Peer.begin() + 7, Peer.end());
    const double fOurs = Ours[7];
    const double fPeer = Peer[7];
    std::printf("%s (%zu nodes): ahs %.0f MB/s of %zu bytes, RapidJSON DOM %.0f MB/s of %zu bytes; "
                "ahs speed per tree %.2fx the peer's\n",
                _szName, CountAhsNodes(_Body), double(_Body.GetSize()) / fOurs / 1e6,
                size_t(_Body.GetSize()), double(strJson.size()) / fPeer / 1e6, strJson.size(),
                fPeer / fOurs);
    return bParsed;
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool bFont = CompareWithPeer("large font tree", GetLargeFontTree());
    Base::CBuffer Mixed = GetBody();
    const bool bMixed = CompareWithPeer("mixed tree", Mixed);
    if (!bFont || !bMixed)
    {
        std::printf("a parser failed on the compared trees\n");
        return 1;
    }
    return 0;
}
