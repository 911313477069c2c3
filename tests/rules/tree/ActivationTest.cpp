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
    bool failRdp = false;
    AfterActivation Activate(const Tdaten* entry) {
        return ActivateEntry(entry, starter, [this](const std::string& params) {
            sessions.push_back(params);
            if (failRdp)
                throw Error("'x' ist kein gültiger Integerwert");
        });
    }
};

TEST(Activation, WhatAnEntryStartsAndWhatFollows) {
    struct Case {
        Tdaten entry;
        std::vector<StartPlan> started;
        std::vector<std::string> sessions;
        AfterActivation after;
    };
    const std::string sh = "/bin/sh"; // a program: started with its split parameters
    for (const Case& c : {
             Case{{sh, "-c \"exit 0\"", false},
                  {{sh, {"-c", "exit 0"}}},
                  {},
                  AfterActivation::Close},
             Case{{"/tmp", "", true}, // a folder
                  {{"xdg-open", {"/tmp"}}},
                  {},
                  AfterActivation::SelectFirst},
             Case{{"", "ignored", false}, {}, {}, AfterActivation::Close},
             Case{{"?TSC", "/h:a", false}, {}, {"/h:a"}, AfterActivation::Close},
             Case{{"?tsc", "/h:b", true}, {}, {"/h:b"}, AfterActivation::SelectFirst},
             Case{{"?Tsc", "", false}, {}, {""}, AfterActivation::Close},
             // Not a session: a file of that name, which does not exist.
             Case{{"?TSC ", "/h:c", false}, {}, {}, AfterActivation::Close},
         }) {
        Recorder r;
        EXPECT_EQ(r.Activate(&c.entry), c.after) << c.entry.Command;
        EXPECT_EQ(r.starter.started, c.started) << c.entry.Command;
        EXPECT_EQ(r.sessions, c.sessions) << c.entry.Command;
    }
}

TEST(Activation, FolderStartsNothing) {
    Recorder r;
    EXPECT_EQ(r.Activate(nullptr), AfterActivation::Nothing);
    EXPECT_TRUE(r.starter.started.empty());
    EXPECT_TRUE(r.sessions.empty());
}

TEST(Activation, ARejectedSessionNeitherClosesNorReselects) {
    Recorder r;
    r.failRdp = true;
    const Tdaten entry{"?TSC", "/f:x", false};
    EXPECT_THROW(r.Activate(&entry), Error);
}

TEST(Activation, RdpCommandIsRecognisedInAsciiCaseOnly) {
    EXPECT_TRUE(IsRdpCommand("?tSc"));
    EXPECT_FALSE(IsRdpCommand("?TSC\t"));
    EXPECT_FALSE(IsRdpCommand("TSC"));
    EXPECT_FALSE(IsRdpCommand(""));
}

} // namespace
} // namespace tavorin
