// A button that opens a web address when clicked, through the system
// layer's checked opener.
#pragma once

#include "base/String.h"
#include "gui/widgets/Button.h"

namespace GUI
{
class CURLButton : public CButton
{
    BASE_DECLARE_TYPE(CURLButton, CButton)
public:
    explicit CURLButton(const Base::CCRCString& _Name) : CButton(_Name) {}

    // Only plain "http://" addresses: anything else is fatal.
    void SetURL(const Base::CString& _strURL);
    const Base::CString& GetURL() const { return m_strURL; }
    // Nothing without an address or without a system layer.
    void GoToURL();

protected:
    // Click first, then the address.
    void OnClick() override;

private:
    Base::CString m_strURL;
};
} // namespace GUI
