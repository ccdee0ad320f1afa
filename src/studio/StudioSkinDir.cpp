// Reading an exported skin directory back, and the icon replacements against the templates.

#include "studio/StudioDesign.h"

#include "model/CodePointOrder.h"
#include "studio/StudioTexts.h"

#include "export/ImageLoader.h"
#include "media/IconLibrary.h"
#include "store/RegionLines.h"
#include "store/SkinDirReader.h"

#include <QSet>

// Nothing is returned, and no member touched, when the directory does not yield a design;
// loadCustomSlot then falls back to the defaults.
std::optional<StudioResult> StudioDesign::loadFromSkinDir(const QString &dir, const QString &name)
{
    const std::optional<SkinDirDesign> design = SkinDirReader::read(dir);
    if (!design) {
        return std::nullopt;
    }
    m_regions = design->regions;
    m_selectedIndex = m_regions.isEmpty() ? -1 : 0;
    m_bgOpacity = design->backgroundOpacity;
    m_fontColor = design->fontColor;
    m_slotImagePaths = design->slotImages;
    m_slotOpacities = design->slotOpacity;
    m_slotMid = design->slotMid;
    m_slotLibrary = design->slotLibrary;
    setPhoto(design->photo, design->photoPath);
    // The design read from a directory supplies no transforms or icon replacements, so both are
    // reset here; otherwise the previous design's would carry over.
    m_photoTransform = PhotoTransform();
    m_libraryTransform = PhotoTransform();
    m_skinName = name;
    m_iconReplacements.clear();
    reloadIconTemplates();
    StudioResult result = StudioResult::refreshing(Refresh::Full);
    result.skinNameChanged = true;
    // The skin directory itself is left as it is: only an export writes its regions.txt again.
    if (design->omittedRegions > 0) {
        // This status names only what was left out. loadCustomSlot puts its own "loaded" text in
        // front of it.
        result.status =
            StudioTexts::regionsOmitted(RegionLines::maxRegions, design->omittedRegions);
    }
    return result;
}

// Rescans the templates and drops the replacements whose template name is gone. Callers that
// change m_iconReplacements do so before calling this.
void StudioDesign::reloadIconTemplates()
{
    m_iconTemplates = IconLibrary::scan();
    QSet<QString> names;
    for (const IconTemplate &iconTemplate : std::as_const(m_iconTemplates)) {
        names.insert(iconTemplate.name);
    }
    // erase returns the next entry, so the iterator is advanced only when an entry is kept.
    for (auto it = m_iconReplacements.begin(); it != m_iconReplacements.end();) {
        if (names.contains(it.key())) {
            ++it;
        } else {
            it = m_iconReplacements.erase(it);
        }
    }
}

// Pairs each replacement with its template and its loaded picture. One that fails is noted in
// skipped with its reason and the rest go on, so every name ends up either in pairs or in skipped,
// once.
ResolvedIcons StudioDesign::resolvedIcons() const
{
    ResolvedIcons resolved;
    for (const QString &name : CodePointOrder::sorted(m_iconReplacements.keys())) {
        const auto found = std::find_if(m_iconTemplates.cbegin(), m_iconTemplates.cend(),
                                        [&](const IconTemplate &t) { return t.name == name; });
        if (found == m_iconTemplates.cend()) {
            resolved.skipped.append(StudioTexts::iconTemplateGone(name));
            continue;
        }
        // Tested before the picture is loaded, so no source file is read for a template that
        // cannot take it.
        if (!found->header.supported()) {
            resolved.skipped.append(StudioTexts::iconFormatUnsupported(name, found->header.fmt));
            continue;
        }
        const QImage picture = Exporter::loadCGImage(m_iconReplacements.value(name));
        if (picture.isNull()) {
            resolved.skipped.append(StudioTexts::iconSourceUnreadable(name));
            continue;
        }
        resolved.pairs.append({*found, picture});
    }
    return resolved;
}
