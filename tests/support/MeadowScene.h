// GUI set-ups the game tests share: a full-screen form over the meadow's
// ground picture, on which picture tests place skin displays to show actors
// the way the game draws them without a level running; and a shown form in a
// module that takes input, for slot widgets that synthetic clicks reach.
#pragma once

#include "gui/core/GuiManager.h"
#include "gui/core/GuiModule.h"
#include "gui/forms/Form.h"
#include "gui/widgets/Image.h"

namespace TestSupport
{
inline GUI::CForm* CreateMeadowSceneForm(GUI::CGuiManager& _Gui, const char* _szModule)
{
    GUI::CGuiModule* pModule = _Gui.CreateModule(_szModule);
    auto* pForm = new GUI::CForm(Base::CCRCString("Scene"));
    pModule->AddForm(pForm);
    pForm->SetAbsolutePosition(Maths::C2DVector<float>(0, 0));
    pForm->SetAbsoluteSize(CSize2f(1024, 768));
    pForm->Show();
    auto* pGround = new GUI::CImage(Base::CCRCString("Ground"));
    pForm->AddChildOnEnd(pGround);
    pGround->SetAbsolutePosition(Maths::C2DVector<float>(0, 0));
    pGround->SetAbsoluteSize(CSize2f(1024, 768));
    pGround->SetImageName(Base::CFileName("Data/Materials/Maps/Meadow.ahsmaterial"));
    return pForm;
}

inline GUI::CForm* CreateInputForm(GUI::CGuiManager& _Gui, const char* _szModule, const char* _szForm)
{
    GUI::CGuiModule* pModule = _Gui.CreateModule(_szModule);
    pModule->ActivateInputHandle();
    auto* pForm = new GUI::CForm(Base::CCRCString(_szForm));
    pModule->AddForm(pForm);
    pForm->Show();
    return pForm;
}
} // namespace TestSupport
