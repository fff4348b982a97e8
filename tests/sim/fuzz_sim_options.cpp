// tqx-sim's command line: arguments separated by NUL bytes. Parsing never crashes, a refusal always
// says why, and what is accepted stays within the ranges the options promise.
#include "sim/Options.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace tqxsim;
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    Options o;
    std::string error;
    if (!ParseOptions(args, &o, &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (o.drop < 0 || o.drop > 1 || o.delayMs < 0 || o.trapPort < 0 || o.trapPort > 65535 || o.tftpPort < 0 ||
        o.tftpPort > 65535 || o.tftpTries < 1 || o.tftpTries > 3600 || o.parentPid < 0)
        std::abort();
    for (const UserSpec& u : o.users)
        if (u.name.empty() || u.level < 1 || u.level > 3)
            std::abort();
    return 0;
}
