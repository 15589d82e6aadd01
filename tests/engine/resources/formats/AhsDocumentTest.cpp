/*
 * Checks that Engine::CAhsDocument turns brace-nested text into a tree of CAhsNode objects, writes
 * such trees back as text, and lets their nodes be edited, searched and freed. Text goes in
 * through Parse; the outcome is compared either as the one-line picture that Dump makes of the
 * tree or as the text that Write returns. Where reports matter, a CAssertionRecorder is created
 * before the call under test and its count or texts are read afterwards. Trees come from two
 * sources, parsed text and AddChild, and both must keep to the same depth limit.
 */
#include "engine/resources/formats/AhsDocument.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/Buffer.h"
#include "base/MemoryStream.h"
#include "base/StreamReader.h"
#include "base/StreamWriter.h"
#include "tests/support/TestSupport.h"

namespace
{
using Engine::CAhsDocument;
using Engine::CAhsNode;
using namespace std::string_literals;

// The buffer and the reader die when this returns, while callers go on using the tree, so nothing
// in the document may still point into them. The length is passed on its own, so a text with NUL
// bytes in it reaches the parser whole.
bool Parse(CAhsDocument& _Document, const std::string& _strText)
{
    Base::CBuffer Buffer(_strText.data(), _strText.size());
    Base::CStreamReader Reader(&Buffer);
    return _Document.Parse(Reader, static_cast<uint32_t>(_strText.size()));
}

// Gives the written text, or an empty string when the document refuses to write. Callers that care
// about the refusal itself pass _pResult; the others compare the text alone.
std::string Write(const CAhsDocument& _Document, bool* _pResult = nullptr)
{
    Base::CBuffer Buffer;
    {
        Base::CStreamWriter Writer(&Buffer);
        const bool bResult = _Document.Write(Writer);
        if (_pResult != nullptr)
            *_pResult = bResult;
        // Flushed, and then ended with its scope, before the buffer is read below, so that no text
        // is still held in the writer.
        Writer.Flush();
    }
    return std::string(reinterpret_cast<const char*>(Buffer.GetData()), Buffer.GetSize());
}

// A compact picture of a subtree: name=value, children in brackets.
std::string Dump(const CAhsNode* _pNode)
{
    // Recurses one call per level. A node with an empty block and a node without a block look the
    // same here: both end after the value. "A 1{B 2}" gives "A=1[B=2]".
    std::string strText = _pNode->GetName() + "=" + _pNode->GetValue();
    if (_pNode->GetFirstChild() == nullptr)
        return strText;
    strText += "[";
    for (const CAhsNode* pChild = _pNode->GetFirstChild(); pChild != nullptr;
         pChild = pChild->GetNextSibling())
        strText += Dump(pChild) + (pChild->GetNextSibling() != nullptr ? "," : "");
    return strText + "]";
}

// Counts levels below the given node along first children only, so it gives the true depth just
// for chains, which is what the nesting tests build. A node without children has depth 0.
uint32_t Depth(const CAhsNode* _pNode)
{
    uint32_t Levels = 0;
    for (; _pNode->GetFirstChild() != nullptr; _pNode = _pNode->GetFirstChild())
        ++Levels;
    return Levels;
}

// Exactly what the writer produces: a name without a value is still followed by a blank, each
// level is indented by one tab, and lines end with CR LF. Changing any blank here breaks the
// byte-for-byte comparisons.
const char kExample[] = "ROOT \r\n"
                        "{\r\n"
                        "\tSpeed 2.5\r\n"
                        "\tEnabled true\r\n"
                        "\tBlock \r\n"
                        "\t{\r\n"
                        "\t\tName First entry\r\n"
                        "\t}\r\n"
                        "}\r\n";

TEST(AhsDocumentTest, ExampleParsesAndWritesBackByteForByte)
{
    TestSupport::CAssertionRecorder Reports;
    CAhsDocument Document;
    ASSERT_TRUE(Parse(Document, kExample));
    EXPECT_EQ(Dump(Document.GetRoot()), "ROOT=[Speed=2.5,Enabled=true,Block=[Name=First entry]]");
    EXPECT_EQ(Write(Document), kExample);
    EXPECT_EQ(Reports.GetCount(), 0u);

    // Line feeds alone read the same.
    std::string strUnix = kExample;
    // Each pass erases one carriage return and searches again, so the loop ends when none is left.
    for (size_t Pos; (Pos = strUnix.find('\r')) != std::string::npos;)
        strUnix.erase(Pos, 1);
    CAhsDocument Unix;
    ASSERT_TRUE(Parse(Unix, strUnix));
    // The line ends of the source are not remembered: text read with bare line feeds is written
    // with CR LF.
    EXPECT_EQ(Write(Unix), kExample);
}

TEST(AhsDocumentTest, Grammar)
{
    struct Case
    {
        const char* m_szName;
        const char* m_szText;
        // The expected tree in Dump's notation.
        const char* m_szTree;
    };
    // None of these texts may cause a report, odd as some are. In "stray open brace", three braces
    // open and two close: the first "}" ends A, the second "{" follows no name and opens no level,
    // so C becomes a child of ROOT and the last "}" ends ROOT. In "top-level nodes merge", both
    // blocks fill the one root, and the later value "b" replaces "a". Blanks inside a value keep
    // their number, but a tab there is read as a blank.
    const Case Cases[] = {
        {"empty body", "", "ROOT="},
        {"blanks only", " \r\n\t ", "ROOT="},
        {"empty block", "ROOT\n{\n}\n", "ROOT="},
        {"name at line end", "ROOT {\nA\nB \n}", "ROOT=[A=,B=]"},
        {"blanks around and inside values", "ROOT {\nName \t  two  words\t \n}",
         "ROOT=[Name=two  words]"},
        {"tab inside a value", "ROOT {\nA x\ty\n}", "ROOT=[A=x y]"},
        {"brace ends the value", "ROOT {\nA x{B y}\n}", "ROOT=[A=x[B=y]]"},
        {"value of the root", "ROOT top value\n{\nA 1\n}", "ROOT=top value[A=1]"},
        {"one line", "ROOT{A 1{B 2}C 3}", "ROOT=[A=1[B=2],C=3]"},
        {"duplicates kept", "ROOT {\nA 1\nA 2\n}", "ROOT=[A=1,A=2]"},
        {"top-level nodes merge", "ROOT a {X 1}\nROOT b {Y 2}", "ROOT=b[X=1,Y=2]"},
        {"one mark before a name is dropped", "ROOT {#A 1}", "ROOT=[A=1]"},
        {"after a line end a mark starts the name", "ROOT {\n# A 1\n;;\n}", "ROOT=[#=A 1]"},
        {"stray open brace", "ROOT {A {B 1} { C 2}", "ROOT=[A=[B=1],C=2]"},
        {"names are case-sensitive", "ROOT {\nabc 1\nABC 2\n}", "ROOT=[abc=1,ABC=2]"},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.m_szName);
        TestSupport::CAssertionRecorder Reports;
        CAhsDocument Document;
        EXPECT_TRUE(Parse(Document, c.m_szText));
        EXPECT_EQ(Dump(Document.GetRoot()), c.m_szTree);
        EXPECT_EQ(Reports.GetCount(), 0u);
    }
}

