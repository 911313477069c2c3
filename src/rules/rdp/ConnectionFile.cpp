#include "rdp/ConnectionFile.h"

#include "tools/Path.h"

namespace tavorin {

namespace {

// Whatever a reader might take for a line end or the end of the text becomes a blank: CR, LF,
// NUL, vertical tab, form feed, and U+0085, U+2028 and U+2029 in UTF-8.
std::string OneLine(std::string value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n' || c == '\0' || c == '\v' || c == '\f') {
            out += ' ';
        } else if (value.compare(i, 2, "\xC2\x85") == 0) {
            out += ' ';
            i += 1;
        } else if (value.compare(i, 3, "\xE2\x80\xA8") == 0 ||
                   value.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += ' ';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Int(const char* name, std::int32_t value) {
    return std::string(name) + ":i:" + std::to_string(value);
}

std::string Text(const char* name, const std::string& value) {
    return std::string(name) + ":s:" + OneLine(value);
}

std::string WithSlash(std::string dir) {
    if (dir.empty() || !IsPathSeparator(dir.back()))
        dir += kPathSeparator;
    return dir;
}

} // namespace

std::vector<std::string> ConnectionFileLines(const SessionOptions& o, const ScreenChoice& screen,
                                             const std::vector<std::string>& clientOptions) {
    // Factor times eight in 32-bit arithmetic: it wraps instead of overflowing.
    const auto bpp = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.colorFactor) * 8u);
    std::vector<std::string> lines = {
        Int("screen mode id", screen.mode),
        Int("desktopwidth", screen.width),
        Int("desktopheight", screen.height),
        Int("session bpp", bpp),
        Text("full address", o.host),
        Text("username", o.userName),
        Text("domain", o.domain),
        "compression:i:1",
        "keyboardhook:i:2",
        "audiomode:i:2",
        "bitmapcachepersistenable:i:1",
        "displayconnectionbar:i:1",
        "autoreconnection enabled:i:1",
        "disable full window drag:i:1",
        "disable menu anims:i:1",
        "disable themes:i:1",
        "auto connect:i:1",
        "redirectsmartcards:i:0",
        "negotiate security layer:i:1",
        "prompt for credentials:i:0",
        "authentication level:i:2",
        Int("disable wallpaper", o.keepWallpaper ? 0 : 1),
        Int("redirectprinters", o.redirectPrinters ? 1 : 0),
        Int("redirectdrives", o.redirectDrives ? 1 : 0),
    };
    if (o.console)
        lines.push_back(o.standardClient ? "administrative session:i:1" : "connect to console:i:1");
    // Without it the client auto-detects the connection and turns the display settings above
    // back on; and its "username" line, even an empty one, discards the "domain" line.
    lines.push_back("connection type:i:6");
    // The client splits "DOMAIN\user" itself and hands "user@domain" over whole with no
    // domain, as the server expects it; a "/d:" line would replace the name's own domain.
    if (!o.domain.empty() && o.userName.find_first_of("\\@") == std::string::npos)
        lines.push_back("/d:" + OneLine(o.domain));
    for (const std::string& option : clientOptions)
        lines.push_back(OneLine(option));
    return lines;
}

std::string ConnectionFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ChooseClient(std::string& mstscPath, bool standardClient, std::string systemDir) {
    systemDir = WithSlash(std::move(systemDir));
    mstscPath = mstscPath.empty() ? systemDir : WithSlash(std::move(mstscPath));
    if (standardClient)
        mstscPath = systemDir;
    return mstscPath + kClientProgram;
}

std::string QuoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: double them there, and escape the quote.
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

} // namespace tavorin
