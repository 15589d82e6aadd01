// Importing a character skin from an SWF file: 30 bitmaps of 128 x 128
// texels, 500 placed shapes in 50 clips, through the resource manager's
// import (parse, skeleton, packing, page PNG, material save and reload) on
// the software Direct3D 9 device. Reported as the median of 10 runs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/Assert.h"
#include "engine/render/D3D9Renderer.h"
#include "engine/resources/ResourceManager.h"
#include "engine/resources/data/SkinData.h"
#include "engine/swf/SwfImporterOptions.h"
#include "engine/swf/SwfMeshParser.h"
#include "engine/swf/SwfStreamReader.h"
#include "tests/support/DeviceHostApplication.h"
#include "tests/support/SwfWriter.h"

namespace
{
using TestSupport::CBytes;
namespace SwfTag = TestSupport::SwfTag;

// Bitmap b gets id 1 + 2b and its shape the id after it, so 30 bitmaps take ids 1 to 60, clear of
// the clips' ids from 1000 on.
constexpr int BitmapCount = 30;
constexpr int ClipCount = 50;
constexpr int ShapesPerClip = 10;

// Builds the file in memory in the order bitmaps, shapes, clips, placements, because an SWF
// character has to be defined before a tag can place it.
CBytes Movie()
{
    TestSupport::CSwfWriter Writer;
    for (int b = 0; b < BitmapCount; ++b)
    {
        CBytes Pixels;
        // Four bytes per texel, alpha first. The b * 8 byte tells the bitmaps apart and reaches
        // 232 for the last one; from 32 bitmaps on it would wrap and repeat. The byte taken from i
        // wraps every 256 texels, that is every two rows.
        for (int i = 0; i < 128 * 128; ++i)
            Pixels.insert(Pixels.end(), {0xFF, static_cast<uint8_t>(b * 8), static_cast<uint8_t>(i), 0x40});
        const uint16_t uBitmap = static_cast<uint16_t>(1 + 2 * b);
        Writer.Add(SwfTag::DefineBitsLossless2(uBitmap, 128, 128, Pixels));
        // Shape sizes are in twips, 20 to a pixel, so 128 * 20 covers the bitmap exactly.
        Writer.Add(SwfTag::DefineShapeWithBitmap(static_cast<uint16_t>(uBitmap + 1), uBitmap, 128 * 20, 128 * 20));
    }
    for (int c = 0; c < ClipCount; ++c)
    {
        std::vector<CBytes> Inner;
        for (int s = 0; s < ShapesPerClip; ++s)
        {
            TestSupport::SSwfPlaceObject2 Place;
            // A depth holds one character at a time, so each placement in a clip needs its own,
            // counted from 1.
            Place.m_uDepth = static_cast<uint16_t>(s + 1);
            Place.m_bHasCharacter = true;
            // Deals the shapes out in turn across all the clips: clip 3, shape 5 is placement 35,
            // 35 % 30 is 5, and 2 + 2 * 5 gives id 12, the shape of bitmap 5. With 500 placements
            // each shape is used 16 or 17 times.
            Place.m_uCharacterId = static_cast<uint16_t>(2 + 2 * ((c * ShapesPerClip + s) % BitmapCount));
            Inner.push_back(SwfTag::PlaceObject2(Place));
        }
        Inner.push_back(SwfTag::ShowFrame());
        Writer.Add(SwfTag::DefineSprite(static_cast<uint16_t>(1000 + c), 1, Inner));
        TestSupport::SSwfPlaceObject2 Clip;
        Clip.m_uDepth = static_cast<uint16_t>(c + 1);
        Clip.m_bHasCharacter = true;
        Clip.m_uCharacterId = static_cast<uint16_t>(1000 + c);
        Clip.m_bHasName = true;
        Clip.m_strName = "Part" + std::to_string(c);
        Writer.Add(SwfTag::PlaceObject2(Clip));
    }
    Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    return Writer.Build();
}

void BM_ImportSkin(benchmark::State& _State)
{
    // The process id keeps two benchmark programs running at once out of each other's folder.
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("swf_import_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    {
        // The inner scope closes the stream, so the whole file is on disk before the import opens
        // it.
        const CBytes Bytes = Movie();
        std::ofstream File(Folder / "crowd.swf", std::ios::binary);
        File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    }
    {
        // The application lives in a scope of its own so that it is destroyed before its data
        // folder is removed below. Its start-up is outside the measured loop.
        TestSupport::CDeviceHostApplication App(64, 64);
        App.m_Manager.SetDataFolder(Base::CDirName(Folder.string() + "/"));
        App.m_Manager.SetDeferredLoading(false);
        App.m_Manager.Init();
        Engine::CSwfSkinImporterOptions Options;
        // The file was written straight into the folder given to SetDataFolder; the "Data/" prefix
        // stands for that folder, also in the output directories below.
        Options.m_FileName = Base::CFileName("Data/crowd.swf");
        Options.m_TextureDirectory = Base::CDirName("Data/");
        Options.m_TextureExtension = "png";
        Options.m_MaterialDirectory = Base::CDirName("Data/");
        Options.m_MaterialExtension = "ahsmaterial";
        Options.m_CollisionDirectory = Base::CDirName("Data/");
        Options.m_CollisionExtension = "ahscollision";
        Options.m_TextureSize[0] = 512;
        Options.m_TextureSize[1] = 512;
        for (auto _ : _State)
        {
            Engine::CResourceHandle Skin = App.m_Manager.ImportResource(&Options);
            if (!Skin.IsValidHandle())
                _State.SkipWithError("the import was refused");
            // The options outlive the iteration, so this handle is cleared for every import to
            // start without collision data from the one before.
            Options.m_CollisionData = Engine::CTypedResourceHandle<Engine::C2DCollisionData>();
        }
    }
    std::filesystem::remove_all(Folder);
}
// Each repetition calls the function anew for a single import, with a new folder and a new
// manager, so no run can find the pages or materials saved by another.
BENCHMARK(BM_ImportSkin)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);