// Damaged text is reported once, parsing ends, and what was read stays.
TEST(AhsDocumentTest, DamagedTextIsReportedAndParsingStops)
{
    // Opens 300 blocks and closes none, well past the depth limit.
    std::string strNested = "ROOT ";
    for (int i = 0; i < 300; ++i)
        strNested += "{N ";
    struct Case
    {
        const char* m_szName;
        std::string m_strText;
        // What Parse returns, which is separate from whether it reports: a wrong top-level name or
        // a NUL after the finished tree is reported and still gives true, while unbalanced braces
        // give false.
        bool m_bResult;
        const char* m_szReport;
        const char* m_szTree;
    };
    // Texts holding a NUL need the s suffix; a plain literal would be cut at the NUL when
    // converted to std::string, and the case would test nothing. The same byte has two outcomes:
    // after the closing brace it merely ends the text, but inside a block it ends the text with
    // the block still open, so that the closing brace counts as missing.
    const Case Cases[] = {
        {"missing close", "ROOT {\nA {\nB 1\n", false, "a \"}\" is missing", "ROOT=[A=[B=1]]"},
        {"missing close at once", "ROOT {", false, "a \"}\" is missing", "ROOT="},
        {"extra close", "ROOT {\nA 1\n}\n}\nROOT {\nX 1\n}", false, "without its \"{\"",
         "ROOT=[A=1]"},
        {"NUL after the tree", "ROOT {\nA 1\n}\0ROOT {B 2}"s, true, "NUL byte", "ROOT=[A=1]"},
        {"NUL inside a block", "ROOT {\nA 1\0B 2\n}"s, false, "is missing", "ROOT=[A=1]"},
        {"top level not ROOT", "BASE {A 1}", true, "Wrong format", "ROOT=[A=1]"},
        // Told once for the text, however many such lines it holds.
        {"many top-level lines not ROOT", "A 1\nB 2\nC 3\nROOT {X 1}", true, "Wrong format", "ROOT=[X=1]"},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.m_szName);
        TestSupport::CAssertionRecorder Reports;
        CAhsDocument Document;
        EXPECT_EQ(Parse(Document, c.m_strText), c.m_bResult);
        EXPECT_EQ(Dump(Document.GetRoot()), c.m_szTree);
        // Must be an ASSERT: the next line takes report 0, which exists only if there was one.
        ASSERT_EQ(Reports.GetCount(), 1u);
        EXPECT_TRUE(Reports.Contains(c.m_szReport)) << Reports.GetReports()[0];
    }

    // Kept out of the table because the result is checked by depth rather than by a written-out
    // tree. The nodes down to the limit stay, the rest are not added.
    TestSupport::CAssertionRecorder Reports;
    CAhsDocument Document;
    EXPECT_FALSE(Parse(Document, strNested));
    EXPECT_TRUE(Reports.Contains("deeper than 256"));
    EXPECT_EQ(Depth(Document.GetRoot()), CAhsDocument::kMaxDepth);
}

