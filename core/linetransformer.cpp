#include "core/linetransformer.h"
#include "core/failure.h"
#include "core/forms.h"
#include "core/occurrences.h"

namespace linotvor {

LineTransformer::LineTransformer(OperationType operationType, const LineSettings& settings)
    : prepared_(operationOf(operationType), withPlainPattern(operationType, settings)), line_(onBytes::nothing)
{
    const Operation* const operation = prepared_.operation;
    if (!operation)
        return;
    if (searchesOccurrences(operationType, prepared_.settings)) {
        // A window that makes a primitive fail leaves the plain form to fail at the first line.
        if (!resumeStep([&] { occurrences_ = std::make_shared<const OccurrenceSearch>(operationType, prepared_.settings); }))
            line_ = onBytes::plainForm;
        return;
    }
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

LineResult LineTransformer::searchOccurrences(std::string_view line, std::string& work) const
{
    return occurrences_->transform(line, work, prepared_.yield);
}

BlockResult LineTransformer::transformBlock(std::string_view in, std::size_t maxLines, char* out, std::size_t room) const
{
    if (maxLines == 0 || in.empty())
        return {};
    return block_(prepared_, in, maxLines, out, room);
}

} // namespace linotvor
