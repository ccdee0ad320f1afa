#include "LaunchRequest.h"

#include "launch/SkinLookup.h"
#include "platform/AppPaths.h"
#include "store/SkinSlots.h"

LaunchRequest LaunchRequest::current(const std::optional<SeratoApp> &app,
                                     const QString &skinNameField)
{
    LaunchRequest request;
    request.app = app;
    request.engine = AppPaths::dylib();
    request.skinName = SkinLookup::launchSkinName(SkinSlots::defaultSkinName(), skinNameField);
    request.exportRoot = AppPaths::exportRoot();
    request.homeSkinsRoot = AppPaths::defaultExportRoot();
    return request;
}
