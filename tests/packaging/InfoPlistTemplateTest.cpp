// The bundle's Info.plist as the build renders it: a property list the system can read, with
// the keys that make Vellacor a Chinese application that owns its project files.

#include <QFile>
#include <QString>
#include <QStringList>

#include <plist/plist.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Lets unique_ptr release the tree. plist_free on the root frees its children too, so nodes taken
// out of the tree are borrowed and must not outlive the root or be freed separately.
struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// Returns null both when the file cannot be opened and when it does not parse, since root then
// keeps its initial null.
Plist renderedInfoPlist()
{
    QFile file(QStringLiteral(VELLACOR_RENDERED_INFO_PLIST));
    if (!file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    plist_t root = nullptr;
    plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    return Plist(root);
}

// Gives an empty string for a missing node or one of another type, so that a wrong key fails a
// comparison and does not crash the test.
QString text(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING) {
        return {};
    }
    char *value = nullptr;
    // The library allocates this string for the caller. QString takes its own copy before it is
    // freed.
    plist_get_string_val(node, &value);
    const QString result = QString::fromUtf8(value);
    std::free(value);
    return result;
}

// An item that is not a string becomes an empty entry and is not skipped, so it still upsets a
// comparison of whole lists. A missing array reads as an empty list.
QStringList texts(plist_t array)
{
    QStringList result;
    if (!array || plist_get_node_type(array) != PLIST_ARRAY) {
        return result;
    }
    for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
        result.append(text(plist_array_get_item(array, i)));
    }
    return result;
}

// A missing key or a value of another type, such as the string "true", counts as false.
bool isTrue(plist_t node)
{
    uint8_t value = 0;
    if (node && plist_get_node_type(node) == PLIST_BOOLEAN) {
        plist_get_bool_val(node, &value);
    }
    return value != 0;
}

// Passes null through, so lookups can be nested without checking each step. The node returned
// still belongs to the dictionary.
plist_t at(plist_t dict, const char *key)
{
    return dict ? plist_dict_get_item(dict, key) : nullptr;
}

} // namespace

TEST(InfoPlistTemplate, RendersTheBundleKeys)
{
    const Plist root = renderedInfoPlist();
    // Has to stop the test here, because the type query below needs a real node.
    ASSERT_TRUE(root) << "the rendered Info.plist does not parse";
    plist_t info = root.get();
    ASSERT_EQ(plist_get_node_type(info), PLIST_DICT);

    EXPECT_EQ(text(at(info, "CFBundleIdentifier")), QStringLiteral("org.vellacor.Vellacor"));
    EXPECT_EQ(text(at(info, "CFBundleExecutable")), QStringLiteral("Vellacor"));
    // Both version keys must carry the same build-time version.
    EXPECT_EQ(text(at(info, "CFBundleShortVersionString")), QStringLiteral(VELLACOR_VERSION));
    EXPECT_EQ(text(at(info, "CFBundleVersion")), QStringLiteral(VELLACOR_VERSION));
    EXPECT_FALSE(text(at(info, "LSMinimumSystemVersion")).isEmpty());
    EXPECT_TRUE(isTrue(at(info, "NSHighResolutionCapable")));
    EXPECT_EQ(text(at(info, "CFBundleDevelopmentRegion")), QStringLiteral("zh_CN"));
    EXPECT_EQ(texts(at(info, "CFBundleLocalizations")), QStringList({"zh_CN"}));
    EXPECT_EQ(text(at(info, "CFBundleIconFile")), QStringLiteral("Vellacor.icns"));

    // No placeholder is left for the system to show.
    QFile file(QStringLiteral(VELLACOR_RENDERED_INFO_PLIST));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // "@" marks the placeholders in the template. The check covers the whole file, so an "@" in
    // ordinary text or in an XML comment would fail it too.
    EXPECT_FALSE(file.readAll().contains('@'));
}

TEST(InfoPlistTemplate, OwnsProjectFilesAndPacksAndViewsPictures)
{
    const Plist root = renderedInfoPlist();
    ASSERT_TRUE(root);
    plist_t info = root.get();

    // Each owned type: its exported declaration (what it conforms to, its extension and MIME
    // type) and the document type that opens it as Vellacor's own.
    struct OwnedType
    {
        const char *conformsTo;
        const char *extension;
        const char *mime;
    };
    const OwnedType owned[] = {
        {"public.json", "skinproj", "application/x-vellacor-skinproj"},
        {"public.zip-archive", "skinpack", "application/x-vellacor-skinpack"},
    };

    plist_t exported = at(info, "UTExportedTypeDeclarations");
    // The exact count makes the fixed indexes below valid, and the null check comes first because
    // the size query needs a node.
    ASSERT_TRUE(exported && plist_array_get_size(exported) == 2);
    plist_t documents = at(info, "CFBundleDocumentTypes");
    ASSERT_TRUE(documents && plist_array_get_size(documents) == 3);
    QStringList utis;
    // Ties three lists together by position: entry i of the expected types, of the exported
    // declarations and of the document types. Reordering one of them in the template means
    // reordering the others.
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(owned[i].extension);
        plist_t declared = plist_array_get_item(exported, i);
        // Read from the declaration and not spelled out here; what matters is that it is present,
        // unique and the same one the document type names below.
        const QString uti = text(at(declared, "UTTypeIdentifier"));
        EXPECT_FALSE(uti.isEmpty());
        EXPECT_FALSE(utis.contains(uti));
        utis.append(uti);
        EXPECT_TRUE(texts(at(declared, "UTTypeConformsTo"))
                        .contains(QString::fromLatin1(owned[i].conformsTo)));
        plist_t tags = at(declared, "UTTypeTagSpecification");
        // The list must match exactly, so a second extension would fail. A missing tag dictionary
        // reads as an empty list and fails as well.
        EXPECT_EQ(texts(at(tags, "public.filename-extension")),
                  QStringList({QString::fromLatin1(owned[i].extension)}));
        EXPECT_EQ(texts(at(tags, "public.mime-type")),
                  QStringList({QString::fromLatin1(owned[i].mime)}));

        plist_t document = plist_array_get_item(documents, i);
        // Links the document type to the declaration above: it must list this identifier and no
        // other.
        EXPECT_EQ(texts(at(document, "LSItemContentTypes")), QStringList({uti}));
        EXPECT_EQ(text(at(document, "LSHandlerRank")), QStringLiteral("Owner"));
        EXPECT_EQ(text(at(document, "CFBundleTypeRole")), QStringLiteral("Editor"));
    }

    // The third entry, after the two owned types. contains leaves room for further picture
    // formats, and the Viewer role sets it apart from the types Vellacor edits.
    plist_t pictures = plist_array_get_item(documents, 2);
    EXPECT_TRUE(texts(at(pictures, "LSItemContentTypes")).contains(QStringLiteral("public.jpeg")));
    EXPECT_TRUE(texts(at(pictures, "LSItemContentTypes")).contains(QStringLiteral("public.heic")));
    EXPECT_EQ(text(at(pictures, "CFBundleTypeRole")), QStringLiteral("Viewer"));
}
