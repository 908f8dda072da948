/*
 * Converts between the panel's command line and the Exec value of an XDG autostart entry, and
 * reads keys back from an entry. splitCommandLine breaks the handed-over line into arguments.
 * desktopExecValue quotes them in two layers, argument quoting and then string-value escapes, and
 * autostartEntryText wraps the result in a fixed entry. execArguments undoes both layers to
 * recover the arguments, and entryValue and entryStartsAtLogin read keys of the [Desktop Entry]
 * group.
 */
#include "desktop_entry.h"

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::optional<std::vector<std::string>> splitCommandLine(std::string_view line)
{
    std::vector<std::string> argv;
    line = trimmed(line);
    if (!line.empty() && line.front() == '"') {
        // The path itself may hold quotes: it runs to the last quote of the line.
        const auto close = line.rfind('"');
        // close == 0 means the only quote is the opening one. Text glued to the closing quote, as
        // in "a"b, is rejected as well.
        if (close == 0 || (close + 1 < line.size() && !isBlank(line[close + 1])))
            return std::nullopt;
        // The text between the two quotes; "" gives an empty path, which the final check rejects.
        argv.emplace_back(line.substr(1, close - 1));
        line.remove_prefix(close + 1);
    }
    // No quoting applies after the path, so an argument "a b" becomes the two arguments "a and b".
    while (!(line = trimmed(line)).empty()) {
        std::size_t end = 0;
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        argv.emplace_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    if (argv.empty() || argv.front().empty())
        return std::nullopt;
    return argv;
}

std::string desktopExecValue(const std::vector<std::string>& argv)
{
    std::string exec;
    // Each argument is quoted: 50%$x becomes "50%%\$x".
    for (const auto& arg : argv) {
        if (!exec.empty())
            exec += ' ';
        exec += '"';
        for (char c : arg) {
            switch (c) {
            case '"':
            case '`':
            case '$':
                exec += '\\';
                exec += c;
                break;
            case '\\':
                exec += "\\\\";
                break;
            case '%':
                exec += "%%";
                break;
            default:
                exec += c;
            }
        }
        exec += '"';
    }
    // The Exec value is a string value as well, with its own escapes.
    std::string value;
    // Every backslash from the first layer is doubled again, so a\b in an argument ends up as
    // "a\\\\b" in the file.
    for (char c : exec) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string autostartEntryText(const std::string& execValue)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=KVOR Sound\n"
           "Comment=System-wide graphic equalizer\n"
           "Exec=" +
           execValue +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::optional<std::string> entryValue(std::string_view text, std::string_view key)
{
    // Only keys inside [Desktop Entry] count; any other group header switches reading off until
    // that group starts again.
    bool inEntryGroup = false;
    std::optional<std::string> value;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The newline is consumed with the line; a last line without one is consumed whole.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        // A later assignment overwrites an earlier one. The key is compared after trimming and is
        // case-sensitive.
        if (inEntryGroup && eq != std::string_view::npos && trimmed(line.substr(0, eq)) == key)
            value = std::string(trimmed(line.substr(eq + 1)));
    }
    return value;
}

bool entryStartsAtLogin(std::string_view text)
{
    // A missing key gives an empty optional, which is unequal to the string, so it counts as
    // enabled. Only the exact values "true" and "false" switch the entry off.
    return entryValue(text, "Hidden") != "true" && entryValue(text, "X-GNOME-Autostart-enabled") != "false";
}

std::optional<std::vector<std::string>> execArguments(std::string_view execValue)
{
    // First the string-value escapes, then the quoting of the arguments.
    std::string exec;
    for (std::size_t i = 0; i < execValue.size(); ++i) {
        char c = execValue[i];
        if (c == '\\' && i + 1 < execValue.size()) {
            c = execValue[++i];
            c = c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        exec += c;
    }
    std::vector<std::string> argv;
    std::string arg;
    bool inArg = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Inside quotes, a backslash or a doubled % makes the next character literal. Quoted text
        // joins adjacent unquoted text, so a"b c" gives ab c.
        if (c == '"') {
            inArg = true;
            for (++i; i < exec.size() && exec[i] != '"'; ++i) {
                if (i + 1 < exec.size() && (exec[i] == '\\' || (exec[i] == '%' && exec[i + 1] == '%')))
                    ++i;
                arg += exec[i];
            }
            if (i == exec.size())
                return std::nullopt; // the quote is not closed
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            arg += exec[++i];
            inArg = true;
        } else if (!isBlank(c)) {
            arg += c;
            inArg = true;
        } else if (inArg) {
            argv.push_back(std::move(arg));
            arg.clear();
            inArg = false;
        }
    }
    if (inArg)
        argv.push_back(std::move(arg));
    if (argv.empty() || argv.front().empty())
        return std::nullopt;
    return argv;
}
