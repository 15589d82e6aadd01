/*
 * Draws the pointer by turning the last stored mouse position into a translation, recomputed
 * whenever that position or the skin changes, and applying it on top of the target's current
 * transformation.
 */
#include "gui/core/Cursor.h"

#include "engine/render/RenderTarget.h"
#include "engine/resources/data/SkinData.h"

namespace GUI
{
CCursor::CCursor()
{
    m_Transformation.SetIdentity();
}

CCursor::~CCursor() = default;

void CCursor::SetSkin(const Engine::CTypedResourceHandle<Engine::CSkinData>& _SkinData)
{
    m_pSkin.reset();
    m_pSkin = std::make_unique<Engine::CSkin>(_SkinData);
    Place();
}

void CCursor::SetAnimation(const Engine::CTypedResourceHandle<Engine::CAnimation>& _Animation)
{
    if (m_pSkin != nullptr)
        m_pSkin->PlayAnimation(_Animation, true);
}

void CCursor::SetPosition(const Maths::C2DVector<float>& _vPosition)
{
    if (m_pSkin == nullptr)
        return;
    m_vPosition = _vPosition;
    m_bPlaced = true;
    Place();
}

void CCursor::Place()
{
    // With the pointer at (100, 50) and a pivot of (4, 6, 2) the translation becomes (96, 44, -2).
    const CFloat3 Pivot = m_pSkin->GetPivotPosition();
    m_Transformation.ClearTranslation();
    m_Transformation.Translate(m_vPosition.x - Pivot.x, m_vPosition.y - Pivot.y, -Pivot.z);
}

void CCursor::Render(Engine::CRenderTarget*& _pTarget)
{
    if (m_pSkin == nullptr || !m_bVisible || !m_bPlaced || _pTarget == nullptr)
        return;
    const Maths::CTransformation Top = _pTarget->PushTransformation();
    Maths::CTransformation Placed;
    Top.Multiply(m_Transformation, &Placed);
    _pTarget->SetTransformation(Placed);
    // The skin gets a copy of the pointer, so the pop reaches the target that was pushed even if
    // Render changes its argument.
    Engine::CRenderTarget* pTarget = _pTarget;
    m_pSkin->Render(pTarget);
    _pTarget->PopTransformation();
}
} // namespace GUI
