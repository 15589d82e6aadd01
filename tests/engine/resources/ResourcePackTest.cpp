/*
 * Checks how a resource pack is read from an owner's document tree, holds the files listed there,
 * and is written back. The fixture puts two text files in a temporary folder and makes that the
 * data folder before the manager starts, so names beginning with Data resolve there. The tests
 * then follow the manager's resource count: a pack counts as one resource beside its files, and
 * releasing it drops the files that nobody else holds.
 */
#include "engine/resources/ResourcePack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Buffer.h"
#include "base/StreamWriter.h"
#include "engine/resources/formats/AhsDocument.h"
#include "tests/engine/resources/ManagerFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CAhsDocument;
using Engine::CResourcePack;
using ManagerFixtures::CTextResource;

namespace
{
// Turns a document into a string so that two trees can be compared whole. The writer is flushed
// and goes out of scope before the buffer is read, and the string is built from start and size, so
// it needs no terminator.
std::string Text(const CAhsDocument& _Document)
{
    Base::CBuffer Buffer;
    {
        Base::CStreamWriter Writer(&Buffer);
        EXPECT_TRUE(_Document.Write(Writer));
        Writer.Flush();
    }
    return std::string(Buffer.GetData(), Buffer.GetData() + Buffer.GetSize());
}

class ResourcePackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Dir.Join("Texts"));
        ManagerFixtures::WriteFile(m_Dir.Join("Texts/a.ahstext"), "alpha", true);
        ManagerFixtures::WriteFile(m_Dir.Join("Texts/b.ahstext"), "beta", true);
        Manager().SetDataFolder(Base::CDirName(m_Dir.GetPath() + "/"));
        // A failed assertion in SetUp keeps the test body from running, so the tests can take a
        // working manager for granted.
        ASSERT_TRUE(Manager().Init());
    }

    Engine::CResourceManager& Manager() { return m_App.Manager(); }

    // An owner's tree: some entry of its own, and the pack's entry further down.
    static void BuildOwner(CAhsDocument& _Document, const std::vector<const char*>& _Files)
    {
        Engine::CAhsNode* pLevel = _Document.GetRoot()->AddChild("Level");
        pLevel->AddChild("Name")->SetValue("First");
        // The entry is made even for an empty list. It then has no Resource children, which is the
        // empty pack case.
        Engine::CAhsNode* pEntry = pLevel->AddChild(CResourcePack::ENTRY_NAME);
        for (const char* szFile : _Files)
            pEntry->AddChild("Resource")->SetValue(szFile);
    }

    // Declared before the application and so destroyed after it: the folder is still there while
    // the manager goes away.
    TestSupport::CTempDir m_Dir;
    ManagerFixtures::CTestApplication m_App;
};

