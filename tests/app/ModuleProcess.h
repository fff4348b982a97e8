// Real starts of the built TqxModule, each in its own folder with a User.ini and its own runtime
// folder for the instance lock and socket.
#pragma once

#include "app/InstanceGuard.h"

#include "Agents.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tqxtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ModuleProcess : ::testing::Test {
    tqxtest::TempDir dir;
    fs::path program = dir.path() / "TqxModule";
    fs::path runtime = dir.path() / "run";

    void SetUp() override
    {
        std::error_code ec;
        fs::create_hard_link(TQX_MODULE_PROGRAM, program, ec);
        if (ec)
            fs::copy_file(TQX_MODULE_PROGRAM, program, ec);
        ASSERT_FALSE(ec) << ec.message();
        std::ofstream(dir.path() / "User.ini") << "[DeviceInfo]\nDeviceName=TQX-8800\nDevicePortNum=24\nXMLName=TQX8800.xml\n";
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        // Children inherit these; each test has its own runtime folder for locks and sockets.
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("TQX_SNAPSHOT");
    }

    bool Start(tqxtest::ChildProcess& p, const std::string& ip, std::uint16_t port = 161)
    {
        // In its own folder, as the suite starts it: the panel's pictures are read from there.
        return p.start({program.string(), "/M1", "/I" + ip, "/Rpublic", "/Wprivate", "/Atrue", "/V1", "/P" + std::to_string(port)},
                       {}, dir.path());
    }

    // Starts a module that must become the one serving its device.
    void StartServing(tqxtest::ChildProcess& p, const std::string& ip, std::uint16_t port = 161)
    {
        ASSERT_TRUE(Start(p, ip, port));
        ASSERT_TRUE(p.waitForOutput("instance listening on", 30s)) << p.output();
    }

    std::string SocketPath(const std::string& ip) const
    {
        return (runtime / CInstanceGuard::SocketName(CInstanceGuard::InstanceName("TQX-8800", QString::fromStdString(ip))).toStdString())
            .string();
    }
};

// Connects to the instance socket of the module serving ip and sends text; returns the connection
// (the caller closes it) or -1.
inline int SendOnSocket(const std::string& path, const std::string& text)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace tqxtest
