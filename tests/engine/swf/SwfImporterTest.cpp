/*
 * Drives the SWF importer with small movies that are built tag by tag, written to a temporary
 * folder and imported from there. One fixture covers animations and the choice of a road by option
 * type; the other has a device and covers texture pages, materials, skins, collision data and
 * composite controllers. An import runs either through the resource manager, where a refused file
 * ends as an invalid handle and a recorded report, or straight on the importer, where the refusal
 * arrives as an exception. Names in options and labels start with Data/, which stands for the
 * temporary folder, so a movie must be written before it is named.
 */
#include "engine/swf/SwfImporter.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/Exception.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationPlayer.h"
#include "engine/animation/Joint.h"
#include "engine/animation/Skeleton.h"
#include "engine/resources/data/SkinData.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/resources/decoders/ImageDescription.h"
#include "engine/resources/decoders/PngDecoder.h"
#include "engine/resources/ResourceImporterManager.h"
#include "engine/swf/SwfImporterOptions.h"
#include "engine/swf/SwfMeshParser.h"
#include "engine/swf/SwfParser.h"
#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/AnimationHostApplication.h"
#include "tests/support/DeviceHostApplication.h"
#include "tests/support/TestSupport.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
using TestSupport::CSwfWriter;
using TestSupport::SSwfPlaceObject2;
namespace SwfTag = TestSupport::SwfTag;

// Options of a class the importer does not know.
class CForeignOptions : public Engine::CResourceImporterOptions
{
    // The base is the general importer options class, not an SWF one, so the type checks in the
    // importer find no match and its last, fatal report is reached.
    BASE_DECLARE_TYPE(CForeignOptions, Engine::CResourceImporterOptions)
};

// Gives each test its own data folder, a started resource manager and message handlers, so that
// frame labels become animation messages without sounds or skins being loaded by the handlers.
class SwfImporterTest : public ::testing::Test
{
protected:
    // The number beside a name is the type id its messages carry: a PlaySound label comes back
    // with m_TypeID 1. The data folder is set before Init.
    SwfImporterTest()
    {
        // Handlers that resolve nothing, so the importer's own resolution shows.
        m_App.m_Player.AddMessageHandler(new SwfTest::CInertHandler("PlaySound", 1));
        m_App.m_Player.AddMessageHandler(new SwfTest::CInertHandler("Import", 2));
        m_App.m_Player.AddMessageHandler(new SwfTest::CInertHandler("SetAnimation", 4));
        m_App.m_Manager.SetDataFolder(Base::CDirName(m_Data.GetPath() + "/"));
        EXPECT_TRUE(m_App.m_Manager.Init());
    }
    // The destructor body runs before the members go, so the manager shuts down while the
    // application and the folder with its files still exist.
    ~SwfImporterTest() override { m_App.m_Manager.Shutdown(); }

    // Writes below the temporary folder under the bare name, which the importer then sees as Data/
    // plus that name. Binary mode keeps newline bytes as they are, and the stream closes on
    // return, so the bytes are on disk before an import reads them. A file of the same name is
    // replaced.
    void WriteFile(const std::string& _strName, const CBytes& _Bytes)
    {
        std::ofstream File(m_Data.Join(_strName), std::ios::binary);
        File.write(reinterpret_cast<const char*>(_Bytes.data()), static_cast<std::streamsize>(_Bytes.size()));
    }

    // A movie of _uFrames frames at _uRate8_8 frames per second, with the
    // labels in its first frames.
    void WriteAnimation(const std::string& _strName, uint16_t _uFrames, uint16_t _uRate8_8,
                        const std::vector<std::string>& _Labels = {})
    {
        CSwfWriter Writer;
        Writer.SetFrameCount(_uFrames);
        Writer.SetFrameRate(_uRate8_8);
        for (uint16_t i = 0; i < _uFrames; ++i)
        {
            // A label belongs to the frame that the next ShowFrame ends, so it is added first.
            // With 3 frames and 2 labels, frames 0 and 1 are labelled and frame 2 is bare; labels
            // past the last frame are dropped.
            if (i < _Labels.size())
                Writer.Add(SwfTag::FrameLabel(_Labels[i]));
            Writer.Add(SwfTag::ShowFrame());
        }
        Writer.Add(SwfTag::End());
        WriteFile(_strName, Writer.Build());
    }

    // The two extensions are what the importer compares and applies when a message names another
    // animation or a skin. With both set to swf, a file named in a label goes back through the SWF
    // importer.
    Engine::CSwfAnimationImporterOptions AnimationOptions(const char* _szFile)
    {
        Engine::CSwfAnimationImporterOptions Options;
        Options.m_FileName = Base::CFileName(_szFile);
        Options.m_AnimationExtension = "swf";
        Options.m_SkinExtension = "swf";
        return Options;
    }

    // Hands the manager the caller's own options object, not a copy, so whatever the import stores
    // in it can be seen afterwards.
    Engine::CTypedResourceHandle<Engine::CAnimation> ImportAnimation(Engine::CSwfAnimationImporterOptions& _Options)
    {
        return Engine::CTypedResourceHandle<Engine::CAnimation>(m_App.m_Manager.ImportResource(&_Options));
    }

    // Declared before the application, so it is destroyed after it: the folder outlives everything
    // that may still refer to files in it.
    TestSupport::CTempDir m_Data;
    TestSupport::CAnimationHostApplication m_App;
};

TEST_F(SwfImporterTest, ReservedNamesAreFoundAnywhereCaseSensitively)
{
    const Base::CArray<Base::CString>& Names = Engine::CSwfImporter::GetReservedNames();
    ASSERT_EQ(Names.GetSize(), 3u);
    EXPECT_EQ(Names[0], "Pivot");
    EXPECT_EQ(Names[1], "COL_BOX");
    EXPECT_EQ(Names[2], "DUMMY_");
    // The same address twice means one shared list, and the size check after it shows that asking
    // again does not append the names a second time.
    EXPECT_EQ(&Engine::CSwfImporter::GetReservedNames(), &Names);
    EXPECT_EQ(Engine::CSwfImporter::GetReservedNames().GetSize(), 3u);

    // A reserved name may stand anywhere in the path, so Body/PivotLeft matches Pivot. DUMMY alone
    // does not match, because the reserved text is DUMMY_ with its underscore, and the empty name
    // contains none of the three.
    const struct
    {
        const char* m_szName;
        bool m_bReserved;
    } Cases[] = {{"Body/PivotLeft", true},  {"Body/pivot", false},     {"Arm_DUMMY_Hand", true},
                 {"Arm/COL_BOX", true},     {"Arm/col_box", false},    {"Body/Arm", false},
                 {"DUMMY", false},          {"", false}};
    for (const auto& Case : Cases)
        EXPECT_EQ(Engine::CSwfImporter::IsReservedName(Case.m_szName), Case.m_bReserved) << Case.m_szName;
}

