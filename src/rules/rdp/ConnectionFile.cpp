#include "rdp/ConnectionFile.h"

namespace tavorin {

namespace {

std::string OneLine(std::string value) {
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    return value;
}

std::string Int(const char* name, std::int32_t value) {
    return std::string(name) + ":i:" + std::to_string(value);
}

std::string Text(const char* name, const std::string& value) {
    return std::string(name) + ":s:" + OneLine(value);
}

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

} // namespace

std::vector<std::string> ConnectionFileLines(const SessionOptions& o, const ScreenChoice& screen) {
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
    if (!o.domain.empty())
        lines.push_back("/d:" + OneLine(o.domain));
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
