#pragma once
// The program's version, from the project's one statement of it: the About box and --version.
namespace linotvor {

inline constexpr const char* kVersion = LINOTVOR_VERSION;

} // namespace linotvor