// A chain of clips as deep as the argument, each holding the next, the
// innermost a shape; every clip of the chain holds a few shapes of its own.
CBytes DeepMovie(int _Levels)
{
    constexpr int ShapesPerLevel = 4;
    TestSupport::CSwfWriter Writer;
    CBytes Pixels(4 * 4 * 4, 0x80);
    Writer.Add(SwfTag::DefineBitsLossless2(1, 4, 4, Pixels));
    Writer.Add(SwfTag::DefineShapeWithBitmap(2, 1, 80, 80));
    // Goes from the innermost clip outwards, since a clip must be defined before its holder places
    // it. For three levels, 1001 holds four shapes, 1002 holds four and 1001, 1003 holds four and
    // 1002, and the main timeline places 1003 as "Level3".
    for (int Level = 1; Level <= _Levels; ++Level)
    {
        std::vector<CBytes> Inner;
        // Declared inside the loop on purpose: the name set for the nested clip further down must
        // not carry over to the shapes of the next level.
        TestSupport::SSwfPlaceObject2 Place;
        Place.m_bHasCharacter = true;
        for (int s = 0; s < ShapesPerLevel; ++s)
        {
            Place.m_uDepth = static_cast<uint16_t>(s + 1);
            Place.m_uCharacterId = 2;
            Inner.push_back(SwfTag::PlaceObject2(Place));
        }
        if (Level > 1)
        {
            // Depth 5, just above the shapes' depths 1 to 4, so the nested clip replaces none of
            // them.
            Place.m_uDepth = ShapesPerLevel + 1;
            Place.m_uCharacterId = static_cast<uint16_t>(1000 + Level - 1);
            Place.m_bHasName = true;
            Place.m_strName = "Level" + std::to_string(Level - 1);
            Inner.push_back(SwfTag::PlaceObject2(Place));
        }
        Inner.push_back(SwfTag::ShowFrame());
        Writer.Add(SwfTag::DefineSprite(static_cast<uint16_t>(1000 + Level), 1, Inner));
    }
    TestSupport::SSwfPlaceObject2 Top;
    Top.m_uDepth = 1;
    Top.m_bHasCharacter = true;
    Top.m_uCharacterId = static_cast<uint16_t>(1000 + _Levels);
    Top.m_bHasName = true;
    Top.m_strName = "Level" + std::to_string(_Levels);
    Writer.Add(SwfTag::PlaceObject2(Top)).Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    return Writer.Build();
}

