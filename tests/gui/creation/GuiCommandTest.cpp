// The GUI command interpreter's words, the load-time conversion of every kind
// of property value, and property commands applied to the windows they set.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "gui/widgets/Button.h"
#include "gui/widgets/Gauge.h"
#include "gui/creation/GuiCommandInterpreter.h"
#include "gui/widgets/Image.h"
#include "gui/creation/PropertyCommands.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/Text.h"
#include "tests/support/GuiHarness.h"
#include "tests/support/TestSupport.h"

namespace
{
// Checks the stored value of one command class, whatever kind of value.
template <class TCommand, class TValue>
std::function<void(GUI::CGuiCommand&)> ValueIs(TValue _Expected)
{
    // The expected value is captured by copy, because the returned check is kept in a table and
    // runs after this call has ended.
    return [=](GUI::CGuiCommand& _Command) {
        auto* pCommand = Base::DynamicCast<TCommand>(&_Command);
        ASSERT_NE(pCommand, nullptr);
        // This compares exactly, also for floats, so the numbers given should have an exact binary
        // form, as 52.5 and 2.5 have.
        EXPECT_EQ(pCommand->GetValue(), _Expected);
    };
}

// An interpreter alive for one test; releasing it frees the factories unless
// another interpreter still counts.
class CInterpreterScope
{
public:
    CInterpreterScope() { EXPECT_TRUE(m_Interpreter.Init()); }
    ~CInterpreterScope() { m_Interpreter.Release(); }
    GUI::CGuiCommandInterpreter& Get() { return m_Interpreter; }

    // The command a line makes, freed with the scope's end.
    template <class TCommand>
    std::unique_ptr<TCommand> Make(const std::string& _strLine)
    {
        GUI::CGuiCommand* pCommand = m_Interpreter.CreateGuiCommand(_strLine.c_str());
        EXPECT_NE(pCommand, nullptr) << _strLine;
        TCommand* pTyped = Base::DynamicCast<TCommand>(pCommand);
        EXPECT_NE(pTyped, nullptr) << _strLine;
        // A command of another class would be lost here, since the pointer returned is then empty.
        // When no command was made at all, the delete acts on null and does nothing.
        if (pTyped == nullptr)
            delete pCommand;
        // On failure the result is an empty pointer. In a call such as
        // Make(...)->ApplyToContext(Context) the command lives until the end of that statement.
        return std::unique_ptr<TCommand>(pTyped);
    }

private:
    GUI::CGuiCommandInterpreter m_Interpreter;
};

// A command of the core's own kind: not a GUI command.
class CPlainCommand : public Base::CCommand
{
public:
    using Base::CCommand::CCommand;
    void SetParams(const Base::CArray<Base::CString>&) override {}
    void OnExecuted() override {}
    bool Execute() override { return true; }
    void Undo() override {}
};

// It derives straight from the base factory and not from CGuiCommandFactory, the type that the
// word test asks of each GUI factory.
class CPlainFactory : public Base::CCommandFactory
{
public:
    using Base::CCommandFactory::CCommandFactory;
    Base::CCommand* CreateCommand(const Base::CCRCString& _Name) override { return new CPlainCommand(_Name); }
    void ReleaseCommand(Base::CCommand* _pCommand) override { delete _pCommand; }
};
} // namespace

