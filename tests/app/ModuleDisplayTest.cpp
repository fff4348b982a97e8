// The built TqxModule on a real X server (Xvfb), driven with xdotool the way a user drives it: keys
// and clicks arrive through the X server, and the windows are the ones the server knows.
#include "ModuleProcess.h"

#include <sstream>

namespace {

using tqxtest::ChildProcess;
using tqxtest::SendOnSocket;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char kXvfb[] = "/usr/bin/Xvfb";
const char kXdotool[] = "/usr/bin/xdotool";

struct ModuleOnX : tqxtest::ModuleProcess {
    ChildProcess xserver;
    std::string display;
    std::string asanOptions;  // as the test command set them

    void SetUp() override
    {
        ModuleProcess::SetUp();
        // scripts/deps.sh installs both; without them (a machine set up by hand) there is no server.
        if (!fs::exists(kXvfb) || !fs::exists(kXdotool))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // The kit beside the program, so the window shows the panel that clicks land on.
        fs::copy(TQX_SOURCE_DIR "/models/TQX-8800", dir.path(), fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        // The server picks a free display and writes its number on the descriptor named.
        ASSERT_TRUE(xserver.start({kXvfb, "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}));
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (display.empty() && std::chrono::steady_clock::now() < deadline && xserver.running()) {
            std::istringstream lines(xserver.output());
            for (std::string line; std::getline(lines, line) && display.empty();)
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && !lines.eof())
                    display = ":" + line;
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_FALSE(display.empty()) << xserver.output();
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // The X keyboard library copies bounded names with strndup out of buffers that hold no
        // terminating zero, which AddressSanitizer's strict string checks report; the module's own
        // code keeps every other check.
        if (const char* asan = std::getenv("ASAN_OPTIONS")) {
            asanOptions = asan;
            ::setenv("ASAN_OPTIONS", (asanOptions + ":strict_string_checks=0").c_str(), 1);
        }
    }

    void TearDown() override
    {
        ::unsetenv("DISPLAY");
        if (!asanOptions.empty())
            ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
        xserver.stop();
    }

    // Runs xdotool with args and returns what it printed (it ends within a few seconds).
    static std::string Xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), kXdotool);
        ChildProcess p;
        if (!p.start(args))
            return {};
        p.waitForExit(10s);
        p.stop();
        return p.output();
    }

    // The X window id of the visible window titled title, or "" when none appears within timeout.
    static std::string WaitForWindow(const std::string& title, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}));
            std::string id;
            if (ids >> id)
                return id;
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }

    static bool WaitUntilGone(const std::string& title, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!WaitForWindow(title, 0ms).empty()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // The module for a TQX-8800 simulator, its main window shown.
    void StartWithWindow(ChildProcess& module, const tqxtest::SimAgent& sim, std::string& window)
    {
        ASSERT_TRUE(sim.ok());
        StartServing(module, "127.0.0.1", sim.port());
        window = WaitForWindow("TQX-8800: 127.0.0.1", 30s);
        ASSERT_FALSE(window.empty()) << module.output();
    }
};

// Pages asked for on the instance socket open as windows of their own, close with Escape typed
// into them, and the module goes on with its main window back, though the asking client hung up at
// once.
TEST_F(ModuleOnX, PagesAskedForOnTheSocketCloseWithEscape)
{
    tqxtest::SimAgent sim("TQX-8800");
    ChildProcess module;
    std::string mainWindow;
    StartWithWindow(module, sim, mainWindow);
    const struct {
        int command;
        int page;
        const char* title;
    } pages[] = {{32805, 80, "System Information"},
                 {32834, 447, "802.1Q VLAN Configuration"},
                 {32775, 484, "Device Configure"},
                 {32823, 470, "Firmware and Configuration Upgrade/Backup"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.title);
        const int fd = SendOnSocket(SocketPath("127.0.0.1"), "command " + std::to_string(p.command) + "\n");
        ASSERT_GE(fd, 0);
        ::close(fd);  // the client goes at once; the page is the module's business now
        const std::string window = WaitForWindow(p.title, 30s);
        ASSERT_FALSE(window.empty()) << module.output();
        // The main window steps aside while a page is open.
        EXPECT_TRUE(WaitForWindow("TQX-8800: 127.0.0.1", 0ms).empty());
        Xdotool({"windowfocus", "--sync", window});
        Xdotool({"key", "--clearmodifiers", "Escape"});
        EXPECT_TRUE(WaitUntilGone(p.title, 15s)) << module.output();
        EXPECT_TRUE(module.waitForOutput("page " + std::to_string(p.page) + " closed", 15s)) << module.output();
        EXPECT_FALSE(WaitForWindow("TQX-8800: 127.0.0.1", 15s).empty());
        ASSERT_TRUE(module.running()) << module.output();
    }
    EXPECT_EQ(module.stop(10s), 0) << module.output();
    EXPECT_TRUE(fs::is_empty(runtime));
}

// A click on port 1 of the panel opens Port Configuration for it; its Close button, clicked, closes
// it; SIGTERM while a page is open ends the module with 0 and leaves nothing behind.
TEST_F(ModuleOnX, APortClickOpensItsPageAndTerminationWithAPageOpenIsClean)
{
    tqxtest::SimAgent sim("TQX-8800");
    ChildProcess module;
    std::string mainWindow;
    StartWithWindow(module, sim, mainWindow);
    // Port 1's picture is 22 by 18 at (134, 30) of the 92-pixel-high panel, which fills the window
    // below the menu bar.
    std::istringstream geometry(Xdotool({"getwindowgeometry", "--shell", mainWindow}));
    int height = 0;
    for (std::string line; std::getline(geometry, line);)
        if (line.rfind("HEIGHT=", 0) == 0)
            height = std::stoi(line.substr(7));
    ASSERT_GT(height, 92);
    Xdotool({"mousemove", "--sync", "--window", mainWindow, "145", std::to_string(height - 92 + 39)});
    Xdotool({"click", "1"});
    std::string page = WaitForWindow("Port Configuration", 30s);
    ASSERT_FALSE(page.empty()) << module.output();
    EXPECT_TRUE(module.waitForOutput("port 1 clicked: opens page 201", 5s)) << module.output();

    // The page's Close button is its bottom-right button: found by its caption's mnemonic, Alt+C.
    Xdotool({"windowfocus", "--sync", page});
    Xdotool({"key", "--clearmodifiers", "alt+c"});
    EXPECT_TRUE(WaitUntilGone("Port Configuration", 15s)) << module.output();
    EXPECT_TRUE(module.waitForOutput("page 201 closed", 15s)) << module.output();

    // Open it again and end the module while it is open.
    ASSERT_FALSE(WaitForWindow("TQX-8800: 127.0.0.1", 15s).empty());
    Xdotool({"mousemove", "--sync", "--window", mainWindow, "145", std::to_string(height - 92 + 39)});
    Xdotool({"click", "1"});
    ASSERT_FALSE(WaitForWindow("Port Configuration", 30s).empty()) << module.output();
    EXPECT_EQ(module.stop(10s), 0) << module.output();
    EXPECT_NE(module.output().find("terminated by signal"), std::string::npos) << module.output();
    EXPECT_TRUE(fs::is_empty(runtime));
}

} // namespace
