// Reads UTF-8 texts (files named on the command line), writes each through Qt's converters in every
// code page, cuts it into pieces of a few lengths and counts the pieces whose code page is told
// right. Prints key=value lines: share of pieces told right, per code page and piece length.
#include "files/codepage.h"
#include "files/textguess.h"
#include <QFile>
#include <QStringEncoder>
#include <cstdio>
#include <string>
#include <vector>

using namespace linotvor;

int main(int argc, char* argv[])
{
    QString all;
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    if (all.isEmpty()) {
        std::fprintf(stderr, "usage: bench_textguess FILE... (UTF-8 Russian text)\n");
        return 2;
    }
    const CodePage pages[] = {CodePage::Windows1251, CodePage::Koi8R, CodePage::Ibm866, CodePage::Utf8};
    for (const CodePage page : pages) {
        QStringEncoder encoder(converterName(page));   // a sign the page lacks becomes its substitute
        const QByteArray bytes = encoder.encode(all);
        for (const qsizetype length : {32, 64, 128, 256, 1024, 65536}) {
            int right = 0, wrong = 0, ascii = 0;
            for (qsizetype at = 0; at + length <= bytes.size() || at == 0; at += length) {
                while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80)
                    ++at;   // a file begins with a whole character
                const std::string_view piece(bytes.constData() + at, static_cast<std::size_t>(std::min(length, bytes.size() - at)));
                const TextLook look = lookOfText(piece);
                if (!look.codePage)
                    ++ascii;
                else if (*look.codePage == page)
                    ++right;
                else
                    ++wrong;
            }
            std::printf("%s_%lld_bytes: right=%d wrong=%d ascii_only=%d share_right=%.4f\n", converterName(page),
                        static_cast<long long>(length), right, wrong, ascii,
                        right + wrong ? double(right) / (right + wrong) : 0.0);
        }
    }
    return 0;
}
