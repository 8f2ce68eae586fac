/*
 * Hands the window layer a player for wave sounds that asks LoadGstModule for the module on each
 * sound and plays through it, or returns false without one.
 */
#include "platform/controls/Sounds.h"

#include <mutex>
#include <string>

#include "platform/base/report.h"
#include "platform/controls/GstModule.h"
#include "platform/win/sound.h"

namespace controls {

void InstallGstSoundPlayer() {
    platform::win::SetSoundPlayer([](const std::string& path, bool async) {
        std::string why;
        const GstModuleEntry* module = LoadGstModule(&why);
        if (!module) {
            // The flag is static, so only the first sound that finds no module reports why; every
            // later one just returns false.
            static std::once_flag once;
            std::call_once(once,
                           [&] { platform::base::Report("sound", "Cannot play sounds: " + why); });
            return false;
        }
        return module->playSound(path.c_str(), async);
    });
}

}  // namespace controls