TEST(AhsDocumentTest, NestingUpToTheLimitIsRead)
{
    // One brace here and kMaxDepth - 1 in the loop make kMaxDepth open blocks, matched by as many
    // closing braces. With a limit of 256, the N nodes stand on levels 1 to 255 and Leaf on level
    // 256, the last one allowed.
    std::string strText = "ROOT {";
    for (uint32_t i = 1; i < CAhsDocument::kMaxDepth; ++i)
        strText += "N {";
    strText += "Leaf 1" + std::string(CAhsDocument::kMaxDepth, '}');
    TestSupport::CAssertionRecorder Reports;
    CAhsDocument Document;
    EXPECT_TRUE(Parse(Document, strText));
    EXPECT_EQ(Depth(Document.GetRoot()), CAhsDocument::kMaxDepth);
    EXPECT_EQ(Reports.GetCount(), 0u);
    // Deep trees write back and read back whole.
    CAhsDocument Again;
    EXPECT_TRUE(Parse(Again, Write(Document)));
    EXPECT_EQ(Dump(Again.GetRoot()), Dump(Document.GetRoot()));
}

TEST(AhsDocumentTest, SecondParseIsReportedAndAppends)
{
    TestSupport::CAssertionRecorder Reports;
    CAhsDocument Document;
    Parse(Document, "ROOT {A 1}");
    Parse(Document, "ROOT {B 2}");
    // Both checks look for pieces of the report text, the first being the asserted expression
    // itself, so rewording either assertion breaks this test. By the second call the root already
    // has the child A, yet B is still read and appended.
    EXPECT_TRUE(Reports.Contains("m_pRoot->GetChildCount() == 0"));
    EXPECT_TRUE(
        Reports.Contains("you called a second parse before calling release on the first parse"));
    EXPECT_EQ(Dump(Document.GetRoot()), "ROOT=[A=1,B=2]");
}

