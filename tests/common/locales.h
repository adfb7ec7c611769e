#pragma once
// A locale the system may not have installed, made for a test in a folder of its own: the
// program then runs with LOCPATH pointing there.
#include <cstdlib>
#include <string>

namespace linotvor::testing {

// Builds `name` (for example "ru_RU.KOI8-R") from the system's locale sources into `folder`;
// false without localedef or the sources (Debian's package "locales").
inline bool makeLocale(const std::string& folder, const std::string& name)
{
    const std::string::size_type dot = name.find('.');
    if (dot == std::string::npos)
        return false;
    const std::string command = "localedef -i " + name.substr(0, dot) + " -f " + name.substr(dot + 1) + " '" + folder
                                + "/" + name + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

} // namespace linotvor::testing
