// Components built from creation trees: the built-in types, types derived
// through the generic creation command with children and properties, the
// first registration of a name winning, cycles refused, and destruction.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/creation/ComponentFactory.h"
#include "gui/creation/CreationCommands.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "gui/core/GuiManager.h"
#include "gui/creation/PropertyCommands.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
// A creation tree written in lines, as a file would give it; the commands
// belong to the tree and go with it.
class COwnedTree
{
public:
    // Keeps a reference, so the interpreter must outlive the tree. The tests declare the fixture
    // before their trees, and locals are destroyed in reverse order.
    explicit COwnedTree(GUI::CGuiCommandInterpreter& _Interpreter) : m_Interpreter(_Interpreter) {}
    // The commands are deleted first, while the nodes can still be walked to reach them. The root
    // node is a member, so only its children are destroyed as nodes.
    ~COwnedTree()
    {
        m_Root.VisitPreOrder([](GUI::CCreationNode* _pNode) {
            delete _pNode->m_Data;
            return true;
        });
        m_Root.DestroyChildren();
    }
    // Meant to be called once for each tree: a second call would overwrite the root's command
    // without deleting it.
    GUI::CCreationNode* Root(const char* _szLine)
    {
        m_Root.m_Data = m_Interpreter.CreateGuiCommand(_szLine);
        return &m_Root;
    }
    // Returns the new node so that a test can hang further lines below it, as indented lines would
    // be in a file.
    GUI::CCreationNode* Add(GUI::CCreationNode* _pParent, const char* _szLine)
    {
        auto* pNode = new GUI::CCreationNode(m_Interpreter.CreateGuiCommand(_szLine));
        _pParent->AddChildOnEnd(pNode);
        return pNode;
    }
    const GUI::CCreationNode& Get() const { return m_Root; }

private:
    GUI::CGuiCommandInterpreter& m_Interpreter;
    GUI::CCreationNode m_Root;
};

struct CFactoryFixture
{
    TestSupport::CGuiHarness Harness;
    // Members are initialised in the order they are declared, so Harness must stay above the two
    // references taken from it.
    GUI::CComponentFactory& Factory = *Harness.Gui().GetComponentFactory();
    GUI::CGuiCommandInterpreter& Interpreter = *Harness.Gui().GetCommandInterpreter();

    // The caller owns the result and has to destroy it before the fixture goes.
    GUI::CWindow* Build(const char* _szType, const char* _szName)
    {
        return Factory.CreateComponent(Base::CCRCString(_szType), Base::CCRCString(_szName));
    }
};
} // namespace

