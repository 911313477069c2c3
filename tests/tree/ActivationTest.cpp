/*
 * Tests what activating a tree entry does: which action it calls, with which text, and what the
 * window should do next. Recorder takes the place of the real actions and writes each call down as
 * one string, so a single comparison covers the chosen action, its arguments and the number of
 * calls.
 */
#include "tree/Activation.h"
#include "tools/Error.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

class Recorder : public EntryActions {
public:
    std::vector<std::string> calls;
    bool failRdp = false;
    void LaunchRdpSession(const std::string& params) override {
        // Noted before the throw, so a rejected session still counts as attempted.
        calls.push_back("rdp " + params);
        if (failRdp)
            throw Error("'x' ist kein gültiger Integerwert");
    }
    void RunWithParams(const std::string& file, const std::string& params) override {
        calls.push_back("run " + file + "|" + params);
    }
};

TEST(Activation, WhatAnEntryStartsAndWhatFollows) {
    struct Case {
        Tdaten entry;
        std::string call;
        AfterActivation after;
    };
    // The third field decides what follows: true selects the first entry, false closes. The
    // command must be ?TSC exactly, apart from case; a space before or after it makes it an
    // ordinary file name, passed on untrimmed.
    for (const Case& c : {
             Case{{"/usr/bin/prog", "-a b", false},
                  "run /usr/bin/prog|-a b",
                  AfterActivation::Close},
             Case{{"/srv/ablage", "", true}, "run /srv/ablage|", AfterActivation::SelectFirst},
             Case{{"", "ignored", false}, "run |ignored", AfterActivation::Close},
             Case{{"?TSC", "/h:a", false}, "rdp /h:a", AfterActivation::Close},
             Case{{"?tsc", "/h:b", true}, "rdp /h:b", AfterActivation::SelectFirst},
             Case{{"?Tsc", "", false}, "rdp ", AfterActivation::Close},
             Case{{"?TSC ", "/h:c", false}, "run ?TSC |/h:c", AfterActivation::Close},
             Case{{" ?TSC", "", false}, "run  ?TSC|", AfterActivation::Close},
         }) {
        Recorder r;
        EXPECT_EQ(ActivateEntry(&c.entry, r), c.after) << c.entry.Command;
        EXPECT_EQ(r.calls, std::vector<std::string>{c.call});
    }
}

TEST(Activation, FolderStartsNothing) {
    Recorder r;
    EXPECT_EQ(ActivateEntry(nullptr, r), AfterActivation::Nothing);
    EXPECT_TRUE(r.calls.empty());
}

TEST(Activation, ARejectedSessionNeitherClosesNorReselects) {
    Recorder r;
    r.failRdp = true;
    const Tdaten entry{"?TSC", "/f:x", false};
    // The error passes through ActivateEntry, so the caller gets no AfterActivation value to act
    // on.
    EXPECT_THROW(ActivateEntry(&entry, r), Error);
}

TEST(Activation, RdpCommandIsRecognisedInAsciiCaseOnly) {
    EXPECT_TRUE(IsRdpCommand("?tSc"));
    EXPECT_FALSE(IsRdpCommand("?TSC\t"));
    EXPECT_FALSE(IsRdpCommand("TSC"));
    EXPECT_FALSE(IsRdpCommand(""));
}

} // namespace
} // namespace tavorin
