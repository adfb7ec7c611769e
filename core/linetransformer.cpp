#include "core/linetransformer.h"
#include "core/forms.h"

namespace linotvor {

LineTransformer::LineTransformer(OperationType operationType, const LineSettings& settings)
    : prepared_(operationOf(operationType), settings), line_(onBytes::nothing)
{
    const Operation* const operation = prepared_.operation;
    if (!operation)
        return;
    if (prepared_.plainOnly) {
        line_ = onBytes::plainForm;
        return;
    }
    switch (prepared_.characterLines) {
    case Prepared::CharacterLines::None:
        line_ = operation->bytes;
        break;
    case Prepared::CharacterLines::PastTheWindow:
    case Prepared::CharacterLines::ReachedByTheCut:
        line_ = operation->bytes;
        characters_ = operation->characters;
        break;
    case Prepared::CharacterLines::All:
        line_ = operation->characters;
        break;
    }
    if (operation->block)
        block_ = operation->block(prepared_);
}

BlockResult LineTransformer::transformBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const
{
    if (maxLines == 0 || in.empty())
        return {};
    return block_(prepared_, in, maxLines, out, room);
}

} // namespace linotvor
