/*
 * Builds skin packs in memory, spoils them in chosen ways and checks what SkinPackReader::unpack
 * makes of them. A test starts from the entries of validMembers, changes the list with small
 * helpers and turns it into bytes with zipBytes; what libzip would not write by itself is patched
 * into those bytes afterwards. The fixture puts the bytes in a file in its temporary directory and
 * unpacks that into a subfolder. A refusal comes back as the text of a SkinPackError, a success as
 * SkinPackContents whose values and unpacked files are compared.
 */
#include "store/SkinPackReader.h"
#include "store/SkinPackError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <zip.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One member of an archive made for a test.
struct Member
{
    // Raw bytes rather than a QString, so that a test can give a name that is not UTF-8. A
    // trailing slash makes the member a folder, whose data is then ignored.
    QByteArray name;
    QByteArray data;
    bool deflate = false;
    // Unix mode; 0 leaves the zip library's default.
    quint32 mode = 0;
};

const QByteArray infoV1 = R"({"format": 1, "appVersion": "0.1", "skinName": "夜店",
                              "created": "2026-12-21T12:00:00Z"})";
// photoPath names the picture that validMembers adds, so the plain pack refers to nothing it does
// not hold.
const QByteArray projectV1 = R"({"skinName": "夜店", "photoPath": "pictures/舞台 1.jpg",
                                 "backgroundOpacity": 0.5, "regions": []})";

// The pack that the other cases vary: both documents deflated, the picture stored. Its three
// entries count towards the limits, and manyFiles relies on that number.
QList<Member> validMembers()
{
    return {{"pack.json", infoV1, true},
            {"project.skinproj", projectV1, true},
            {"pictures/舞台 1.jpg", QByteArray(300, 'j')}};
}

// The extra member goes last, so in the duplicate cases it is the later of the two clashing names,
// the one the alert quotes.
QList<Member> with(QList<Member> members, const Member &extra)
{
    members.append(extra);
    return members;
}

// Keeps the member's position and compression. A name that is not in the list changes nothing, so
// it has to match exactly, case included.
QList<Member> replacing(QList<Member> members, const QByteArray &name, const QByteArray &data)
{
    for (Member &member : members) {
        if (member.name == name) {
            member.data = data;
        }
    }
    return members;
}

QList<Member> without(QList<Member> members, const QByteArray &name)
{
    members.removeIf([&name](const Member &member) { return member.name == name; });
    return members;
}

