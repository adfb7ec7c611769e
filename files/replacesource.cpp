/*
 * Puts a run's result in the place of its source once both files prove to be what that run left.
 * whatChanged makes the comparison for both uses: resultStillAsMade reduces it to yes or no, and
 * replaceSourceByResult turns its message into a Failure. The overload for window paths only
 * converts them; the one on bytes checks, locks the source, resolves a link and then calls
 * replaceFile.
 */
#include "files/replacesource.h"
#include "core/failure.h"
#include "core/filesystem.h"
#include "core/replacefile.h"
#include "files/log.h"
#include "files/nativepath.h"
#include "files/trash.h"

namespace linotvor {

namespace {

// What keeps the result from being offered, in the user's words; "" when nothing does.
std::string whatChanged(const std::string& source, const std::string& result, const std::optional<FinishedRun>& made)
{
    // This test comes first because everything below dereferences `made`. Paths are compared as
    // bytes, so another spelling of the same path counts as a different file.
    if (!made || made->source != source || made->result != result)
        return "файл результата сделан не последним запуском в этом окне";
    // The result is examined before the source, so when both have changed the message names the
    // result.
    const std::optional<FileIdentity> resultNow = identityOf(result, false);
    if (!resultNow)
        return "файла результата больше нет";
    if (*resultNow != made->resultIdentity)
        return "файл результата изменён или подменён после запуска";
    const std::optional<FileIdentity> sourceNow = identityOf(source, true);
    if (!sourceNow)
        return "исходного файла больше нет";
    if (*sourceNow != made->sourceIdentity)
        return "исходный файл изменён после запуска";
    return {};
}

} // namespace

bool resultStillAsMade(const QString& sourcePath, const QString& resultPath, const std::optional<FinishedRun>& made)
{
    // A path with no exact bytes throws here instead of answering false.
    return whatChanged(nativePath(sourcePath), nativePath(resultPath), made).empty();
}

void replaceSourceByResult(const QString& sourcePath, const QString& resultPath, const std::optional<FinishedRun>& made,
                           OldContent old)
{
    replaceSourceByResult(nativePath(sourcePath), nativePath(resultPath), made, old);
}

void replaceSourceByResult(const std::string& source, const std::string& result, const std::optional<FinishedRun>& made,
                           OldContent old)
{
    try {
        // Asked before whatChanged, so that this reason is the one given when both paths lead to
        // one file.
        if (sameFile(source, result))
            throw Failure("файл результата и есть исходный файл", "source and result: the same file");
        if (const std::string changed = whatChanged(source, result, made); !changed.empty())
            throw Failure(changed, "refused: " + changed);
        // A named object, so that it lives to the end of the try block and past replaceFile.
        const SourceFile lock(source);
        if (lock.busy())
            throw Failure("исходный файл сейчас обрабатывает другой запуск программы", "source: locked by another run");
        // As an editor saves through a link: the file it points to is replaced and the link stays.
        const std::string target = resolvedPath(source);
        // A rename cannot cross file systems, and a link's target may lie on another one than the
        // result.
        if (isSymbolicLink(source) && deviceOf(target) != deviceOf(result))
            throw Failure("исходный файл — ссылка на файл на другом диске, чем файл результата",
                          "source: a link to another file system than the result's");
        // `made` holds a value here, since whatChanged returns a message when it is empty. The
        // recorded identities go along with the paths, and an empty function in place of
        // trashEntryFor stands for OldContent::Discard.
        replaceFile(target, result,
                    {made->sourceIdentity, made->resultIdentity,
                     old == OldContent::ToTrash ? trashEntryFor : std::function<TrashEntry(const std::string&)>(), {}});
    } catch (const Failure& failure) {
        logFailed(lcFiles(), QStringLiteral("replace %1 -> %2").arg(displayedPath(result), displayedPath(source)), failure);
        throw;
    }
}

} // namespace linotvor