// Parsing a deeply nested mesh and building every quad's name and the clip
// trees, as a skin's import does; past the nesting bound (6400 levels took
// 51 s) the file is refused at once.
void BM_DeepClips(benchmark::State& _State)
{
    const CBytes Bytes = DeepMovie(static_cast<int>(_State.range(0)));
    // The outcome expected for this depth; it is worked out from the parser's own bound, so
    // changing the bound does not need a change here.
    const bool bRefused = static_cast<size_t>(_State.range(0)) > Engine::Swf::CSwfParser::MaxNesting;
    // The refusal's report is not what is measured.
    const Base::AssertionSink pPrevious = Base::SetAssertionSink([](const char*) {});
    for (auto _ : _State)
    {
        Base::CBuffer Buffer(Bytes.data(), Bytes.size());
        Engine::Swf::CSwfStreamReader Reader(&Buffer);
        Engine::Swf::CSwfMeshParser Parser;
        // Parse returns true on success, so equality catches both mistakes: a file within the
        // bound that was refused and one past it that was accepted.
        if (Parser.Parse(Reader) == bRefused)
            _State.SkipWithError("the nesting bound was not where it should be");
        // A refused file leaves no mesh to query, so the time for that argument is the cost of the
        // refusal alone.
        if (bRefused)
            continue;
        std::vector<Base::CHierarchicalName> Names;
        Parser.GetQuadNames(&Names);
        Base::CDataNode<Base::CHierarchicalName> NameRoot;
        Base::CDataNode<Maths::CTransformation> TransformationRoot;
        Parser.GetNameAndTransformationTrees(&NameRoot, &TransformationRoot);
        benchmark::DoNotOptimize(Names.data());
        // Taking the trees down happens inside the loop and so counts in the measured time, along
        // with building them.
        NameRoot.DestroyChildren();
        TransformationRoot.DestroyChildren();
    }
    // The sink was replaced for the benchmarks that follow as well, so the previous one has to be
    // put back.
    Base::SetAssertionSink(pPrevious);
}
BENCHMARK(BM_DeepClips)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(6400)->Unit(benchmark::kMillisecond);

// As many clips as the argument beside one clip holding as many placed
// shapes, imported as a skin: every quad finds its clip's joint by name,
// once per quad and per vertex (a walk of the skeleton each took 6.3 s at
// 8000 in the checked build, three and a half times 4000's).
CBytes CrowdedMovie(int _Clips)
{
    TestSupport::CSwfWriter Writer;
    CBytes Pixels(8 * 8 * 4, 0x80);
    Writer.Add(SwfTag::DefineBitsLossless2(1, 8, 8, Pixels));
    Writer.Add(SwfTag::DefineShapeWithBitmap(2, 1, 160, 160));
    TestSupport::SSwfPlaceObject2 Place;
    Place.m_bHasCharacter = true;
    std::vector<CBytes> Inner;
    // These placements are made while the shared Place has no name yet; the name flag is set only
    // after the loop, for the clips.
    for (int q = 0; q < _Clips; ++q)
    {
        Place.m_uDepth = static_cast<uint16_t>(q + 1);
        Place.m_uCharacterId = 2;
        Inner.push_back(SwfTag::PlaceObject2(Place));
    }
    Inner.push_back(SwfTag::ShowFrame());
    Place.m_bHasName = true;
    for (int c = 0; c < _Clips; ++c)
    {
        // The first clip takes all the shapes and the others hold one empty frame. For 4000 the
        // ids run from 100 to 4099; ids and depths are 16 bits wide, which bounds how far the
        // argument can grow.
        Writer.Add(SwfTag::DefineSprite(static_cast<uint16_t>(100 + c), 1,
                                        c == 0 ? Inner : std::vector<CBytes>{SwfTag::ShowFrame()}));
        Place.m_uDepth = static_cast<uint16_t>(c + 1);
        Place.m_uCharacterId = static_cast<uint16_t>(100 + c);
        // Every name is different, because the quads find their joint by it.
        Place.m_strName = c == 0 ? "Holder" : "Clip" + std::to_string(c);
        Writer.Add(SwfTag::PlaceObject2(Place));
    }
    Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    return Writer.Build();
}

