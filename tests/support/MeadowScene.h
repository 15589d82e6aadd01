// A full-screen form over the meadow's ground picture, in a module of its own:
// picture tests place skin displays on it to show actors the way the game
// draws them, without a level running.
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
} // namespace TestSupport
