// One named look of a style: image, font, colours, orientation, font size and
// text alignment. A class may hold state classes, variants of the same look
// for combinations of window state flags; a window shows the one that best
// fits its flags (GetStateClass).
#pragma once

#include <cstdint>

#include "base/CRC32.h"
#include "base/Uncopyable.h"
#include "base/maths/Color.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/resources/ResourceHandle.h"
#include "gui/style/StyleTexts.h"

namespace GUI
{
class CStyleStateClass;

class CStyleClass : public Base::IUncopyable
{
    BASE_DECLARE_TYPE(CStyleClass, Base::IUncopyable)
public:
    explicit CStyleClass(const Base::CCRCString& _Name);
    // Deletes the state classes.
    virtual ~CStyleClass();

    const Engine::CTypedResourceHandle<Engine::CMaterial>& GetImage() const { return m_Image; }
    void SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image) { m_Image = _Image; }
    const Engine::CTypedResourceHandle<Engine::CFont>& GetFont() const { return m_Font; }
    void SetFont(const Engine::CTypedResourceHandle<Engine::CFont>& _Font) { m_Font = _Font; }
    const CColor& GetForeColor() const { return m_ForeColor; }
    void SetForeColor(const CColor& _Color) { m_ForeColor = _Color; }
    const CColor& GetBackColor() const { return m_BackColor; }
    void SetBackColor(const CColor& _Color) { m_BackColor = _Color; }
    Orientation::Type GetOrientation() const { return m_Orientation; }
    void SetOrientation(Orientation::Type _Orientation) { m_Orientation = _Orientation; }
    // -1 when the file gave none.
    float GetFontSize() const { return m_fFontSize; }
    void SetFontSize(float _fSize) { m_fFontSize = _fSize; }
    TextAlign::Type GetTextAlign() const { return m_TextAlign; }
    void SetTextAlign(TextAlign::Type _Align) { m_TextAlign = _Align; }
    const Base::CCRCString& GetName() const { return m_Name; }

    // Takes ownership and links the state class at the front of the list, so
    // the list runs in the reverse of the order of the calls.
    void AddStateClass(CStyleStateClass* _pStyleStateClass);
    // Unlinks without deleting; a state class not in the list is reported.
    void RemoveStateClass(CStyleStateClass* _pStyleStateClass);
    const CStyleStateClass* GetFirstStateClass() const { return m_pStateClasses; }

    // The look for a window with these state flags: an exact state class,
    // else the best covering one, else this class.
    CStyleClass* GetStateClass(const uint32_t& _uStates);

private:
    CStyleStateClass* m_pStateClasses = nullptr;
    Engine::CTypedResourceHandle<Engine::CMaterial> m_Image;
    Engine::CTypedResourceHandle<Engine::CFont> m_Font;
    Orientation::Type m_Orientation = Orientation::LeftToRight;
    Base::CCRCString m_Name;
    CColor m_ForeColor = CColor(1.0f, 1.0f, 1.0f, 1.0f);
    CColor m_BackColor = CColor(0.0f, 0.0f, 0.0f, 1.0f);
    TextAlign::Type m_TextAlign = TextAlign::LeftAligned;
    float m_fFontSize = -1.0f;
};

class CStyleStateClass : public CStyleClass
{
    BASE_DECLARE_TYPE(CStyleStateClass, CStyleClass)
public:
    // Carries the name of its class.
    CStyleStateClass(const Base::CCRCString& _ClassName, uint32_t _uStates);

    uint32_t GetStates() const { return m_States; }
    CStyleStateClass* GetNextStateClass() const { return m_pNextStateClass; }
    CStyleClass* GetParentStyleClass() const { return m_pParentStyleClass; }

private:
    friend class CStyleClass;

    uint32_t m_States;
    CStyleStateClass* m_pNextStateClass = nullptr;
    CStyleClass* m_pParentStyleClass = nullptr;
};
} // namespace GUI