TEST(GuiCommandInterpreter, RegistersEveryWordAsAGuiCommandFactory)
{
    // The order counts: entry i here is compared with entry i of GetCommandWords, so a new word
    // has to be put at the same place in both lists.
    const char* const aszWords[] = {
        "WindowPosition", "WindowSize", "WindowAbsolutePosition", "WindowAbsoluteSize",
        "WindowAbsoluteHeight", "WindowAbsoluteWidth", "WindowVisible", "WindowName",
        "WindowStyleClassName", "WindowResizeWithParent", "ComponentText", "TextText", "TextColor",
        "TextTextAlign", "TextBoxMaxLength", "ImageStretch", "ImageImageName", "BackImageImageName", "GaugeValue",
        "GaugeMinValue", "GaugeMaxValue", "GaugeStep", "GaugeOrientation", "SliderValue", "SliderMinValue",
        "SliderMaxValue", "SliderStep", "SliderMinAbsoluteOffset", "SliderMaxAbsoluteOffset", "SliderOrientation",
        "ScrollBarScrollStep", "Button", "URLButton", "RadioButton", "CheckBox", "Image", "BackImage", "Form",
        "LinkedForm", "InputBox", "MessageBox", "PopupForm", "Text", "Gauge", "Frame", "ScrollableFrame",
        "Component", "SkinDisplay", "Slider", "TextBox", "ScrollBar", "GenericCreationCommand"};
    // Adding or dropping a word stops the build until this number is changed with it.
    static_assert(std::size(aszWords) == 52);
    const auto& Words = GUI::CGuiCommandInterpreter::GetCommandWords();
    // The loop below runs over Words but indexes aszWords too, so equal sizes keep it inside both.
    ASSERT_EQ(Words.GetSize(), std::size(aszWords));
    CInterpreterScope Scope;
    for (size_t i = 0; i < Words.GetSize(); ++i)
    {
        EXPECT_EQ(Words[i], aszWords[i]);
        // The lookup is static and asks no particular interpreter: the factories are shared, which
        // is why Scope has to be alive by now.
        Base::CCommandFactory* pFactory =
            Base::CCommandInterpreter::GetCommandFactory(Base::CCRCString(aszWords[i]));
        ASSERT_NE(pFactory, nullptr) << aszWords[i];
        EXPECT_TRUE(pFactory->IsTypeOf(GUI::CGuiCommandFactory::GetStaticType())) << aszWords[i];
        // Every word makes a command that carries its word as its name.
        GUI::CGuiCommand* pCommand = Scope.Get().CreateGuiCommand(Base::CString(aszWords[i]) + " 1 1 1 1");
        ASSERT_NE(pCommand, nullptr) << aszWords[i];
        EXPECT_EQ(pCommand->GetName(), Base::CCRCString(aszWords[i]));
        pFactory->ReleaseCommand(pCommand);
    }
    // A second interpreter registers the same words again without leaking
    // the factories it replaces (checked by the leak sanitizer).
    CInterpreterScope Second;
    // After the second Init the word must still resolve. Second is destroyed before Scope, so the
    // first interpreter still counts when the second one is released.
    EXPECT_NE(Base::CCommandInterpreter::GetCommandFactory(Base::CCRCString("TextText")), nullptr);
}

TEST(GuiCommandInterpreter, UnknownAndForeignWordsAndDirectExecution)
{
    TestSupport::CAssertionRecorder Reports;
    // A fatal stop would come out as a thrown CFatalThrown. No throw is expected in this test, so
    // one would fail it.
    TestSupport::CFatalThrows Fatal;
    CInterpreterScope Scope;
    // The word lacks the last i of WindowPosition, so no factory answers to it; with the spelling
    // corrected, a command would come back and the check would fail.
    EXPECT_EQ(Scope.Get().CreateGuiCommand("WindowPositon 0 0"), nullptr);

    // A word of another layer's command is refused like an unknown one.
    Base::CCommandInterpreter::AddCommandFactory(new CPlainFactory(Base::CCRCString("PlainWord")));
    // A factory does exist for this word, so the null comes from the check of its kind and not
    // from a failed lookup.
    EXPECT_EQ(Scope.Get().CreateGuiCommand("PlainWord 1"), nullptr);
    EXPECT_TRUE(Reports.Contains("Not a GUI command: PlainWord 1"));
    // The factory table is static, so the foreign word is taken out again before it can reach
    // other tests.
    Base::CCommandInterpreter::DeleteCommandFactory(Base::CCRCString("PlainWord"));

    // Run as an ordinary command, a property line changes nothing and fails.
    Reports.Clear();
    // The line itself is good and its command can be made; only running it without a window
    // context is refused.
    EXPECT_FALSE(Scope.Get().ExecuteCommand("WindowVisible false"));
    EXPECT_TRUE(Reports.Contains("Property command should not be passed to the interpreter directly"));
}

