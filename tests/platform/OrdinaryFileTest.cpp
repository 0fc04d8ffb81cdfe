// Reading and appending to what must be an ordinary file, with each other
// thing that can stand at its path.

#include "platform/OrdinaryFile.h"
#include "support/NoOrdinaryFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>

#include <unistd.h>

namespace {

using Read = platform::OrdinaryFileRead::Outcome;
using Append = platform::OrdinaryFileAppend::Outcome;

TEST(OrdinaryFile, WhatIsNoOrdinaryFileIsRefusedAsSuchForReadingAndAppending)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("target\n");
    }
    // A link to a file is read through (files are named by links), but never
    // written through; a link to nothing is no file to read.
    const std::map<std::string, std::pair<Read, Append>> expected = {
        {"a pipe", {Read::NotAFile, Append::NotAFile}},
        {"a link to a file", {Read::Read, Append::NotAFile}},
        {"a link to nothing", {Read::Failed, Append::NotAFile}},
        {"a folder", {Read::NotAFile, Append::NotAFile}},
        {"a socket", {Read::NotAFile, Append::NotAFile}},
    };
    const QString path = dir.filePath(QStringLiteral("file"));
    for (const NoOrdinaryFile &c : noOrdinaryFiles(target)) {
        ASSERT_TRUE(c.make(path)) << c.what;
        const platform::OrdinaryFileRead read = platform::readOrdinaryFile(path, 100);
        EXPECT_EQ(read.outcome, expected.at(c.what).first) << c.what << ": " << read.error.toStdString();
        const platform::OrdinaryFileAppend append = platform::openOrdinaryFileToAppend(path);
        EXPECT_EQ(append.outcome, expected.at(c.what).second) << c.what << ": " << append.error.toStdString();
        if (append.outcome == Append::NotAFile) {
            EXPECT_EQ(append.error, QStringLiteral("no ordinary file")) << c.what;
        }
        if (append.descriptor >= 0)
            ::close(append.descriptor);
        ASSERT_TRUE(removeAtPath(path)) << c.what;
    }
    QFile untouched(target);
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), QByteArray("target\n"));

    // An ordinary file is made when missing, and appended to.
    for (const char *line : {"one\n", "two\n"}) {
        const platform::OrdinaryFileAppend append = platform::openOrdinaryFileToAppend(path);
        ASSERT_EQ(append.outcome, Append::Opened) << append.error.toStdString();
        EXPECT_EQ(::write(append.descriptor, line, 4), 4);
        ::close(append.descriptor);
    }
    const platform::OrdinaryFileRead read = platform::readOrdinaryFile(path, 100);
    EXPECT_EQ(read.bytes, QByteArray("one\ntwo\n"));
}

} // namespace