// As many bitmaps, each in a shape of its own placed once, as the argument,
// and ten times as many placements of a shape in a "Pivot" clip, which the
// mesh leaves out (scanning the bitmaps for each, and closing up the lists
// after each, took 6.7 s at 2000 in the checked build, 2.0 s at 1000).
CBytes ReservedMovie(int _Bitmaps)
{
    TestSupport::CSwfWriter Writer;
    // A plain colour shape with no bitmap behind it, used only by the placements of the "Pivot"
    // clip.
    Writer.Add(SwfTag::DefineShapeSolid(3, 20, 20));
    TestSupport::SSwfPlaceObject2 Place;
    Place.m_bHasCharacter = true;
    std::vector<CBytes> Inner;
    for (int i = 0; i < _Bitmaps; ++i)
    {
        // Bitmap i takes the even id 10 + 2i and its shape the odd one after it: for 2000 bitmaps
        // the last pair is 4008 and 4009, far below the two clips at 30000 and 30001.
        const uint16_t uBitmap = static_cast<uint16_t>(10 + 2 * i);
        Writer.Add(SwfTag::DefineBitsLossless2(uBitmap, 1, 1, CBytes{0xFF, 0x10, 0x20, 0x30}));
        Writer.Add(SwfTag::DefineShapeWithBitmap(static_cast<uint16_t>(uBitmap + 1), uBitmap, 20, 20));
        Place.m_uDepth = static_cast<uint16_t>(i + 1);
        Place.m_uCharacterId = static_cast<uint16_t>(uBitmap + 1);
        Inner.push_back(SwfTag::PlaceObject2(Place));
    }
    Inner.push_back(SwfTag::ShowFrame());
    Writer.Add(SwfTag::DefineSprite(30000, 1, Inner));
    std::vector<CBytes> Reserved;
    // Ten placements per bitmap, each at its own depth: 2000 bitmaps give depths up to 20000. The
    // 16-bit depth is the tightest limit here and would wrap beyond 6553 bitmaps.
    for (int r = 0; r < 10 * _Bitmaps; ++r)
    {
        Place.m_uDepth = static_cast<uint16_t>(r + 1);
        Place.m_uCharacterId = 3;
        Reserved.push_back(SwfTag::PlaceObject2(Place));
    }
    Reserved.push_back(SwfTag::ShowFrame());
    Writer.Add(SwfTag::DefineSprite(30001, 1, Reserved));
    // Named only from here on, so the shapes placed above stay unnamed and only the two clips
    // carry names.
    Place.m_bHasName = true;
    Place.m_uDepth = 1;
    Place.m_uCharacterId = 30000;
    Place.m_strName = "Body";
    Writer.Add(SwfTag::PlaceObject2(Place));
    Place.m_uDepth = 2;
    Place.m_uCharacterId = 30001;
    Place.m_strName = "Pivot";
    Writer.Add(SwfTag::PlaceObject2(Place));
    Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    return Writer.Build();
}

// The shared body of the two benchmarks below. The caller has already built the movie, so the loop
// measures nothing but the import and the clearing of the collision handle.
void ImportMovie(benchmark::State& _State, const CBytes& _Bytes)
{
    // Every run in this process uses the same folder, one after the other; removing it at the end
    // is what gives the next run an empty one.
    const std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("swf_crowd_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    // The reports of shapes without bitmaps are not what is measured.
    const Base::AssertionSink pPrevious = Base::SetAssertionSink([](const char*) {});
    {
        const CBytes& Bytes = _Bytes;
        std::ofstream File(Folder / "crowd.swf", std::ios::binary);
        File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    }
    {
        TestSupport::CDeviceHostApplication App(64, 64);
        App.m_Manager.SetDataFolder(Base::CDirName(Folder.string() + "/"));
        App.m_Manager.SetDeferredLoading(false);
        App.m_Manager.Init();
        Engine::CSwfSkinImporterOptions Options;
        Options.m_FileName = Base::CFileName("Data/crowd.swf");
        Options.m_TextureDirectory = Base::CDirName("Data/");
        Options.m_TextureExtension = "png";
        Options.m_MaterialDirectory = Base::CDirName("Data/");
        Options.m_MaterialExtension = "ahsmaterial";
        Options.m_CollisionDirectory = Base::CDirName("Data/");
        Options.m_CollisionExtension = "ahscollision";
        Options.m_TextureSize[0] = 64;
        Options.m_TextureSize[1] = 64;
        for (auto _ : _State)
        {
            Engine::CResourceHandle Skin = App.m_Manager.ImportResource(&Options);
            if (!Skin.IsValidHandle())
                _State.SkipWithError("the import was refused");
            Options.m_CollisionData = Engine::CTypedResourceHandle<Engine::C2DCollisionData>();
        }
    }
    // Restored only after the application's scope has ended, so reports made while it shuts down
    // are dropped too.
    Base::SetAssertionSink(pPrevious);
    std::filesystem::remove_all(Folder);
}

void BM_ImportCrowdedSkin(benchmark::State& _State)
{
    // The temporary movie lives until ImportMovie returns, so passing it by reference is enough.
    ImportMovie(_State, CrowdedMovie(static_cast<int>(_State.range(0))));
}
// One import per argument, each with a new manager. Linear cost shows as a time that doubles along
// the row.
BENCHMARK(BM_ImportCrowdedSkin)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportSkinWithReservedPlacements(benchmark::State& _State)
{
    ImportMovie(_State, ReservedMovie(static_cast<int>(_State.range(0))));
}
// These arguments place 5000, 10000 and 20000 shapes that the mesh leaves out.
BENCHMARK(BM_ImportSkinWithReservedPlacements)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
} // namespace

BENCHMARK_MAIN();
