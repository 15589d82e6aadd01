// The pop-up form: a queue of timed notices, each a text and an image shown
// in the form's "Text" and "Image" children for its time, one after another.
// The form stays in the system module between notices and is reused by name.
#pragma once

#include <deque>

#include "base/String.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/forms/Form.h"

namespace GUI
{
class CImage;
class CText;

// One queued notice. An empty text or an invalid material leaves the form's
// child as it was; a negative time keeps the notice up (and the queue
// waiting) for good.
class CPopupInfo
{
public:
    Base::CString m_strText;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_ImageMaterial;
    float m_fTimeShown = 0.0f;
    // Queued by a caller that takes refusals (a script's call): a child the
    // notice needs that went meanwhile is told, not fatal.
    bool m_bRefusable = false;
};

class CPopupForm : public CForm
{
    BASE_DECLARE_TYPE(CPopupForm, CForm)
public:
    explicit CPopupForm(const Base::CCRCString& _Name);

    // The notice goes to the back of the queue; it is shown by an update.
    void AddPopup(const CPopupInfo& _Info) { m_Popups.push_back(_Info); }
    size_t GetPopupCount() const { return m_Popups.size(); }
    // Below 0 while no notice is up.
    float GetTimeLeft() const { return m_fTimeLeft; }
    CImage* GetImageWindow() const { return m_pImage; }
    CText* GetTextWindow() const { return m_pText; }

    // A notice up counts down and, once its time is spent, is taken off with
    // the form hidden; the next one comes up at the following update.
    void Update(float _fDeltaTime) override;

protected:
    void OnChildAdded(CWindow* _pChild) override;
    void OnChildRemoved(CWindow* _pChild) override;

private:
    void ShowFront();

    std::deque<CPopupInfo> m_Popups;
    CImage* m_pImage = nullptr;
    CText* m_pText = nullptr;
    float m_fTimeLeft = -1.0f;
};

// Queues a notice on the system module's pop-up form of that name, built
// from the type when the module holds none. An unregistered type shows
// nothing. With _pRefusal a type of another class, or a form without the
// child the notice needs, queues nothing and says why there; without, that
// stops the run (at once, or when the notice comes up).
void ShowPopup(const Base::CString& _strType, const Base::CString& _strFormName, const Base::CString& _strText,
               const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image, float _fTimeShown,
               Base::CString* _pRefusal = nullptr);
} // namespace GUI
