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
    CodePageValidator(CodePage codePage, std::function<void()> onRefused, QObject* parent);
    State validate(QString& input, int& pos) const override;
    // The inputs follow the user's choice as it changes.
    void setCodePage(CodePage codePage) { codePage_ = codePage; }

private:
    CodePage codePage_;
    std::function<void()> onRefused_;
};

} // namespace linotvor
