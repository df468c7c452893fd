// A save killed (kill -9) right before each of its calls that write the
// file, one run per call: a file written in place is then the old bytes, the
// new bytes, or the new bytes followed by the rest of the old ones, never
// empty and never anything else; a replaced file is the old or the new one,
// and what a kill can leave beside it is a complete new copy.
#include "tests/files/SaveTestSupport.h"

#include <QTemporaryDir>

#include <set>

using namespace SaveTest;

TEST(KillDuringSave, LeavesTheOldBytesTheNewOnesOrTheNewOnesOverTheOld)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString newSource = folder.filePath("new");
    const QByteArray newBytes = materialFile(52);
    writeFile(newSource, newBytes);
    QDir dir(folder.path());

    struct Target {
        const char* what;
        QString file;
        bool inPlace;
    };
    std::vector<Target> targets;
    ASSERT_TRUE(dir.mkdir("link"));
    targets.push_back({"hard link", folder.filePath("link/Material.txt"), true});
    ASSERT_TRUE(dir.mkdir("long"));
    targets.push_back({"name of 249 bytes", folder.filePath("long/" + QString(245, 'a') + ".txt"), true});
    ASSERT_TRUE(dir.mkdir("ordinary"));
    targets.push_back({"ordinary file", folder.filePath("ordinary/Material.txt"), false});
    if (isRoot()) {
        ASSERT_TRUE(dir.mkdir("owner"));
        targets.push_back({"nobody's file, saved by root", folder.filePath("owner/Material.txt"), true});
    }
    for (const Target& target : targets) {
        writeFile(target.file, "", 0644, target.what == std::string("nobody's file, saved by root") ? Nobody : 0);
        if (target.what == std::string("hard link"))
            ASSERT_EQ(::link(encoded(target.file).constData(), encoded(folder.filePath("link/Other.txt")).constData()),
                      0);
    }

    // Old files longer and shorter than the new one.
    for (const QByteArray& oldBytes : {materialFile(255), materialFile(7)}) {
        std::set<std::string> allowed = {oldBytes.toStdString(), newBytes.toStdString()};
        if (oldBytes.size() > newBytes.size())
            allowed.insert((newBytes + oldBytes.mid(newBytes.size())).toStdString());
        for (const Target& target : targets) {
            SCOPED_TRACE(std::string(target.what) + ", old file of " + std::to_string(oldBytes.size()) + " bytes");
            const QString targetFolder = QFileInfo(target.file).path();
            const QStringList entries = folderEntries(targetFolder);
            int kills = 0;
            for (int at = 1; at <= 40; ++at) {
                SCOPED_TRACE("killed at call " + std::to_string(at));
                {
                    QFile file(target.file);
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    ASSERT_EQ(file.write(oldBytes), oldBytes.size());
                }
                const ChildResult result = runSaveChild(target.file, newSource, nullptr,
                                                        {{"LD_PRELOAD", SIGNAL_AT_WRITE_SHIM},
                                                         {"SAVE_SHIM_FOLDER", targetFolder},
                                                         {"SAVE_SHIM_AT", QString::number(at)},
                                                         {"SAVE_SHIM_SIGNAL", QString::number(SIGKILL)}});
                const std::string left = readFile(target.file);
                if (target.inPlace)
                    EXPECT_TRUE(allowed.count(left)) << "left: " << left;
                else
                    EXPECT_TRUE(left == oldBytes.toStdString() || left == newBytes.toStdString()) << "left: " << left;
                // A kill between QSaveFile's link of its temporary file and
                // the rename leaves that file: complete, and the only stray.
                for (const QString& entry : folderEntries(targetFolder)) {
                    if (entries.contains(entry))
                        continue;
                    EXPECT_FALSE(target.inPlace) << "left beside the file: " << entry.toStdString();
                    EXPECT_TRUE(entry.startsWith(QFileInfo(target.file).fileName() + ".")) << entry.toStdString();
                    EXPECT_EQ(readFile(targetFolder + "/" + entry), newBytes.toStdString());
                    QFile::remove(targetFolder + "/" + entry);
                }
                if (!result.killed) {
                    // Past the last call: the save went through.
                    EXPECT_EQ(result.exitCode, 0) << result.output;
                    EXPECT_EQ(left, newBytes.toStdString());
                    break;
                }
                ++kills;
            }
            // The write, the cut and the sync, each at least once.
            EXPECT_GE(kills, 3);
        }
    }
}
