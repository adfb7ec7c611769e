#pragma once
// The operation type box's entries, one per operation in the order of their types, and what the
// window does beside an operation's needs while it is chosen.
#include "core/operation.h"
#include <iterator>

namespace linotvor {

struct TypeEntry {
    const char* caption;            // UTF-8
    bool emptiesReplacements;       // the refresh empties the replacement list on every tick
};

inline constexpr TypeEntry kTypeList[] = {
    {"Поиск и замена", false},
    {"Удалить строки,содержащие...", true},
    {"Удалить пустые строки", false},
    {"Добавить в каждую строку", false},
    {"Удалить до конца строки", false},
};
static_assert(std::size(kTypeList) == kOperationCount, "one entry of the type box per operation");

} // namespace linotvor
