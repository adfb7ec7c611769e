#include "core/text.h"
#include "core/failure.h"
#include <algorithm>

namespace linotvor {

std::int64_t TextLength(std::string_view s) noexcept
{
    return static_cast<std::int64_t>(s.size());
}

Text MidText(std::string_view s, std::int64_t p, std::int64_t n)
{
    if (p < 1)
        throw Failure(Cause::UnfitSettings, "MidText: start before the first column");
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "MidText: negative length");
    const auto start = static_cast<std::uint64_t>(p - 1);
    if (start >= s.size())
        return {};
    return Text(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n)));
}

Text LeftText(std::string_view s, std::int64_t n)
{
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "LeftText: negative length");
    return Text(s.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s.size()))));
}

Text RightText(std::string_view s, std::int64_t n)
{
    if (n < 0)
        throw Failure(Cause::UnfitSettings, "RightText: negative length");
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), s.size()));
    return Text(s.substr(s.size() - count));
}

std::int64_t FindText(std::string_view s, std::string_view t) noexcept
{
    if (s.empty())
        return 0;
    const std::size_t at = s.find(t);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

} // namespace linotvor
