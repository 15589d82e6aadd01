// A window that may own one image child named "Image" and one text child
// named "Text", bound when they are attached, and offers their main
// operations on itself. Asking for a child the component was not built with
// is a fatal error.
#pragma once

#include "base/FileName.h"
#include "engine/render/Material.h"
#include "gui/core/Window.h"

namespace GUI
{
class CImage;
class CText;

class IHasImage
{
    BASE_DECLARE_ROOT_TYPE(IHasImage)
public:
    virtual ~IHasImage() = default;
    virtual void SetImageName(const Base::CFileName& _FileName) = 0;
    virtual const Base::CString& GetImageName() const = 0;
    virtual void SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image) = 0;
    virtual Engine::CTypedResourceHandle<Engine::CMaterial> GetImage() const = 0;
    virtual CImage* GetImageComponent() const = 0;
};

class IHasText
{
    BASE_DECLARE_ROOT_TYPE(IHasText)
public:
    virtual ~IHasText() = default;
    virtual void SetText(const Base::CString& _strText) = 0;
    virtual const Base::CString& GetText() const = 0;
    virtual CText* GetTextComponent() const = 0;
};

class CComponent : public CWindow, public IHasImage, public IHasText
{
public:
    static ::Base::CTypeID GetStaticType()
    {
        static const char s_Tag = 0;
        return ::Base::CTypeID(&s_Tag);
    }
    ::Base::CTypeID GetType() const override { return GetStaticType(); }
    // Answers the window's classes and IHasImage, not IHasText.
    bool IsTypeOf(::Base::CTypeID _Id) const override
    {
        return _Id == GetStaticType() || CWindow::IsTypeOf(_Id) || IHasImage::IsTypeOf(_Id);
    }

    explicit CComponent(const Base::CCRCString& _Name);

    // An invalid file name changes nothing.
    void SetImageName(const Base::CFileName& _FileName) override;
    const Base::CString& GetImageName() const override;
    void SetImage(const Engine::CTypedResourceHandle<Engine::CMaterial>& _Image) override;
    Engine::CTypedResourceHandle<Engine::CMaterial> GetImage() const override;
    CImage* GetImageComponent() const override { return m_pImage; }
    void SetText(const Base::CString& _strText) override;
    const Base::CString& GetText() const override;
    CText* GetTextComponent() const override { return m_pText; }

protected:
    void OnChildAdded(CWindow* _pChild) override;
    void OnChildRemoved(CWindow* _pChild) override;
    virtual void OnImageAdded(CImage* /*_pImage*/) {}
    virtual void OnTextAdded(CText* /*_pText*/) {}
    virtual void OnImageRemoved(CImage* /*_pImage*/) {}
    virtual void OnTextRemoved(CText* /*_pText*/) {}

private:
    CImage* RequireImage(const char* _szOperation) const;
    CText* RequireText(const char* _szOperation) const;

    CText* m_pText = nullptr;
    CImage* m_pImage = nullptr;
    // What GetImageName last answered, kept for the reference it returns.
    mutable Base::CString m_strImageName;
};
} // namespace GUI
