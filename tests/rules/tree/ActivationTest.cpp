/*
 * Checks what ActivateEntry does with an entry: it opens a file through the starter, hands session
 * parameters to a callback, or does nothing, and its result tells the caller how to go on.
 * Recorder supplies both the starter and the callback and keeps what reached them. Each case takes
 * a new Recorder, so its lists hold that case's starts alone.
 */
#include "tree/Activation.h"
#include "support/Fakes.h"
#include "tools/Error.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

// Records the session starts beside the program starts.
struct Recorder {
    test::RecordingStarter starter;
    std::vector<std::string> sessions;
    // When set, the callback throws after it has noted the parameters, as a session with a bad
    // value would.
    bool failRdp = false;
    AfterActivation Activate(const Tdaten* entry) {
        return ActivateEntry(entry, starter, [this](const std::string& params) {
            sessions.push_back(params);
            if (failRdp)
                throw Error("'x' ist kein gültiger Integerwert");
        });
    }
};

// The entry's last field decides what follows, for files and sessions alike: true gives
// SelectFirst, false gives Close. An empty command opens nothing but still closes.
TEST(Activation, WhatAnEntryStartsAndWhatFollows) {
    using Opened = test::RecordingStarter::Opened;
    struct Case {
        Tdaten entry;
        std::vector<Opened> opened;
        std::vector<std::string> sessions;
        AfterActivation after;
    };
    for (const Case& c : {
             Case{{"/bin/sh", "-c \"exit 0\"", false},
                  {{"/bin/sh", "-c \"exit 0\""}},
                  {},
                  AfterActivation::Close},
             Case{{"/tmp", "", true}, {{"/tmp", ""}}, {}, AfterActivation::SelectFirst},
             Case{{"", "ignored", false}, {}, {}, AfterActivation::Close},
             Case{{"?TSC", "/h:a", false}, {}, {"/h:a"}, AfterActivation::Close},
             Case{{"?tsc", "/h:b", true}, {}, {"/h:b"}, AfterActivation::SelectFirst},
             Case{{"?Tsc", "", false}, {}, {""}, AfterActivation::Close},
             // Not a session: a file of that name, opened as any other.
             Case{{"?TSC ", "/h:c", false}, {{"?TSC ", "/h:c"}}, {}, AfterActivation::Close},
         }) {
        Recorder r;
        EXPECT_EQ(r.Activate(&c.entry), c.after) << c.entry.Command;
        EXPECT_EQ(r.starter.opened, c.opened) << c.entry.Command;
        EXPECT_EQ(r.sessions, c.sessions) << c.entry.Command;
    }
}

TEST(Activation, FolderStartsNothing) {
    Recorder r;
    // A null pointer stands for a folder, which has no entry of its own.
    EXPECT_EQ(r.Activate(nullptr), AfterActivation::Nothing);
    EXPECT_TRUE(r.starter.started.empty());
    EXPECT_TRUE(r.sessions.empty());
}

TEST(Activation, ARejectedSessionNeitherClosesNorReselects) {
    Recorder r;
    r.failRdp = true;
    const Tdaten entry{"?TSC", "/f:x", false};
    // The error passes through ActivateEntry, so no AfterActivation value comes back for the
    // caller to act on.
    EXPECT_THROW(r.Activate(&entry), Error);
}

TEST(Activation, RdpCommandIsRecognisedInAsciiCaseOnly) {
    EXPECT_TRUE(IsRdpCommand("?tSc"));
    // The command is compared whole and untrimmed, so a trailing tab makes it an ordinary file
    // name.
    EXPECT_FALSE(IsRdpCommand("?TSC\t"));
    EXPECT_FALSE(IsRdpCommand("TSC"));
    EXPECT_FALSE(IsRdpCommand(""));
}

} // namespace
} // namespace tavorin
