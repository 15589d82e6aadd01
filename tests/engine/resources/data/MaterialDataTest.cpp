/*
 * Tests how a material's text is read and written: its diffuse texture, its UV rectangle and its
 * flags, along with the conversion of flags to and from text. Bodies are loaded through the
 * fixture class, and saved ones are compared as text or as a described tree. A load only queues
 * the texture it names, so the manager's queue count shows whether a refused body had already
 * asked for something. A subscriber to the loaded event records what a waiting user would see at
 * that moment.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "tests/engine/resources/ManagedDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CMaterial;
using Engine::CTypedResourceHandle;

namespace
{
class MaterialDataTest : public ManagedDataFixtures::CManagedDataTest
{
protected:
    CTypedResourceHandle<CMaterial> Load(const std::string& _strBody, const char* _szName = "Data/Cow.ahsmaterial")
    {
        return LoadBody("ahsmaterial", _szName, _strBody);
    }
};

// Min corner, then max corner in one string, so that the four numbers are compared, and shown on a
// failure, together.
std::string UVText(const CMaterial& _Material)
{
    return Base::ConvertToString(_Material.GetUVMin()) + " " + Base::ConvertToString(_Material.GetUVMax());
}

TEST(MaterialFlagsTest, TextAndNumberForms)
{
    const struct
    {
        const char* m_szText;
        // Unknown pieces are dropped and known ones kept, so "Additive|Glow" still gives 1. A flag
        // named twice counts once.
        int32_t m_Flags;
        // Text that a report must contain, or null where the conversion must report nothing.
        const char* m_szReport;
    } kCases[] = {
        {"Additive", 1, nullptr},
        {"Additive|Additive", 1, nullptr},
        {"", 0, nullptr},
        {"Additive|Glow", 1, "Glow : unknown Material flag"},
        // Blanks are part of a piece, and the case must match.
        {"Glow| Additive", 0, " Additive : unknown Material flag"},
        {"additive", 0, "additive : unknown Material flag"},
        // An empty piece between separators is a piece of its own.
        {"Additive||Additive", 1, " : unknown Material flag"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szText);
        TestSupport::CAssertionRecorder Reports;
        EXPECT_EQ(Engine::ConvertToMaterialFlags(Base::CString(Case.m_szText)), Case.m_Flags);
        if (Case.m_szReport == nullptr)
            EXPECT_EQ(Reports.GetCount(), 0u);
        else
            EXPECT_TRUE(Reports.Contains(Case.m_szReport));
    }
    // The number form keeps the Additive bit and drops the other one tried here: 3 gives 1, and 2
    // gives 0.
    EXPECT_EQ(Engine::ConvertToMaterialFlags(3u), Engine::MaterialFlagAdditive);
    EXPECT_EQ(Engine::ConvertToMaterialFlags(2u), Engine::MaterialFlagNone);
    EXPECT_EQ(Engine::ConvertToString(Engine::MaterialFlagAdditive), "Additive");
    // This flag has no text form, so writing it gives an empty string, and a value with further
    // bits set is written by its Additive part alone.
    EXPECT_EQ(Engine::ConvertToString(Engine::MaterialFlagAdditiveAlpha), "");
    EXPECT_EQ(Engine::ConvertToString(static_cast<Engine::MaterialFlags>(3)), "Additive");
}

TEST_F(MaterialDataTest, FixtureLoadsAndSavesBackTheSameTree)
{
    const std::string strBody = ResourceDataFixtures::ReadFixture("Cow.material.ahs");
    {
        CTypedResourceHandle<CMaterial> Material = Load(strBody);
        ASSERT_NE(Material.Get(), nullptr);
        EXPECT_TRUE(Material->IsLoaded());
        EXPECT_EQ(UVText(*Material), "0 0 1 0.5");
        EXPECT_EQ(Material->GetFlags(), Engine::MaterialFlagAdditive);
        // The texture is requested, queued behind nothing else.
        ASSERT_NE(Material->GetDiffuse().Get(), nullptr);
        EXPECT_EQ(Material->GetDiffuse()->GetName(), "Data\\Textures\\Cow.png");
        EXPECT_EQ(Manager().GetQueuedCount(), 1u);

        const std::string strSaved = SaveBody("ahsmaterial", Material);
        // Compared as trees, since the authored fixture and the saved text may differ in spacing
        // and line ends.
        EXPECT_EQ(ResourceDataFixtures::DescribeBody(strSaved), ResourceDataFixtures::DescribeBody(strBody));

        CTypedResourceHandle<CMaterial> Copy = Load(strSaved, "Data/Copy.ahsmaterial");
        ASSERT_NE(Copy.Get(), nullptr);
        EXPECT_EQ(UVText(*Copy), "0 0 1 0.5");
        EXPECT_EQ(Copy->GetFlags(), Engine::MaterialFlagAdditive);
        // One texture for both: the same name is one resource.
        EXPECT_EQ(Copy->GetDiffuse(), Material->GetDiffuse());
        // Between two saves even the text must be equal, as both come from the same writer.
        EXPECT_EQ(SaveBody("ahsmaterial", Copy), strSaved);
    }
}

// Whoever waits on the material sees its rectangle and flags when it is
// told the material is loaded.
class CSeenAtLoaded : public Base::CEventSubscriber<void()>
{
public:
    // Holds a reference, so the material must outlive the subscriber.
    explicit CSeenAtLoaded(const CMaterial& _Material) : m_Material(_Material) {}
    void Call() override
    {
        // Only the first event is recorded, so a later one cannot hide that the material was
        // announced too early.
        if (m_strSeen.empty())
            m_strSeen = UVText(m_Material) + " flags " + std::to_string(m_Material.GetFlags());
    }
    const CMaterial& m_Material;
    std::string m_strSeen;
};

TEST_F(MaterialDataTest, MarkedLoadedOnlyOnceRectangleAndFlagsAreIn)
{
    // Created apart from the load, because the subscriber has to be registered before the load
    // raises the event.
    CTypedResourceHandle<CMaterial> Material = Create("ahsmaterial", "Data/Cow.ahsmaterial");
    ASSERT_NE(Material.Get(), nullptr);
    CSeenAtLoaded Seen(*Material);
    Material->RegisterToEventLoaded(&Seen);
    LoadInto(Material, "ahsmaterial", "ROOT\n{\nDiffuse Data/Cow.png\nUV 0.25 0 1 0.75\nFlags Additive\n}\n");
    // Seen is declared after Material and so is destroyed first; it must be taken off before that,
    // or the material would be left with the address of a dead object.
    Material->UnregisterFromEventLoaded(&Seen);
    // An empty string here would mean that the event never came.
    EXPECT_EQ(Seen.m_strSeen, "0.25 0 1 0.75 flags 1");
}

TEST_F(MaterialDataTest, FlagsOnlyWithATextFormSurviveAFile)
{
    const struct
    {
        int32_t m_Flags;
        // The tree of the saved body. Without flags no Flags key is written; with only the flag
        // that has no text form, the key is written with an empty value. The texture's name comes
        // back with backslashes, though the body gives it with a slash.
        const char* m_szTree;
        // What is left after a save and a load: only Additive survives, so both flags together
        // come back as 1.
        int32_t m_LoadedFlags;
    } kCases[] = {
        {Engine::MaterialFlagNone, "ROOT = \n Diffuse = Data\\Cow.png\n UV = 0 0 1 1\n", 0},
        {Engine::MaterialFlagAdditiveAlpha, "ROOT = \n Diffuse = Data\\Cow.png\n UV = 0 0 1 1\n Flags = \n", 0},
        {Engine::MaterialFlagAdditive | Engine::MaterialFlagAdditiveAlpha,
         "ROOT = \n Diffuse = Data\\Cow.png\n UV = 0 0 1 1\n Flags = Additive\n", 1},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_Flags);
        CTypedResourceHandle<CMaterial> Material = Load("ROOT\n{\nDiffuse Data/Cow.png\nUV 0 0 1 1\n}\n");
        ASSERT_NE(Material.Get(), nullptr);
        EXPECT_EQ(Material->GetFlags(), 0);
        // Set by code, since the text of a body has no word for the second flag.
        Material->SetFlags(Case.m_Flags);
        const std::string strSaved = SaveBody("ahsmaterial", Material);
        EXPECT_EQ(ResourceDataFixtures::DescribeBody(strSaved), Case.m_szTree);
        CTypedResourceHandle<CMaterial> Copy = Load(strSaved, "Data/Copy.ahsmaterial");
        ASSERT_NE(Copy.Get(), nullptr);
        EXPECT_EQ(Copy->GetFlags(), Case.m_LoadedFlags);
    }
}

TEST_F(MaterialDataTest, UVReadsTheFirstFourNumbers)
{
    // The fifth number, 9, is passed over, whereas fewer than four numbers refuse the body, as the
    // next test shows.
    CTypedResourceHandle<CMaterial> Material = Load("ROOT\n{\nDiffuse Data/Cow.png\nUV 0.5 0.25 1 0.75 9\n}\n");
    ASSERT_NE(Material.Get(), nullptr);
    EXPECT_EQ(UVText(*Material), "0.5 0.25 1 0.75");
}

TEST_F(MaterialDataTest, DamagedBodiesAreRefusedBeforeAnythingIsRequested)
{
    // In order: no texture, no rectangle, three numbers, no numbers at all, a block that never
    // closes, and a path that leaves the data folder.
    const char* const kBodies[] = {
        "ROOT\n{\nUV 0 0 1 1\n}\n",
        "ROOT\n{\nDiffuse Data/Cow.png\n}\n",
        "ROOT\n{\nDiffuse Data/Cow.png\nUV 0 0 1\n}\n",
        "ROOT\n{\nDiffuse Data/Cow.png\nUV\n}\n",
        "ROOT\n{\nDiffuse Data/Cow.png\nUV 0 0 1 1\n",
        // A texture outside the data folder is refused by the manager.
        "ROOT\n{\nDiffuse ../Cow.png\nUV 0 0 1 1\n}\n",
    };
    for (const char* szBody : kBodies)
    {
        SCOPED_TRACE(szBody);
        TestSupport::CAssertionRecorder Reports;
        // Created apart from the load, so that the handle is still there after the throw and can
        // be checked for leftovers.
        CTypedResourceHandle<CMaterial> Material = Create("ahsmaterial", "Data/Bad.ahsmaterial");
        EXPECT_THROW(LoadInto(Material, "ahsmaterial", szBody), Base::CException);
        EXPECT_FALSE(Material->IsLoaded());
        EXPECT_FALSE(Material->GetDiffuse().IsValidHandle());
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }
}

TEST_F(MaterialDataTest, SavingWithoutHandleOrTextureIsReportedAndRefused)
{
    // One recorder serves both saves, as each looks for a report of its own.
    TestSupport::CAssertionRecorder Reports;
    EXPECT_THROW(SaveBody("ahsmaterial", Engine::CResourceHandle()), Base::CFileException);
    EXPECT_TRUE(Reports.Contains("_pResource.IsValidHandle()"));

    // Created but never loaded: the handle is valid and gets past the first check, so the save is
    // stopped by the missing texture.
    CTypedResourceHandle<CMaterial> Material = Create("ahsmaterial", "Data/Made.ahsmaterial");
    EXPECT_THROW(SaveBody("ahsmaterial", Material), Base::CFileException);
    EXPECT_TRUE(Reports.Contains("A material without a texture cannot be saved"));
}
} // namespace
