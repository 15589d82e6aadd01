#include "td/app/SaveManager.h"

namespace TD
{
std::unique_ptr<Game::IProfile> CSaveManager::CreateProfile(const Base::CFileName& _FileName,
                                                            const Base::CString& _strName)
{
    if (_strName.empty())
        return nullptr;
    return std::make_unique<CTDSave>(_FileName, _strName);
}
} // namespace TD
