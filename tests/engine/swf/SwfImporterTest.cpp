#include "engine/swf/SwfImporter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "engine/animation/Animation.h"
#include "engine/resources/ResourceImporterManager.h"
#include "engine/swf/SwfImporterOptions.h"
#include "tests/engine/swf/SwfTestSupport.h"
#include "tests/support/AnimationHostApplication.h"
#include "tests/support/TestSupport.h"

namespace SwfTest
{
namespace
{
using TestSupport::CBytes;
using TestSupport::CSwfWriter;
namespace SwfTag = TestSupport::SwfTag;

// Options of a class the importer does not know.
class CForeignOptions : public Engine::CResourceImporterOptions
{
    BASE_DECLARE_TYPE(CForeignOptions, Engine::CResourceImporterOptions)
};

class SwfImporterTest : public ::testing::Test
{
protected:
    SwfImporterTest()
    {
        // Handlers that resolve nothing, so the importer's own resolution shows.
        m_App.m_Player.AddMessageHandler(new Engine::CAnimationMessageHandler("PlaySound", 1));
        m_App.m_Player.AddMessageHandler(new Engine::CAnimationMessageHandler("Import", 2));
        m_App.m_Player.AddMessageHandler(new Engine::CAnimationMessageHandler("SetAnimation", 4));
        m_App.m_Manager.SetDataFolder(Base::CDirName(m_Data.GetPath() + "/"));
        EXPECT_TRUE(m_App.m_Manager.Init());
    }
    ~SwfImporterTest() override { m_App.m_Manager.Shutdown(); }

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
            if (i < _Labels.size())
                Writer.Add(SwfTag::FrameLabel(_Labels[i]));
            Writer.Add(SwfTag::ShowFrame());
        }
        Writer.Add(SwfTag::End());
        WriteFile(_strName, Writer.Build());
    }

    Engine::CSwfAnimationImporterOptions AnimationOptions(const char* _szFile)
    {
        Engine::CSwfAnimationImporterOptions Options;
        Options.m_FileName = Base::CFileName(_szFile);
        Options.m_AnimationExtension = "swf";
        Options.m_SkinExtension = "swf";
        return Options;
    }

    Engine::CTypedResourceHandle<Engine::CAnimation> ImportAnimation(Engine::CSwfAnimationImporterOptions& _Options)
    {
        return Engine::CTypedResourceHandle<Engine::CAnimation>(m_App.m_Manager.ImportResource(&_Options));
    }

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
    EXPECT_EQ(&Engine::CSwfImporter::GetReservedNames(), &Names);
    EXPECT_EQ(Engine::CSwfImporter::GetReservedNames().GetSize(), 3u);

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
    TestSupport::CFatalThrows Fatal;
    Engine::CSwfImporter Importer;
    Engine::CSwfMeshImporterOptions Mesh;
    Engine::CSwfModelImporterOptions Model;
    Engine::CSwfTexturedImporterOptions Textured;
    Engine::CSwfImporterOptions Plain;
    CForeignOptions Foreign;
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
    EXPECT_THROW(Importer.Import(&Skin), Base::CFileNotFoundException);
}

TEST_F(SwfImporterTest, FrameCountOverFrameRateIsTheLength)
{
    WriteAnimation("walk.swf", 24, 0x0C00, {"PlaySound Step.ogg"});
    Engine::CSwfAnimationImporterOptions Options = AnimationOptions("Data/walk.swf");
    Engine::CTypedResourceHandle<Engine::CAnimation> Animation = ImportAnimation(Options);
    ASSERT_TRUE(Animation.IsValidHandle());
    EXPECT_FLOAT_EQ(Animation->GetLength(), 2.0f);
    EXPECT_EQ(Animation->GetName(), Base::CFileName("Data/walk.swf").GetFullFileName());
    ASSERT_EQ(Animation->GetMessageCount(), 1u);
    EXPECT_EQ(Animation->GetMessage(0).m_TypeID, 1);
    EXPECT_EQ(Animation->GetMessage(0).m_ParamArray[0], "Step.ogg");
    EXPECT_FALSE(Animation->GetMessage(0).m_ResourceUsed.IsValidHandle());
}

TEST_F(SwfImporterTest, SetAnimationMessagesImportTheirSwfFilesWhateverTheLetterCase)
{
    WriteAnimation("run.swf", 6, 0x0C00);
    WriteAnimation("walk.swf", 3, 0x0C00, {"SetAnimation Data/run.SwF", "SetAnimation Data/run.png"});
    Engine::CSwfAnimationImporterOptions Options = AnimationOptions("Data/walk.swf");
    Engine::CTypedResourceHandle<Engine::CAnimation> Animation = ImportAnimation(Options);
    ASSERT_TRUE(Animation.IsValidHandle());
    ASSERT_EQ(Animation->GetMessageCount(), 2u);

    const Engine::CAnimationMessage& Nested = Animation->GetMessage(0);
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
    WriteAnimation("loop.swf", 2, 0x0C00, {"SetAnimation Data/back.swf"});
    WriteAnimation("back.swf", 2, 0x0C00, {"SetAnimation Data/loop.swf"});
    WriteAnimation("escape.swf", 2, 0x0C00, {"SetAnimation Data/../../outside.swf"});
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
        EXPECT_FALSE(ImportAnimation(Options).IsValidHandle()) << Case.m_szFile;
        EXPECT_TRUE(Reports.Contains(Case.m_szReport)) << Case.m_szFile;
    }
    // Nothing half made stays behind.
    EXPECT_FALSE(m_App.m_Manager.GetLoadedResource("Data/loop.swf").IsValidHandle());
}

TEST_F(SwfImporterTest, MissingFilesThrow)
{
    Engine::CSwfAnimationImporterOptions Options = AnimationOptions("Data/none.swf");
    EXPECT_THROW(ImportAnimation(Options), Base::CFileNotFoundException);
}
} // namespace
} // namespace SwfTest
