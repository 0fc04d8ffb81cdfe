#pragma once

#include <QString>

#include <functional>
#include <vector>

// What can stand at a path where a program expects an ordinary file: each
// made at the path it is given.
struct NoOrdinaryFile
{
    const char *what;
    std::function<bool(const QString &path)> make;
};

// A pipe, a link to `linkTarget`, a link to nothing, a folder and a socket.
std::vector<NoOrdinaryFile> noOrdinaryFiles(const QString &linkTarget);

// Takes away whatever stands at the path (a folder with its content).
bool removeAtPath(const QString &path);