TEST(ComponentFactory, BuildsBuiltInTypesAndGenericCommandsNameThem)
{
    CFactoryFixture F;
    TestSupport::CAssertionRecorder Reports;
    GUI::CWindow* pButton = F.Build("Button", "Ok");
    ASSERT_NE(Base::DynamicCast<GUI::CButton>(pButton), nullptr);
    EXPECT_EQ(pButton->GetName(), Base::CCRCString("Ok"));
    EXPECT_EQ(pButton->GetChildCount(), 0u);
    GUI::CComponentFactory::DestroyComponent(pButton);

    // Each built-in type makes its own class, with no children.
    const std::pair<const char*, Base::CTypeID> aTypes[] = {
        {"URLButton", GUI::CURLButton::GetStaticType()},     {"RadioButton", GUI::CRadioButton::GetStaticType()},
        {"CheckBox", GUI::CCheckBox::GetStaticType()},       {"BackImage", GUI::CBackImage::GetStaticType()},
        {"SkinDisplay", GUI::CSkinDisplay::GetStaticType()}, {"Slider", GUI::CSlider::GetStaticType()},
    };
    for (const auto& [szType, Type] : aTypes)
    {
        GUI::CWindow* pWindow = F.Build(szType, szType);
        // Has to be the fatal check, because the lines below use the pointer.
        ASSERT_NE(pWindow, nullptr) << szType;
        EXPECT_TRUE(pWindow->IsTypeOf(Type)) << szType;
        EXPECT_EQ(pWindow->GetName(), Base::CCRCString(szType));
        EXPECT_EQ(pWindow->GetChildCount(), 0u) << szType;
        GUI::CComponentFactory::DestroyComponent(pWindow);
    }

    // An unknown type fails the lookup, which gives a null window as well as a report.
    EXPECT_EQ(F.Build("NoSuchType", "x"), nullptr);
    EXPECT_TRUE(Reports.Contains("oIter != m_CreateInstructions.End()"));

    // One word: the context's name; two: the second word; three: the
    // context's name again.
    const std::pair<const char*, const char*> aCases[] = {
        {"GenericCreationCommand Button", "Ok"},
        {"GenericCreationCommand Button Cancel", "Cancel"},
        {"GenericCreationCommand Button Cancel Extra", "Ok"},
    };
    for (const auto& [szLine, szName] : aCases)
    {
        std::unique_ptr<GUI::CGuiCommand> pCommand(F.Interpreter.CreateGuiCommand(szLine));
        // The context carries values both ways: the command reads m_Name from it and leaves the
        // window it made in m_pCurrentWindow.
        GUI::CGuiCommandContext Context;
        Context.m_Name = Base::CCRCString("Ok");
        EXPECT_TRUE(pCommand->ApplyToContext(Context)) << szLine;
        ASSERT_NE(Base::DynamicCast<GUI::CButton>(Context.m_pCurrentWindow), nullptr) << szLine;
        EXPECT_EQ(Context.m_pCurrentWindow->GetName(), Base::CCRCString(szName)) << szLine;
        GUI::CComponentFactory::DestroyComponent(Context.m_pCurrentWindow);
    }

    // One stored command makes a new hidden form each time.
    std::unique_ptr<GUI::CGuiCommand> pForm(F.Interpreter.CreateGuiCommand("Form"));
    GUI::CGuiCommandContext Context;
    pForm->ApplyToContext(Context);
    // Ownership is taken before the command runs again, since the second run overwrites
    // m_pCurrentWindow and the first form would be lost.
    std::unique_ptr<GUI::CWindow> pFirst(Context.m_pCurrentWindow);
    pForm->ApplyToContext(Context);
    std::unique_ptr<GUI::CWindow> pSecond(Context.m_pCurrentWindow);
    EXPECT_NE(pFirst.get(), pSecond.get());
    EXPECT_NE(Base::DynamicCast<GUI::CForm>(pSecond.get()), nullptr);
    EXPECT_FALSE(pFirst->IsVisible());

    // Drops the report left by the unknown type above, so the next checks see only what follows.
    Reports.Clear();
    // A creation command needs a context to put its window in, so running it by itself fails and
    // is reported.
    EXPECT_FALSE(pForm->Execute());
    EXPECT_TRUE(Reports.Contains("Creation command should not be passed to the interpreter directly"));
    // The missing parameter is reported as soon as the command is created, yet a command still
    // comes back and, unlike the form, its Execute returns true.
    std::unique_ptr<GUI::CGuiCommand> pGeneric(F.Interpreter.CreateGuiCommand("GenericCreationCommand"));
    EXPECT_TRUE(Reports.Contains("Create command with multiple params or without param."));
    EXPECT_TRUE(pGeneric->Execute());
}

TEST(ComponentFactory, DerivedTypeBuildsBaseThenItsOwnLinesAndChildren)
{
    CFactoryFixture F;
    TestSupport::CAssertionRecorder Reports;
    COwnedTree Tree(F.Interpreter);
    // The root line names the base type, here the built-in Button. The lines below it are applied
    // to the component once that base exists.
    GUI::CCreationNode* pRoot = Tree.Root("GenericCreationCommand Button");
    Tree.Add(pRoot, "WindowAbsoluteSize 200 40");
    // The name handed to CreateComponent wins over a name line in the tree, so the button is
    // called Play and not Ignored.
    Tree.Add(pRoot, "WindowName Ignored");
    GUI::CCreationNode* pLabel = Tree.Add(pRoot, "GenericCreationCommand Text Label");
    // Everything after the command word is the text, space included.
    Tree.Add(pLabel, "TextText hello world");
    // A line after a child block applies to the last window created.
    Tree.Add(pRoot, "WindowAbsoluteHeight 12");
    // A child's parent follows its place in the tree, not the last window created. Icon therefore
    // joins the button although the height line before it went to the label.
    Tree.Add(pRoot, "GenericCreationCommand Image Icon");
    EXPECT_TRUE(F.Factory.AddCreationInstruction(Base::CCRCString("DefaultButton"), Tree.Get()));

    GUI::CWindow* pButton = F.Build("DefaultButton", "Play");
    ASSERT_NE(Base::DynamicCast<GUI::CButton>(pButton), nullptr);
    EXPECT_EQ(pButton->GetName(), Base::CCRCString("Play"));
    EXPECT_FLOAT_EQ(pButton->GetAbsoluteSize().width, 200.0f);
    // Still 40: the later height of 12 belongs to the label, as checked further down.
    EXPECT_FLOAT_EQ(pButton->GetAbsoluteSize().height, 40.0f);
    ASSERT_EQ(pButton->GetChildCount(), 2u);
    auto* pText = Base::DynamicCast<GUI::CText>(pButton->GetFirstChild());
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->GetName(), Base::CCRCString("Label"));
    EXPECT_EQ(pText->GetText(), "hello world");
    EXPECT_FLOAT_EQ(pText->GetAbsoluteSize().height, 12.0f);
    EXPECT_EQ(pButton->GetLastChild()->GetName(), Base::CCRCString("Icon"));
    EXPECT_NE(Base::DynamicCast<GUI::CImage>(pButton->GetLastChild()), nullptr);

    // Derived again: the whole base component arrives first.
    COwnedTree Derived(F.Interpreter);
    // Only the width is overridden. The label and the icon have to come from DefaultButton, as
    // this tree has no child lines.
    Derived.Add(Derived.Root("GenericCreationCommand DefaultButton"), "WindowAbsoluteWidth 50");
    EXPECT_TRUE(F.Factory.AddCreationInstruction(Base::CCRCString("SmallButton"), Derived.Get()));
    GUI::CWindow* pSmall = F.Build("SmallButton", "Small");
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(pSmall->GetChildCount(), 2u);
    EXPECT_FLOAT_EQ(pSmall->GetAbsoluteSize().width, 50.0f);
    // Checked before the removals, because the last of them is meant to cause a report.
    EXPECT_EQ(Reports.GetCount(), 0u);

    GUI::CComponentFactory::DestroyComponent(pSmall);
    GUI::CComponentFactory::DestroyComponent(pButton);
    F.Factory.RemoveCreationInstruction(Base::CCRCString("SmallButton"));
    F.Factory.RemoveCreationInstruction(Base::CCRCString("DefaultButton"));
    // Repeated on purpose: the name is gone after the first removal, so this one fails the lookup
    // and is reported.
    F.Factory.RemoveCreationInstruction(Base::CCRCString("DefaultButton"));
    EXPECT_TRUE(Reports.Contains("oIter != m_CreateInstructions.End()"));
}

