// Info.plist of a bundle, XML or binary: a top-level string and the major version read from it.

#include "FuzzSupport.h"

#include "launch/InfoPlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const std::optional<QString> version =
        InfoPlist::topLevelString(input, "CFBundleShortVersionString");
    InfoPlist::topLevelString(input, "CFBundleIdentifier");
    InfoPlist::majorVersion(QString::fromUtf8(input));
    const std::optional<int> major = version ? InfoPlist::majorVersion(*version) : std::nullopt;
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("Info.plist"), input);
    if (InfoPlist::bundleMajorVersion(path) != major) {
        FuzzSupport::fail("the file's version differs from the bytes' version");
    }
    return 0;
}
