/*
 * Changes a program's entry point and notifies the derived class, treating an empty name as
 * "main".
 */
#include "engine/resources/data/Program.h"

namespace Engine
{
void CProgram::SetEntryPoint(const Base::CString& _strEntryPoint)
{
    const Base::CString strOld = GetEntryPoint();
    const Base::CString strNew = _strEntryPoint.empty() ? Base::CString("main") : _strEntryPoint;
    // With no entry point set, asking for "main" compares equal and returns, unless an object's
    // method is the entry.
    if (strNew == strOld && !HasEntryMethod())
        return;
    m_strEntryPoint = _strEntryPoint;
    OnEntryPointChanged(strOld, strNew);
}
} // namespace Engine
