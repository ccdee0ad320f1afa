// The inspector's operations of StudioDesign: each goes through the design's edit funnel under
// the name of its undo step.
#include "studio/StudioDesign.h"

#include "studio/InspectorTexts.h"

namespace {

// The step name for the selected region; empty without one (nothing changes then).
template <typename Name> QString selectedStep(const EditedRegions &regions, Name name)
{
    // Without a selected region the name function is not called, so the functions passed in may
    // count on a real region.
    const SkinRegion *region = regions.selectedRegion();
    return region ? name(*region) : QString();
}

// The part of the merge key that tells one picture control from another. The slider operation
// appends the region's index, so tag 3 on region 1 gives "regionPicture:3:1".
QString pictureKey(int tag)
{
    return QStringLiteral("regionPicture:%1").arg(tag);
}

} // namespace

StudioResult StudioDesign::renameRegion(const QString &text)
{
    // Arguments are evaluated before edit() runs the lambda, so the step name is built from the
    // region as it was before the rename.
    return edit(selectedStep(m_state.regions, InspectorTexts::renameStep),
                [&](DesignState &state) { return RegionInspector::rename(state.regions, text); });
}

StudioResult StudioDesign::setRegionGeometry(RegionInspector::Geometry field, const QString &text)
{
    // Capturing by reference is sound because edit() calls the lambda before it returns; the
    // lambda must not be kept for later.
    return edit(selectedStep(m_state.regions, InspectorTexts::geometryStep),
                [&](DesignState &state) {
                    return RegionInspector::setGeometry(state.regions, field, text);
                });
}

StudioResult StudioDesign::regionOpacityChanged(double value)
{
    // The merge key carries the region's index, for example "regionOpacity:1", so slider values
    // for one region join into one undo step while those for another region start their own.
    return editContinuous(
        selectedStep(m_state.regions, InspectorTexts::opacityStep),
        QStringLiteral("regionOpacity:%1").arg(selectedIndex()),
        [&](DesignState &state) { return RegionInspector::setOpacity(state.regions, value); });
}

StudioResult StudioDesign::regionOpacityFieldChanged(const QString &text)
{
    // Typed opacity shares the slider's step name but not its merge key, so it is not joined to a
    // slider drag.
    return edit(selectedStep(m_state.regions, InspectorTexts::opacityStep),
                [&](DesignState &state) {
                    return RegionInspector::opacityFieldChanged(state.regions, text);
                });
}

StudioResult StudioDesign::setRegionCircle(bool circle)
{
    // The wrapper is needed because this step name depends on the requested shape as well as on
    // the region, while selectedStep() passes the region alone.
    return edit(
        selectedStep(
            m_state.regions,
            [&](const SkinRegion &region) { return InspectorTexts::circleStep(region, circle); }),
        [&](DesignState &state) { return RegionInspector::setCircle(state.regions, circle); });
}

StudioResult StudioDesign::moveRegionForward()
{
    return edit(selectedStep(m_state.regions, InspectorTexts::forwardStep),
                [](DesignState &state) { return RegionInspector::moveForward(state.regions); });
}

StudioResult StudioDesign::moveRegionBackward()
{
    return edit(selectedStep(m_state.regions, InspectorTexts::backwardStep),
                [](DesignState &state) { return RegionInspector::moveBackward(state.regions); });
}

StudioResult StudioDesign::regionPictureSliderChanged(int tag, double value)
{
    // Both tag and index are in the key: dragging the scale and then an offset of the same picture
    // gives two steps, even if finishContinuousEdit() was not called in between.
    return editContinuous(selectedStep(m_state.regions, InspectorTexts::pictureTransformStep),
                          pictureKey(tag) + QStringLiteral(":%1").arg(selectedIndex()),
                          [&](DesignState &state) {
                              return RegionInspector::applyPictureParam(state.regions, tag, value);
                          });
}

StudioResult StudioDesign::regionPictureFieldChanged(int tag, const QString &text)
{
    return edit(selectedStep(m_state.regions, InspectorTexts::pictureTransformStep),
                [&](DesignState &state) {
                    return RegionInspector::pictureFieldChanged(state.regions, tag, text);
                });
}

StudioResult StudioDesign::resetRegionPictureTransform()
{
    return edit(
        selectedStep(m_state.regions, InspectorTexts::pictureTransformStep),
        [](DesignState &state) { return RegionInspector::resetPictureTransform(state.regions); });
}

StudioResult StudioDesign::setFontColor(const QColor &color)
{
    // The font colour belongs to the backdrop, so the step has a name, and can be undone, with no
    // region selected.
    return edit(InspectorTexts::fontColorStep(),
                [&](DesignState &state) { return state.backdrop.setFontColor(color); });
}

StudioResult StudioDesign::windowPhotoSliderChanged(int tag, double value)
{
    // There is one window photo, so the tag alone makes the key: tag 20 gives "photoTransform:20",
    // and its drag stays apart from those of tags 21 and 22.
    return editContinuous(
        InspectorTexts::photoTransformStep(), QStringLiteral("photoTransform:%1").arg(tag),
        [&](DesignState &state) { return state.backdrop.applyWindowPhotoParam(tag, value); });
}

StudioResult StudioDesign::windowPhotoFieldChanged(int tag, const QString &text)
{
    return edit(InspectorTexts::photoTransformStep(), [&](DesignState &state) {
        return state.backdrop.windowPhotoFieldChanged(tag, text);
    });
}

StudioResult StudioDesign::resetWindowPhotoTransform()
{
    // Slider, field and reset share one step name, but the reset has no merge key and so does not
    // join a drag before it.
    return edit(InspectorTexts::photoTransformStep(),
                [](DesignState &state) { return state.backdrop.resetWindowPhotoTransform(); });
}
