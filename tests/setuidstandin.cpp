// SPDX-License-Identifier: GPL-3.0-or-later
// pkexec's stand-in for the real-dpkg stage, which makes a copy of it setuid root: runs its
// arguments as root, with PKEXEC_UID naming the user who ran it and without the user's
// TMPDIR, as pkexec does once the user has been authorised.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 127;
    const uid_t caller = ::getuid();
    if (::setresgid(0, 0, 0) != 0 || ::setresuid(0, 0, 0) != 0) {
        std::perror("setresuid");
        return 127;
    }
    ::setenv("PKEXEC_UID", std::to_string(caller).c_str(), 1);
    ::unsetenv("TMPDIR");
    ::execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