TEST_F(SwfImporterTest, OptionsOfEveryKindTakeTheirRowOfTheDispatch)
{
    // While this object lives, a fatal report is thrown as CFatalThrown, which lets the loop go on
    // to the next row. The null case further down depends on it as well.
    TestSupport::CFatalThrows Fatal;
    Engine::CSwfImporter Importer;
    Engine::CSwfMeshImporterOptions Mesh;
    Engine::CSwfModelImporterOptions Model;
    Engine::CSwfTexturedImporterOptions Textured;
    Engine::CSwfImporterOptions Plain;
    CForeignOptions Foreign;
    // Each row pairs an option type with the report it must end in. The texts are looked for
    // inside the thrown report, so they have to be spelled exactly as the importer spells them.
    // Textured and plain SWF options share a row because neither says what kind of resource is
    // wanted.
    const struct
    {
        Engine::CResourceImporterOptions* m_pOptions;
        const char* m_szReport;
    } Cases[] = {{&Mesh, "Trying to import a mesh"},
                 {&Model, "Trying to import a model"},
                 {&Textured, "Unkown swf resource type"},
                 {&Plain, "Unkown swf resource type"},
                 {&Foreign, "Cannot import resource, resource option given is not a swf one"}};
    for (const auto& Case : Cases)
    {
        TestSupport::CAssertionRecorder Reports;
        try
        {
            // Import must not return here: the failure on the next line is reached only if no
            // fatal report was thrown.
            Importer.Import(Case.m_pOptions);
            ADD_FAILURE() << Case.m_szReport << " was not fatal";
        }
        catch (const TestSupport::CFatalThrown& Thrown)
        {
            EXPECT_NE(Thrown.m_strReport.find(Case.m_szReport), std::string::npos) << Thrown.m_strReport;
        }
    }

    // Null options: first the null report, then the fatal one.
    TestSupport::CAssertionRecorder Reports;
    // The null check reports without ending the import, and the type check after it then fails
    // fatally. That is why at least two reports are expected, in this order.
    EXPECT_THROW(Importer.Import(nullptr), TestSupport::CFatalThrown);
    ASSERT_GE(Reports.GetCount(), 2u);
    EXPECT_NE(Reports.GetReports()[0].find("Cannot import resource, resource options given is NULL"),
              std::string::npos);
    EXPECT_NE(Reports.GetReports()[1].find("Cannot import resource, resource option given is not a swf one"),
              std::string::npos);

    // Skin options are textured options too, and still take the skin road.
    Engine::CSwfSkinImporterOptions Skin;
    EXPECT_TRUE(Skin.IsTypeOf(Engine::CSwfTexturedImporterOptions::GetStaticType()));
    Skin.m_FileName = Base::CFileName("Data/none.swf");
    // The missing file tells the two roads apart. Had the options been taken as merely textured,
    // the fatal unknown type report would have come instead; the file exception shows that the
    // importer went on to open the movie.
    EXPECT_THROW(Importer.Import(&Skin), Base::CFileNotFoundException);
}

TEST_F(SwfImporterTest, FrameCountOverFrameRateIsTheLength)
{
    // The rate is 8.8 fixed point, so 0x0C00 is 12 frames per second, and 24 frames / 12 = 2
    // seconds.
    WriteAnimation("walk.swf", 24, 0x0C00, {"PlaySound Step.ogg"});
    Engine::CSwfAnimationImporterOptions Options = AnimationOptions("Data/walk.swf");
    Engine::CTypedResourceHandle<Engine::CAnimation> Animation = ImportAnimation(Options);
    ASSERT_TRUE(Animation.IsValidHandle());
    EXPECT_FLOAT_EQ(Animation->GetLength(), 2.0f);
    EXPECT_EQ(Animation->GetName(), Base::CFileName("Data/walk.swf").GetFullFileName());
    ASSERT_EQ(Animation->GetMessageCount(), 1u);
    EXPECT_EQ(Animation->GetMessage(0).m_TypeID, 1);
    EXPECT_EQ(Animation->GetMessage(0).m_ParamArray[0], "Step.ogg");
    // The inert handler resolves nothing and the importer does not step in for a sound, so the
    // message keeps its text parameter but no resource.
    EXPECT_FALSE(Animation->GetMessage(0).m_ResourceUsed.IsValidHandle());
}

TEST_F(SwfImporterTest, SetAnimationMessagesImportTheirSwfFilesWhateverTheLetterCase)
{
    // Written before the movie that names it, because the nested import opens it while walk.swf is
    // still being imported. Its length is 6 frames / 12 per second = 0.5 seconds.
    WriteAnimation("run.swf", 6, 0x0C00);
    // The two labels differ in what matters to the importer: the first ends in swf in mixed case
    // and is imported, the second ends in png and is left alone.
    WriteAnimation("walk.swf", 3, 0x0C00, {"SetAnimation Data/run.SwF", "SetAnimation Data/run.png"});
    Engine::CSwfAnimationImporterOptions Options = AnimationOptions("Data/walk.swf");
    Engine::CTypedResourceHandle<Engine::CAnimation> Animation = ImportAnimation(Options);
    ASSERT_TRUE(Animation.IsValidHandle());
    ASSERT_EQ(Animation->GetMessageCount(), 2u);

    const Engine::CAnimationMessage& Nested = Animation->GetMessage(0);
    // The parameter keeps the spelling of the label, while the resource it led to is named with
    // the extension from the options, as the check on Run's name shows.
    EXPECT_EQ(Nested.m_ParamArray[0], "Data/run.SwF");
    Engine::CTypedResourceHandle<Engine::CAnimation> Run(Nested.m_ResourceUsed);
    ASSERT_TRUE(Run.IsValidHandle());
    EXPECT_EQ(Run->GetName(), Base::CFileName("Data/run.swf").GetFullFileName());
    EXPECT_FLOAT_EQ(Run->GetLength(), 0.5f);
    // Not an SWF file: left as the handler made it.
    EXPECT_FALSE(Animation->GetMessage(1).m_ResourceUsed.IsValidHandle());
    // The caller's options are not the ones the nested import changed.
    EXPECT_EQ(Options.m_FileName.GetFullFileName(), Base::CFileName("Data/walk.swf").GetFullFileName());
}

TEST_F(SwfImporterTest, FilesThatImportThemselvesOrLeaveTheDataFolderAreRefused)
{
    // loop.swf names back.swf, which names loop.swf again. Without a check on files already being
    // imported, this pair would recurse without end.
    WriteAnimation("loop.swf", 2, 0x0C00, {"SetAnimation Data/back.swf"});
    WriteAnimation("back.swf", 2, 0x0C00, {"SetAnimation Data/loop.swf"});
    WriteAnimation("escape.swf", 2, 0x0C00, {"SetAnimation Data/../../outside.swf"});
    // A rate of zero would make the length, frames over rate, a division by zero, so the file is
    // refused by a report on its frame rate.
    WriteAnimation("still.swf", 2, 0x0000);
    const struct
    {
        const char* m_szFile;
        const char* m_szReport;
    } Cases[] = {{"Data/loop.swf", "imports itself"},
                 {"Data/escape.swf", "outside the data folder"},
                 {"Data/still.swf", "frame rate"}};
    for (const auto& Case : Cases)
    {
        TestSupport::CAssertionRecorder Reports;
        Engine::CSwfAnimationImporterOptions Options = AnimationOptions(Case.m_szFile);
        // A refused file does not throw out of the manager: the handle is invalid and the reason
        // is found in the recorder, which is new for each case and so holds no report of an
        // earlier one.
        EXPECT_FALSE(ImportAnimation(Options).IsValidHandle()) << Case.m_szFile;
        EXPECT_TRUE(Reports.Contains(Case.m_szReport)) << Case.m_szFile;
    }
    // Nothing half made stays behind.
    EXPECT_FALSE(m_App.m_Manager.GetLoadedResource("Data/loop.swf").IsValidHandle());
}

// Unlike the refusals above, a file that is not there comes through the manager as an exception,
// so callers have two kinds of failure to handle.
TEST_F(SwfImporterTest, MissingFilesThrow)
{
    Engine::CSwfAnimationImporterOptions Options = AnimationOptions("Data/none.swf");
    EXPECT_THROW(ImportAnimation(Options), Base::CFileNotFoundException);
}

// Counts the imports that reach it, nested ones included.
class CCountingImporter : public Engine::CSwfImporter
{
public:
    Engine::CResourceHandle Import(Engine::CResourceImporterOptions* _pOptions) override
    {
        // Counts before handing over, so an ask that the base class answers without reading the
        // file again, or that it refuses, is counted too.
        ++s_uImports;
        return CSwfImporter::Import(_pOptions);
    }
    // Static because the factory makes the importer objects and the test holds none of them. It is
    // set to zero just before the import that is measured.
    static inline uint32_t s_uImports = 0;
};

