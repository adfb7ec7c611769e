#include "cli/listcheck.h"
#include "cli/names.h"
#include "core/filesystem.h"
#include "files/nativepath.h"
#include "files/resultpath.h"
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace linotvor::cli {
namespace {

// A name in a folder, the folder known by device and inode; by its spelling only where it
// cannot be looked up (such a file fails on its own anyway).
struct Place {
    dev_t device = 0;
    ino_t inode = 0;
    std::string folder;   // when the folder cannot be looked up
    std::string name;
    bool operator==(const Place& other) const
    {
        return std::tie(device, inode, folder, name) == std::tie(other.device, other.inode, other.folder, other.name);
    }
};

Place placeOf(const std::string& path)
{
    Place place;
    place.name = namePartOf(path);
    const std::string folder = folderOf(path);
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0) {
        place.device = status.st_dev;
        place.inode = status.st_ino;
    } else {
        place.folder = absolutePath(folder);
    }
    return place;
}

struct Listed {
    QString name;   // for the messages
    std::string path;
    Place place;
    std::optional<FileIdentity> file;   // the file itself, through any link
};

} // namespace

std::string resultNameOf(const std::string& source)
{
    if (source.starts_with('/') || source.starts_with("./"))
        return resultPathFor(source);
    const std::string result = resultPathFor("./" + source);   // the rule sees a folder before a short name
    return result.starts_with("./") ? result.substr(2) : result;
}

std::optional<QString> clashInList(const RunRequest& request)
{
    std::vector<Listed> sources;
    for (const QByteArray& file : request.files) {
        if (file == kStandardStreams)
            continue;
        const std::string path = file.toStdString();
        const QString name = displayedPath(path);
        sources.push_back({name, path, placeOf(path), identityOf(path, true)});
    }
    std::vector<std::pair<Place, QString>> results;
    for (const Listed& source : sources) {
        const std::string resultPath = resultNameOf(source.path);
        if (resultPath.empty())
            continue;   // that file fails on its own
        const QString result = displayedPath(resultPath);
        const Place place = placeOf(resultPath);
        const std::optional<FileIdentity> resultFile = identityOf(resultPath, true);
        for (const Listed& other : sources) {
            const bool same = other.place == place
                              || (resultFile && other.file && resultFile->device == other.file->device
                                  && resultFile->inode == other.file->inode);
            if (same && (&other != &source || request.renameSources))   // else that file alone is refused
                return &other == &source
                           ? QStringLiteral("результат %1 и есть исходный файл %2").arg(quotedName(result), quotedName(source.name))
                           : QStringLiteral("результат %1 файла %2 - это файл %3 из списка")
                                 .arg(quotedName(result), quotedName(source.name), quotedName(other.name));
        }
        if (!request.renameSources) {   // with --rename each result takes its source's name at once
            for (const auto& [earlier, earlierName] : results)
                if (earlier == place)
                    return QStringLiteral("у файлов %1 и %2 одно имя результата: %3")
                        .arg(quotedName(earlierName), quotedName(source.name), quotedName(result));
            results.emplace_back(place, source.name);
        }
    }
    if (request.renameSources) {   // one file replaced twice would be edited twice
        for (std::size_t i = 0; i < sources.size(); ++i)
            for (std::size_t j = i + 1; j < sources.size(); ++j)
                if (sources[i].file && sources[j].file && sources[i].file->device == sources[j].file->device
                    && sources[i].file->inode == sources[j].file->inode)
                    return QStringLiteral("%1 и %2 - один и тот же файл").arg(quotedName(sources[i].name), quotedName(sources[j].name));
    }
    return std::nullopt;
}

} // namespace linotvor::cli
