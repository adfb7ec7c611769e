#pragma once
// The program's own fixed texts as the user reads them (UTF-8), written once for every test.
namespace linotvor::testing {

inline constexpr char kRunFailed[] = "Проверьте путь к НЕПУСТОМУ открываемому файлу !";
inline constexpr char kRunFailedTitle[] = "Ошибка открытия файла:";
inline constexpr char kSourceBusy[] = "Этот файл сейчас обрабатывает другой запуск программы: ";   // then the path
inline constexpr char kCounting[] = "Минуточку...";
inline constexpr char kNotThisWindowsResult[] = "файл результата сделан не последним запуском в этом окне";

} // namespace linotvor::testing