TEST_F(SwfImporterTest, AFileNamedAgainIsImportedOnceAndKeepsOneCopyOfItsMessages)
{
    // Each file names the next one twice: each name asks once, nineteen
    // asks in all, and no file is read twice, not a thousand imports.
    m_App.m_Manager.GetImporterManager()->AddResourceImporterFactory(
        "swfc", new Engine::CResourceImporterFactoryOf<CCountingImporter>("swfc"));
    // Builds a chain of ten files, f0 to f9. The first nine each name their successor twice, and
    // f9 ends the chain with a sound, which starts no further import.
    for (int i = 0; i < 10; ++i)
    {
        // The label says .swf although the file on disk is .swfc. The nested name gets the
        // extension from the options, set to swfc below, and this leads it to the factory of the
        // counting importer.
        const std::string strNext = "SetAnimation Data/f" + std::to_string(i + 1) + ".swf";
        WriteAnimation("f" + std::to_string(i) + ".swfc", 2, 0x0C00,
                       i < 9 ? std::vector<std::string>{strNext, strNext}
                             : std::vector<std::string>{"PlaySound Step.ogg"});
    }
    Engine::CSwfAnimationImporterOptions Options = AnimationOptions("Data/f0.swfc");
    Options.m_AnimationExtension = "swfc";
    CCountingImporter::s_uImports = 0;
    Engine::CTypedResourceHandle<Engine::CAnimation> First = ImportAnimation(Options);
    ASSERT_TRUE(First.IsValidHandle());
    // f0 is asked for once by the test and f1 to f9 twice each by their parents: 1 + 9 * 2 = 19.
    // If a second ask walked the chain below it again, the count would double at each step, 1 + 2
    // + 4 + ... + 512 = 1023.
    EXPECT_EQ(CCountingImporter::s_uImports, 19u);

    // Imported again, by its parent or on its own, a file keeps what it says.
    Engine::CTypedResourceHandle<Engine::CAnimation> Last = First;
    // Follows the first message of each animation nine steps down, from f0 to f9. It stops early
    // at an invalid handle or an animation without messages, and the check after the loop catches
    // a chain that broke.
    for (int i = 0; i < 9 && Last.IsValidHandle() && Last->GetMessageCount() != 0; ++i)
        Last = Engine::CTypedResourceHandle<Engine::CAnimation>(Last->GetMessage(0).m_ResourceUsed);
    ASSERT_TRUE(Last.IsValidHandle());
    EXPECT_EQ(Last->GetMessageCount(), 1u);
    EXPECT_EQ(First->GetMessageCount(), 2u);
    // Both messages of f0 name f1, and both hold the very same animation object, not two copies.
    EXPECT_EQ(First->GetMessage(0).m_ResourceUsed.GetResource(), First->GetMessage(1).m_ResourceUsed.GetResource());
    Engine::CSwfAnimationImporterOptions Again = AnimationOptions("Data/f8.swfc");
    Again.m_AnimationExtension = "swfc";
    // Importing f8 alone makes it import f9 as its parent. f9 is still held by Last, so messages
    // added on top of the old ones would show as a count above 1.
    ASSERT_TRUE(ImportAnimation(Again).IsValidHandle());
    EXPECT_EQ(Last->GetMessageCount(), 1u);
    // Now the whole chain is imported again from the top, with First still held, and f0 must again
    // have just its two messages.
    ASSERT_TRUE(ImportAnimation(Options).IsValidHandle());
    EXPECT_EQ(First->GetMessageCount(), 2u);
    m_App.m_Manager.GetImporterManager()->RemoveResourceImporterFactory("swfc");
}
// A shape of _W x _H texels filled with the bitmap.
CBytes BitmapShape(uint16_t _uId, uint16_t _uBitmap, int32_t _W, int32_t _H)
{
    // SWF lengths are in twips, 20 to a pixel, so a shape 64 texels wide is 1280 units wide.
    return SwfTag::DefineShapeWithBitmap(_uId, _uBitmap, _W * 20, _H * 20);
}

// Every texel A, R, G, B = FF, 10 + _uSeed, 20, 30.
CBytes Texels(uint32_t _uCount, uint8_t _uSeed)
{
    // The count is widened before it is multiplied by the 4 bytes of a texel, so the size is
    // worked out in size_t rather than in 32 bits.
    CBytes Pixels(size_t(_uCount) * 4);
    for (size_t i = 0; i < Pixels.size(); i += 4)
    {
        // DefineBitsLossless2 stores alpha first and colours already multiplied by alpha. With
        // alpha at FF the colours stand unchanged and can be compared directly in the decoded
        // page.
        Pixels[i] = 0xFF;
        // The seed changes red alone, so a texel tells which bitmap it came from: seed 3 gives
        // 0x13.
        Pixels[i + 1] = static_cast<uint8_t>(0x10 + _uSeed);
        Pixels[i + 2] = 0x20;
        Pixels[i + 3] = 0x30;
    }
    return Pixels;
}

// A device host with a player whose Import and SetAnimation handlers
// resolve nothing, for animations that name skins.
class CSkinHostApplication : public TestSupport::CDeviceHostApplication
{
public:
    // The player is a member and does not exist yet while the base class is being built, so it is
    // set up and handed to the application in the body.
    CSkinHostApplication() : CDeviceHostApplication(64, 64)
    {
        m_Player.AddMessageHandler(new SwfTest::CInertHandler("Import", 2));
        m_Player.AddMessageHandler(new SwfTest::CInertHandler("SetAnimation", 4));
        m_pAnimationPlayer = &m_Player;
        m_Player.Activate();
    }
    ~CSkinHostApplication() override
    {
        // The player's child actors go while the application still points at the player. The
        // pointer is then cleared, because the member is destroyed before the base class that
        // holds the pointer.
        m_Player.DestroyAllChildActors();
        m_pAnimationPlayer = nullptr;
    }
    Engine::CAnimationPlayer m_Player;
};

// Sets up a data folder, a device host and one set of skin options that the tests share and
// adjust. The importer can be called directly, filling m_Vertices and m_Indices, or reached
// through the manager with the same options.
class SwfTexturedImportTest : public ::testing::Test
{
protected:
    SwfTexturedImportTest()
    {
        m_App.m_Manager.SetDataFolder(Base::CDirName(m_Data.GetPath() + "/"));
        // With deferred loading off, the tests can ask straight after an import or a load whether
        // a texture has been created.
        m_App.m_Manager.SetDeferredLoading(false);
        EXPECT_TRUE(m_App.m_Manager.Init());
        m_Options.m_TextureDirectory = Base::CDirName("Data/");
        m_Options.m_TextureExtension = "png";
        m_Options.m_MaterialDirectory = Base::CDirName("Data/");
        m_Options.m_MaterialExtension = "ahsmaterial";
        // The page is not square, so a U divided by the height or a V divided by the width would
        // give a wrong number in the UV checks.
        m_Options.m_TextureSize[0] = 128;
        m_Options.m_TextureSize[1] = 64;
    }

    void WriteFile(const std::string& _strName, const CBytes& _Bytes)
    {
        std::ofstream File(m_Data.Join(_strName), std::ios::binary);
        File.write(reinterpret_cast<const char*>(_Bytes.data()), static_cast<std::streamsize>(_Bytes.size()));
    }

    // Bitmaps i of _Sizes[i], each in a shape placed in a clip of the name.
    void WriteMesh(const std::string& _strName, const std::vector<std::pair<uint16_t, uint16_t>>& _Sizes,
                   const std::vector<std::string>& _Clips)
    {
        CSwfWriter Writer;
        for (size_t i = 0; i < _Sizes.size(); ++i)
        {
            // Bitmap i takes id 10, 20, 30 and so on, its shape the id after it, and clips start
            // at 100. The ids stay apart as long as there are fewer than ten bitmaps.
            const uint16_t uId = static_cast<uint16_t>(10 * (i + 1));
            Writer.Add(SwfTag::DefineBitsLossless2(uId, _Sizes[i].first, _Sizes[i].second,
                                                   Texels(uint32_t(_Sizes[i].first) * _Sizes[i].second,
                                                          static_cast<uint8_t>(i))));
            Writer.Add(BitmapShape(uId + 1, uId, _Sizes[i].first, _Sizes[i].second));
        }
        for (size_t c = 0; c < _Clips.size(); ++c)
        {
            // Clips take the bitmaps in turn and start over: with 3 bitmaps, clips 3 and 4 show
            // bitmaps 0 and 1 again. _Sizes must not be empty when there are clips, since it is
            // the divisor.
            const uint16_t uShape = static_cast<uint16_t>(10 * ((c % _Sizes.size()) + 1) + 1);
            const uint16_t uSprite = static_cast<uint16_t>(100 + c);
            Writer.Add(SwfTag::DefineSprite(uSprite, 1, {SwfTag::PlaceObject2(Place(1, uShape)), SwfTag::ShowFrame()}));
            // Every clip gets a depth of its own, as a depth holds one character at a time. The
            // name is given to the placement, not to the sprite.
            Writer.Add(SwfTag::PlaceObject2(Place(static_cast<uint16_t>(c + 1), uSprite, _Clips[c].c_str())));
        }
        Writer.Add(SwfTag::ShowFrame()).Add(SwfTag::End());
        WriteFile(_strName, Writer.Build());
    }

