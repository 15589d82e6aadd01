/*
 * Checks that skin data loads from its text form, saves back to the same tree, and refuses damaged
 * bodies and vertices whose joints cannot be written. Each skin has a skeleton of its own, so the
 * helpers turn vertices into text with joints by name, which lets separate loads be compared.
 * SkinBody supplies a small valid body in which a test changes just the entries it is about. Some
 * problems throw and others are only reported, so tests look for exceptions, for recorded
 * assertions, or for both.
 */
#include "engine/resources/data/SkinData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "base/Exception.h"
#include "base/maths/MathsText.h"
#include "tests/engine/resources/ManagedDataFixtures.h"
#include "tests/support/TestSupport.h"

using Engine::CSkinData;
using Engine::CSkinVertex;
using Engine::CTypedResourceHandle;

namespace
{
class SkinDataTest : public ManagedDataFixtures::CManagedDataTest
{
protected:
    CTypedResourceHandle<CSkinData> Load(const std::string& _strBody, const char* _szName = "Data/Cow.ahsskin")
    {
        return LoadBody("ahsskin", _szName, _strBody);
    }
};

// Everything a vertex holds, its joint by name, so two loads compare as text.
std::string DescribeVertices(const CSkinData& _Skin)
{
    std::string strText;
    // Each vertex becomes one line of position, normal, UV, colour and weight, then "@" and the
    // joint's name, or "-" if no joint is set. The colour is the packed value in decimal.
    for (const CSkinVertex& Vertex : _Skin.GetVertices())
        strText += std::string(Base::ConvertToString(Vertex.m_Position)) + ";" +
                   Base::ConvertToString(Vertex.m_Normal) + ";" + Base::ConvertToString(Vertex.m_UV) + ";" +
                   std::to_string(Vertex.m_uColor) + ";" + Base::ConvertToString(Vertex.m_fWeight) + "@" +
                   (Vertex.m_pJoint != nullptr ? std::string(Vertex.m_pJoint->GetName().GetName()) : "-") + "\n";
    return strText;
}

std::string DescribeIndices(const CSkinData& _Skin)
{
    std::string strText;
    for (uint16_t uIndex : _Skin.GetIndices())
        strText += std::to_string(uIndex) + " ";
    return strText;
}

// The corners of a 16 by 16 square. Among the colours, 4294967295 is 0xFFFFFFFF and 2147483648 is
// 0x80000000, so a loader that squeezed them through a signed 32-bit number would be caught. The
// weights 0.5 and 0.25 are exact in binary and print back unchanged.
const char* const kFixtureVertices = "0 0 0;0 0 1;0 0;4294967295;1@Body/Head\n"
                                     "16 0 0;0 0 1;1 0;4278190335;0.5@Body/Head\n"
                                     "16 16 0;0 0 1;1 1;16711935;1@Body/Tail\n"
                                     "0 16 0;0 0 1;0 1;2147483648;0.25@Body/Tail\n";

// A small body in the saver's order, with the entries given replacing or
// dropping (empty text) the default ones.
std::string SkinBody(const std::map<std::string, std::string>& _Entries)
{
    // Joints holds one name per vertex in vertex order, so the first two vertices hang on A/B and
    // the third on A/C. Commas separate the vertices and semicolons the five pieces of each. In
    // the skeleton a joint's name is followed by the sixteen numbers of an identity matrix, and
    // its children stand in braces after it.
    const std::pair<const char*, const char*> kDefaults[] = {
        {"FaceCount", "FaceCount 1"},
        {"VertexCount", "VertexCount 3"},
        {"Joints", "Joints A/B,A/B,A/C"},
        {"Skeleton", "Skeleton\n{\nA 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n{\nA/B 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                     "A/C 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n}"},
        {"Indices", "Indices 0,1,2"},
        {"Vertices", "Vertices 0 0 0;0 0 1;0 0;0;1,1 0 0;0 0 1;1 0;0;1,1 1 0;0 0 1;1 1;0;1"},
        {"Diffuse", "Diffuse Data/Cow.ahsmaterial"},
    };
    std::string strBody = "ROOT\n{\n";
    for (const auto& [szKey, szDefault] : kDefaults)
    {
        // An entry's value is the whole line, key included, and not just the text after the key.
        const auto oIter = _Entries.find(szKey);
        const std::string strLine = oIter != _Entries.end() ? oIter->second : szDefault;
        if (!strLine.empty())
            strBody += strLine + "\n";
    }
    // The rfind call is a prefix test: keys beginning with "Uses" have no default, so their lines
    // are added at the end. Any other key that matches no default is dropped silently, so a
    // misspelt one leaves the default body in place.
    for (const auto& [strKey, strLine] : _Entries)
        if (strKey.rfind("Uses", 0) == 0)
            strBody += strLine + "\n";
    return strBody + "}\n";
}

TEST_F(SkinDataTest, FixtureLoadsAndSavesBackTheSameTree)
{
    const std::string strBody = ResourceDataFixtures::ReadFixture("Cow.skin.ahs");
    CTypedResourceHandle<CSkinData> Skin = Load(strBody);
    ASSERT_NE(Skin.Get(), nullptr);
    EXPECT_TRUE(Skin->IsTypeOf(Engine::CCompositeControllerData::GetStaticType()));
    EXPECT_EQ(DescribeVertices(*Skin), kFixtureVertices);
    // Two triangles that share the edge between corners 0 and 2.
    EXPECT_EQ(DescribeIndices(*Skin), "0 1 2 2 3 0 ");
    EXPECT_TRUE(Skin->UsesVertexColor());
    EXPECT_FALSE(Skin->UsesUVs());
    EXPECT_TRUE(Skin->UsesNormals());
    // Vertices point into the data's own skeleton.
    EXPECT_EQ(Skin->GetVertices()[2].m_pJoint,
              Skin->GetSkeleton()->GetRoot()->FindJointByPath(Base::CHierarchicalName("Body/Tail")));
    // The material is requested, not read yet.
    ASSERT_NE(Skin->GetMaterial().Get(), nullptr);
    EXPECT_EQ(Skin->GetMaterial()->GetName(), "Data\\Materials\\Cow.ahsmaterial");
    // The one queued request is the material's; the skin itself was read at once.
    EXPECT_EQ(Manager().GetQueuedCount(), 1u);

    const std::string strSaved = SaveBody("ahsskin", Skin);
    // Compared as trees, since the fixture's layout may differ from the saver's. The last check of
    // this test then compares the text of two saves exactly.
    EXPECT_EQ(ResourceDataFixtures::DescribeBody(strSaved), ResourceDataFixtures::DescribeBody(strBody));
    // Loaded under another name, so that Copy is a second object and not the first one filled
    // again.
    CTypedResourceHandle<CSkinData> Copy = Load(strSaved, "Data/Copy.ahsskin");
    ASSERT_NE(Copy.Get(), nullptr);
    EXPECT_EQ(DescribeVertices(*Copy), kFixtureVertices);
    EXPECT_EQ(Copy->GetFlags(), Skin->GetFlags());
    // Both skins ask for the same material name and must end up with the same resource.
    EXPECT_EQ(Copy->GetMaterial(), Skin->GetMaterial());
    EXPECT_EQ(SaveBody("ahsskin", Copy), strSaved);
}

TEST_F(SkinDataTest, FlagsDefaultAndReadTrueOnlyForTrueInAnyCase)
{
    // Without any line, vertex colour and UVs are on and normals are off. A value other than
    // "true" turns its flag off, so "UsesUVs 1" clears a flag that would have been set had the
    // line been left out.
    const struct
    {
        const char* m_szLines;
        uint32_t m_uFlags;
    } kCases[] = {
        {"", CSkinData::kUsesVertexColor | CSkinData::kUsesUVs},
        {"UsesUVs tRuE", CSkinData::kUsesVertexColor | CSkinData::kUsesUVs},
        {"UsesUVs 1", CSkinData::kUsesVertexColor},
        {"UsesVertexColor yes", CSkinData::kUsesUVs},
        {"UsesNormals TRUE", CSkinData::kUsesVertexColor | CSkinData::kUsesUVs | CSkinData::kUsesNormals},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szLines);
        std::map<std::string, std::string> Entries;
        // The key only has to pass SkinBody's prefix test; the line itself names the flag. The
        // empty case adds no entry and so shows the plain defaults.
        if (*Case.m_szLines != '\0')
            Entries["Uses"] = Case.m_szLines;
        CTypedResourceHandle<CSkinData> Skin = Load(SkinBody(Entries));
        ASSERT_NE(Skin.Get(), nullptr);
        EXPECT_EQ(Skin->GetFlags(), Case.m_uFlags);
    }
}

