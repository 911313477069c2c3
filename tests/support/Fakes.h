#pragma once
// Stand-ins for the system interfaces: they record what was asked and answer from a script.
#include "instance/WindowList.h"
#include "tools/System.h"

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavorin::test {

// Records every start and every failure told to the user; starts nothing. `succeed` says what
// Start answers.
class RecordingStarter : public ProgramStarter {
public:
    bool Start(const StartPlan& plan) override {
        started.push_back(plan);
        return succeed;
    }
    void NotStarted(const std::string& text) override { notStarted.push_back(text); }
    std::vector<StartPlan> started;
    std::vector<std::string> notStarted;
    bool succeed = true;
};

// Records the notifications; `service` says whether a notification service takes them.
class RecordingNotifier : public Notifier {
public:
    bool Notify(const std::string& summary, const std::string& body) override {
        shown.push_back(summary + ": " + body);
        return service;
    }
    std::vector<std::string> shown;
    bool service = true;
};

// A clock that moves only when asked: each ProcessMessages advances it by `step`, Sleep by the
// time slept. `onProcess` runs in every ProcessMessages, for tests that look between steps.
class FakeClock : public Clock {
public:
    std::uint32_t Tick() override { return now; }
    void Sleep(std::uint32_t ms) override {
        slept.push_back(ms);
        now += ms;
    }
    void ProcessMessages() override {
        ++processed;
        if (onProcess)
            onProcess();
        now += step;
    }
    std::uint32_t now = 1000;
    std::uint32_t step = 1;
    int processed = 0;
    std::vector<std::uint32_t> slept;
    std::function<void()> onProcess;
};

// Dialogs answered from a script. Every dialog shown is recorded; a question that the script
// does not answer fails the test through an exception (it would hang a real program).
class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        std::string kind; // "error", "message", "information", "confirm", "input", "directory"
        std::string caption;
        std::string text; // the prompt for "input"; the caption for "directory"
        bool operator==(const Shown&) const = default;
    };
    // One scripted answer: `ok` is OK/Ja, `value` the text entered or the folder chosen.
    struct Answer {
        bool ok = true;
        std::string value;
    };

    void ErrorBox(const std::string& caption, const std::string& text) override {
        shown.push_back({"error", caption, text});
    }
    void MessageBox(const std::string& caption, const std::string& text) override {
        shown.push_back({"message", caption, text});
    }
    void Information(const std::string& text) override {
        shown.push_back({"information", "Information", text});
    }
    bool Confirm(const std::string& text) override {
        shown.push_back({"confirm", "", text});
        return Next().ok;
    }
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override {
        shown.push_back({"input", caption, prompt});
        inputs.push_back(value);
        const Answer a = Next();
        if (a.ok)
            value = a.value;
        return a.ok;
    }
    bool SelectDirectory(const std::string& caption, std::string& directory) override {
        shown.push_back({"directory", caption, caption});
        const Answer a = Next();
        if (a.ok)
            directory = a.value;
        return a.ok;
    }

    std::vector<Shown> shown;
    std::vector<std::string> inputs; // the text each input dialog started with
    std::deque<Answer> answers;

private:
    Answer Next() {
        if (answers.empty())
            throw std::logic_error("a dialog asked a question the test did not script");
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The settings store in memory: `text` is what the file would hold (nullopt: no file yet).
// `failReads` and `failWrites` make reading or replacing fail as a broken file system would.
class MemoryStore : public SettingsStore {
public:
    std::string Name() const override { return "/speicher/Tavorin.reg"; }
    std::optional<std::string> Read() override {
        if (failReads)
            throw Failure("nicht lesbar: Keine Berechtigung");
        return text;
    }
    void
    Update(const std::function<std::string(const std::optional<std::string>&)>& change) override {
        if (failWrites)
            throw Failure("nicht ersetzbar: Keine Berechtigung");
        std::string next = change(Read());
        text = std::move(next);
        ++updates;
    }
    std::optional<std::string> text;
    bool failReads = false;
    bool failWrites = false;
    int updates = 0;
};

// A display with the windows and program files the test sets. Presenting the instance adds
// `ownWindow` to the list until the main window is shown; `lockHeld` says whether another
// instance holds the session lock.
class FakeWindowList : public WindowList {
public:
    std::vector<WindowFacts> TopLevelWindows() override {
        ++listed;
        std::vector<WindowFacts> all = windows;
        if (presenting)
            all.push_back(ownWindow);
        return all;
    }
    std::string ProgramFile(std::uint32_t pid) override {
        ++lookups;
        const auto it = files.find(pid);
        return it == files.end() ? std::string() : it->second;
    }
    std::string OwnProgramFile() override { return files[ownWindow.processId]; }
    void PresentInstance() override { presenting = true; }
    void MainWindowShown() override {
        presenting = false;
        mainWindowShown = true;
    }
    bool ClaimSessionLock(const std::string& name) override {
        claimed.push_back(name);
        return !lockHeld;
    }
    void Activate(std::uint32_t wnd, std::uint32_t userTime) override {
        activated.push_back({wnd, userTime});
    }

    std::vector<WindowFacts> windows;
    std::map<std::uint32_t, std::string> files;
    WindowFacts ownWindow{.wnd = 1, .visible = true, .processId = 1};
    bool lockHeld = false;
    bool presenting = false;
    bool mainWindowShown = false;
    int listed = 0;
    int lookups = 0;
    std::vector<std::string> claimed;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> activated; // window, user time
};

} // namespace tavorin::test