// Each row makes one command from a line, checks the value stored in it, and then the reports that
// the reading gave. No window takes part: the conversion is finished before a command is applied.
TEST(PropertyCommands, ConvertTheirArgumentWhenTheLineIsRead)
{
    TestSupport::CAssertionRecorder Reports;
    CInterpreterScope Scope;
    using Check = std::function<void(GUI::CGuiCommand&)>;
    auto Vector = [](float _fX, float _fY) {
        return Check([=](GUI::CGuiCommand& _Command) {
            const auto& vValue = static_cast<GUI::CWindowPositionPropertyCommand&>(_Command).GetValue();
            EXPECT_FLOAT_EQ(vValue.x, _fX);
            EXPECT_FLOAT_EQ(vValue.y, _fY);
        });
    };
    auto Float = [](float _fValue) {
        return Check([=](GUI::CGuiCommand& _Command) {
            EXPECT_FLOAT_EQ(static_cast<GUI::CGaugeValuePropertyCommand&>(_Command).GetValue(), _fValue);
        });
    };
    auto Bool = [](bool _bValue) {
        return Check([=](GUI::CGuiCommand& _Command) {
            EXPECT_EQ(static_cast<GUI::CWindowVisiblePropertyCommand&>(_Command).GetValue(), _bValue);
        });
    };
    auto Name = [](const char* _szName) {
        return Check([=](GUI::CGuiCommand& _Command) {
            EXPECT_EQ(static_cast<GUI::CWindowNamePropertyCommand&>(_Command).GetValue(),
                      Base::CCRCString(_szName));
        });
    };
    auto Text = [](const char* _szText) {
        return Check([=](GUI::CGuiCommand& _Command) {
            EXPECT_EQ(static_cast<GUI::CTextTextPropertyCommand&>(_Command).GetValue(), _szText);
        });
    };
    auto Color = [](float _r, float _g, float _b, float _a) {
        return Check([=](GUI::CGuiCommand& _Command) {
            const CColor& Value = static_cast<GUI::CTextColorPropertyCommand&>(_Command).GetValue();
            EXPECT_FLOAT_EQ(Value.r, _r);
            EXPECT_FLOAT_EQ(Value.g, _g);
            EXPECT_FLOAT_EQ(Value.b, _b);
            EXPECT_FLOAT_EQ(Value.a, _a);
        });
    };
    auto Align = [](GUI::TextAlign::Type _Value) {
        return Check([=](GUI::CGuiCommand& _Command) {
            EXPECT_EQ(static_cast<GUI::CTextTextAlignPropertyCommand&>(_Command).GetValue(), _Value);
        });
    };
    auto Orient = [](GUI::Orientation::Type _Value) {
        return Check([=](GUI::CGuiCommand& _Command) {
            EXPECT_EQ(static_cast<GUI::CGaugeOrientationPropertyCommand&>(_Command).GetValue(), _Value);
        });
    };
    auto File = [](const char* _szPath) {
        return Check([=](GUI::CGuiCommand& _Command) {
            const Base::CFileName& Value = static_cast<GUI::CImageImageNamePropertyCommand&>(_Command).GetValue();
            EXPECT_EQ(Value, Base::CFileName::FromString(_szPath));
            // The last path part is fixed here, so this helper serves only paths ending in
            // Cursor.ahsmaterial; the BackImageImageName row goes through ValueIs instead.
            EXPECT_EQ(Value.GetFileName(), "Cursor.ahsmaterial");
        });
    };
    struct SRow
    {
        const char* m_szLine;
        Check m_Check;
        // An unknown alignment falls back to LeftAligned silently, an unknown orientation falls
        // back to LeftToRight with a report. Orientation words keep to their case: "topToBottom"
        // is unknown although TopToBottom exists.
        const char* m_szReport; // the assertion the line gives, or null
    };
    // Surplus words are dropped: "339 40 12" keeps 339 and 40. A suffix behind a number is
    // ignored, so "25.0f" reads as 25, and a word such as abc reads as 0. "TrUe" counts as true
    // whatever its case, while "1" is false. Names and texts take the rest of the line as it is,
    // spaces included. A missing colour channel becomes 0, which leaves "1 0.5 0" with an alpha of
    // 0.
    const SRow aRows[] = {
        {"WindowPosition 0.25 0.5", Vector(0.25f, 0.5f), nullptr},
        {"WindowAbsoluteSize 339 40 12", Vector(339.0f, 40.0f), "params.GetSize() == 2"},
        // Two spaces make an empty word, read as 0.
        {"WindowSize 339  40", Vector(339.0f, 0.0f), "params.GetSize() == 2"},
        // A missing number is 0, not a read past the words.
        {"WindowAbsolutePosition 7", Vector(7.0f, 0.0f), "params.GetSize() == 2"},
        {"GaugeValue 25.0f", Float(25.0f), nullptr},
        {"GaugeStep abc", Float(0.0f), nullptr},
        {"GaugeMinValue", Float(0.0f), nullptr},
        {"WindowVisible TrUe", Bool(true), nullptr},
        {"WindowVisible 1", Bool(false), nullptr},
        {"WindowName Main Menu", Name("Main Menu"), nullptr},
        {"TextText one two  three", Text("one two  three"), nullptr},
        {"TextColor 1 0.5 0 1", Color(1.0f, 0.5f, 0.0f, 1.0f), nullptr},
        {"TextColor 1 0.5 0", Color(1.0f, 0.5f, 0.0f, 0.0f), "params.GetSize() == 4"},
        {"TextTextAlign Centered", Align(GUI::TextAlign::Centered), nullptr},
        {"TextTextAlign LeftAligned", Align(GUI::TextAlign::LeftAligned), nullptr},
        {"TextTextAlign centred", Align(GUI::TextAlign::LeftAligned), nullptr},
        {"GaugeOrientation BottomToTop", Orient(GUI::Orientation::BottomToTop), nullptr},
        {"GaugeOrientation Upwards", Orient(GUI::Orientation::LeftToRight), "Upwards : Unknown Orientation"},
        {"ImageImageName Data/Materials/GUI/Shared/Cursor.ahsmaterial",
         File("Data/Materials/GUI/Shared/Cursor.ahsmaterial"), nullptr},
        {"BackImageImageName Data/Menus/Back.ahsmaterial",
         ValueIs<GUI::CBackImageImageNamePropertyCommand>(Base::CFileName::FromString("Data/Menus/Back.ahsmaterial")),
         nullptr},
        {"SliderValue 52.5", ValueIs<GUI::CSliderValuePropertyCommand>(52.5f), nullptr},
        {"SliderMinValue -10", ValueIs<GUI::CSliderMinValuePropertyCommand>(-10.0f), nullptr},
        {"SliderMaxValue 100", ValueIs<GUI::CSliderMaxValuePropertyCommand>(100.0f), nullptr},
        {"SliderStep 2.5", ValueIs<GUI::CSliderStepPropertyCommand>(2.5f), nullptr},
        {"SliderMinAbsoluteOffset 25.0f", ValueIs<GUI::CSliderMinAbsoluteOffsetPropertyCommand>(25.0f), nullptr},
        {"SliderMaxAbsoluteOffset x", ValueIs<GUI::CSliderMaxAbsoluteOffsetPropertyCommand>(0.0f), nullptr},
        {"SliderOrientation RightToLeft",
         ValueIs<GUI::CSliderOrientationPropertyCommand>(GUI::Orientation::RightToLeft), nullptr},
        {"SliderOrientation topToBottom",
         ValueIs<GUI::CSliderOrientationPropertyCommand>(GUI::Orientation::LeftToRight),
         "topToBottom : Unknown Orientation"},
    };
    for (const SRow& Row : aRows)
    {
        SCOPED_TRACE(Row.m_szLine);
        // Without this a report of an earlier row would carry over: the three-word
        // WindowAbsoluteSize row would satisfy the row after it, which expects the same text.
        Reports.Clear();
        std::unique_ptr<GUI::CGuiCommand> pCommand(Scope.Get().CreateGuiCommand(Row.m_szLine));
        ASSERT_NE(pCommand, nullptr);
        Row.m_Check(*pCommand);
        // A named report has to be among those given; a null one means that the line must be read
        // without a single report.
        if (Row.m_szReport != nullptr)
            EXPECT_TRUE(Reports.Contains(Row.m_szReport));
        else
            EXPECT_EQ(Reports.GetCount(), 0u);
    }
}