TEST_F(SkinDataTest, ListsWinOverCountsAndIndicesKeepTheirLow16Bits)
{
    // The counts of 7 and 9 contradict lists of three indices and three vertices, and the load
    // goes by the lists.
    TestSupport::CAssertionRecorder Reports;
    // 65536 reads as 0 and 65538 as 2; extra joint names are ignored; a
    // sixth vertex piece is reported and dropped.
    CTypedResourceHandle<CSkinData> Skin = Load(SkinBody({
        {"FaceCount", "FaceCount 7"},
        {"VertexCount", "VertexCount 9"},
        {"Joints", "Joints A/B,A/B,A/C,A/C,Nowhere"},
        {"Indices", "Indices 65536,1,65538"},
        {"Vertices", "Vertices 0 0 0;0 0 1;0 0;0;1,1 0 0;0 0 1;1 0;0;1,1 1 0;0 0 1;1 1;0;1;extra"},
    }));
    ASSERT_NE(Skin.Get(), nullptr);
    EXPECT_EQ(DescribeIndices(*Skin), "0 1 2 ");
    EXPECT_EQ(Skin->GetVertices().GetSize(), 3u);
    // The expected report is the text of a condition, so it depends on the names used in that
    // condition.
    EXPECT_TRUE(Reports.Contains("parameters.GetSize() == 5"));
}