// Parsed nodes share their document's memory, nodes added later do not: a
// tree mixing both is edited and freed like any other.
TEST(AhsDocumentTest, ParsedTreesCanBeEditedAndFreed)
{
    // The document goes at the end of each round with its edits in place, so the next round
    // allocates after a mixed tree was freed.
    for (int Round = 0; Round < 3; ++Round)
    {
        CAhsDocument Document;
        std::string strText = "ROOT {\n";
        for (int i = 0; i < 3000; ++i)
            strText += "N" + std::to_string(i) + " a value long enough not to fit in place " +
                       std::to_string(i) + "\n";
        ASSERT_TRUE(Parse(Document, strText + "}\n"));
        CAhsNode* pFirst = Document.GetRoot()->GetFirstChild();
        ASSERT_NE(pFirst, nullptr);
        pFirst->AddChild("Added")->SetValue("by a saver");
        // This is N1, the node after N0.
        Document.GetRoot()->DestroyChild(pFirst->GetNextSibling());
        Document.GetRoot()->AddChild("Last")->AddChild("Deeper");
        // 3000 parsed, less N1, plus Last. Added and Deeper do not count, since they hang one
        // level further down, under N0 and Last.
        EXPECT_EQ(Document.GetRoot()->GetChildCount(), 3000u);
        EXPECT_EQ(Document.GetRoot()->FindNode("Added")->GetValue(), "by a saver");
        EXPECT_EQ(Document.GetRoot()->FindNode("N2999")->GetValue(),
                  "a value long enough not to fit in place 2999");
        // Names are compared whole: N10 and N100 are still in the tree and must not be taken for
        // N1.
        EXPECT_EQ(Document.GetRoot()->FindNode("N1"), nullptr);
    }
}

// A parsed tree is let go without destroying its nodes one by one unless it
// changed: each kind of change below must leave nothing behind and free
// nothing twice (the sanitizer builds check), and the tree must read as
// changed before it goes. Long names and values live outside the nodes.
TEST(AhsDocumentTest, EveryKindOfChangeToAParsedTreeIsReleased)
{
    const std::string strLong(40, 'v');
    const std::string strText = "ROOT root value\n{\nA " + strLong + "\n{\nLongName" + strLong +
                                " x\nB\ty\t\n}\nC " + strLong + "\nD short\n}\n";
    struct SCase
    {
        const char* m_szName;
        // A plain function pointer, so the lambdas below cannot capture anything; the long text is
        // handed in as an argument instead.
        void (*m_Change)(CAhsNode* _pRoot, const std::string& _strLong);
        const char* m_szTree; // after the change; "~" stands for the long text
    };
    const SCase Cases[] = {
        {"unchanged", [](CAhsNode*, const std::string&) {},
         "ROOT=root value[A=~[LongName~=x,B=y],C=~,D=short]"},
        {"long value set on a parsed node",
         [](CAhsNode* _pRoot, const std::string& _strLong)
         { _pRoot->FindNode("D")->SetValue(_strLong + "2"); },
         "ROOT=root value[A=~[LongName~=x,B=y],C=~,D=~2]"},
        {"long name set on a parsed node",
         [](CAhsNode* _pRoot, const std::string& _strLong)
         { _pRoot->FindNode("D")->SetName("E" + _strLong); },
         "ROOT=root value[A=~[LongName~=x,B=y],C=~,E~=short]"},
        {"node added under a parsed node",
         [](CAhsNode* _pRoot, const std::string& _strLong)
         { _pRoot->FindNode("B")->AddChild(_strLong)->SetValue(_strLong); },
         "ROOT=root value[A=~[LongName~=x,B=y[~=~]],C=~,D=short]"},
        {"node added under the root",
         [](CAhsNode* _pRoot, const std::string& _strLong)
         { _pRoot->AddChild("F")->SetValue(_strLong); },
         "ROOT=root value[A=~[LongName~=x,B=y],C=~,D=short,F=~]"},
        {"parsed node destroyed",
         [](CAhsNode* _pRoot, const std::string&) { _pRoot->DestroyChild(_pRoot->FindNode("A")); },
         "ROOT=root value[C=~,D=short]"},
        {"parsed node moved",
         [](CAhsNode* _pRoot, const std::string&)
         {
             // Looked up first and held by pointer, because once it is removed no search from the
             // root can reach it. RemoveChild detaches the node without destroying it, unlike
             // DestroyChild, and B takes it over.
             CAhsNode* pC = _pRoot->FindNode("C");
             _pRoot->RemoveChild(pC);
             _pRoot->FindNode("B")->AddChildOnEnd(pC);
         },
         "ROOT=root value[A=~[LongName~=x,B=y[C=~]],D=short]"},
        {"root value set",
         [](CAhsNode* _pRoot, const std::string& _strLong) { _pRoot->SetValue(_strLong); },
         "ROOT=~[A=~[LongName~=x,B=y],C=~,D=short]"},
    };
    for (const SCase& Case : Cases)
    {
        CAhsDocument Document;
        ASSERT_TRUE(Parse(Document, strText)) << Case.m_szName;
        Case.m_Change(Document.GetRoot(), strLong);
        std::string strTree = Dump(Document.GetRoot());
        // Searching from the start again is fine because "~" holds no part of the long text, so
        // each pass leaves one occurrence fewer. A value of the long text plus "2" comes out as
        // "~2".
        for (size_t At = strTree.find(strLong); At != std::string::npos; At = strTree.find(strLong))
            strTree.replace(At, strLong.size(), "~");
        EXPECT_EQ(strTree, Case.m_szTree) << Case.m_szName;
    }
}

