/*
 * Assembles text and arguments only; starting the ping is left to the caller.
 */
#include "rdp/QuickConnect.h"

#include "rdp/SessionOptions.h"
#include "tools/TextDecode.h"

namespace tavorin {

std::string QuickConnectOptions(const std::string& hostText, bool console, bool standardClient) {
    std::string options = "/h:" + std::string(Trim(hostText)) + " /a:-1";
    if (console)
        options += " /c";
    if (standardClient)
        options += " /rdp32";
    return options;
}

StartPlan PingPlan(const std::string& terminal, const std::string& host) {
    // The second "sh" fills $0, which makes the host $1; "--" stops ping reading a leading dash as
    // an option.
    return {terminal, {"-e", "sh", "-c", "ping -- \"$1\"; exec \"${SHELL:-sh}\"", "sh", host}};
}

} // namespace tavorin
