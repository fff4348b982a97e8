// Real starts of the built TqxModule on the offscreen platform.
#include "ModuleProcess.h"

#include <QImage>

#include <csignal>

namespace {

using tqxtest::ModuleProcess;
using tqxtest::SendOnSocket;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST_F(ModuleProcess, SecondStartForSameDeviceRaisesFirstAndEnds)
{
    tqxtest::ChildProcess first, second, other;
    StartServing(first, "127.0.0.1");

    ASSERT_TRUE(Start(second, "127.0.0.1"));
    // Bound for a hang check; the second start normally ends well within a second.
    EXPECT_EQ(second.waitForExit(10s), 0) << second.output();
    EXPECT_EQ(second.output().find("listening"), std::string::npos) << second.output();
    EXPECT_TRUE(first.waitForOutput("activated", 10s)) << first.output();

    // Another address for the same model runs beside it.
    StartServing(other, "127.0.0.2");
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(other.running());

    // Both end cleanly on SIGTERM and leave no lock or socket behind.
    EXPECT_EQ(first.stop(10s), 0) << first.output();
    EXPECT_EQ(other.stop(10s), 0) << other.output();
    EXPECT_TRUE(fs::is_empty(runtime));
}

TEST_F(ModuleProcess, TerminatedWhileAPageAskedForOnTheSocketIsOpen)
{
    tqxtest::ChildProcess p;
    StartServing(p, "127.0.0.1");
    // The client hangs up while the page is open (and the module has seen it go).
    const int fd = SendOnSocket(SocketPath("127.0.0.1"), "command 32805\n");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(p.waitForOutput("command 32805 opens page 80", 30s)) << p.output();
    ::close(fd);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(p.running());
    EXPECT_EQ(p.stop(10s), 0) << p.output();
    EXPECT_TRUE(fs::is_empty(runtime));
}

TEST_F(ModuleProcess, LeftoversOfACrashDoNotBlock)
{
    // A socket file with nobody listening on it.
    const std::string path = SocketPath("127.0.0.1");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(fs::exists(path));

    tqxtest::ChildProcess crashed;
    StartServing(crashed, "127.0.0.1");
    ::kill(crashed.pid(), SIGKILL);
    crashed.stop();
    ASSERT_TRUE(fs::exists(path));
    ASSERT_TRUE(fs::exists(path + ".lock"));

    tqxtest::ChildProcess next, again;
    StartServing(next, "127.0.0.1");
    ASSERT_TRUE(Start(again, "127.0.0.1"));
    EXPECT_EQ(again.waitForExit(10s), 0) << again.output();
    EXPECT_TRUE(next.waitForOutput("activated", 10s)) << next.output();
    EXPECT_EQ(next.stop(10s), 0) << next.output();
}

TEST_F(ModuleProcess, SnapshotIsWrittenAndTheOffscreenWindowCloses)
{
    const fs::path png = dir.path() / "shot.png";
    ::setenv("TQX_SNAPSHOT", png.c_str(), 1);
    tqxtest::ChildProcess p;
    ASSERT_TRUE(Start(p, "10.90.90.90"));
    EXPECT_EQ(p.waitForExit(60s), 0) << p.output();
    ::unsetenv("TQX_SNAPSHOT");
    EXPECT_NE(p.output().find("snapshot written to " + png.string()), std::string::npos) << p.output();
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png.string()))) << p.output();
    EXPECT_GT(image.width(), 0);
    EXPECT_GT(image.height(), 0);
}

TEST_F(ModuleProcess, EmptyCommandLineEndsWithItsMessage)
{
    tqxtest::ChildProcess p;
    ASSERT_TRUE(p.start({program.string()}));
    EXPECT_EQ(p.waitForExit(60s), 0) << p.output();
    EXPECT_NE(p.output().find("No parameter input !"), std::string::npos) << p.output();
}

} // namespace