// Names and values end wherever they fall in the data: at every offset from
// the start of a block of bytes, at the very end of the data, and past bytes
// that look like ends to a quick scan but are not (other control bytes, high
// bytes).
TEST(AhsDocumentTest, EveryEndIsFoundWhereverItFalls)
{
    for (size_t Length = 1; Length <= 40; ++Length)
    {
        // The name is Length bytes long and the value 2 * Length + 3, so growing Length by one
        // moves each later end by a different amount.
        const std::string strName = "N" + std::string(Length - 1, 'n');
        const std::string strValue = std::string(Length, 'v') + "\x01\x1f\xe9" + std::string(Length, 'w');
        // The second value gains " x": the tab before the x turns into a blank, and the blank and
        // tab after it are trimmed.
        const std::string strTree = "ROOT=[" + strName + "=" + strValue + "," + strName + "=" +
                                    strValue + " x]";
        for (const char* szEnd : {"", "\n", "\t \r\n", "}"})
        {
            SCOPED_TRACE(std::to_string(Length) + " then " + testing::PrintToString(szEnd));
            CAhsDocument Document;
            const std::string strText = "ROOT {\n" + strName + "\t " + strValue + "\n" + strName +
                                        " " + strValue + "\tx \t" + szEnd;
            TestSupport::CAssertionRecorder Reports;
            // Only the last ending closes the block. With the other three the brace is missing, so
            // Parse gives false with one report, yet the tree must be complete all the same.
            // Wrapping "}" in std::string compares the characters and not the pointers.
            EXPECT_EQ(Parse(Document, strText), szEnd == std::string("}"));
            EXPECT_EQ(Dump(Document.GetRoot()), strTree);
            EXPECT_EQ(Reports.GetCount(), szEnd == std::string("}") ? 0u : 1u);
        }
    }
    CAhsDocument Document;
    // A hex escape swallows every hex digit that follows it, so the blank after \xff is needed
    // twice over: it ends the escape and it separates the name from the value b.
    EXPECT_TRUE(Parse(Document, "ROOT {\nA\x01\x7f\xff b\x02\x0b\x0c\x1f\n}"));
    EXPECT_EQ(Dump(Document.GetRoot()), "ROOT=[A\x01\x7f\xff=b\x02\x0b\x0c\x1f]");
}

// A body in memory is parsed where it lies, from the reader's position on; a
// stream's body is read first. Both give the same tree and leave the reader
// at the end.
TEST(AhsDocumentTest, BodiesInMemoryAndInStreamsReadTheSame)
{
    const std::string strText = std::string("HEADER") + kExample;
    const Base::CBuffer Content(strText.data(), strText.size());
    Base::CBuffer Memory = Content;
    Base::CMemoryStream Stream(Content);
    Base::CStreamReader FromMemory(&Memory);
    Base::CStreamReader FromStream(&Stream);
    CAhsDocument InMemory;
    CAhsDocument InStream;
    // Skips the six bytes of "HEADER". If they were parsed too, they would run into the word ROOT
    // and spoil the name.
    for (Base::CStreamReader* pReader : {&FromMemory, &FromStream})
        pReader->Skip(6);
    // Without a size argument the body is all that is left after the reader's position.
    ASSERT_TRUE(InMemory.Parse(FromMemory));
    ASSERT_TRUE(InStream.Parse(FromStream));
    EXPECT_EQ(Dump(InMemory.GetRoot()), Dump(InStream.GetRoot()));
    EXPECT_EQ(Write(InMemory), kExample);
    for (Base::CStreamReader* pReader : {&FromMemory, &FromStream})
    {
        EXPECT_EQ(pReader->GetPosition(), strText.size());
        EXPECT_TRUE(pReader->EndOfStream());
    }
}

