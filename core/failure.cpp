/*
 * Gives each cause its Russian phrase as a string literal, valid for the whole run and never to be
 * freed, which Failure's constructor from a cause copies into what().
 */
#include "core/failure.h"

namespace linotvor {

const char* wordsFor(Cause cause) noexcept
{
    // With no default label, a compiler that warns about unhandled enumerators can point out a new
    // cause that has no words.
    switch (cause) {
    case Cause::NotFound: return "файл не найден";
    case Cause::NoPermission: return "нет прав на доступ к файлу или его папке";
    case Cause::ReadOnly: return "диск или папка доступны только для чтения";
    case Cause::NoSpace: return "на диске не хватает места";
    case Cause::TooBig: return "файл больше, чем позволено записать";
    case Cause::HeldByAnotherRun: return "файл сейчас обрабатывает другой запуск программы";
    case Cause::SameFile: return "файл результата и есть исходный файл";
    case Cause::NameTooLong: return "слишком длинное имя файла";
    case Cause::PathTooLong: return "слишком длинный путь к файлу";
    case Cause::Folder: return "это папка, а не файл";
    case Cause::Fifo: return "это именованный канал (FIFO), а не обычный файл";
    case Cause::Device: return "это устройство, а не обычный файл";
    case Cause::NotRegularFile: return "это не обычный файл";
    case Cause::Link: return "на месте файла стоит ссылка";
    case Cause::Empty: return "файл пуст";
    case Cause::OutOfMemory: return "не хватает памяти";
    case Cause::DiskError: return "ошибка чтения или записи диска";
    case Cause::OtherFileSystem: return "файлы лежат на разных дисках (файловых системах)";
    case Cause::Busy: return "файл занят";
    case Cause::Interrupted: return "прервано";
    case Cause::UnfitSettings: return "настройки операции не подходят к строке файла";
    case Cause::NoCodeForCharacter: return "в настройках есть знак, которого нет в кодовой странице файла";
    case Cause::FileSystemRefused: return "файловая система отказала";
    case Cause::ProgramCheck: return "сбой в работе программы";
    // A Failure built from its own reason text carries this cause but keeps that text in what(),
    // not these words.
    case Cause::Refused: return "отказано";
    }
    // Reached only by a value that is no enumerator, such as one cast from 200; running off the
    // end instead would be undefined behaviour.
    return "сбой в работе программы";
}

} // namespace linotvor