    // Calls the importer without the manager, so a refusal reaches the test as an exception. The
    // result is the number of triangles, two for a quad. A test that imports twice clears the
    // vertex and index lists in between.
    uint32_t Import(const char* _szFile)
    {
        m_Options.m_FileName = Base::CFileName(_szFile);
        return m_Importer.ImportTexturedMaterial(&m_Vertices, &m_Indices, &m_Options, true);
    }

    TestSupport::CTempDir m_Data;
    CSkinHostApplication m_App;
    Engine::CSwfImporter m_Importer;
    Engine::CSwfSkinImporterOptions m_Options;
    std::vector<Engine::Swf::CMeshVertex> m_Vertices;
    std::vector<uint16_t> m_Indices;
};

TEST_F(SwfTexturedImportTest, OneBitmapFillsItsPartOfThePageAndTheMaterialLoadsBack)
{
    WriteMesh("hero.swf", {{64, 32}}, {"Body", "Body2"});
    EXPECT_EQ(Import("Data/hero.swf"), 4u);
    ASSERT_EQ(m_Vertices.size(), 8u);
    // A quad's vertices run top left, top right, bottom left, bottom right, and its two triangles
    // share the edge between 1 and 2. The second quad repeats the pattern with 4 added.
    EXPECT_EQ(m_Indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}));
    // Both placements show the same part of the page: the bitmap's 64 x 32
    // texels, one texel in from the page's corner (the packer's margin),
    // half the page wide and high.
    for (size_t q = 0; q < 2; ++q)
    {
        const Engine::Swf::CMeshVertex* pQuad = &m_Vertices[4 * q];
        EXPECT_FLOAT_EQ(pQuad[0].m_fU, 1.0f / 128.0f);
        EXPECT_FLOAT_EQ(pQuad[0].m_fV, 1.0f / 64.0f);
        EXPECT_FLOAT_EQ(pQuad[3].m_fU - pQuad[0].m_fU, 0.5f);
        EXPECT_FLOAT_EQ(pQuad[3].m_fV - pQuad[0].m_fV, 0.5f);
        EXPECT_FLOAT_EQ(pQuad[1].m_fU, pQuad[3].m_fU);
        EXPECT_FLOAT_EQ(pQuad[1].m_fV, pQuad[0].m_fV);
        // Positions come out in pixels: the shape was written 1280 twips wide, and 1280 / 20 = 64.
        EXPECT_FLOAT_EQ(pQuad[3].m_fX, 64.0f);
        EXPECT_FLOAT_EQ(pQuad[3].m_fY, 32.0f);
        EXPECT_EQ(pQuad[1].m_uColor, 0xFFFFFFFFu);
        EXPECT_EQ(pQuad[2].m_fZ, 0.0f);
    }

    // The page decodes as 128 x 64 RGBA with the bitmap in its place and
    // transparent black elsewhere.
    std::ifstream File(m_Data.Join("hero.png"), std::ios::binary);
    // The extra parentheses round the first iterator are needed; without them the line would
    // declare a function instead of a string.
    const std::string strBytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    Engine::CImageDescription Description;
    Base::CBuffer Pixels;
    ASSERT_TRUE(Engine::DecodePng(Base::CBuffer(strBytes.data(), strBytes.size()), Description, Pixels));
    EXPECT_EQ(Description.m_Width, 128u);
    EXPECT_EQ(Description.m_Height, 64u);
    const uint8_t* pTexels = Pixels.GetData();
    // The very first texel lies in the one-texel margin, so it is still transparent.
    EXPECT_EQ(CBytes(pTexels, pTexels + 4), (CBytes{0, 0, 0, 0}));
    // Row 1, column 1 of a page 128 wide is texel 129, at byte 516. The source bytes FF 10 20 30
    // in ARGB order must have become 10 20 30 FF in RGBA order.
    const size_t uFirst = (1 * 128 + 1) * 4;
    EXPECT_EQ(CBytes(pTexels + uFirst, pTexels + uFirst + 4), (CBytes{0x10, 0x20, 0x30, 0xFF}));
    // The bitmap covers columns 1 to 64 and rows 1 to 32, so the texel at row 63, column 127 lies
    // outside it.
    const size_t uLast = (63 * 128 + 127) * 4;
    EXPECT_EQ(CBytes(pTexels + uLast, pTexels + uLast + 4), (CBytes{0, 0, 0, 0}));

    // Saved with its header, the material loads back through its loader.
    Engine::CTypedResourceHandle<Engine::CMaterial> Material = m_Importer.LoadMaterial(&m_Options);
    // Uses the options of the import just made, which named and wrote the material, so it has to
    // come after that import.
    ASSERT_TRUE(Material.IsValidHandle());
    EXPECT_EQ(Material->GetUVMin(), Maths::C2DVector<float>(0.0f, 0.0f));
    ASSERT_TRUE(Material->GetDiffuse().IsValidHandle());
    EXPECT_TRUE(Material->GetDiffuse()->IsCreated());
}

TEST_F(SwfTexturedImportTest, LargestBitmapsArePackedFirstAndReservedClipsGiveNothing)
{
    // Areas 400, 3000, 5000: packed 100 x 50 first, in the page's corner;
    // the reserved clips (shapes of the first two bitmaps) add no quad.
    WriteMesh("parts.swf", {{20, 20}, {300, 10}, {100, 50}}, {"A", "B", "C", "Arm/COL_BOX", "Body/PivotLeft"});
    // Clips A, B and C give two triangles each. The clips named with COL_BOX and Pivot would have
    // made it 10.
    EXPECT_EQ(Import("Data/parts.swf"), 6u);
    ASSERT_EQ(m_Vertices.size(), 12u);
    EXPECT_EQ(m_Indices.size(), 18u);
    // Vertices 8 to 11 are clip C's quad. Its far corner at x = 100 confirms that this is the 100
    // x 50 bitmap before its place on the page is compared with the others.
    EXPECT_FLOAT_EQ(m_Vertices[8 + 3].m_fX, 100.0f);
    for (size_t q = 0; q < 2; ++q)
    {
        EXPECT_LE(m_Vertices[8].m_fU, m_Vertices[4 * q].m_fU);
        EXPECT_LE(m_Vertices[8].m_fV, m_Vertices[4 * q].m_fV);
        // The two checks above would also pass if the quads started at the same point, so this one
        // demands that the corners differ.
        EXPECT_FALSE(m_Vertices[8].m_fU == m_Vertices[4 * q].m_fU && m_Vertices[8].m_fV == m_Vertices[4 * q].m_fV);
    }
    // Still placed by ordinary clips, the first two bitmaps keep their part.
    EXPECT_GT(m_Vertices[3].m_fU, m_Vertices[0].m_fU);
    EXPECT_GT(m_Vertices[7].m_fU, m_Vertices[4].m_fU);
}

