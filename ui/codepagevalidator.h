#pragma once
// Text inputs refuse a typed or pasted character that Windows-1251 cannot hold, so that no
// setting ever turns into other characters on its way to the file.
#include <QValidator>
#include <functional>

namespace linotvor {

class CodePageValidator : public QValidator {
    Q_OBJECT
public:
    CodePageValidator(std::function<void()> onRefused, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::function<void()> onRefused_;
};

} // namespace linotvor
