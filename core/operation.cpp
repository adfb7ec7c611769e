#include "core/operation.h"
#include "core/forms.h"

namespace linotvor {

namespace {

constexpr OperationNeeds kSearch{.searchText = true};

// Row i describes operation type i: the checks below refuse a row out of place or missing.
constexpr std::array<Operation, kOperationCount> kOperations{{
    {opReplace, "replace",
     "поиск и замена: каждое следующее вхождение текста в строке заменяется следующим текстом списка замен",
     {.searchText = true, .replacements = true},
     plain::replace, onBytes::replace, inCharacters::replace, inBlocks::replace},
    {opDeleteContaining, "delete-containing", "удалить строки, содержащие текст", kSearch,
     plain::deleteContaining, onBytes::deleteContaining, inCharacters::deleteContaining, inBlocks::deleteContaining},
    {opDeleteEmpty, "delete-empty", "удалить пустые строки", {},
     plain::deleteEmpty, onBytes::deleteEmpty, onBytes::deleteEmpty, inBlocks::deleteEmpty},
    {opAppend, "append", "добавить текст в каждую строку", {.appendText = true},
     plain::append, onBytes::append, inCharacters::append, inBlocks::append},
    {opCutToEnd, "cut-to-end", "удалить всё от текста до конца строки", kSearch,
     plain::cutToEnd, onBytes::cutToEnd, inCharacters::cutToEnd, inBlocks::cutToEnd},
}};

// A row's forms are not checked here: under UndefinedBehaviorSanitizer comparing a function's
// address with null is no constant expression. The random tests call every form of every row.
constexpr bool inListOrder()
{
    for (std::size_t i = 0; i < kOperations.size(); ++i)
        if (kOperations[i].type != static_cast<OperationType>(i))
            return false;
    return true;
}
static_assert(inListOrder(), "every operation type has its row, in the order of the types");

} // namespace

const std::array<Operation, kOperationCount>& operations() noexcept
{
    return kOperations;
}

const Operation* operationOf(OperationType type) noexcept
{
    if (type < 0 || static_cast<std::size_t>(type) >= kOperations.size())
        return nullptr;
    return &kOperations[static_cast<std::size_t>(type)];
}

} // namespace linotvor