TEST_F(SwfTexturedImportTest, ShapesSharingABitmapShowTheSamePartOfThePage)
{
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 16, 16, Texels(256, 0)))
        .Add(SwfTag::DefineBitsLossless2(2, 32, 32, Texels(1024, 1)))
        .Add(BitmapShape(3, 2, 32, 32))
        .Add(BitmapShape(4, 1, 16, 16))
        .Add(BitmapShape(5, 1, 8, 8))
        .Add(SwfTag::DefineSprite(10, 1,
                                  {SwfTag::PlaceObject2(Place(1, 3)), SwfTag::PlaceObject2(Place(2, 4)),
                                   SwfTag::PlaceObject2(Place(3, 5)), SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Place(1, 10, "Body")))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    WriteFile("shared.swf", Writer.Build());
    TestSupport::CAssertionRecorder Reports;
    // Three shapes give three quads, 6 triangles, although there are just two bitmaps. A bitmap
    // used by two shapes is no reason for a report.
    EXPECT_EQ(Import("Data/shared.swf"), 6u);
    EXPECT_EQ(Reports.GetCount(), 0u);
    ASSERT_EQ(m_Vertices.size(), 12u);
    // The quads of shapes 4 and 5 show bitmap 1, the other one bitmap 2.
    std::vector<std::pair<float, float>> Corners;
    // The first corners alone are compared, because shapes 4 and 5 differ in size, 16 x 16 and 8 x
    // 8, and so need not end at the same texel.
    for (size_t q = 0; q < 3; ++q)
        Corners.emplace_back(m_Vertices[4 * q].m_fU, m_Vertices[4 * q].m_fV);
    // Sorting puts equal corners side by side, so the check does not depend on the order in which
    // the parser gives the quads. Different ends and one equal neighbour mean two quads on one
    // bitmap and the third elsewhere.
    std::sort(Corners.begin(), Corners.end());
    EXPECT_NE(Corners[0], Corners[2]);
    EXPECT_TRUE(Corners[0] == Corners[1] || Corners[1] == Corners[2]);
}

TEST_F(SwfTexturedImportTest, BitmapFillsOnEitherSideImportTheSameTexelsAndUVs)
{
    // The same 16 x 8 bitmap, its shape drawn clockwise (the fill on the
    // right, FillStyle1) and the other way round (on the left, FillStyle0).
    struct SResult
    {
        // Holds x, y, u and v of each vertex in the order given, so a quad that starts at another
        // corner counts as a difference too.
        std::vector<std::tuple<float, float, float, float>> m_Corners;
        std::string m_strPage;
    };
    std::vector<SResult> Results;
    for (const TestSupport::EFillSide Side : {TestSupport::EFillSide::FillStyle1, TestSupport::EFillSide::FillStyle0})
    {
        const std::string strName = Side == TestSupport::EFillSide::FillStyle0 ? "left" : "right";
        CSwfWriter Writer;
        Writer.Add(SwfTag::DefineBitsLossless2(1, 16, 8, Texels(128, 3)))
            .Add(SwfTag::DefineShapeWithBitmap(2, 1, 16 * 20, 8 * 20, {}, Side))
            .Add(SwfTag::DefineSprite(3, 1, {SwfTag::PlaceObject2(Place(1, 2)), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(1, 3, "Body")))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        WriteFile(strName + ".swf", Writer.Build());
        // Both movies import into the same fixture lists, so the first one's quad is removed
        // before the second import is checked.
        m_Vertices.clear();
        m_Indices.clear();
        TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Import(("Data/" + strName + ".swf").c_str()), 2u) << strName;
        EXPECT_EQ(Reports.GetCount(), 0u) << strName;
        ASSERT_EQ(m_Vertices.size(), 4u) << strName;
        SResult Result;
        for (const Engine::Swf::CMeshVertex& Vertex : m_Vertices)
            Result.m_Corners.emplace_back(Vertex.m_fX, Vertex.m_fY, Vertex.m_fU, Vertex.m_fV);
        // The bitmap's part of the page, one texel in from its corner.
        EXPECT_FLOAT_EQ(m_Vertices[0].m_fU, 1.0f / 128.0f) << strName;
        EXPECT_FLOAT_EQ(m_Vertices[3].m_fU - m_Vertices[0].m_fU, 16.0f / 128.0f) << strName;
        EXPECT_FLOAT_EQ(m_Vertices[3].m_fV - m_Vertices[0].m_fV, 8.0f / 64.0f) << strName;
        std::ifstream File(m_Data.Join(strName + ".png"), std::ios::binary);
        Result.m_strPage.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
        Engine::CImageDescription Description;
        Base::CBuffer Pixels;
        ASSERT_TRUE(Engine::DecodePng(Base::CBuffer(Result.m_strPage.data(), Result.m_strPage.size()), Description,
                                      Pixels))
            << strName;
        // The bitmap begins at row 1, column 1, past the margin. Seed 3 makes its red 0x10 + 3 =
        // 0x13.
        const size_t uFirst = (1 * Description.m_Width + 1) * 4;
        EXPECT_EQ(CBytes(Pixels.GetData() + uFirst, Pixels.GetData() + uFirst + 4), (CBytes{0x13, 0x20, 0x30, 0xFF}))
            << strName;
        Results.push_back(Result);
    }
    ASSERT_EQ(Results.size(), 2u);
    // The comparison is exact, with no float tolerance: the side the fill lies on must not change
    // a single bit of the result.
    EXPECT_EQ(Results[0].m_Corners, Results[1].m_Corners);
    // Compares the whole PNG files byte by byte. Written as a plain truth check, a failure does
    // not print two binary files.
    EXPECT_TRUE(Results[0].m_strPage == Results[1].m_strPage);
}

TEST_F(SwfTexturedImportTest, BitmapsThatDoNotFitOnePageAreRefusedBeforeAnythingIsWritten)
{
    // Two bitmaps of 1000 x 1000 need 2,000,000 texels, while a 1024 x 1024 page has 1,048,576, so
    // no arrangement can hold both.
    WriteMesh("huge.swf", {{1000, 1000}, {1000, 1000}}, {"A", "B"});
    TestSupport::CAssertionRecorder Reports;
    EXPECT_THROW(Import("Data/huge.swf"), Engine::Swf::CSwfException);
    EXPECT_TRUE(Reports.Contains("More than one (or none) 1024 has been created on import"));
    // The stream is good only if the file could be opened, so this shows that no page was written.
    // The material is checked the same way.
    EXPECT_FALSE(std::ifstream(m_Data.Join("huge.png")).good());
    EXPECT_FALSE(std::ifstream(m_Data.Join("huge.ahsmaterial")).good());
    EXPECT_TRUE(m_Vertices.empty());
}
// More shapes than 16-bit indices address, in one clip of a long name: the
// import, as a mesh or as a skin, is refused before each shape's full name
// is built (every name a copy of the clip's, hundreds of times the file).
TEST_F(SwfTexturedImportTest, AMeshOfTooManyShapesIsRefusedBeforeTheirNamesAreBuilt)
{
    // A quad has four vertices, so 16384 shapes use the 65536 indices that 16 bits can tell apart,
    // and one more shape is one too many: 16385 * 4 = 65540.
    constexpr uint32_t kShapes = 16385;
    const std::string strClip(4000, 'A');
    std::vector<CBytes> Places;
    // All placements show the same shape, each at its own depth from 1 to 16385, which still fits
    // the 16-bit depth.
    for (uint32_t i = 0; i < kShapes; ++i)
        Places.push_back(SwfTag::PlaceObject2(Place(static_cast<uint16_t>(i + 1), 2)));
    Places.push_back(SwfTag::ShowFrame());
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 1, 1, Texels(1, 0)))
        .Add(BitmapShape(2, 1, 1, 1))
        .Add(SwfTag::DefineSprite(10, 1, Places))
        .Add(SwfTag::PlaceObject2(Place(1, 10, strClip.c_str())))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    WriteFile("many.swf", Writer.Build());
    for (const bool bSkin : {false, true})
    {
        // The counter adds up over the whole process, so the value before the import is kept and
        // subtracted afterwards.
        const uint64_t uBefore = Engine::Swf::CSwfMeshParser::GetClipPathBytesBuilt();
        const char* szRefusal = "places more shapes than 16-bit indices address";
        if (bSkin)
        {
            // The skin goes through the manager, so its refusal is read from the recorder. The
            // mesh below is imported directly, and the same text is looked for in the exception.
            TestSupport::CAssertionRecorder Reports;
            m_Options.m_FileName = Base::CFileName("Data/many.swf");
            const Engine::CTypedResourceHandle<Engine::CSkinData> Skin(m_App.m_Manager.ImportResource(&m_Options));
            EXPECT_FALSE(Skin.IsValidHandle());
            EXPECT_TRUE(Reports.Contains(szRefusal));
        }
        else
        {
            try
            {
                Import("Data/many.swf");
                ADD_FAILURE() << "imported";
            }
            catch (const Engine::Swf::CSwfException& _Refusal)
            {
                EXPECT_NE(_Refusal.GetMessage().find(szRefusal), std::string::npos) << _Refusal.GetMessage();
            }
        }
        // A path for each shape would take at least 16385 * 4000 bytes, over 65 million. The limit
        // of 16 clip names, 64000 bytes, leaves room for a few paths but not for one a shape.
        EXPECT_LE(Engine::Swf::CSwfMeshParser::GetClipPathBytesBuilt() - uBefore, uint64_t(16 * strClip.size()))
            << bSkin;
    }
}