// Equal names and equal long values read from one document share their texts:
// changing one node must leave the others as they were, and every node keeps
// its key, also past the number of names the document shares.
TEST(AhsDocumentTest, SharedTextsChangeNodeByNode)
{
    const std::string strPath = "Data/Textures/A long shared path.png";
    std::string strText = "ROOT {\n";
    // Two nodes per pass give 12000 children. The numbers wrap at 5000, so Name0 to Name999 occur
    // twice; the second Name0 comes from pass 5000 and is the twin that must survive the renaming
    // of the first.
    for (int i = 0; i < 6000; ++i)
        strText += "Name" + std::to_string(i % 5000) + " " + strPath + "\nShort " + strPath + "\n";
    CAhsDocument Document;
    ASSERT_TRUE(Parse(Document, strText + "}"));
    CAhsNode* pRoot = Document.GetRoot();
    ASSERT_EQ(pRoot->GetChildCount(), 12000u);
    CAhsNode* pFirst = pRoot->GetFirstChild();
    CAhsNode* pSecond = pFirst->GetNextSibling();
    pFirst->SetName("Renamed");
    pSecond->SetValue("changed");
    EXPECT_EQ(pRoot->FindNode("Renamed"), pFirst);
    EXPECT_EQ(pFirst->GetValue(), strPath);
    EXPECT_EQ(pSecond->GetName(), "Short");
    EXPECT_EQ(pSecond->GetNextSibling()->GetValue(), strPath);
    // Its value was changed but not its name, so it is still the first child found under that key.
    EXPECT_EQ(pRoot->FindChild(Base::CCRCString("Short")), pSecond);
    size_t Renamed = 0;
    for (CAhsNode* pNode = pRoot->GetFirstChild(); pNode != nullptr; pNode = pNode->GetNextSibling())
    {
        // The key must follow the present name, which also covers the renamed node: SetName has to
        // renew the key along with the text.
        EXPECT_EQ(pNode->GetID(), Base::CCRCString(pNode->GetName())) << pNode->GetName();
        Renamed += pNode->GetName() == "Renamed";
    }
    EXPECT_EQ(Renamed, 1u);
    // A name read after the shared ones ran out, and the twin of the renamed
    // node.
    EXPECT_EQ(pRoot->FindNode("Name4999")->GetValue(), strPath);
    EXPECT_EQ(pRoot->FindNode("Name0")->GetValue(), strPath);
    // The first node no longer answers to its old name, so the search has to arrive at the twin.
    EXPECT_NE(pRoot->FindNode("Name0"), pFirst);
}

TEST(AhsDocumentTest, SaversBuildTreesThatWriteAndSearch)
{
    CAhsDocument Document;
    CAhsNode* pRoot = Document.GetRoot();
    // A new document already has its root, named ROOT, and is written as an empty block.
    EXPECT_EQ(Write(Document), "ROOT \r\n{\r\n}\r\n");

    pRoot->AddChild("Text")->SetValue("two words");
    pRoot->AddChild("Flag")->SetValue(true);
    pRoot->AddChild("Off")->SetValue(false);
    // Larger than a signed 32-bit integer can hold, so a detour through int would show up as a
    // negative number.
    pRoot->AddChild("Count")->SetValue(uint32_t{4000000000u});
    pRoot->AddChild("Speed")->SetValue(2.5f);
    CAhsNode* pBlock = pRoot->AddChild("Block");
    pBlock->AddChild("Empty");
    EXPECT_EQ(Write(Document), "ROOT \r\n{\r\n"
                               "\tText two words\r\n"
                               "\tFlag true\r\n"
                               "\tOff false\r\n"
                               "\tCount 4000000000\r\n"
                               "\tSpeed 2.5\r\n"
                               "\tBlock \r\n\t{\r\n\t\tEmpty \r\n\t}\r\n"
                               "}\r\n");
    // Nodes made by savers are found by their key too.
    EXPECT_EQ(pRoot->FindNode("Empty"), pBlock->GetFirstChild());
    EXPECT_EQ(pRoot->FindChild("Block"), pBlock);
}

