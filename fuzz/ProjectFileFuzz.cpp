// Project files: the JSON decoder, and a decoded document saved and read again.

#include "FuzzSupport.h"

#include "store/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray input = FuzzSupport::bytes(data, size);
    ProjectFile project;
    try {
        project = ProjectFile::decode(input);
    } catch (const ProjectFileError &) {
        // Refusing the input with this exception is a valid result; another exception type would
        // escape and end the run.
        return 0;
    }
    for (qsizetype i = 0; i < project.regions.size(); ++i) {
        project.regions[i].toSkinRegion(int(i));
    }
    // The saved form is the reference from here on, since the input may spell the same project
    // differently.
    const QByteArray saved = project.encode();
    try {
        if (ProjectFile::decode(saved) != project) {
            FuzzSupport::fail("a saved project reads back different");
        }
    } catch (const ProjectFileError &) {
        FuzzSupport::fail("a saved project does not read back");
    }
    // Compares bytes, so a change in the written text shows even when the projects compare equal.
    if (ProjectFile::decode(saved).encode() != saved) {
        FuzzSupport::fail("saving is not stable");
    }
    return 0;
}
