#include "engine/app/Application.h"

namespace Engine
{
namespace
{
CApplication* s_pApplication = nullptr;
} // namespace

CApplication::CApplication() : m_pPrevious(s_pApplication)
{
    s_pApplication = this;
}

CApplication::~CApplication()
{
    if (s_pApplication == this)
        s_pApplication = m_pPrevious;
}

CApplication* GetApplication()
{
    return s_pApplication;
}
} // namespace Engine
