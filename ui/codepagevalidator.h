#pragma once
// Text inputs refuse a typed or pasted character that the chosen code page cannot hold, so that
// no setting ever turns into other characters on its way to the file.
#include "files/codepage.h"
#include <QValidator>
#include <functional>

namespace linotvor {

class CodePageValidator : public QValidator {
    Q_OBJECT
public:
    // `codePage` is asked on every check: the inputs follow the user's choice as it changes.
    CodePageValidator(std::function<CodePage()> codePage, std::function<void()> onRefused, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::function<CodePage()> codePage_;
    std::function<void()> onRefused_;
};

} // namespace linotvor