// One context is pointed at a window, a gauge, a text and a button in turn, and each line acts on
// whichever window is current at that moment.
TEST(PropertyCommands, ApplyToTheCurrentWindowOnly)
{
    // Declared first and therefore destroyed last, after the interpreter scope and the windows
    // made in this test.
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    CInterpreterScope Scope;
    GUI::CWindow Window(Base::CCRCString("window"));
    GUI::CGuiCommandContext Context;
    // Without a current window a property line is skipped.
    EXPECT_FALSE(Scope.Make<GUI::CGuiCommand>("WindowVisible false")->ApplyToContext(Context));

    Context.m_pCurrentWindow = &Window;
    EXPECT_TRUE(Scope.Make<GUI::CGuiCommand>("WindowAbsoluteSize 339 40")->ApplyToContext(Context));
    EXPECT_TRUE(Scope.Make<GUI::CGuiCommand>("WindowAbsoluteHeight 20")->ApplyToContext(Context));
    EXPECT_FLOAT_EQ(Window.GetAbsoluteSize().width, 339.0f);
    EXPECT_FLOAT_EQ(Window.GetAbsoluteSize().height, 20.0f);
    Scope.Make<GUI::CGuiCommand>("WindowVisible false")->ApplyToContext(Context);
    EXPECT_FALSE(Window.IsVisible());
    Scope.Make<GUI::CGuiCommand>("WindowVisible TRUE")->ApplyToContext(Context);
    EXPECT_TRUE(Window.IsVisible());
    Scope.Make<GUI::CGuiCommand>("WindowName Main Menu")->ApplyToContext(Context);
    EXPECT_EQ(Window.GetName(), Base::CCRCString("Main Menu"));
    EXPECT_EQ(Context.m_pCurrentWindow, &Window);

    GUI::CGauge Gauge(Base::CCRCString("gauge"));
    Context.m_pCurrentWindow = &Gauge;
    Scope.Make<GUI::CGuiCommand>("GaugeOrientation TopToBottom")->ApplyToContext(Context);
    EXPECT_EQ(Gauge.GetOrientation(), GUI::Orientation::TopToBottom);
    // The maximum goes in first, so the 25 that follows is cut to 10.
    Scope.Make<GUI::CGuiCommand>("GaugeMaxValue 10")->ApplyToContext(Context);
    Scope.Make<GUI::CGuiCommand>("GaugeValue 25")->ApplyToContext(Context);
    EXPECT_FLOAT_EQ(Gauge.GetValue(), 10.0f);

    GUI::CText Text(Base::CCRCString("Text"));
    Context.m_pCurrentWindow = &Text;
    Scope.Make<GUI::CGuiCommand>("TextTextAlign Justified")->ApplyToContext(Context);
    EXPECT_EQ(Text.GetTextAlign(), GUI::TextAlign::Justified);

    // A text line under a button block (a file's mistake) is reported and
    // skipped.
    GUI::CButton Button(Base::CCRCString("button"));
    Context.m_pCurrentWindow = &Button;
    auto pTextLine = Scope.Make<GUI::CGuiCommand>("TextText hello");
    // The command itself is made without trouble, since reading the line knows no window; the
    // mismatch shows only when the command meets a button.
    EXPECT_FALSE(pTextLine->ApplyToContext(Context));
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
}

