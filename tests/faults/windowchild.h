#pragma once
// The real main window in a child process: each scenario gets its own application on the
// offscreen screen, so it may change its user or its mounts, and a crash stays there.
#include "child.h"
#include <QApplication>
#include <QString>
#include <map>
#include <sstream>
#include <string>

namespace faults {

using Say = std::function<void(const std::string&)>;

// `prepare` runs first, before any Qt object exists (to drop privileges, to mount); returning
// false skips the scenario (exit code 77). Then `body` runs with an application.
inline ChildEnd inWindowChild(const std::function<bool()>& prepare, const std::function<int(const Say&)>& body,
                              std::uint64_t addressLimit = 0)
{
    return runInChild(
        [&](const Say& say) {
            if (!prepare())
                return 77;
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "faults";
            static char* argv[] = {name, nullptr};
            QApplication app(argc, argv);
            return body(say);
        },
        addressLimit);
}

inline constexpr int kSkipped = 77;

// The child's report as lines of "key=value"; a line feed in a value is written as "\n".
class Report {
public:
    void put(const std::string& key, const std::string& value) { text_ << key << '=' << escape(value) << '\n'; }
    void put(const std::string& key, const QString& value) { put(key, value.toStdString()); }
    void put(const std::string& key, bool value) { put(key, std::string(value ? "yes" : "no")); }
    void put(const std::string& key, long long value) { put(key, std::to_string(value)); }
    std::string text() const { return text_.str(); }

    static std::string escape(const std::string& value)
    {
        std::string out;
        for (const char c : value)
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return out;
    }

    static std::map<std::string, std::string> parse(const std::string& report)
    {
        std::map<std::string, std::string> values;
        std::istringstream in(report);
        for (std::string line; std::getline(in, line);)
            if (const std::size_t eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        return values;
    }

private:
    std::ostringstream text_;
};

} // namespace faults
