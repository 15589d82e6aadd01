/*
 * Checks that script source and object files load as plain text through their own loaders, and
 * that a project drops names leading out of the data folder. The tests write files through the
 * fixture, load them through its resource manager and inspect the typed handle that comes back.
 */
#include <gtest/gtest.h>

#include "engine/resources/ResourceInfo.h"
#include "engine/resources/data/Script.h"
#include "scripting/AngelScriptLoaders.h"
#include "tests/scripting/ScriptFixture.h"

namespace
{
class ScriptLoadersTest : public ScriptFixture::CScriptTest
{
};

TEST_F(ScriptLoadersTest, SourcesAndObjectsAreHeaderlessTextOfTheirKind)
{
    struct SCase
    {
        const char* m_szExtension;
        Base::CTypeID m_Type;
        Base::CTypeID m_Loader;
    };
    const SCase Cases[] = {
        {"zrass", Engine::CTypedScript<0>::GetStaticType(), Scripting::CAngelScriptSourceLoader::GetStaticType()},
        {"zraso", Engine::CTypedScript<1>::GetStaticType(), Scripting::CAngelScriptObjectLoader::GetStaticType()},
    };
    for (const SCase& Case : Cases)
    {
        SCOPED_TRACE(Case.m_szExtension);
        // The lookup goes by the CRC of the extension without its dot. A null result has to stop
        // the test here, since the lines below dereference it.
        const Engine::CResourceInfo* pInfo = Manager().GetLoaderManager()->FindInfo(Base::CCRCString(Case.m_szExtension));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_FALSE(pInfo->m_bHasHeader);
        EXPECT_EQ(pInfo->m_Encoding, Engine::ResourceEncoding::Ascii);
        EXPECT_EQ(pInfo->m_strFormat, "");
        EXPECT_EQ(pInfo->m_strType, Case.m_szExtension);
        EXPECT_TRUE(pInfo->m_pLoader->IsTypeOf(Case.m_Loader));
        const std::string strName = std::string("Data/Scripts/File.") + Case.m_szExtension;
        WriteResource(strName, "void main() {}\n");
        Engine::CTypedResourceHandle<Engine::CScript> Script = Manager().LoadResource(Base::CFileName(strName));
        ASSERT_NE(Script.Get(), nullptr);
        EXPECT_TRUE(Script->IsTypeOf(Case.m_Type));
        EXPECT_EQ(Script->GetContent(), "void main() {}\n");
        EXPECT_TRUE(Script->IsValid());
    }
}

TEST_F(ScriptLoadersTest, EmptyFileLoadsButIsNotValid)
{
    WriteResource("Data/Scripts/Empty.zrass", "");
    Engine::CTypedResourceHandle<Engine::CScript> Script = Manager().LoadResource(Base::CFileName("Data/Scripts/Empty.zrass"));
    // Loaded and valid are separate states: an empty file still gives a resource, so a null check
    // does not tell whether there is script text.
    ASSERT_NE(Script.Get(), nullptr);
    EXPECT_TRUE(Script->IsLoaded());
    EXPECT_FALSE(Script->IsValid());
}

TEST_F(ScriptLoadersTest, ProjectNamesOutsideTheDataFolderAreRefused)
{
    // Two names are listed but one is counted: the name climbing out with ../ is dropped, and the
    // project still loads with Main.zrass.
    auto Project = WriteProject("Escape", {{"Main.zrass", "void main() {}"}}, {"../../../etc/passwd.zrass", "Main.zrass"});
    ASSERT_NE(Project.Get(), nullptr);
    EXPECT_EQ(Project->GetFileCount(), 1u);
}
} // namespace
