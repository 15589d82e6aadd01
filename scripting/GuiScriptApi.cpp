/*
 * Registers the GUI with an AngelScript engine in one pass: the base window, the enumerations, the
 * derived window types, their event handlers and methods, then modules, the manager and the
 * dialogs. One table of window types drives two separate steps, the first declaring the types and
 * the second filling them in. Declarations are text that the engine resolves as they are
 * registered, so a stage may only name what an earlier one has put in. Window destruction is
 * reported to the shared CGuiSubscriptions object, which is given the compiler before registration
 * starts.
 */
#include "scripting/GuiScriptApi.h"

#include <utility>
#include <vector>

#include "gui/dialogs/InputBox.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/dialogs/PopupForm.h"
#include "gui/widgets/BackImage.h"
#include "gui/widgets/ScrollBar.h"
#include "gui/widgets/ScrollableFrame.h"
#include "gui/widgets/TextBox.h"
#include "scripting/GuiBindingKit.h"

using namespace AngelScript;

namespace Scripting
{
namespace
{
using namespace GuiBinding;

// The GUI's window types after "CWindow", in their registration order.
// Layers above add theirs with AddWindowTypes.
std::vector<SWindowType> WindowTypes()
{
    using namespace GUI;
    // An entry ties a C++ type to the template that registers its methods, its script name and its
    // factory's name. The template must be instantiated for the entry's own type, even when it is
    // borrowed: CInputBox, CMessageBox and CPopupForm use the form's, CScrollableFrame the
    // frame's, CBackImage and CScrollBar the plain window's.
    return {
        WindowType<CButton, &RegisterButtonMethods<CButton>>("CButton", "CreateButton"),
        WindowType<CURLButton, &RegisterURLButtonMethods<CURLButton>>("CURLButton",
                                                                      "CreateURLButton"),
        WindowType<CRadioButton, &RegisterRadioButtonMethods<CRadioButton>>("CRadioButton",
                                                                            "CreateRadioButton"),
        WindowType<CCheckBox, &RegisterCheckBoxMethods<CCheckBox>>("CCheckBox", "CreateCheckBox"),
        WindowType<CImage, &RegisterImageMethods<CImage>>("CImage", "CreateImage"),
        WindowType<CBackImage, &RegisterWindowMethods<CBackImage>>("CBackImage", "CreateBackImage"),
        WindowType<CForm, &RegisterFormMethods<CForm>>("CForm", "CreateForm"),
        WindowType<CLinkedForm, &RegisterLinkedFormMethods<CLinkedForm>>("CLinkedForm",
                                                                         "CreateLinkedForm"),
        WindowType<CInputBox, &RegisterFormMethods<CInputBox>>("CInputBox", "CreateInputBox"),
        WindowType<CMessageBox, &RegisterFormMethods<CMessageBox>>("CMessageBox",
                                                                   "CreateMessageBox"),
        WindowType<CPopupForm, &RegisterFormMethods<CPopupForm>>("CPopupForm", "CreatePopupForm"),
        WindowType<CText, &RegisterTextMethods<CText>>("CText", "CreateText"),
        WindowType<CGauge, &RegisterGaugeMethods<CGauge>>("CGauge", "CreateGauge"),
        WindowType<CFrame, &RegisterFrameMethods<CFrame>>("CFrame", "CreateFrame"),
        WindowType<CScrollableFrame, &RegisterFrameMethods<CScrollableFrame>>(
            "CScrollableFrame", "CreateScrollableFrame"),
        WindowType<CComponent, &RegisterComponentMethods<CComponent>>("CComponent",
                                                                      "CreateComponent"),
        WindowType<CSkinDisplay, &RegisterSkinDisplayMethods<CSkinDisplay>>("CSkinDisplay",
                                                                            "CreateSkinDisplay"),
        WindowType<CSlider, &RegisterSliderMethods<CSlider>>("CSlider", "CreateSlider"),
        WindowType<CTextBox, &RegisterTextBoxMethods<CTextBox>>("CTextBox", "CreateTextBox"),
        WindowType<CScrollBar, &RegisterWindowMethods<CScrollBar>>("CScrollBar", "CreateScrollBar"),
    };
}
} // namespace

void RegisterGuiScriptAPI(Engine::CScriptCompiler* _pScriptCompiler)
{
    CAngelScriptCompiler* pCompiler = CheckScriptCompiler(_pScriptCompiler);
    asIScriptEngine* pEngine = pCompiler != nullptr ? pCompiler->GetASEngine() : nullptr;
    // A null compiler also yields a null engine, so this one test covers both. Nothing has been
    // registered or hooked up yet at this point.
    if (pEngine == nullptr)
        return;
    // The listener is set on the CWindow class, not on one window or engine.
    CWindow::SetDestroyListener(&CGuiSubscriptions::OnWindowDestroyed);
    CGuiSubscriptions::Get().SetCompiler(pCompiler);

    // 1. The base of every window, its handler and its destroyer.
    CAngelScriptClass<CWindow>(pCompiler, "CWindow").RegisterRefType();
    {
        // CWindow must already be a reference type here, because the declaration takes a handle to
        // it. The call stays outside the assertion, so it would run even where the macro discards
        // its argument.
        const bool b = CAngelScriptSubscriber<void(CWindow*)>::RegisterEvent(
            pCompiler, "void WindowEvent(CWindow@)", "CWindowEventHandler");
        BASE_ASSERT(b);
    }
    const SScriptType Window{pCompiler, pEngine, "CWindow"};
    // CWindow is not in the table of window types, so its methods are registered directly.
    RegisterWindowMethods<CWindow>(Window);
    {
        const bool b = RegisterCheckedGlobal(pCompiler, "void DestroyComponent(CWindow@)",
                                             [](CWindow* _pWindow) { DestroyComponent(_pWindow); });
        BASE_ASSERT(b);
    }

    // 2. The GUI's own enumerations, their values those of the program.
    const auto Enum =
        [pEngine](const char* _szName, const std::vector<std::pair<const char*, int>>& _Values)
    {
        // AngelScript returns a negative code on failure, for example when the name is already
        // taken. The enumeration must exist before values can be added to it by name.
        bool b = pEngine->RegisterEnum(_szName) >= 0;
        BASE_ASSERT(b);
        for (const auto& Value : _Values)
        {
            b = pEngine->RegisterEnumValue(_szName, Value.first, Value.second) >= 0;
            BASE_ASSERT(b);
        }
    };
    // Values come from the C++ enumerators, so renumbering them needs no change here, but a new
    // enumerator must be added by hand. They must convert implicitly to int.
    Enum("Orientation", {{"TopToBottom", GUI::Orientation::TopToBottom},
                         {"BottomToTop", GUI::Orientation::BottomToTop},
                         {"LeftToRight", GUI::Orientation::LeftToRight},
                         {"RightToLeft", GUI::Orientation::RightToLeft}});
    Enum("TextAlign", {{"LeftAligned", GUI::TextAlign::LeftAligned},
                       {"RightAligned", GUI::TextAlign::RightAligned},
                       {"Centered", GUI::TextAlign::Centered},
                       {"Justified", GUI::TextAlign::Justified}});

    // 3. Every type before any method: the declarations name one another.
    const std::vector<SWindowType> Types = WindowTypes();
    // For example, a CButton method taking a CText@ could not be registered if CText, further down
    // the table, were still undeclared.
    DeclareWindowTypes(pCompiler, Types);

    // 4. The handlers of the widgets' events.
    {
        // The C++ signature and the script declaration must agree: GUI::CButton* on one side,
        // CButton@ on the other. Handlers precede the methods so that those can name them as
        // parameters.
        bool b = CAngelScriptSubscriber<void(GUI::CButton*)>::RegisterEvent(
            pCompiler, "void ButtonEvent (CButton@)", "CButtonEventHandler");
        BASE_ASSERT(b);
        // The flag is reused, so each result is checked before the next call overwrites it.
        b = CAngelScriptSubscriber<void(GUI::CRadioButton*)>::RegisterEvent(
            pCompiler, "void RadioButtonEvent (CRadioButton@)", "CRadioButtonEventHandler");
        BASE_ASSERT(b);
        b = CAngelScriptSubscriber<void(GUI::CCheckBox*)>::RegisterEvent(
            pCompiler, "void CheckBoxEvent (CCheckBox@)", "CCheckBoxEventHandler");
        BASE_ASSERT(b);
        b = CAngelScriptSubscriber<void(GUI::CGauge*)>::RegisterEvent(
            pCompiler, "void GaugeEvent (CGauge@)", "CGaugeEventHandler");
        BASE_ASSERT(b);
    }

    // 5. Per type: its levels, its factory and its destroyer.
    RegisterWindowTypeMethods(pCompiler, Types);

    // 6., 7. Modules and the manager.
    RegisterModule(pCompiler, pEngine);
    // By now the window types, enumerations and widget handlers are all registered, so
    // declarations from here on can name them.
    RegisterManager(pCompiler, pEngine);
    // 8., 9. The dialogs' results, handlers and entry points.
    RegisterDialogs(pCompiler);
}
} // namespace Scripting
