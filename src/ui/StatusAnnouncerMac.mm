// The announcer's voice on macOS: the system's announcement request, at high priority so
// VoiceOver does not drop it behind what it is already saying.

#include "ui/StatusAnnouncer.h"

#import <AppKit/AppKit.h>

#include <QString>

void StatusAnnouncer::speakThroughPlatform(QWidget *, const QString &text)
{
    if (text.isEmpty()) {
        return;
    }
    @autoreleasepool {
        NSString *announcement = text.toNSString();
        NSDictionary *info = @{
            NSAccessibilityAnnouncementKey : announcement,
            NSAccessibilityPriorityKey : @(NSAccessibilityPriorityHigh),
        };
        id element = NSApp.mainWindow ?: NSApp.keyWindow;
        NSAccessibilityPostNotificationWithUserInfo(element ?: NSApp,
                                                    NSAccessibilityAnnouncementRequestedNotification,
                                                    info);
    }
}