// The archive's bytes as the zip library writes them.
QByteArray zipBytes(const QList<Member> &members)
{
    // The archive is made in a directory of its own that is deleted on return, so the bytes have
    // to be read before that.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("made.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(archive);
    if (!archive) {
        return {};
    }
    for (const Member &member : members) {
        zip_int64_t index = -1;
        if (member.name.endsWith('/')) {
            // ZIP_FL_ENC_UTF_8 would make libzip refuse a name that is not valid UTF-8, and the
            // "not UTF-8" case needs such a name written.
            index = zip_dir_add(archive, member.name.constData(), ZIP_FL_ENC_RAW);
        } else {
            // The last argument, 0, leaves the buffer with the caller: libzip does not free it and
            // reads it as late as zip_close. The members must therefore stay alive and unchanged
            // until then, as the caller's list does.
            zip_source_t *source =
                zip_source_buffer(archive, member.data.constData(), member.data.size(), 0);
            index = zip_file_add(archive, member.name.constData(), source, ZIP_FL_ENC_RAW);
            zip_set_file_compression(archive, zip_uint64_t(index),
                                     member.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        EXPECT_GE(index, 0) << member.name.constData();
        if (member.mode != 0) {
            // Zip keeps a Unix mode in the upper 16 bits of the external attributes. 0120777 is
            // 0xA1FF, so the symbolic link case stores 0xA1FF0000.
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             member.mode << 16);
        }
    }
    // The entries are written out here; before a successful close there is no finished archive to
    // read.
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(QFile::decodeName(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Rewrites a 16-bit field of the central directory record (at offset within the record) of
// the entry named name.
QByteArray patchCentral(QByteArray bytes, const QByteArray &name, int offset, quint16 value)
{
    // PK\x01\x02 starts a central directory record: 46 fixed bytes with the name's length at 28,
    // then the name. The flags are at 8 and the compression method at 10, so offset 10 with value
    // 12 declares bzip2 for data that is really stored. The local headers stay as they were.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const quint16 nameSize = qFromLittleEndian<quint16>(bytes.constData() + at + 28);
        if (bytes.mid(at + 46, nameSize) == name) {
            qToLittleEndian<quint16>(value, bytes.data() + at + offset);
        }
    }
    return bytes;
}

QByteArray setFlag(const QByteArray &bytes, const QByteArray &name, quint16 flag)
{
    QByteArray patched = bytes;
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0;
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const quint16 nameSize = qFromLittleEndian<quint16>(bytes.constData() + at + 28);
        if (bytes.mid(at + 46, nameSize) == name) {
            // The old flags are kept and the new bit is added: a record with 0x0800, the mark of a
            // UTF-8 name, and 0x0001 for encrypted becomes 0x0801, so its name still decodes as
            // before.
            const quint16 flags = qFromLittleEndian<quint16>(bytes.constData() + at + 8);
            patched = patchCentral(patched, name, 8, flags | flag);
        }
    }
    return patched;
}

// Every occurrence of from (names in the local and the central headers) becomes to, of the same
// length.
QByteArray replaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    // An equal length keeps the recorded offsets and name lengths true; a longer or shorter name
    // would shift whatever follows it.
    return bytes.replace(from, to);
}

// Adds count empty pictures to the valid entries, so 9998 gives 10001, one past the default limit.
// Being empty, they leave the byte limit out of play.
QByteArray manyFiles(int count)
{
    QList<Member> members = validMembers();
    for (int i = 0; i < count; ++i) {
        members.append(Member{"pictures/f" + QByteArray::number(i) + ".jpg", {}});
    }
    return zipBytes(members);
}

struct HostileCase
{
    const char *what;
    // A function, so the archive is built when its row runs and a failed expectation in zipBytes
    // is reported under that row's trace.
    std::function<QByteArray()> pack;
    // The alert text; empty for a pack that is read.
    QString alert;
    // The defaults, unless a row needs limits low enough for a small archive to exceed.
    SkinPackLimits limits = {};
};

// Gives each test a temporary directory of its own, since GoogleTest makes a new fixture object
// per test. The pack and the folder it is unpacked into lie side by side in it.
class SkinPackReaderTest : public ::testing::Test
{
protected:
    QString writePack(const QByteArray &bytes)
    {
        // The name has a space and Chinese characters, and the alert for an invalid pack quotes
        // it, so a change here changes that expected text. Rows of one test reuse the path, hence
        // Truncate. The file is closed, and so flushed, when the function returns.
        const QString path = m_dir.filePath(QStringLiteral("皮肤 包.skinpack"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    QString into() const { return m_dir.filePath(QStringLiteral("unpacked")); }

    // The alert text unpacking gives, empty when it succeeds.
    QString alertFor(const QByteArray &bytes, const SkinPackLimits &limits = {})
    {
        // Clears what the previous row unpacked, so that its files cannot meet the next pack.
        // Nothing happens when the folder does not exist yet.
        FileOpsCleanup();
        try {
            // A SkinPackError alone is turned into text; an exception of another type passes on
            // and fails the test.
            SkinPackReader::unpack(writePack(bytes), into(), limits);
        } catch (const SkinPackError &error) {
            return error.message();
        }
        return {};
    }

    void FileOpsCleanup() { QDir(into()).removeRecursively(); }

    QTemporaryDir m_dir;
};

} // namespace

// Runs a table of packs through alertFor and compares the alerts. The first two rows must be read,
// so a reader that refused everything would fail as well. The others cover entry names and kinds,
// duplicates, limits, missing or broken documents, picture paths, format numbers and damaged
// archives.
TEST_F(SkinPackReaderTest, RefusesHostilePacksWithTheirAlert)
{
    const QString opening = QStringLiteral("皮肤包里的「");
    const QString outside = QStringLiteral("」指向包外的位置。");
    const QString notPlain = QStringLiteral("」不是普通文件。");
    // Quotes the file name that writePack gives, without its folder.
    const QString invalid = QStringLiteral("文件不是有效的皮肤包：皮肤 包.skinpack");
    // The photo text is pasted into the JSON unescaped, so it must hold no quote or backslash. The
    // entries themselves stay valid; the path inside the project is what these rows test.
    const auto project = [](const QByteArray &photo) {
        return zipBytes(replacing(validMembers(), "project.skinproj",
                                  R"({"skinName": "x", "photoPath": ")" + photo +
                                      R"(", "backgroundOpacity": 1, "regions": []})"));
    };
    const auto info = [](const QByteArray &json) {
        return zipBytes(replacing(validMembers(), "pack.json", json));
    };
    const QList<HostileCase> cases = {
        {"a plain pack", [] { return zipBytes(validMembers()); }, {}},
        {"two dots inside a name",
         [] {
             // Splitting at the slash gives "pictures" and "舞台..jpg"; neither part is exactly
             // "..", so the name is allowed.
             return zipBytes(with(validMembers(), {"pictures/舞台..jpg", "x"}));
         },
         {}},
        {"absolute name",
         [] {
             return zipBytes(with(validMembers(), {"/etc/evil", "x"}));
         },
         opening + "/etc/evil" + outside},
        {"drive letter",
         [] {
             return zipBytes(with(validMembers(), {"C:/evil.jpg", "x"}));
         },
         opening + "C:/evil.jpg" + outside},
        {"dot-dot part",
         [] {
             // The first ".." leaves pictures/, the second leaves the folder being unpacked into.
             return zipBytes(with(validMembers(), {"pictures/../../evil.jpg", "x"}));
         },
         opening + "pictures/../../evil.jpg" + outside},
        {"symbolic link",
         [] {
             // A link in a zip keeps its target as the entry's data. The file type bits 0120000 in
             // the mode make it a link, although its name looks like a picture.
             return zipBytes(
                 with(validMembers(), {"pictures/link.jpg", "/etc/passwd", false, 0120777}));
         },
         opening + "pictures/link.jpg" + notPlain},
        {"character device",
         [] {
             // 0020000 is the file type of a character device; 0644 is a plain set of permissions.
             return zipBytes(with(validMembers(), {"pictures/tty", {}, false, 0020644}));
         },
         opening + "pictures/tty" + notPlain},
        {"backslash",
         [] {
             return zipBytes(with(validMembers(), {"pictures\\a.jpg", "x"}));
         },
         opening + "pictures\\a.jpg" + notPlain},
        {"NUL in a name",
         [] {
             // libzip takes names as C strings, which a NUL would end, so three tildes hold the
             // place and the middle one is overwritten later. The explicit length 5 keeps
             // QByteArray from stopping at the NUL. The alert shows it as U+FFFD.
             return replaced(zipBytes(with(validMembers(), {"pictures/a~~~b.jpg", "x"})), "a~~~b",
                             QByteArray("a~\0~b", 5));
         },
         opening + QStringLiteral("pictures/a~\uFFFD~b.jpg") + notPlain},
        {"not UTF-8",
         [] {
             // The bytes 0xFF and 0xFE never occur in UTF-8, so each becomes a U+FFFD of its own
             // in the alert.
             return zipBytes(with(validMembers(), {"pictures/a\xff\xfe.jpg", "x"}));
         },
         opening + QStringLiteral("pictures/a\uFFFD\uFFFD.jpg") + notPlain},
        {"encrypted",
         [] { return setFlag(zipBytes(validMembers()), "pictures/舞台 1.jpg", 0x0001); },
         opening + QStringLiteral("pictures/舞台 1.jpg") + notPlain},
        {"compressed with bzip2",
         [] { return patchCentral(zipBytes(validMembers()), "pictures/舞台 1.jpg", 10, 12); },
         opening + QStringLiteral("pictures/舞台 1.jpg") + notPlain},
        {"equal ignoring case",
         [] {
             // Differs from the valid picture in the case of the extension alone. On a file system
             // that ignores case, one would overwrite the other.
             return zipBytes(with(validMembers(), {"pictures/舞台 1.JPG", "x"}));
         },
         QStringLiteral("皮肤包里有重名的文件「pictures/舞台 1.JPG」。")},
        {"file and folder of one name",
         [] {
             // The clash is found despite the capital P and the trailing slash: a path cannot be a
             // file and a folder at once.
             return zipBytes(with(validMembers(), {"Pictures/舞台 1.jpg/", {}}));
         },
         QStringLiteral("皮肤包里有重名的文件「Pictures/舞台 1.jpg/」。")},
        {"more unpacked than the limit",
         [] {
             // The picture's 5000 bytes pass the limit of 4096 by themselves, while the valid
             // entries stay well below it. It is stored, so its compression ratio is 1 and cannot
             // cause the refusal.
             return zipBytes(with(validMembers(), {"pictures/big.jpg", QByteArray(5000, 'b')}));
         },
         QStringLiteral("皮肤包解开后超过 4096 字节。"), SkinPackLimits{4096, 100}},
        {"more files than the limit", [] { return manyFiles(9998); },
         QStringLiteral("皮肤包里的文件超过 10000 个。")},
        {"a zip bomb",
         [] {
             // 4194304 zero bytes deflate to a few kilobytes. That is far below the default size
             // limit, so the ratio is what gets the pack refused.
             return zipBytes(
                 with(validMembers(), {"pictures/bomb.jpg", QByteArray(4 << 20, '\0'), true}));
         },
         opening + "pictures/bomb.jpg" + QStringLiteral("」压缩比异常。")},
        {"no pack.json", [] { return zipBytes(without(validMembers(), "pack.json")); },
         QStringLiteral("皮肤包缺少 pack.json 或 project.skinproj。")},
        {"no project", [] { return zipBytes(without(validMembers(), "project.skinproj")); },
         QStringLiteral("皮肤包缺少 pack.json 或 project.skinproj。")},
        {"pack.json that is no JSON", [info] { return info("not json"); },
         QStringLiteral("皮肤包缺少 pack.json 或 project.skinproj。")},
        {"pack.json that is a folder",
         [] {
             // An entry with the right name is not enough: as a folder it counts as a missing
             // document.
             return zipBytes(with(without(validMembers(), "pack.json"), {"pack.json/", {}}));
         },
         QStringLiteral("皮肤包缺少 pack.json 或 project.skinproj。")},
        {"a project that does not decode",
         [] {
             // Valid JSON without the other members. The expected text stops at its colon because
             // the reason that follows is not fixed here.
             return zipBytes(replacing(validMembers(), "project.skinproj", R"({"skinName": "x"})"));
         },
         QStringLiteral("皮肤包里的工程无法读取：")},
        {"absolute picture path", [project] { return project("/etc/passwd"); },
         opening + "/etc/passwd" + outside},
        {"picture path outside pictures/", [project] { return project("other/a.jpg"); },
         opening + "other/a.jpg" + outside},
        {"picture path with a dot-dot part", [project] { return project("pictures/../a.jpg"); },
         opening + "pictures/../a.jpg" + outside},
        {"format missing", [info] { return info(R"({"skinName": "x"})"); }, invalid},
        {"format as text", [info] { return info(R"({"format": "1"})"); }, invalid},
        {"format not whole", [info] { return info(R"({"format": 1.5})"); }, invalid},
        {"format newer", [info] { return info(R"({"format": 2, "skinName": "x"})"); },
         QStringLiteral("这个皮肤包来自更新版本的 Vellacor，请先更新。")},
        {"not a zip archive", [] { return QByteArray("PK\x03\x04 but nothing more"); }, invalid},
        {"empty file", [] { return QByteArray(); }, invalid},
        {"cut short",
         [] {
             // The record that ends a zip without a comment takes 22 bytes, so cutting 30 removes
             // it and the last 8 bytes of the central directory.
             const QByteArray whole = zipBytes(validMembers());
             return whole.left(whole.size() - 30);
         },
         invalid},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString alert = alertFor(c.pack(), c.limits);
        // An expected text that ends in a full-width colon is compared as a prefix, and something
        // must follow it. In this table that is the row with the undecodable project; the others
        // have to match in full.
        if (c.alert.endsWith(QStringLiteral("：")) && !c.alert.startsWith(QStringLiteral("文件"))) {
            EXPECT_TRUE(alert.startsWith(c.alert)) << alert.toStdString();
            EXPECT_GT(alert.size(), c.alert.size());
        } else {
            EXPECT_EQ(alert, c.alert);
        }
    }
}

TEST_F(SkinPackReaderTest, LeavesOtherEntriesInThePack)
{
    // Entries that archive tools on a Mac add must not get the pack refused, nor be unpacked. The
    // folder under pictures/ is there for contrast: it is made although it is empty.
    QList<Member> members = validMembers();
    members.append(Member{"__MACOSX/", {}});
    members.append(Member{"__MACOSX/._舞台 1.jpg", "resource fork"});
    members.append(Member{".DS_Store", "finder"});
    members.append(Member{"pictures/frames/", {}});
    const SkinPackContents contents = SkinPackReader::unpack(writePack(zipBytes(members)), into());
    EXPECT_EQ(contents.project.photoPath, QStringLiteral("pictures/舞台 1.jpg"));
    const QDir dir(into());
    // Hidden entries are listed too; otherwise an unpacked .DS_Store would go unnoticed.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"pack.json", "pictures", "project.skinproj"}));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("pictures/frames"))).isDir());
    QFile photo(dir.filePath(QStringLiteral("pictures/舞台 1.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    EXPECT_EQ(photo.readAll(), QByteArray(300, 'j'));
}

TEST_F(SkinPackReaderTest, ReadsVersionOneWithUnknownMembers)
{
    // An appVersion above the reader's own is no ground for refusal; the format number decides.
    // The members "future" and "signature" are unknown and must be passed over, as must "hologram"
    // and "layers" in the project.
    const QByteArray info = R"({"format": 1, "appVersion": "9.9", "skinName": "夜店",
        "created": "2026-12-21T12:00:00Z", "future": {"deep": [1, 2]}, "signature": "x"})";
    const QByteArray project = R"({"skinName": "夜店", "photoPath": "pictures/舞台 1.jpg",
        "backgroundOpacity": 0.5, "regions": [], "exportDir": "/Users/someone/skins",
        "hologram": true, "layers": [{"z": 1}]})";
    QList<Member> members = replacing(validMembers(), "pack.json", info);
    members = replacing(members, "project.skinproj", project);
    const SkinPackContents contents = SkinPackReader::unpack(writePack(zipBytes(members)), into());
    EXPECT_EQ(contents.info.format, 1);
    EXPECT_EQ(contents.info.appVersion, QStringLiteral("9.9"));
    EXPECT_EQ(contents.info.skinName, QStringLiteral("夜店"));
    EXPECT_EQ(contents.info.created, QStringLiteral("2026-12-21T12:00:00Z"));
    EXPECT_EQ(contents.project.skinName, QStringLiteral("夜店"));
    EXPECT_EQ(contents.project.backgroundOpacity, 0.5);
    // Another machine's export folder means nothing here.
    EXPECT_FALSE(contents.project.exportDir.has_value());
}

// The format has to be judged before the project is decoded. In the other order the user would be
// told that the project cannot be read, not that an update is needed.
TEST_F(SkinPackReaderTest, RefusesVersionTwo)
{
    const QByteArray info = R"({"format": 2, "appVersion": "2.0", "skinName": "夜店"})";
    // Even when its project would not decode with this version.
    QList<Member> members = replacing(validMembers(), "pack.json", info);
    members = replacing(members, "project.skinproj", R"({"v2": true})");
    EXPECT_EQ(alertFor(zipBytes(members)),
              QStringLiteral("这个皮肤包来自更新版本的 Vellacor，请先更新。"));
}

// The limit itself is still allowed. Together with the row of 9998 files above, this fixes the
// boundary from both sides.
TEST_F(SkinPackReaderTest, CountsTheFilesLimitExactly)
{
    // Three entries of the valid pack and 9997 more make exactly 10000.
    EXPECT_EQ(alertFor(manyFiles(9997)), QString());
}

// Checks the defaults by value, since no test here unpacks that much. The text is in gigabytes,
// while the 4096 of the small limit above is shown in bytes.
TEST(SkinPackLimits, NamesTheDefaultSizeAsTheUserReadsIt)
{
    EXPECT_EQ(SkinPackLimits{}.bytesText(), QStringLiteral("4GB"));
    EXPECT_EQ(SkinPackLimits{}.maxEntries, 10000);
}
