// Numbers that are no numbers in the GUI's files: a creation-instruction line
// or a style property whose number reads as no finite number, a hexadecimal
// one or one past its type refuses the file, naming the key and the file,
// and registers nothing. Words still read as 0 (CreationInstructionFile,
// StyleLoaderTest).
#include <gtest/gtest.h>

#include <string>

#include "base/Buffer.h"
#include "base/Exception.h"
#include "base/StreamReader.h"
#include "engine/resources/ResourceManager.h"
#include "gui/creation/ComponentFactory.h"
#include "gui/core/GuiManager.h"
#include "tests/gui/style/StyleFixtures.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
// Each case is wrapped into a complete file and loaded from memory. The load must throw, its
// message must hold the quoted key followed by "needs" and end in the file's name, and afterwards
// neither the resource nor the types may be registered.
TEST(GuiFileNumbers, ALineOrPropertyThatIsNoNumberRefusesItsFile)
{
    const struct
    {
        // Joined to "ahs" it gives both the resource type and the file's extension: "zrcci" loads
        // Data/GUI/Bad.ahszrcci as ahszrcci.
        const char* m_szType;
        // The body lands between the braces of ROOT. 1e999 is past the range of a double too,
        // while 4e38 fits a double and only passes a float's largest value of about 3.4e38, so the
        // narrower type has to be checked as well.
        const char* m_szBody;
        const char* m_szKey;
    } kCases[] = {
        {"zrcci", "Type Bar Gauge\n{\nGaugeValue nan\n}", "GaugeValue"},
        {"zrcci", "Type Box Frame\n{\nWindowAbsoluteSize 10 inf\n}", "WindowAbsoluteSize"},
        {"zrcci", "Type Label Text\n{\nTextColor 1 0 0 1e999\n}", "TextColor"},
        // Past the type: strtoul would give all bits set.
        {"zrcci", "Type Name TextBox\n{\nTextBoxMaxLength 4294967296\n}", "TextBoxMaxLength"},
        {"zrcci", "Type Box Frame\n{\nChild Text Title\n{\nWindowAbsoluteWidth 0x10\n}\n}", "WindowAbsoluteWidth"},
        {"zriss", "CreationInstructionSet None\nClasses\n{\nButton\n{\nFontSize -nan\n}\n}", "FontSize"},
        {"zriss", "CreationInstructionSet None\nClasses\n{\nButton\n{\nForeColor 1 infinity 0 1\n}\n}",
         "ForeColor"},
        {"zriss",
         "CreationInstructionSet None\nClasses\n{\nButton\n{\nStates\n{\nState Over\n{\nBackColor 0 0 0 4e38\n}\n}"
         "\n}\n}",
         "BackColor"},
    };
    TestSupport::CGuiHarness Harness;
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szBody);
        TestSupport::CAssertionRecorder Reports;
        const std::string strName = std::string("Data/GUI/Bad.ahs") + Case.m_szType;
        const std::string strFile = StyleFixtures::MakeStyleFile(
            std::string("ROOT\n{\n") + Case.m_szBody + "\n}\n", Case.m_szType);
        Base::CBuffer File(strFile.data(), strFile.size());
        Base::CStreamReader Reader(&File);
        try
        {
            Engine::GetResourceManager().LoadResourceFromStream(
                strName, Base::CFileName(strName), Reader, Base::CCRCString(std::string("ahs") + Case.m_szType),
                static_cast<uint32_t>(strFile.size()));
            // Reached only when the load returns without throwing, which is the failure this test
            // looks for.
            ADD_FAILURE() << "loaded";
        }
        catch (const Base::CException& Exception)
        {
            const std::string strMessage = Exception.GetMessage();
            EXPECT_NE(strMessage.find(std::string("\"") + Case.m_szKey + "\" needs"), std::string::npos)
                << strMessage;
            EXPECT_TRUE(strMessage.ends_with(Base::CFileName(strName).GetFileName())) << strMessage;
        }
        // Cases of one type share one name, so a resource left behind by one would also be found
        // in the next.
        EXPECT_FALSE(Engine::GetResourceManager().GetLoadedResource(strName).IsValidHandle());
        // These are the names the zrcci bodies declare; a half-read file must not leave its type
        // behind.
        for (const char* szType : {"Bar", "Box", "Label", "Name"})
            EXPECT_FALSE(Factory.HasCreationInstruction(Base::CCRCString(szType))) << szType;
    }
}
} // namespace
