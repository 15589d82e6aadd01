/*
 * Binds children by name as they are attached and passes image and text operations on to them. A
 * pointer is stored in OnChildAdded when both name and type fit, and cleared in OnChildRemoved, so
 * it stays good only while removals are reported there. The operations reach the child through
 * RequireImage or RequireText, whose fatal error names the operation that was asked for.
 */
#include "gui/widgets/Component.h"

#include "base/Assert.h"
#include "engine/resources/Resource.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Text.h"

namespace GUI
{
namespace
{
// Built on the first call and then shared by all components, so no order of static initialisation
// matters.
const Base::CCRCString& ImageName()
{
    static const Base::CCRCString s_Name("Image");
    return s_Name;
}

const Base::CCRCString& TextName()
{
    static const Base::CCRCString s_Name("Text");
    return s_Name;
}
} // namespace

CComponent::CComponent(const Base::CCRCString& _Name) : CWindow(_Name)
{
}

CImage* CComponent::RequireImage(const char* _szOperation) const
{
    if (m_pImage == nullptr)
        Base::FatalError("m_pImage", (Base::CString("you should not call ") + _szOperation +
                                      " on this component as cci does not describe an image for it")
                                         .c_str());
    return m_pImage;
}

CText* CComponent::RequireText(const char* _szOperation) const
{
    if (m_pText == nullptr)
        Base::FatalError("m_pText", (Base::CString("you should not call ") + _szOperation +
                                     " on this component as cci does not describe a text for it")
                                        .c_str());
    return m_pText;
}

void CComponent::SetImageName(const Base::CFileName& _FileName)
{
    // Tested before RequireImage, so an invalid name does no harm even on a component without an
    // image child.
    if (!_FileName.IsValid())
        return;
    RequireImage("SetImageName")->SetImageName(_FileName);
}

const Base::CString& CComponent::GetImageName() const
{
    const CImage* pImage = RequireImage("GetImageName");
    const Engine::CTypedResourceHandle<Engine::CMaterial> Image = pImage->GetImage();
    // The name comes from the material itself, so an image set by handle is answered as well. The
    // text is copied into the member because a reference to a local would dangle; the next call
    // overwrites it.
    m_strImageName = Image.Get() != nullptr ? Image.Get()->GetFileName().GetFullFileName() : Base::CString();
    return m_strImageName;
}

void CComponent::SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image)
{
    RequireImage("SetImage")->SetImage(_Image);
}

Engine::CTypedResourceHandle<Engine::CMaterial> CComponent::GetImage() const
{
    return RequireImage("GetImage")->GetImage();
}

void CComponent::SetText(const Base::CString& _strText)
{
    RequireText("SetText")->SetText(_strText);
}

const Base::CString& CComponent::GetText() const
{
    return RequireText("GetText")->GetText();
}

void CComponent::OnChildAdded(CWindow* _pChild)
{
    if (_pChild->GetName() == ImageName())
    {
        if (CImage* pImage = AsPart<CImage>(_pChild))
        {
            // Bound before the hook runs, so an override can already use the component's image
            // operations. A later fitting child of the same name takes the place of an earlier
            // one.
            m_pImage = pImage;
            OnImageAdded(m_pImage);
        }
    }
    else if (_pChild->GetName() == TextName())
    {
        if (CText* pText = AsPart<CText>(_pChild))
        {
            m_pText = pText;
            OnTextAdded(m_pText);
        }
    }
}

void CComponent::OnChildRemoved(CWindow* _pChild)
{
    if (_pChild == m_pText)
    {
        // The hook runs while the pointer is still set, so an override can still reach the text
        // through the component.
        OnTextRemoved(m_pText);
        m_pText = nullptr;
    }
    else if (_pChild == m_pImage)
    {
        OnImageRemoved(m_pImage);
        m_pImage = nullptr;
    }
}
} // namespace GUI
