#pragma once
#include <QFile>
#include <QString>
#include <string>

namespace linotvor {

// A path as the file system takes it: Qt's file-name encoding, the bytes the core opens.
inline std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace linotvor
