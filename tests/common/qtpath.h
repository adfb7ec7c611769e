#pragma once
// A path's bytes as Qt's file functions read them, for tests that hand the files layer a path as
// the window does.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace linotvor::testing {

inline QString qtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace linotvor::testing
