#include "engine/render/Camera2D.h"

#include "base/Assert.h"
#include "base/maths/Transformation.h"
#include "engine/app/Application.h"
#include "engine/render/RenderTarget.h"

namespace Engine
{
void CCamera2D::Apply(CRenderTarget* _pTarget)
{
    const CApplication* pApplication = GetApplication();
    if (_pTarget == nullptr || pApplication == nullptr)
    {
        BASE_ASSERT(_pTarget != nullptr && pApplication != nullptr);
        return;
    }
    const float fWidth = static_cast<float>(pApplication->GetWidth());
    const float fHeight = static_cast<float>(pApplication->GetHeight());

    // The negative height turns y downwards; the view moves the screen's
    // centre to the origin of the projection.
    Maths::CTransformation Projection;
    Projection.SetOrthographic(fWidth, -fHeight, -1.0f, 1.0f);
    _pTarget->SetProjectionTransformation(Projection);

    Maths::CTransformation View;
    View.SetTranslationMatrix(CFloat3(-fWidth * 0.5f, -fHeight * 0.5f, 0.0f));
    _pTarget->SetViewTransformation(View);
}
} // namespace Engine