TEST(ComponentFactory, FirstRegistrationWinsAndCyclesAreRefused)
{
    CFactoryFixture F;
    TestSupport::CAssertionRecorder Reports;
    COwnedTree Other(F.Interpreter);
    Other.Root("Text");
    // "Button" is built in: the second tree is not taken.
    EXPECT_FALSE(F.Factory.AddCreationInstruction(Base::CCRCString("Button"), Other.Get()));
    // Had the second tree been taken, this would build a CText and the cast would give null.
    GUI::CWindow* pButton = F.Build("Button", "b");
    EXPECT_NE(Base::DynamicCast<GUI::CButton>(pButton), nullptr);
    GUI::CComponentFactory::DestroyComponent(pButton);

    // A derives from B, B from A; C holds a child of its own type.
    COwnedTree A(F.Interpreter), B(F.Interpreter), C(F.Interpreter);
    // Building TypeA needs TypeB as its base, which needs TypeA again, so neither ever reaches a
    // built-in type.
    A.Root("GenericCreationCommand TypeB");
    B.Root("GenericCreationCommand TypeA");
    // Here the base is the built-in Frame and only the child leads back, so the outer component
    // can still be made.
    C.Add(C.Root("GenericCreationCommand Frame"), "GenericCreationCommand TypeC Inner");
    // TypeA is registered before the TypeB it names. The loop shows up when a component is built,
    // so the test looks for the refusal there and leaves these results unchecked.
    F.Factory.AddCreationInstruction(Base::CCRCString("TypeA"), A.Get());
    F.Factory.AddCreationInstruction(Base::CCRCString("TypeB"), B.Get());
    F.Factory.AddCreationInstruction(Base::CCRCString("TypeC"), C.Get());
    // A loop through the base leaves nothing to build on, so the whole component is refused,
    // unlike TypeC below, which loses just its child.
    EXPECT_EQ(F.Build("TypeA", "a"), nullptr);
    EXPECT_TRUE(Reports.Contains("The creation instruction leads back to its own type"));
    // The inner child cannot be built; the frame comes without it.
    GUI::CWindow* pFrame = F.Build("TypeC", "c");
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->GetChildCount(), 0u);
    GUI::CComponentFactory::DestroyComponent(pFrame);
    // The instructions are removed while the trees they were registered from still exist.
    for (const char* szType : {"TypeA", "TypeB", "TypeC"})
        F.Factory.RemoveCreationInstruction(Base::CCRCString(szType));
}

TEST(ComponentFactory, DestroyComponentUnlinksAndFreesTheSubtree)
{
    CFactoryFixture F;
    GUI::CWindow* pRoot = F.Build("Frame", "root");
    GUI::CWindow* pChild = F.Build("Frame", "child");
    pRoot->AddChildOnEnd(pChild);
    // Two grandchildren below the child, so that the call under test has a subtree to free and not
    // a single window.
    pChild->AddChildOnEnd(F.Build("Text", "grandchild"));
    pChild->AddChildOnEnd(F.Build("Image", "grandchild2"));
    GUI::CComponentFactory::DestroyComponent(pChild);
    // The child must be unlinked as well as freed. Otherwise the root would keep a dangling
    // pointer and free the child again on the next line.
    EXPECT_EQ(pRoot->GetChildCount(), 0u);
    GUI::CComponentFactory::DestroyComponent(pRoot);
    // A null window is accepted, so callers may pass on a failed build without a check.
    GUI::CComponentFactory::DestroyComponent(nullptr);
}