TEST_F(SkinDataTest, DamagedSkinsAreRefusedWithoutRequestingTheMaterial)
{
    // Each case spoils one entry and expects the exception to name it. Three vertices make 2 the
    // highest valid index, so 3 is the first one refused. Two joint names for three vertices are
    // too few, although the test above shows that surplus names do no harm.
    const struct
    {
        const char* m_szLabel;
        std::map<std::string, std::string> m_Entries;
        const char* m_szMessage;
    } kCases[] = {
        {"no FaceCount", {{"FaceCount", ""}}, "FaceCount"},
        {"no VertexCount", {{"VertexCount", ""}}, "VertexCount"},
        {"no Joints", {{"Joints", ""}}, "Joints"},
        {"no Skeleton", {{"Skeleton", ""}}, "Skeleton"},
        {"no Indices", {{"Indices", ""}}, "Indices"},
        {"no Vertices", {{"Vertices", ""}}, "Vertices"},
        {"no Diffuse", {{"Diffuse", ""}}, "Diffuse"},
        {"index past the vertices", {{"Indices", "Indices 0,1,3"}}, "index 3"},
        // -1 keeps its low 16 bits: 65535.
        {"negative index", {{"Indices", "Indices 0,1,-1"}}, "index 65535"},
        {"four vertex pieces", {{"Vertices", "Vertices 0 0 0;0 0 1;0 0;0,1 0 0;0 0 1;1 0;0;1,1 1 0;0 0 1;1 1;0;1"}},
         "five parts"},
        {"fewer joint names", {{"Joints", "Joints A/B,A/B"}}, "fewer joints"},
        {"unknown joint", {{"Joints", "Joints A/B,A/X,A/C"}}, "'A/X'"},
    };
    for (const auto& Case : kCases)
    {
        SCOPED_TRACE(Case.m_szLabel);
        TestSupport::CAssertionRecorder Reports;
        // The object is created apart from the load, so that it can still be inspected after the
        // load has thrown.
        CTypedResourceHandle<CSkinData> Skin = Create("ahsskin", "Data/Bad.ahsskin");
        try
        {
            LoadInto(Skin, "ahsskin", SkinBody(Case.m_Entries));
            // This records a failure without leaving the test, so the checks after the catch still
            // run.
            ADD_FAILURE() << "accepted";
        }
        catch (const Base::CException& Error)
        {
            EXPECT_NE(Error.GetMessage().find(Case.m_szMessage), std::string::npos) << Error.GetMessage();
        }
        // A refused load must leave the skin as it was created. For the material to stay
        // unrequested, the request has to come after every check listed above.
        EXPECT_EQ(Skin->GetVertices().GetSize(), 0u);
        EXPECT_FALSE(Skin->GetMaterial().IsValidHandle());
        EXPECT_EQ(Manager().GetQueuedCount(), 0u);
    }
}

