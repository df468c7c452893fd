#pragma once

// What the save tests share: files with given bytes, owners and modes, and
// SaveChild run in a process of its own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

namespace SaveTest {

const uid_t Nobody = 65534;
const gid_t NoGroup = 65534;

inline bool isRoot()
{
    return ::geteuid() == 0;
}

inline QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

inline struct stat statOf(const QString& path)
{
    struct stat result {};
    EXPECT_EQ(::stat(encoded(path).constData(), &result), 0) << path.toStdString();
    return result;
}

inline std::string readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

// Writes Bytes to Path with Mode and, as root, Owner and Group.
inline void writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0644, uid_t owner = 0,
                      gid_t group = 0)
{
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    if (isRoot())
        ASSERT_EQ(::chown(encoded(path).constData(), owner, group), 0) << path.toStdString();
    ASSERT_EQ(::chmod(encoded(path).constData(), mode), 0) << path.toStdString();
}

inline QStringList folderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A material file as the save button writes it, 23 lines; the ambient value
// sets it apart from another.
inline QByteArray materialFile(int ambient)
{
    const QByteArray a = QByteArray::number(ambient) + "\r\n";
    return "#This file contains values off all material parameters\r\n[Ambient]\r\n" + a + a + a +
           "255\r\n[Diffuse]\r\n205\r\n205\r\n205\r\n255\r\n[Specular]\r\n0\r\n0\r\n0\r\n255\r\n"
           "[Shininess]\r\n0\r\n[Emission]\r\n0\r\n0\r\n0\r\n255\r\n";
}

struct ChildResult {
    bool killed = false; // ended by a signal
    int exitCode = -1;
    std::string output;
};

// SaveChild saves the bytes of Source to Target, as User where one is given.
inline ChildResult runSaveChild(const QString& target, const QString& source, const char* user = nullptr,
                                const std::map<QString, QString>& environment = {})
{
    QProcess child;
    QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        childEnvironment.insert(name, value);
    child.setProcessEnvironment(childEnvironment);
    QStringList arguments;
    if (user)
        arguments << "--user" << user;
    arguments << target << source;
    child.start(SAVE_CHILD, arguments);
    ChildResult result;
    if (!child.waitForFinished(30000)) {
        ADD_FAILURE() << "the child did not finish: " << child.errorString().toStdString();
        child.kill();
        child.waitForFinished();
        return result;
    }
    result.killed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    result.output = child.readAllStandardOutput().toStdString();
    return result;
}

} // namespace SaveTest
