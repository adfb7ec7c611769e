/*
 * Checks the whole text on each change, not just the new character, and calls the refusal callback
 * before answering Invalid, which makes the input keep its former text.
 */
#include "ui/codepagevalidator.h"
#include "ui/codec.h"

namespace linotvor {

CodePageValidator::CodePageValidator(CodePage codePage, std::function<void()> onRefused, QObject* parent)
    : QValidator(parent), codePage_(codePage), onRefused_(std::move(onRefused))
{
}

QValidator::State CodePageValidator::validate(QString& input, int&) const
{
    if (codec::canHold(codePage_, input))
        return Acceptable;
    if (onRefused_)
        onRefused_();
    return Invalid;
}

} // namespace linotvor