// The SWF importer leaves a quad without a joint of its own on the root: what
// the saver writes of it loads back there, as a run-time skin binds it.
TEST_F(SkinDataTest, AVertexOnTheRootJointSavesAndLoadsBackOnTheRoot)
{
    // The middle vertex names the root by its own name "A", not by a path below it.
    CTypedResourceHandle<CSkinData> Skin = Load(SkinBody({{"Joints", "Joints A/B,A,A/C"}}));
    ASSERT_NE(Skin.Get(), nullptr);
    ASSERT_EQ(Skin->GetVertices().GetSize(), 3u);
    EXPECT_EQ(Skin->GetVertices()[1].m_pJoint, Skin->GetSkeleton()->GetRoot());

    CTypedResourceHandle<CSkinData> Copy = Load(SaveBody("ahsskin", Skin), "Data/Copy.ahsskin");
    ASSERT_NE(Copy.Get(), nullptr);
    EXPECT_EQ(DescribeVertices(*Copy), DescribeVertices(*Skin));
    EXPECT_EQ(Copy->GetVertices()[1].m_pJoint, Copy->GetSkeleton()->GetRoot());
}

TEST_F(SkinDataTest, FaceCountIsWrittenAsAFraction)
{
    // The value is the number of indices divided by three: 6 / 3 gives 2 and 5 / 3 gives 1.66667.
    // SkinBody still says FaceCount 1, so the saver must work it out anew and not pass on what was
    // read. The second case also shows that a list which is no multiple of three loads.
    for (const auto& [szIndices, szFaceCount] : {std::pair{"0,1,2,2,1,0", "2"}, std::pair{"0,1,2,2,1", "1.66667"}})
    {
        SCOPED_TRACE(szIndices);
        CTypedResourceHandle<CSkinData> Skin =
            Load(SkinBody({{"Indices", std::string("Indices ") + szIndices}}));
        ASSERT_NE(Skin.Get(), nullptr);
        const std::string strTree = ResourceDataFixtures::DescribeBody(SaveBody("ahsskin", Skin));
        EXPECT_NE(strTree.find(std::string("FaceCount = ") + szFaceCount + "\n"), std::string::npos) << strTree;
    }
}

TEST_F(SkinDataTest, AMaterialThatCannotBeRequestedIsReportedAndLeftInvalid)
{
    TestSupport::CAssertionRecorder Reports;
    // The path leads out of its folder and yields no valid material. That is milder than leaving
    // the Diffuse line out, which refuses the whole skin: here the load goes on and keeps its
    // vertices.
    CTypedResourceHandle<CSkinData> Skin = Load(SkinBody({{"Diffuse", "Diffuse ../Cow.ahsmaterial"}}));
    ASSERT_NE(Skin.Get(), nullptr);
    EXPECT_TRUE(Reports.Contains("_pMaterial.IsValidHandle()"));
    EXPECT_FALSE(Skin->GetMaterial().IsValidHandle());
    EXPECT_EQ(Skin->GetVertices().GetSize(), 3u);
    // It is written back empty and reads back the same way.
    const std::string strTree = ResourceDataFixtures::DescribeBody(SaveBody("ahsskin", Skin));
    EXPECT_NE(strTree.find("Diffuse = \n"), std::string::npos) << strTree;
}

TEST_F(SkinDataTest, SavingAVertexWithoutJointIsRefused)
{
    TestSupport::CAssertionRecorder Reports;
    // An invalid handle is both reported and answered with an exception, so the two checks belong
    // together.
    EXPECT_THROW(SaveBody("ahsskin", Engine::CResourceHandle()), Base::CFileException);
    EXPECT_TRUE(Reports.Contains("_pResource.IsValidHandle()"));

    CTypedResourceHandle<CSkinData> Skin = Create("ahsskin", "Data/Made.ahsskin");
    Base::CArray<CSkinVertex> Vertices;
    // A newly made vertex has no joint, which is the state to be refused.
    Vertices.Add(CSkinVertex());
    Skin->SetVertices(Vertices, true, true, false);
    EXPECT_THROW(SaveBody("ahsskin", Skin), Base::CFileException);
    EXPECT_TRUE(Reports.Contains("A skin vertex without a joint cannot be saved"));

    // A joint of another skeleton: its name would not load back to it.
    Engine::CJoint Stray;
    Stray.SetName(Base::CHierarchicalName("Stray"));
    Vertices[0].m_pJoint = &Stray;
    Skin->SetVertices(Vertices, true, true, false);
    // Caught by hand instead of with EXPECT_THROW, because the message has to name the joint at
    // fault.
    try
    {
        SaveBody("ahsskin", Skin);
        ADD_FAILURE() << "saved";
    }
    catch (const Base::CFileException& Error)
    {
        EXPECT_NE(Error.GetMessage().find("'Stray'"), std::string::npos) << Error.GetMessage();
    }
}

