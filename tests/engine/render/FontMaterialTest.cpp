/*
 * Checks how a font finds its material when its text body is loaded, and what is written back on
 * saving. The material line is looked up by name: a material already held is used at once, and a
 * file name not yet held is queued for loading. The queue count tells the two apart. A missing,
 * empty or wrongly typed material leaves the font loaded without one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Material.h"
#include "engine/render/ZRFont.h"
#include "tests/engine/resources/ManagedDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CMaterial;
using Engine::CTypedResourceHandle;
using Engine::CZRFont;

namespace
{
class FontMaterialTest : public ManagedDataFixtures::CManagedDataTest
{
protected:
    CTypedResourceHandle<CZRFont> Load(const std::string& _strMaterialLine, const char* _szName = "Data/Small.ahsfont")
    {
        // The size line follows the material line, so reading it shows that parsing went on past
        // the material.
        return LoadBody("ahsfont", _szName, "ROOT\n{\n" + _strMaterialLine + "\nSize 12\n}\n");
    }
};

TEST_F(FontMaterialTest, MaterialFileIsRequestedAndSavedBackByItsFileName)
{
    CTypedResourceHandle<CZRFont> Font = Load("Material Data/Fonts/Small.ahsmaterial");
    ASSERT_NE(Font.Get(), nullptr);
    ASSERT_NE(Font->GetMaterial().Get(), nullptr);
    // Forward slashes in the file become backslashes in the resource name.
    EXPECT_EQ(Font->GetMaterial()->GetName(), "Data\\Fonts\\Small.ahsmaterial");
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);

    const std::string strTree = ResourceDataFixtures::DescribeBody(SaveBody("ahsfont", Font));
    // Searching backwards from position 0 can match at the start only, which makes this a prefix
    // test.
    EXPECT_EQ(strTree.rfind("ROOT = \n Material = Data\\Fonts\\Small.ahsmaterial\n", 0), 0u) << strTree;
    CTypedResourceHandle<CZRFont> Copy = Load("Material Data\\Fonts\\Small.ahsmaterial", "Data/Copy.ahsfont");
    // The second font spells the path with backslashes and still gets the same material, so the
    // count stays at 1.
    EXPECT_EQ(Copy->GetMaterial(), Font->GetMaterial());
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);
}

TEST_F(FontMaterialTest, AMaterialHeldUnderTheNameIsUsedWithoutRequest)
{
    // Glyph pages packed at run time have a name, not a file.
    CTypedResourceHandle<CMaterial> Packed = Manager().GetNamedResource<CMaterial>("Glyph page 1");
    // The name contains spaces, so the whole rest of the line has to be taken as the name.
    CTypedResourceHandle<CZRFont> Font = Load("Material Glyph page 1");
    ASSERT_NE(Font.Get(), nullptr);
    EXPECT_EQ(Font->GetMaterial(), Packed);
    EXPECT_EQ(Manager().GetQueuedCount(), 0u);
}

TEST_F(FontMaterialTest, NoOrEmptyMaterialLeavesNone)
{
    // The first body has no material line at all, the second has the keyword without a value.
    for (const char* szLine : {"", "Material"})
    {
        SCOPED_TRACE(szLine);
        TestSupport::CAssertionRecorder Reports;
        CTypedResourceHandle<CZRFont> Font = Load(szLine);
        ASSERT_NE(Font.Get(), nullptr);
        EXPECT_FALSE(Font->GetMaterial().IsValidHandle());
        EXPECT_EQ(Font->GetSize(), 12);
        EXPECT_EQ(Reports.GetCount(), 0u);
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }
}

TEST_F(FontMaterialTest, AFileOfAnotherTypeIsReportedAndNotUsed)
{
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CZRFont> Font = Load("Material Data/Fonts/Small.ahsanimation");
    // The font itself still loads; the reference alone is dropped.
    ASSERT_NE(Font.Get(), nullptr);
    EXPECT_FALSE(Font->GetMaterial().IsValidHandle());
    EXPECT_GT(Reports.GetCount(), 0u);
}
} // namespace
