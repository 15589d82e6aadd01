// A host application with a resource manager of its own beside it, reached
// as every manager is (the newest live one). Tests that need the manager shut
// down (every resource given back) say so themselves.
#pragma once

#include "engine/resources/ResourceManager.h"
#include "tests/support/HostApplication.h"

namespace TestSupport
{
class CResourceHostApplication : public CHostApplication
{
public:
    Engine::CResourceManager m_Manager;
};
} // namespace TestSupport
