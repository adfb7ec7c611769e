// Qt's QFile::moveToTrash chooses the trash the same way but moves the file there in one step. A
// replace must instead keep the file at its name until the result takes it, so here the entry is
// a hard link made beside the file (core/trash), and Qt serves for what fits: where the home trash
// lies, the file system's top folder, the escaping of the path and the date.
#include "files/trash.h"
#include "core/failure.h"
#include "files/nativepath.h"
#include <QByteArray>
#include <QDateTime>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>
#include <unistd.h>

namespace linotvor {

namespace {

std::string infoText(const std::string& path)
{
    const QByteArray escaped = QUrl::toPercentEncoding(QByteArray::fromStdString(path), "/");
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    return "[Trash Info]\nPath=" + escaped.toStdString() + "\nDeletionDate=" + now.toStdString() + "\n";
}

std::string under(const std::string& folder, const std::string& name)
{
    return (folder.ends_with('/') ? folder : folder + "/") + name;
}

} // namespace

TrashEntry trashEntryFor(const std::string& file)
{
    const std::optional<std::uint64_t> device = deviceOf(file);
    const std::string home =
        under(nativePath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)), "Trash");
    if (device && deviceOf(home) == device) {
        if (const auto why = whyTrashFolderUnusable(home, TrashFolderKind::Own, true))
            throw Failure("исходный файл некуда убрать в корзину: " + *why, "home trash " + home + ": " + *why);
        return {home, infoText(file)};
    }

    // A file on another file system goes to that file system's own trash, its path told from the top.
    const std::string top = nativePath(QStorageInfo(QFile::decodeName(QByteArray::fromStdString(file))).rootPath());
    if (top.empty() || !device || deviceOf(top) != device || !file.starts_with(under(top, "")))
        throw Failure("исходный файл некуда убрать в корзину: не найдена верхняя папка его диска",
                      "trash: no top folder found for " + file);
    const std::string relative = file.substr(under(top, "").size());
    const std::string uid = std::to_string(::getuid());
    const std::string shared = under(top, ".Trash");
    if (!whyTrashFolderUnusable(shared, TrashFolderKind::SharedParent, false)
        && !whyTrashFolderUnusable(under(shared, uid), TrashFolderKind::Own, false))
        return {under(shared, uid), infoText(relative)};
    const std::string own = under(top, ".Trash-" + uid);
    if (const auto why = whyTrashFolderUnusable(own, TrashFolderKind::Own, false))
        throw Failure("исходный файл некуда убрать в корзину: домашняя корзина на другом диске, а на его диске " + *why,
                      "trash " + own + ": " + *why);
    return {own, infoText(relative)};
}

} // namespace linotvor
