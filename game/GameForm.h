// A GUI form owned by game code as an actor: the form, built from a creation
// instruction, lives in a GUI module, and the game form joins that module's
// actor tree while shown, so it is updated with the module. The game's debug
// forms derive from it.
#pragma once

#include "base/Actor.h"
#include "base/CRC32.h"
#include "base/Handle.h"
#include "base/String.h"

namespace GUI
{
class CForm;
class CGuiModule;
} // namespace GUI

namespace Game
{
class CGameForm : public Base::CActor
{
    BASE_DECLARE_TYPE(CGameForm, Base::CActor)
public:
    // Empty when the GUI makes a form of the type; else why not, naming it
    // (by _strTypeText when given: the GUI knows only the names it holds).
    static Base::CString GetFormProblem(const Base::CCRCString& _FormTypeName,
                                        const Base::CString& _strTypeText = Base::CString());
    // The form of that creation instruction, under that name, goes into the
    // module (which must outlive the game form); a type that is missing or
    // makes no form (the GUI's data decides) is reported and leaves the game
    // form without one. The game form is active, not yet shown.
    CGameForm(GUI::CGuiModule* _pModule, const Base::CCRCString& _FormTypeName, const Base::CCRCString& _FormName);
    // A game form still shown leaves the module's tree first; the form is
    // removed from the module and destroyed with its children.
    ~CGameForm() override;

    // The module adopts the game form as a child actor; true.
    virtual bool Show();
    // The module lets it go again (reported, and asked anyway, when it is
    // not the module's child). The form stays in the module.
    virtual void Hide();
    bool IsShown() const;

    // Null once the module is gone.
    GUI::CGuiModule* GetModule() const;
    // Null once the form is gone: the module owns it, and a script may
    // clear the module's forms.
    GUI::CForm* GetForm() const;

protected:
    virtual void OnShow() {}
    virtual void OnHide() {}

private:
    // A module torn down while the game form is shown deletes it as a child:
    // the handle tells the destructor not to touch the module then.
    Base::CHandle<Base::CActor> m_Module;
    // The form's generational id (windows are handled), so that this header
    // need not see the form's class.
    Base::SHandleId m_FormId;
};
} // namespace Game
