#include "core/linetransformer.h"
#include "core/failure.h"
#include "core/forms.h"
#include "core/occurrences.h"

namespace linotvor {

namespace {

// The settings the fast forms read: a pattern that is a plain text as that text, every place of
// one character as a long list.
LineSettings formSettings(OperationType operationType, const LineSettings& settings)
{
    LineSettings plain = withPlainPattern(operationType, settings);
    if (std::optional<LineSettings> list = asLongList(operationType, plain))
        return *std::move(list);
    return plain;
}

// The plain reading, the search by pattern included, for settings it fails on as the run goes.
LineResult plainReading(const Prepared& prepared, std::string_view line, std::string& work)
{
    return TransformLine(prepared.operation->type, line, prepared.settings, work);
}

} // namespace

LineTransformer::LineTransformer(OperationType operationType, const LineSettings& settings)
    : prepared_(operationOf(operationType), formSettings(operationType, settings)), line_(onBytes::nothing)
{
    const Operation* const operation = prepared_.operation;
    if (!operation)
        return;
    if (const LineSettings plain = withPlainPattern(operationType, settings); takesLongList(operationType, plain)) {
        // Lines that may hold more places than the list has entries: the search of occurrences.
        if (resumeStep([&] { occurrences_ = std::make_shared<const OccurrenceSearch>(operationType, plain); }))
            occurrencesFrom_ = kEveryPlaceUpTo;
    } else if (searchesOccurrences(operationType, prepared_.settings)) {
        // A window that makes a primitive fail leaves the plain form to fail at the first line.
        if (!resumeStep([&] { occurrences_ = std::make_shared<const OccurrenceSearch>(operationType, prepared_.settings); }))
            line_ = plainReading;
        else if (operation->needs.replacements) // short lines of a plain text, every occurrence by one entry
            block_ = inBlocks::replaceEvery(prepared_);
        else
            occurrenceBlocks_ = occurrences_->takesBlocks();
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
    if (occurrenceBlocks_)
        return occurrences_->transformBlock(in, maxLines, out, room);
    return block_(prepared_, in, maxLines, out, room);
}

} // namespace linotvor
