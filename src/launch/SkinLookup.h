#pragma once

#include <QString>

#include <optional>

// Which skin directory a launch hands to the engine, and whether it shows anything.
namespace SkinLookup {

// The smallest background.opacity that counts as visible.
inline constexpr double visibleOpacityThreshold = 0.02;

// The skin to launch: the stored default skin name when it is set and not empty, used as it is;
// otherwise the edited name cleaned like an exported skin's folder name (Exporter::safeSkinName:
// trimmed, "/" and ":" replaced by "_", "我的皮肤" when empty).
QString launchSkinName(const std::optional<QString> &defaultSkinName, const QString &nameField);

// The first of exportRoot/name and homeSkinsRoot/name (home/Lumeshade/skins) that holds a file
// regions.txt; exportRoot/name when neither does.
QString resolveSkinDir(const QString &name, const QString &exportRoot,
                       const QString &homeSkinsRoot);

// The valid region lines of a regions.txt, as RegionLines::readRegions reads them (a file over
// RegionLines::maxFileBytes or not valid UTF-8 has none); 0 when the file cannot be read.
int regionLineCount(const QString &regionsPath);

// The directory shows something: one of bg_library.png, bg_library.gif, bg_library.mp4,
// bg_library.mov and bg_library_frames exists (checked in that order), or regions.txt has a
// valid region line, or background.opacity holds a number of at least 0.02.
bool hasVisibleContent(const QString &skinDir);

} // namespace SkinLookup
