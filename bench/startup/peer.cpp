// The peer of the start-up benchmark: the least a Qt Widgets program does before its window
// shows, so that the program's own share of the start can be told from Qt's.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Пустое окно"));
    window.menuBar()->addMenu(QStringLiteral("&Помощь"));
    window.resize(702, 373);
    window.show();
    return QApplication::exec();
}
