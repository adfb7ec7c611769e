#pragma once
// The program's own fixed texts as the user reads them (UTF-8), written once for every test.
#include <string>

namespace linotvor::testing {

inline constexpr char kRunFailed[] = "Проверьте путь к НЕПУСТОМУ открываемому файлу !";
inline constexpr char kRunFailedTitle[] = "Ошибка открытия файла:";
inline constexpr char kReasonLead[] = "Причина: "; // then why, in a message that tells a failure
// A failed run's message: the fixed text, and why on a line of its own (a CR breaks the line).
inline std::string runFailedBecause(const std::string& reason)
{
    return std::string(kRunFailed) + "\r" + kReasonLead + reason;
}
inline constexpr char kSourceBusy[] = "Этот файл сейчас обрабатывает другой запуск программы: ";   // then the path
inline constexpr char kCounting[] = "Минуточку...";
inline constexpr char kNotThisWindowsResult[] = "файл результата сделан не последним запуском в этом окне";

} // namespace linotvor::testing