TEST(SkinDataValuesTest, NewDataAndSetters)
{
    CSkinData Skin;
    // A new skin has no flags set, unlike a loaded one, where missing lines mean vertex colour and
    // UVs.
    EXPECT_EQ(Skin.GetFlags(), 0u);
    EXPECT_EQ(Skin.GetVertices().GetSize(), 0u);
    EXPECT_FALSE(Skin.GetMaterial().IsValidHandle());
    EXPECT_EQ(Skin.GetSkeleton()->GetRoot()->GetName().GetName(), "ROOT");

    Base::CArray<CSkinVertex> Vertices;
    Vertices.Add(CSkinVertex());
    Vertices.Add(CSkinVertex());
    // The three switches stand for vertex colour, UVs and normals, in that order.
    Skin.SetVertices(Vertices, false, true, true);
    EXPECT_EQ(Skin.GetFlags(), CSkinData::kUsesUVs | CSkinData::kUsesNormals);
    Skin.SetVertexColor(CColor(1.0f, 0.5f, 0.0f, 1.0f));
    // The colour is packed as alpha, red, green, blue from the top byte down. Green 0.5 is 127.5
    // of 255 and is cut to 127, or 7F, not rounded up to 80.
    for (const CSkinVertex& Vertex : Skin.GetVertices())
        EXPECT_EQ(Vertex.m_uColor, 0xFFFF7F00u);

    TestSupport::CAssertionRecorder Reports;
    Skin.SetMaterial(CTypedResourceHandle<Engine::CMaterial>());
    EXPECT_TRUE(Reports.Contains("_pMaterial.IsValidHandle()"));
}
} // namespace

namespace
{
// The file lists the vertices' joints separated by commas: a joint whose name
// holds one (an SWF clip may be called so) is written, and the loader then
// refuses the file: the saver refuses it first.
TEST_F(SkinDataTest, AJointWhoseNameHoldsACommaIsRefusedOnSaveOrLoadsBack)
{
    CTypedResourceHandle<CSkinData> Skin = Load(SkinBody({}));
    ASSERT_NE(Skin.Get(), nullptr);
    // The joint is made inside the skin's own skeleton, so a refusal cannot be blamed on a foreign
    // joint. Written plainly, three vertices on "Arm,Leg" would read back as the six names Arm,
    // Leg, Arm, Leg, Arm, Leg, and no joint is called Arm.
    Engine::CJoint* pJoint = Skin->GetSkeleton()->GetRoot()->CreateChild();
    pJoint->SetName(Base::CHierarchicalName("Arm,Leg"));
    Base::CArray<CSkinVertex> Vertices = Skin->GetVertices();
    for (size_t i = 0; i < Vertices.GetSize(); ++i)
        Vertices[i].m_pJoint = pJoint;
    Skin->SetVertices(Vertices, true, true, false);
    std::string strSaved;
    try
    {
        strSaved = SaveBody("ahsskin", Skin);
    }
    catch (const Base::CFileException&)
    {
        // Refusing the save is a good outcome and ends the test. The rest covers the other one, in
        // which the name is saved and has to come back whole.
        return;
    }
    TestSupport::CAssertionRecorder Reports;
    CTypedResourceHandle<CSkinData> Copy;
    try
    {
        Copy = Load(strSaved, "Data/Copy.ahsskin");
    }
    catch (const Base::CException& Refused)
    {
        FAIL() << "saved, then refused: " << Refused.GetMessage();
    }
    ASSERT_NE(Copy.Get(), nullptr);
    ASSERT_EQ(Copy->GetVertices().GetSize(), Vertices.GetSize());
    EXPECT_EQ(Copy->GetVertices()[0].m_pJoint->GetName().GetName(), "Arm,Leg");
}
} // namespace