TEST(AhsDocumentTest, UnwritableTreesAreRefused)
{
    struct Case
    {
        const char* m_szName;
        std::string m_strValue;
    };
    // The first five cases have a bad value, the last four a bad name. Each would read back as
    // something else: the name "two words" with the value "x" would be written as "two words x"
    // and load as the name "two" with the value "words x". The NUL case gives its length, 3, since
    // the string would otherwise stop after "a".
    const Case Cases[] = {
        {"Line", "a\r\nb"},
        {"Feed", "a\nb"},
        {"Open", "a{b"},
        {"Close", "b}"},
        {"Nul", std::string("a\0b", 3)},
        {"two words", "x"},
        {"", "x"},
        {"#name", "x"},
        {"Bra{ce", "x"},
    };
    for (const Case& c : Cases)
    {
        SCOPED_TRACE(c.m_szName);
        TestSupport::CAssertionRecorder Reports;
        CAhsDocument Document;
        // A good node stands before the bad one, so the empty result below shows that refusal
        // leaves no partial text behind.
        Document.GetRoot()->AddChild("Fine")->SetValue("ok");
        Document.GetRoot()->AddChild("Block")->AddChild(c.m_szName)->SetValue(c.m_strValue);
        // Starts as true so that the false expected below can only come from Write.
        bool bResult = true;
        EXPECT_EQ(Write(Document, &bResult), "");
        EXPECT_FALSE(bResult);
        EXPECT_EQ(Reports.GetCount(), 1u);
    }
}

// Trees built in code (a skeleton made from an import) can nest deeper than
// any file may: such a file would never load again.
TEST(AhsDocumentTest, TreesDeeperThanAFileMayNestAreRefused)
{
    CAhsDocument Document;
    CAhsNode* pNode = Document.GetRoot();
    // The loop runs kMaxDepth + 1 times and each pass goes one level down, so the last node is a
    // single level too deep.
    for (uint32_t i = 0; i <= CAhsDocument::kMaxDepth; ++i)
        pNode = pNode->AddChild("N");
    TestSupport::CAssertionRecorder Reports;
    bool bResult = true;
    EXPECT_EQ(Write(Document, &bResult), "");
    EXPECT_FALSE(bResult);
    EXPECT_TRUE(Reports.Contains("deeper than 256"));
}

TEST(AhsNodeTest, TypedValues)
{
    // Nodes also work by themselves, without a document.
    CAhsNode Node("Position", "");
    Node.SetValue(CFloat2(1.5f, -2.0f));
    EXPECT_EQ(Node.GetValue(), "1.5 -2");
    // Exact comparison is sound here because 1.5 and -2 have exact binary representations and so
    // survive the way through text.
    EXPECT_EQ(Node.GetValueAsFloat2(), CFloat2(1.5f, -2.0f));
    Node.SetValue("Data/Textures/Sky.png");
    const Base::CFileName FileName = Node.GetValueAsFileName();
    EXPECT_EQ(FileName.GetExtension().GetText(), "png");
    EXPECT_EQ(FileName.GetFileNameNoExt(), "Sky");
}

