/*
 * Checks that the four shader file types load as scripts holding the file's bytes unchanged. A
 * table pairs each extension with the encoding, script form and loader type expected for it, and
 * the first test runs one awkward text through every row. The other tests cover an authored file,
 * an empty one and a second load under a name already in use.
 */
#include "engine/resources/data/Script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/resources/data/ShaderLoaders.h"
#include "tests/engine/resources/ResourceDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CScript;
using Engine::CTypedResourceHandle;
using Engine::CTypedScript;

namespace
{
class ShaderLoaderTest : public ResourceDataFixtures::CResourceDataTest
{
};

const struct
{
    const char* m_szExtension;
    Engine::ResourceEncoding::Type m_Encoding;
    uint32_t m_uForm;
    // Kept as a function and called inside the test, so the table needs no type id while static
    // data is being initialised.
    Base::CTypeID (*m_pLoaderType)();
} kShaderTypes[] = {
    {"pssource", Engine::ResourceEncoding::Ascii, 0, &Engine::CPixelShaderSourceLoader::GetStaticType},
    {"psobject", Engine::ResourceEncoding::Binary, 1, &Engine::CPixelShaderObjectLoader::GetStaticType},
    {"vssource", Engine::ResourceEncoding::Ascii, 0, &Engine::CVertexShaderSourceLoader::GetStaticType},
    {"vsobject", Engine::ResourceEncoding::Binary, 1, &Engine::CVertexShaderObjectLoader::GetStaticType},
};
} // namespace

TEST_F(ShaderLoaderTest, EveryShaderTypeKeepsTheWholeFileAsItsFormOfScript)
{
    // Line ends of all kinds, trailing blanks, a NUL byte and a byte above 127.
    static const char kText[] = "line one\r\nline two\n\tlast  \r\0\xff end\r\n\r\n";
    // The length is given because the text holds a NUL: built from the pointer alone, the string
    // would stop after "last". Subtracting 1 leaves out the terminator added by the compiler.
    const std::string strText(kText, sizeof(kText) - 1);
    for (const auto& Type : kShaderTypes)
    {
        Engine::CResourceInfo* pInfo = m_Loaders.FindInfo(Base::CCRCString(Type.m_szExtension));
        ASSERT_NE(pInfo, nullptr) << Type.m_szExtension;
        EXPECT_FALSE(pInfo->m_bHasHeader);
        EXPECT_EQ(pInfo->m_Encoding, Type.m_Encoding);
        EXPECT_TRUE(pInfo->m_pLoader->IsTypeOf(Type.m_pLoaderType())) << Type.m_szExtension;
        EXPECT_EQ(m_Savers.FindInfo(Base::CCRCString(Type.m_szExtension)), nullptr);

        const std::string strName = std::string("Shaders/Glow.") + Type.m_szExtension;
        // The handle is to the common CScript type, so the same code serves both forms, and the
        // type checks below tell which one was really made.
        CTypedResourceHandle<CScript> Script = LoadBody(Type.m_szExtension, strName, strText);
        ASSERT_NE(Script.Get(), nullptr) << Type.m_szExtension;
        EXPECT_EQ(Script->GetContent(), strText) << Type.m_szExtension;
        EXPECT_TRUE(Script->IsValid());
        const bool bSource = Script->IsTypeOf(CTypedScript<0>::GetStaticType());
        const bool bObject = Script->IsTypeOf(CTypedScript<1>::GetStaticType());
        EXPECT_EQ(bSource, Type.m_uForm == 0) << Type.m_szExtension;
        EXPECT_EQ(bObject, Type.m_uForm == 1) << Type.m_szExtension;
    }
}

TEST_F(ShaderLoaderTest, AuthoredSourceIsStoredByteForByteAndAnEmptyFileGivesNoContent)
{
    const std::string strFixture = ResourceDataFixtures::ReadFixture("Glow.pssource");
    // An empty fixture would make the comparison below pass without showing anything.
    ASSERT_FALSE(strFixture.empty());
    CTypedResourceHandle<CScript> Glow = LoadBody("pssource", "Shaders/Glow.pssource", strFixture);
    ASSERT_NE(Glow.Get(), nullptr);
    EXPECT_EQ(Glow->GetContent(), strFixture);
    EXPECT_TRUE(Glow->GetEntryPoint().empty());

    CTypedResourceHandle<CScript> Empty = LoadBody("vsobject", "Shaders/Empty.vsobject", "");
    ASSERT_NE(Empty.Get(), nullptr);
    EXPECT_EQ(Empty->GetContent(), "");
    // An empty file still loads and gives a script object, but IsValid is false for it, whereas
    // the scripts with text above report true.
    EXPECT_FALSE(Empty->IsValid());
}

TEST_F(ShaderLoaderTest, NamesAlreadyHeldAreReusedAndReloadingReplacesTheText)
{
    CTypedResourceHandle<CScript> First = LoadBody("vssource", "Shaders/Move.vssource", "first");
    CTypedResourceHandle<CScript> Second = LoadBody("vssource", "Shaders/Move.vssource", "second");
    // Both handles lead to one script, so the text read through First is the one loaded second.
    // Code that holds a script sees its content change on a reload.
    EXPECT_EQ(First.Get(), Second.Get());
    EXPECT_EQ(First->GetContent(), "second");
}
