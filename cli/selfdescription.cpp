// Writes the manual page or the bash completion, made from the option table --help prints, for
// the build to install beside the program: `linotvor-selfdescription --manual|--completion FILE`.
#include "cli/help.h"
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    const QByteArray what = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (what != "--manual" && what != "--completion") {
        std::fprintf(stderr, "usage: %s --manual|--completion FILE\n", argv[0]);
        return 2;
    }
    const QString text = what == "--manual" ? linotvor::cli::manualPage() : linotvor::cli::completionScript();
    QFile file(QFile::decodeName(argv[2]));
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