TEST(AhsNodeTest, FindNodeSearchesDepthFirstAndSkipsItself)
{
    CAhsDocument Document;
    // Holds two nodes named Target: "a" on the third level, inside the first A, and "b" directly
    // under the root. FindNode goes down into A before it moves on to A's siblings and meets "a"
    // first, while FindChild looks at direct children only and gives "b".
    ASSERT_TRUE(Parse(Document, "ROOT {\n"
                                "A first { Deep inner { Target a } }\n"
                                "Target b\n"
                                "A second\n"
                                "target c\n"
                                "}"));
    CAhsNode* pRoot = Document.GetRoot();
    EXPECT_EQ(pRoot->FindNode("Target")->GetValue(), "a");
    EXPECT_EQ(pRoot->FindNode(Base::CCRCString("Target"))->GetValue(), "a");
    EXPECT_EQ(pRoot->FindChild("Target")->GetValue(), "b");
    EXPECT_EQ(pRoot->FindChild("A")->GetValue(), "first");
    EXPECT_EQ(pRoot->FindNode("target")->GetValue(), "c");
    EXPECT_EQ(pRoot->FindNode("Missing"), nullptr);
    EXPECT_EQ(pRoot->FindChild("Deep"), nullptr);
    EXPECT_EQ(pRoot->FindNode("ROOT"), nullptr);

    // From inside the tree: its own subtree only, never later siblings.
    CAhsNode* pDeep = pRoot->FindNode("Deep");
    EXPECT_EQ(pDeep->FindNode("Target")->GetValue(), "a");
    EXPECT_EQ(pDeep->FindNode("Deep"), nullptr);
    // The inner Target has no children, so the search ends empty even though another Target
    // follows higher up in the tree.
    EXPECT_EQ(pRoot->FindNode("Target")->FindNode("Target"), nullptr);

    EXPECT_EQ(pRoot->FindNode("A")->GetID(), Base::CCRCString("A"));
    EXPECT_NE(Base::CCRCString("abc"), Base::CCRCString("ABC"));
}

// Trees of a few megabytes with every kind of legal content survive a round trip.
TEST(AhsDocumentTest, GeneratedTreeRoundTrips)
{
    // The fixed seed makes each run of a build produce the same tree, so a failure can be
    // repeated.
    std::mt19937 Random(12345);
    const char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-";
    // Has no braces, tabs or line ends, which a value cannot carry through a round trip. The marks
    // that matter before a name are harmless inside a value.
    const char kValueChars[] = "abcXYZ019 .,;:-+_/\\\"'#()[]<>=!?*&%$@~";
    auto RandomText = [&](const char* _szChars, size_t _Count, size_t _Length)
    {
        std::string strText;
        for (size_t i = 0; i < _Length; ++i)
            strText += _szChars[Random() % _Count];
        return strText;
    };
    CAhsDocument Document;
    // The nodes that may still get children. The list stops at 200 entries, the root and 199
    // others, so even if each were the child of the one before, no node could lie deeper than
    // level 200, which keeps the tree within the nesting limit.
    std::vector<CAhsNode*> Open{Document.GetRoot()};
    size_t Bytes = 0;
    while (Bytes < 2u << 20)
    {
        CAhsNode* pParent = Open[Random() % Open.size()];
        // The first character comes from the first 62, the letters and digits, so a name never
        // begins with a punctuation mark; the others, up to 11, may also be one of the last three.
        std::string strName =
            RandomText(kNameChars, 62, 1) + RandomText(kNameChars, 65, Random() % 12);
        // Values read back unchanged when they neither begin nor end with a blank.
        std::string strValue = RandomText(kValueChars, sizeof(kValueChars) - 1, Random() % 40);
        while (!strValue.empty() && strValue.back() == ' ')
            strValue.pop_back();
        while (!strValue.empty() && strValue.front() == ' ')
            strValue.erase(0, 1);
        CAhsNode* pNode = pParent->AddChild(strName);
        pNode->SetValue(strValue);
        if (Random() % 8 == 0 && Open.size() < 200)
            Open.push_back(pNode);
        // The 8 is a rough allowance per node for indentation, the separating blank and the line
        // end; the true size is checked after writing.
        Bytes += strName.size() + strValue.size() + 8;
    }
    const std::string strText = Write(Document);
    ASSERT_GT(strText.size(), 2u << 20);
    CAhsDocument Again;
    ASSERT_TRUE(Parse(Again, strText));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, megabytes each, on
    // failure.
    EXPECT_TRUE(Dump(Again.GetRoot()) == Dump(Document.GetRoot()));
    EXPECT_TRUE(Write(Again) == strText);
}
} // namespace