TEST_F(ResourcePackTest, LoadsTheOwnersFilesAndReleasesThemWithIt)
{
    // Both passes share one manager, so the first has to end with no resources for the count of 3
    // to hold in the second.
    for (bool bDeferred : {false, true})
    {
        Manager().SetDeferredLoading(bDeferred);
        CAhsDocument Owner;
        // b comes before a, so the expected beta, alpha proves list order and not name order.
        BuildOwner(Owner, {"Data\\Texts\\b.ahstext", "Data\\Texts\\a.ahstext"});
        auto Pack = CResourcePack::ReadFromOwner(Manager(), "Data\\Levels\\One.ahslevel", *Owner.GetRoot());
        ASSERT_NE(Pack.Get(), nullptr);
        EXPECT_EQ(Pack->GetName(), "Data\\Levels\\One.ahslevelExtraData");
        // The pack and its two files. They are counted before the updates below, so with deferred
        // loading the files have to be registered before their content is there.
        EXPECT_EQ(Manager().GetResourceCount(), 3u);
        while (Manager().IsLoading())
            Manager().Update(0.0f);

        ASSERT_EQ(Pack->GetResources().GetSize(), 2u);
        std::vector<std::string> Texts;
        for (const Engine::CResourceHandle& Resource : Pack->GetResources())
        {
            Engine::CTypedResourceHandle<CTextResource> TextResource(Resource);
            ASSERT_NE(TextResource.Get(), nullptr);
            EXPECT_TRUE(TextResource->IsLoaded());
            Texts.push_back(TextResource->m_strText);
        }
        EXPECT_EQ(Texts, (std::vector<std::string>{"beta", "alpha"}));

        // The pack writes back what the owner held.
        CAhsDocument Saved;
        // The texts are compared whole, so Level and Name are made first, in the order BuildOwner
        // uses, and the pack adds its entry after them.
        Engine::CAhsNode* pLevel = Saved.GetRoot()->AddChild("Level");
        pLevel->AddChild("Name")->SetValue("First");
        CResourcePack::WriteToOwner(Pack, *pLevel);
        EXPECT_EQ(Text(Saved), Text(Owner));

        // The owner's name finds the same pack; a file held elsewhere outlives it.
        EXPECT_EQ(CResourcePack::GetForOwner(Manager(), "DATA\\LEVELS\\ONE.AHSLEVEL").Get(), Pack.Get());
        // This is a second handle on a file the pack already holds. Releasing the pack then takes
        // the count from 3 to 1: the pack and b go, a stays.
        auto Kept = Manager().LoadResource(Base::CFileName("Data\\Texts\\a.ahstext"));
        Pack.Release();
        EXPECT_EQ(Manager().GetResourceCount(), 1u);
        EXPECT_TRUE(Kept.IsValidHandle());
        Kept.Release();
        EXPECT_EQ(Manager().GetResourceCount(), 0u);
    }
}

TEST_F(ResourcePackTest, OwnersWithoutFilesHaveNoEntry)
{
    Manager().SetDeferredLoading(false);
    CAhsDocument Without;
    Without.GetRoot()->AddChild("Level")->AddChild("Name")->SetValue("First");
    EXPECT_FALSE(CResourcePack::ReadFromOwner(Manager(), "Owner", *Without.GetRoot()).IsValidHandle());
    EXPECT_EQ(Manager().GetResourceCount(), 0u);

    // An empty entry gives an empty pack, which saving leaves out.
    CAhsDocument Empty;
    BuildOwner(Empty, {});
    auto Pack = CResourcePack::ReadFromOwner(Manager(), "Owner", *Empty.GetRoot());
    ASSERT_NE(Pack.Get(), nullptr);
    EXPECT_TRUE(Pack->IsEmpty());
    CAhsDocument Saved;
    CResourcePack::WriteToOwner(Pack, *Saved.GetRoot());
    // Neither call may add a node: the first passes an empty pack, this one a handle with no pack
    // at all.
    CResourcePack::WriteToOwner(Engine::CTypedResourceHandle<CResourcePack>(), *Saved.GetRoot());
    EXPECT_EQ(Saved.GetRoot()->GetFirstChild(), nullptr);

    // Reading an entry twice lists every file twice; a refused name leaves no entry.
    TestSupport::CAssertionRecorder Recorder;
    CAhsDocument Twice;
    BuildOwner(Twice, {"Data\\Texts\\a.ahstext", "Data\\..\\..\\outside.ahstext"});
    const Engine::CAhsNode* pEntry = Twice.GetRoot()->FindNode(CResourcePack::ENTRY_NAME);
    // Pack is still the empty one from above, and reading appends to it. Each call adds a.ahstext
    // and refuses the name that climbs out of the data folder, so two calls give 2 entries and not
    // 4.
    Engine::ReadResourcePack(Manager(), Pack, *pEntry);
    Engine::ReadResourcePack(Manager(), Pack, *pEntry);
    ASSERT_EQ(Pack->GetResources().GetSize(), 2u);
    EXPECT_EQ(Pack->GetResources()[0], Pack->GetResources()[1]);
    EXPECT_GT(Recorder.GetCount(), 0u);
    Pack.Release();
    EXPECT_EQ(Manager().GetResourceCount(), 0u);
}
} // namespace