TEST(PropertyCommands, SliderLinesSnapToTheStepAndRefuseAPlainGauge)
{
    TestSupport::CGuiHarness Harness;
    TestSupport::CAssertionRecorder Reports;
    TestSupport::CFatalThrows Fatal;
    CInterpreterScope Scope;
    GUI::CSlider Slider(Base::CCRCString("slider"));
    GUI::CGuiCommandContext Context;
    Context.m_pCurrentWindow = &Slider;
    // The result of ApplyToContext is dropped here; a line that failed with an assertion shows in
    // the count of reports after the last one.
    auto Apply = [&](const char* _szLine) { Scope.Make<GUI::CGuiCommand>(_szLine)->ApplyToContext(Context); };
    Apply("SliderMaxValue 10");
    Apply("SliderStep 2");
    Apply("SliderValue 3.1");
    // With a step of 2, 3.1 lies between 2 and 4 and is nearer to 4.
    EXPECT_FLOAT_EQ(Slider.GetValue(), 4.0f);
    // The gauge's line reaches the slider's own rounding.
    Apply("GaugeValue 9.5");
    EXPECT_FLOAT_EQ(Slider.GetValue(), 10.0f);
    Apply("SliderMinValue -2");
    EXPECT_FLOAT_EQ(Slider.GetMinValue(), -2.0f);
    Apply("SliderMinAbsoluteOffset 25.0f");
    Apply("SliderMaxAbsoluteOffset 5");
    // The offsets are stored as given, with no order forced on them: here the minimum of 25 is
    // above the maximum of 5.
    EXPECT_FLOAT_EQ(Slider.GetMinAbsoluteOffset(), 25.0f);
    EXPECT_FLOAT_EQ(Slider.GetMaxAbsoluteOffset(), 5.0f);
    Apply("SliderOrientation BottomToTop");
    EXPECT_EQ(Slider.GetOrientation(), GUI::Orientation::BottomToTop);
    // None of the lines so far was reported, the GaugeValue line on a slider among them.
    EXPECT_EQ(Reports.GetCount(), 0u);

    GUI::CGauge Gauge(Base::CCRCString("gauge"));
    Context.m_pCurrentWindow = &Gauge;
    auto pStep = Scope.Make<GUI::CGuiCommand>("SliderStep 1");
    EXPECT_FALSE(pStep->ApplyToContext(Context));
    EXPECT_TRUE(Reports.Contains("Bad cast, object type is not this one"));
    // A gauge has a step of its own, yet the slider's line does not touch it: the step stays at
    // the 0.1 the gauge was built with.
    EXPECT_FLOAT_EQ(Gauge.GetStep(), 0.1f);
}
