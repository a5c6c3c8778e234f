#pragma once
// The benches sound the installed program's clips, from the folder the program itself hands to
// its window and its clip player.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive/drive_mapping.h"
#include "platform/flash/clip_cache.h"
#include "sheet/clip_names.h"

namespace bench {

inline std::string InstalledClips() { return std::string(strumwell::clips::kInstalledClipFolder); }

inline std::string InstalledClip(std::string_view clipName)
{
    return strumwell::clips::ClipPath(strumwell::clips::kInstalledClipFolder, clipName);
}

// The samples of the clip at the "C:\..." path `path` (mono at the output rate, -1..1), decoded
// once as the player decodes them. For the bench's own thread.
inline const std::vector<float>& ClipSamples(const std::string& path)
{
    static std::map<std::string, std::vector<float>> clips;
    auto [at, added] = clips.try_emplace(path);
    if (added) {
        const auto clip = platform::sound::DecodeClip(platform::ResolveWindowsPath(path));
        for (const std::int16_t v : clip->samples) at->second.push_back(v / 32768.0f);
    }
    return at->second;
}

}  // namespace bench
