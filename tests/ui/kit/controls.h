/*
 * One constant table holds the main window's expected start state as plain data, one row per
 * control; it computes and checks nothing. A row's container is either "client", which has no row
 * of its own, or the name of a row that stands earlier in the table. Places add up along that
 * chain: chkCut at 360, 990 in frmIn1, itself at 2655, 180 in frmAll at 0, 0, lies at 3015, 1170
 * in the client area. Row order carries meaning too, so sorting or regrouping the rows changes
 * what the table says.
 */
#pragma once
// The main window's controls as it starts, in its order (earlier lies in front): name, kind,
// container, place in twips relative to the container, text, tooltip, initial states.
#include <QRect>

namespace linotvor::testing {

struct ControlRow {
    const char* name;
    const char* kind;
    const char* container;
    // Left, top, width and height, as QRect's constructor takes them. An inch has 1440 twips, so a
    // pixel at 96 dpi has 15: cmdOpen's 90, 2880, 510, 510 is 6, 192, 34, 34 in pixels.
    QRect twips;
    const char* text;
    const char* toolTip;
    // The control's own flag, whatever its container's is: frmOut says false although frmAll
    // around it starts hidden. It corresponds to QWidget::isHidden(), not to the opposite of
    // isVisible().
    bool hidden;
    bool disabled;
};

// Some rows share a place: cmdStop and cmdStart have the same rectangle, as have frmIn1 and frmIn,
// and in each pair the one in front starts hidden. Label7's text is one space, not empty.
inline const ControlRow kControls[] = {
    {"cmdTxtView", "QPushButton", "client", {8010, 3330, 2355, 510}, "Показать исходный файл", "Показать подопытный txt-файл", false, true},
    {"vsOutFileReadPos", "QScrollBar", "client", {10125, 3870, 240, 1365}, "", "", false, true},
    {"txtOut", "QPlainTextEdit", "client", {90, 3915, 10050, 1590}, "", "", false, false},
    {"cmdStop", "QPushButton", "client", {810, 2970, 1680, 375}, "Стоп", "Стоп", true, false},
    {"cmdOpen", "QPushButton", "client", {90, 2880, 510, 510}, "", "Открыть файл", false, false},
    {"cmdStart", "QPushButton", "client", {810, 2970, 1680, 375}, "Старт", "Старт", false, false},
    {"frmAll", "QGroupBox", "client", {0, 0, 10455, 2445}, "", "", true, false},
    {"frmIn1", "QGroupBox", "frmAll", {2655, 180, 4110, 2085}, "Входные данные", "", true, false},
    {"chkCut", "QCheckBox", "frmIn1", {360, 990, 2310, 420}, "Усечь строки после добавления до длины :",
     "Опция выравнивания добавленного по заданной позиции", false, false},
    {"txtSmooth", "QLineEdit", "frmIn1", {2745, 1080, 825, 330}, "10", "", false, false},
    {"cboInParam1", "QLineEdit", "frmIn1", {225, 540, 3660, 315}, "", "Над чем извращаемся ?", false, false},
    {"Label9", "QLabel", "frmIn1", {225, 225, 2895, 195}, "Исходная подстрока   :", "", false, false},
    {"cmdReName", "QPushButton", "frmAll", {405, 1710, 1680, 375}, "Переименовать",
     "Переименовать выходной файл *.ltv в исходный *.txt", true, false},
    {"cboType", "QComboBox", "frmAll", {135, 405, 2445, 315}, "", "Тип преобразования файла", false, false},
    {"frmOut", "QGroupBox", "frmAll", {6840, 180, 3525, 2085}, "Выходные данные", "", false, false},
    {"chkDel", "QCheckBox", "frmOut", {360, 1080, 195, 240}, "Check1", "Нажми - и увидишь !", false, false},
    {"cmdDelLast", "QPushButton", "frmOut", {810, 990, 2400, 375}, "Удалить выбранную строку", "Удалить  строку(и)", false, false},
    {"cboOutParam", "QComboBox", "frmOut", {135, 585, 3255, 315}, "", "Результирующая строка + Enter", false, false},
    {"Label5", "QLabel", "frmOut", {180, 315, 2895, 195}, "Результирующая подстрока  :", "", false, false},
    {"frmIn", "QGroupBox", "frmAll", {2655, 180, 4110, 2085}, "Входные данные", "", false, false},
    {"cboInParam", "QLineEdit", "frmIn", {135, 495, 3570, 315}, "", "Над чем извращаемся ?", false, false},
    {"lstInIni", "QListWidget", "frmIn", {135, 1125, 3885, 735}, "", "Параметры (фильтры) входных данных", false, false},
    {"Label4", "QLabel", "frmIn", {225, 225, 2895, 195}, "Исходная подстрока   :", "", false, false},
    {"Label2", "QLabel", "frmIn", {225, 855, 2895, 195}, "Параметры поиска", "", false, false},
    {"Label3", "QLabel", "frmAll", {720, 180, 2130, 195}, "Тип обработки :", "", false, false},
    {"lblNameFile", "QLabel", "client", {180, 3645, 7710, 240}, "И вот что получилось :", "", false, false},
    {"Label7", "QLabel", "client", {135, 2565, 9915, 195}, " ", "", false, false},
    {"Label6", "QLabel", "client", {2655, 2970, 960, 195}, "Выполнено :", "", false, false},
    {"lblOst", "QLabel", "client", {3780, 2925, 735, 375}, "0%", "", false, false},
    {"Label1", "QLabel", "client", {4635, 2970, 150, 195}, "и", "", false, false},
    {"lblZameny", "QLabel", "client", {4905, 2925, 4470, 375}, "0 раз", "", false, false},
};

} // namespace linotvor::testing