// Body holds a shape, Arm (with a shape), a collision box scaled by 2 at
// (100, 50) and a 10 x 4 dummy.
CBytes CharacterMovie()
{
    // Depth 3 inside Body, showing clip 11 with its 40 x 20 shape. Scaled by 2 and moved, it
    // covers (100, 50) to (180, 90), the rectangle the skin test expects.
    SSwfPlaceObject2 Box = Place(3, 11, "COL_BOX");
    Box.m_bHasMatrix = true;
    Box.m_Matrix.m_bHasScale = true;
    Box.m_Matrix.m_dScaleX = Box.m_Matrix.m_dScaleY = 2.0;
    Box.m_Matrix.m_TranslateX = 100 * 20;
    Box.m_Matrix.m_TranslateY = 50 * 20;
    // Moved by 160 twips, so the joint made for this clip has a local x of 8.
    SSwfPlaceObject2 Arm = Place(2, 10, "Arm");
    Arm.m_bHasMatrix = true;
    Arm.m_Matrix.m_TranslateX = 8 * 20;
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 8, 8, Texels(64, 0)))
        .Add(BitmapShape(2, 1, 8, 8))
        .Add(SwfTag::DefineBitsLossless2(3, 40, 20, Texels(800, 1)))
        .Add(BitmapShape(4, 3, 40, 20))
        .Add(SwfTag::DefineBitsLossless2(5, 10, 4, Texels(40, 2)))
        .Add(BitmapShape(6, 5, 10, 4))
        .Add(SwfTag::DefineSprite(10, 1, {SwfTag::PlaceObject2(Place(1, 2)), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(11, 1, {SwfTag::PlaceObject2(Place(1, 4)), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(12, 1, {SwfTag::PlaceObject2(Place(1, 6)), SwfTag::ShowFrame()}))
        .Add(SwfTag::DefineSprite(13, 1,
                                  {SwfTag::PlaceObject2(Place(1, 2)), SwfTag::PlaceObject2(Arm), SwfTag::PlaceObject2(Box),
                                   SwfTag::PlaceObject2(Place(4, 12, "Hand_DUMMY_")), SwfTag::ShowFrame()}))
        .Add(SwfTag::PlaceObject2(Place(1, 13, "Body")))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    return Writer.Build();
}

// Lists direct children in sibling order, without going deeper. A joint's name is its full path,
// so a child of Body reads Body/Arm.
std::vector<std::string> ChildNames(const Engine::CJoint* _pJoint)
{
    std::vector<std::string> Names;
    for (const Engine::CJoint* pChild = _pJoint->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
        Names.push_back(pChild->GetName().GetName());
    return Names;
}

TEST_F(SwfTexturedImportTest, SkinsGetJointsCollisionBoxesCornerJointsAndBoundVertices)
{
    WriteFile("hero.swf", CharacterMovie());
    m_Options.m_FileName = Base::CFileName("Data/hero.swf");
    m_Options.m_CollisionDirectory = Base::CDirName("Data/");
    m_Options.m_CollisionExtension = "ahscollision";
    Engine::CTypedResourceHandle<Engine::CSkinData> Skin(m_App.m_Manager.ImportResource(&m_Options));
    ASSERT_TRUE(Skin.IsValidHandle());

    Engine::CJoint* pRoot = Skin->GetSkeleton()->GetRoot();
    EXPECT_EQ(pRoot->GetName().GetName(), "Root");
    ASSERT_EQ(ChildNames(pRoot), (std::vector<std::string>{"Body"}));
    Engine::CJoint* pBody = pRoot->GetFirstChild();
    // The dummy's first corner comes first, the others after Body's other
    // children (in the parser's order).
    std::vector<std::string> Children = ChildNames(pBody);
    // Arm, COL_BOX and four corner joints: the dummy clip itself gives no joint to a skin, but one
    // for each corner of its shape.
    ASSERT_EQ(Children.size(), 6u);
    EXPECT_EQ(Children[0], "Body/Hand_DUMMY__0");
    // Arm and the box come in whatever order the parser found them, so those two places are sorted
    // and the corners' places are left to be checked as they are.
    std::sort(Children.begin() + 1, Children.begin() + 3);
    EXPECT_EQ(Children, (std::vector<std::string>{"Body/Hand_DUMMY__0", "Body/Arm", "Body/COL_BOX",
                                                  "Body/Hand_DUMMY__1", "Body/Hand_DUMMY__2", "Body/Hand_DUMMY__3"}));
    const Engine::CJoint* pCorner3 = pBody->GetLastChild();
    // Elements 12 and 13 are the translation. The last corner is the far one of the 10 x 4 dummy,
    // at (10, 4).
    EXPECT_FLOAT_EQ(pCorner3->GetLocalTransformation()[12], 10.0f);
    EXPECT_FLOAT_EQ(pCorner3->GetLocalTransformation()[13], 4.0f);

    // The import stores the collision data in the options it was given, so the caller finds it
    // here and not through the skin.
    ASSERT_TRUE(m_Options.m_CollisionData.IsValidHandle());
    ASSERT_EQ(m_Options.m_CollisionData->GetRectCount(), 1u);
    const Maths::CRectangle& Box = m_Options.m_CollisionData->GetRect(0);
    EXPECT_FLOAT_EQ(Box.m_Min.x, 100.0f);
    EXPECT_FLOAT_EQ(Box.m_Min.y, 50.0f);
    EXPECT_FLOAT_EQ(Box.m_Max.x, 180.0f);
    EXPECT_FLOAT_EQ(Box.m_Max.y, 90.0f);

    // Two ordinary shapes: Body's and Arm's, four vertices each.
    const Base::CArray<Engine::CSkinVertex>& Vertices = Skin->GetVertices();
    // The movie places four shapes, but those in the box and dummy clips are not drawn: 2 quads
    // are 8 vertices and 12 indices.
    ASSERT_EQ(Vertices.GetSize(), 8u);
    EXPECT_EQ(Skin->GetIndices().GetSize(), 12u);
    const Engine::CJoint* pArm = pBody->FindJointByPath(Base::CHierarchicalName("Body/Arm"));
    ASSERT_NE(Vertices[0].m_pJoint, Vertices[4].m_pJoint);
    for (uint32_t k = 0; k < 8; ++k)
    {
        // k / 4 * 4 in whole numbers is the first vertex of the same quad, 6 giving 4, so the four
        // vertices of a quad must share one joint.
        EXPECT_EQ(Vertices[k].m_pJoint, Vertices[k / 4 * 4].m_pJoint);
        EXPECT_TRUE(Vertices[k].m_pJoint == pBody || Vertices[k].m_pJoint == pArm);
        EXPECT_EQ(Vertices[k].m_fWeight, 1.0f);
        EXPECT_EQ(Vertices[k].m_Normal.x, 0.0f);
    }
    EXPECT_TRUE(Skin->UsesVertexColor());
    EXPECT_TRUE(Skin->UsesUVs());
    EXPECT_FALSE(Skin->UsesNormals());
    ASSERT_TRUE(Skin->GetMaterial().IsValidHandle());
    EXPECT_TRUE(Skin->GetMaterial()->GetDiffuse()->IsCreated());

    // An animation naming the file (any letter case) imports it as a skin
    // with its embedded skin options; the text of the message is kept.
    {
        CSwfWriter Writer;
        Writer.SetFrameCount(1);
        Writer.Add(SwfTag::FrameLabel("Import Data/hero.SWF")).Add(SwfTag::ShowFrame()).Add(SwfTag::End());
        WriteFile("wave.swf", Writer.Build());
        Engine::CSwfAnimationImporterOptions Animation;
        Animation.m_FileName = Base::CFileName("Data/wave.swf");
        Animation.m_AnimationExtension = "swf";
        Animation.m_SkinExtension = "swf";
        // The options are copied in, with the texture, material and collision settings a skin
        // needs. The skin import started by the message uses this copy and not m_Options.
        Animation.m_SkinOptions = m_Options;
        Engine::CTypedResourceHandle<Engine::CAnimation> Wave(m_App.m_Manager.ImportResource(&Animation));
        ASSERT_TRUE(Wave.IsValidHandle());
        ASSERT_EQ(Wave->GetMessageCount(), 1u);
        EXPECT_EQ(Wave->GetMessage(0).m_ParamArray[0], "Data/hero.SWF");
        // The skin is still held, so the nested import must end at that same object instead of a
        // second skin under the same name.
        EXPECT_EQ(Wave->GetMessage(0).m_ResourceUsed.GetResource(), Skin.GetResource());
        EXPECT_EQ(Animation.m_SkinOptions.m_FileName.GetFullFileName(),
                  Base::CFileName("Data/hero.swf").GetFullFileName());
    }

    // The composite controller of the same file: the clips' skeleton alone.
    Engine::CSwfCompositeControllerImporterOptions Controller;
    Controller.m_FileName = Base::CFileName("Data/Hero2.swf");
    WriteFile("Hero2.swf", CharacterMovie());
    Engine::CTypedResourceHandle<Engine::CCompositeControllerData> Data(m_App.m_Manager.ImportResource(&Controller));
    ASSERT_TRUE(Data.IsValidHandle());
    const Engine::CJoint* pDataBody = Data->GetSkeleton()->GetRoot()->GetFirstChild();
    ASSERT_NE(pDataBody, nullptr);
    std::vector<std::string> DataChildren = ChildNames(pDataBody);
    std::sort(DataChildren.begin(), DataChildren.end());
    // Here the dummy stays one joint under its own name; the four corner joints belong to skins.
    EXPECT_EQ(DataChildren, (std::vector<std::string>{"Body/Arm", "Body/COL_BOX", "Body/Hand_DUMMY_"}));
    const Engine::CJoint* pDataArm = pDataBody->FindJointByPath(Base::CHierarchicalName("Body/Arm"));
    ASSERT_NE(pDataArm, nullptr);
    // Arm was placed 160 twips to the right, and 160 / 20 = 8.
    EXPECT_FLOAT_EQ(pDataArm->GetLocalTransformation()[12], 8.0f);
}
} // namespace
} // namespace SwfTest

namespace SwfTest
{
namespace
{
// A shape placed on the movie's own timeline has no clip of its own: its
// quad stays on the root joint, and the saved skin loads back so.
TEST_F(SwfTexturedImportTest, ASkinWithAQuadOnTheRootSavesAndLoadsBack)
{
    CSwfWriter Writer;
    Writer.Add(SwfTag::DefineBitsLossless2(1, 8, 8, Texels(64, 0)))
        .Add(BitmapShape(2, 1, 8, 8))
        .Add(SwfTag::PlaceObject2(Place(1, 2)))
        .Add(SwfTag::ShowFrame())
        .Add(SwfTag::End());
    WriteFile("loose.swf", Writer.Build());
    m_Options.m_FileName = Base::CFileName("Data/loose.swf");
    Engine::CTypedResourceHandle<Engine::CSkinData> Skin(m_App.m_Manager.ImportResource(&m_Options));
    ASSERT_TRUE(Skin.IsValidHandle());
    ASSERT_EQ(Skin->GetVertices().GetSize(), 4u);
    // With no clip around the shape there is no joint other than the root to bind to, so the name
    // written to the skin file has to lead back to the root.
    ASSERT_EQ(Skin->GetVertices()[0].m_pJoint, Skin->GetSkeleton()->GetRoot());

    m_App.m_Manager.SaveResource(Skin, Base::CFileName("Data/loose.ahsskin"));
    Engine::CTypedResourceHandle<Engine::CSkinData> Copy(
        m_App.m_Manager.LoadResource(Base::CFileName("Data/loose.ahsskin")));
    ASSERT_TRUE(Copy.IsValidHandle());
    ASSERT_EQ(Copy->GetVertices().GetSize(), 4u);
    // The loaded skin has a skeleton of its own, so its vertices are compared with the copy's root
    // and not with the original's.
    for (const Engine::CSkinVertex& Vertex : Copy->GetVertices())
        EXPECT_EQ(Vertex.m_pJoint, Copy->GetSkeleton()->GetRoot());
}
} // namespace
} // namespace SwfTest

namespace SwfTest
{
namespace
{
// A clip named as the skeleton's root could not keep its shapes: a skin
// binds vertices by their joints' names, and that name brings back the root.
// Other names import; the skin file then keeps them or refuses them.
TEST_F(SwfTexturedImportTest, AClipNamedAsTheRootIsRefusedAndOtherNamesSaveOrAreRefusedOnSave)
{
    // How far a clip name gets: through import, save and load; through import but not save; or not
    // even through import.
    enum class EOutcome
    {
        LoadsBack,
        SaveRefused,
        ImportRefused,
    };
    const std::pair<std::string, EOutcome> Cases[] = {
        {"Arm", EOutcome::LoadsBack},           {"Back\\slash", EOutcome::LoadsBack},
        {"Root", EOutcome::ImportRefused},      {"Say \"hi\"", EOutcome::SaveRefused},
        {"Two\nLines", EOutcome::SaveRefused},
    };
    int File = 0;
    for (const auto& [strClip, Outcome] : Cases)
    {
        // A new file name for each case keeps a skin or a report of one case from being taken for
        // that of another.
        const std::string strFile = "clip" + std::to_string(File++);
        CSwfWriter Writer;
        Writer.Add(SwfTag::DefineBitsLossless2(1, 8, 8, Texels(64, 0)))
            .Add(BitmapShape(2, 1, 8, 8))
            .Add(SwfTag::DefineSprite(10, 1, {SwfTag::PlaceObject2(Place(1, 2)), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(1, 10, strClip.c_str())))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        WriteFile(strFile + ".swf", Writer.Build());
        m_Options.m_FileName = Base::CFileName("Data/" + strFile + ".swf");
        TestSupport::CAssertionRecorder Reports;
        Engine::CTypedResourceHandle<Engine::CSkinData> Skin(m_App.m_Manager.ImportResource(&m_Options));
        if (Outcome == EOutcome::ImportRefused)
        {
            EXPECT_FALSE(Skin.IsValidHandle()) << strClip;
            EXPECT_TRUE(Reports.Contains(strFile + ".swf has a clip named Root")) << strClip;
            continue;
        }
        ASSERT_TRUE(Skin.IsValidHandle()) << strClip;
        ASSERT_EQ(Skin->GetVertices().GetSize(), 4u) << strClip;
        const Engine::CJoint* pJoint = Skin->GetVertices()[0].m_pJoint;
        // The import must have given the clip its own joint. If the quad sat on the root, the
        // comparison after loading would say nothing about the clip's name.
        ASSERT_NE(pJoint, Skin->GetSkeleton()->GetRoot()) << strClip;
        const Base::CFileName SkinName("Data/" + strFile + ".ahsskin");
        if (Outcome == EOutcome::SaveRefused)
        {
            // A quote or a line break in a joint's name makes the save throw, so there is no file
            // to load back for this case.
            EXPECT_THROW(m_App.m_Manager.SaveResource(Skin, SkinName), Base::CFileException) << strClip;
            continue;
        }
        m_App.m_Manager.SaveResource(Skin, SkinName);
        Engine::CTypedResourceHandle<Engine::CSkinData> Copy(m_App.m_Manager.LoadResource(SkinName));
        ASSERT_TRUE(Copy.IsValidHandle() && Copy->IsLoaded()) << strClip;
        ASSERT_EQ(Copy->GetVertices().GetSize(), 4u) << strClip;
        for (const Engine::CSkinVertex& Vertex : Copy->GetVertices())
        {
            ASSERT_NE(Vertex.m_pJoint, nullptr) << strClip;
            EXPECT_NE(Vertex.m_pJoint, Copy->GetSkeleton()->GetRoot()) << strClip;
            // The joints of the copy are other objects, so names are compared. This is where the
            // backslash must come through the file unchanged.
            EXPECT_EQ(Vertex.m_pJoint->GetName(), pJoint->GetName()) << strClip;
        }
    }
}
} // namespace
} // namespace SwfTest

namespace SwfTest
{
namespace
{
// A skin still held is imported again from a file whose clips took other
// names: its joints are renamed and a dummy's joint is taken away before the
// new file is refused at its bitmaps. No vertex of the skin may stay on a
// joint that went.
TEST_F(SwfTexturedImportTest, ASkinImportedAgainAndRefusedKeepsNoVertexOnAJointThatWent)
{
    // The bitmap is as wide as asked and one texel high, while the shape stays 8 x 8. A width of
    // 1100 exceeds a 1024 page, so such a movie fails at its bitmaps, after its clips have been
    // read.
    const auto Movie = [](const char* _szClip, uint16_t _uBitmapWidth) {
        CSwfWriter Writer;
        Writer.Add(SwfTag::DefineBitsLossless2(1, _uBitmapWidth, 1, Texels(_uBitmapWidth, 0)))
            .Add(BitmapShape(2, 1, 8, 8))
            .Add(SwfTag::DefineSprite(10, 1, {SwfTag::PlaceObject2(Place(1, 2)), SwfTag::ShowFrame()}))
            .Add(SwfTag::PlaceObject2(Place(1, 10, _szClip)))
            .Add(SwfTag::ShowFrame())
            .Add(SwfTag::End());
        return Writer.Build();
    };
    WriteFile("again.swf", Movie("Arm", 8));
    m_Options.m_FileName = Base::CFileName("Data/again.swf");
    Engine::CTypedResourceHandle<Engine::CSkinData> Skin(m_App.m_Manager.ImportResource(&m_Options));
    ASSERT_TRUE(Skin.IsValidHandle());
    ASSERT_EQ(Skin->GetVertices().GetSize(), 4u);

    // Written over the same file, so the second import works on the skin that is still held. The
    // new name contains DUMMY_, so the clip no longer gives an ordinary joint.
    WriteFile("again.swf", Movie("Arm_DUMMY_", 1100));
    TestSupport::CAssertionRecorder Reports;
    EXPECT_FALSE(m_App.m_Manager.ImportResource(&m_Options).IsValidHandle());
    // Gathers the addresses of the joints now in the skeleton. The vertices' pointers are looked
    // up in this set and not followed, since a joint that went may no longer exist. A skin left
    // without vertices passes too.
    std::set<const Engine::CJoint*> Joints;
    Skin->GetSkeleton()->GetRoot()->VisitPreOrder([&Joints](Engine::CJoint* _pJoint) {
        Joints.insert(_pJoint);
        // Returning true lets the visit go on to the remaining joints.
        return true;
    });
    for (const Engine::CSkinVertex& Vertex : Skin->GetVertices())
        EXPECT_EQ(Joints.count(Vertex.m_pJoint), 1u);
}
} // namespace
} // namespace SwfTest

namespace SwfTest
{
namespace
{
// A skin imported again, on its own or as two hands of one animation, keeps
// the collision boxes its file gives, not one more set at every import.
TEST_F(SwfTexturedImportTest, ASkinImportedAgainKeepsOneSetOfCollisionBoxes)
{
    WriteFile("hero.swf", CharacterMovie());
    m_Options.m_FileName = Base::CFileName("Data/hero.swf");
    m_Options.m_CollisionDirectory = Base::CDirName("Data/");
    m_Options.m_CollisionExtension = "ahscollision";
    ASSERT_TRUE(m_App.m_Manager.ImportResource(&m_Options).IsValidHandle());
    ASSERT_TRUE(m_App.m_Manager.ImportResource(&m_Options).IsValidHandle());
    ASSERT_TRUE(m_Options.m_CollisionData.IsValidHandle());
    // The movie has one COL_BOX clip. The second import finds the collision data of the first, and
    // boxes added to it without removing the old ones would make 2.
    EXPECT_EQ(m_Options.m_CollisionData->GetRectCount(), 1u);

    CSwfWriter Writer;
    Writer.SetFrameCount(2);
    // Two frames carry the same label, so a single animation import asks for the skin twice.
    Writer.Add(SwfTag::FrameLabel("Import Data/hero.swf")).Add(SwfTag::ShowFrame());
    Writer.Add(SwfTag::FrameLabel("Import Data/hero.swf")).Add(SwfTag::ShowFrame()).Add(SwfTag::End());
    WriteFile("hands.swf", Writer.Build());
    Engine::CSwfAnimationImporterOptions Animation;
    Animation.m_FileName = Base::CFileName("Data/hands.swf");
    Animation.m_AnimationExtension = "swf";
    Animation.m_SkinExtension = "swf";
    Animation.m_SkinOptions = m_Options;
    // The copied options still hold the collision data of the earlier imports. Emptying the handle
    // means that what is counted below was put there by this animation's import.
    Animation.m_SkinOptions.m_CollisionData = Engine::CTypedResourceHandle<Engine::C2DCollisionData>();
    ASSERT_TRUE(m_App.m_Manager.ImportResource(&Animation).IsValidHandle());
    ASSERT_TRUE(Animation.m_SkinOptions.m_CollisionData.IsValidHandle());
    EXPECT_EQ(Animation.m_SkinOptions.m_CollisionData->GetRectCount(), 1u);
}

// The collision file a skin's import fills may hold disks (its own file read
// them, or a hand added them): the import gives boxes only, and replaces
// only those.
TEST_F(SwfTexturedImportTest, ASkinImportedAgainKeepsTheDisksOfItsCollisionFile)
{
    WriteFile("hero.swf", CharacterMovie());
    m_Options.m_FileName = Base::CFileName("Data/hero.swf");
    m_Options.m_CollisionDirectory = Base::CDirName("Data/");
    m_Options.m_CollisionExtension = "ahscollision";
    // Asks for the collision data before any skin import, under the name the import will use: the
    // collision directory, the skin's own file name and the collision extension. The handle keeps
    // it alive, disk included.
    auto Collision = m_App.m_Manager.GetNamedResource<Engine::C2DCollisionData>(
        Base::CFileName("Data/hero.ahscollision").GetFullFileName());
    ASSERT_TRUE(Collision.IsValidHandle());
    Collision->AddDisk(Maths::CCircle(CFloat2(1.0f, 2.0f), 3.0f));
    // Twice, because the first import has no old boxes to take away; the second has to remove one
    // and leave the disk.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(m_App.m_Manager.ImportResource(&m_Options).IsValidHandle());
    // The import must have filled this very object. If it had made another, the counts below would
    // say nothing about what an import does to disks.
    ASSERT_EQ(m_Options.m_CollisionData.GetResource(), Collision.GetResource());
    EXPECT_EQ(Collision->GetRectCount(), 1u);
    ASSERT_EQ(Collision->GetDiskCount(), 1u);
    EXPECT_EQ(Collision->GetDisk(0).m_fRadius, 3.0f);
}
} // namespace
} // namespace SwfTest
